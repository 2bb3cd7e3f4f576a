#pragma once
// What the geometry asks of materials, of the scene it was loaded into and of the debug overlay, in one
// replaceable table: the scene and the material code fill in their parts, tests put stand-ins in.

#include <string>

#include <d3d9.h>
#include <d3dx9math.h>

class Material;
class Object;
class Scene;
class Technique;

namespace GeometryLinks {

struct Table {
  // Materials.
  bool (*isTransparent)(Material *material);
  bool (*hasLightMap)(Material *material);
  // Makes the light map read texture-coordinate set 0 and marks the material for rebuilding.
  void (*useLightMapSetZero)(Material *material);
  int (*bumpTexCoordSet)(Material *material);
  bool (*usesAdvancedLighting)(Material *material);
  int (*getPassCount)(Material *material);
  HRESULT (*apply)(Material *material, IDirect3DDevice9 *device, int pass);
  Technique *(*getTechnique)(Material *material);
  bool (*needsTangents)(Material *material);
  const std::string &(*getName)(Material *material);
  // A default material of that name, owned by the caller, and its deletion.
  Material *(*newMaterial)(const std::string &name);
  void (*deleteMaterial)(Material *material);
  // A copy of source under another name, owned by the caller.
  Material *(*copyMaterial)(Material *source, const std::string &name);

  // The scene.
  Material *(*findMaterial)(Scene *scene, const std::string &name);
  // Enters a material into the scene's table, which owns it from then on.
  void (*addMaterial)(Scene *scene, Material *material);
  bool (*matchesSmoothingPattern)(Scene *scene, const std::string &name);
  Object *(*findObject)(Scene *scene, const std::string &name);
  // False when the scene refused the object (the caller keeps it).
  bool (*addObject)(Scene *scene, Object *object);

  // The debug overlay.
  void (*debugLine)(const D3DXVECTOR3 &from, const D3DXVECTOR3 &to, D3DCOLOR colour);
  void (*debugText)(int x, int y, const std::string &text, const float colour[4]);
  void (*debugConsoleLine)(const std::string &text);
};

// The links the program starts with.
Table Defaults();
// The table in use; assign to it to replace entries.
Table &Current();

inline bool IsTransparent(Material *m) { return Current().isTransparent(m); }
inline bool HasLightMap(Material *m) { return Current().hasLightMap(m); }
inline void UseLightMapSetZero(Material *m) { Current().useLightMapSetZero(m); }
inline int BumpTexCoordSet(Material *m) { return Current().bumpTexCoordSet(m); }
inline bool UsesAdvancedLighting(Material *m) { return Current().usesAdvancedLighting(m); }
inline int GetPassCount(Material *m) { return Current().getPassCount(m); }
inline HRESULT Apply(Material *m, IDirect3DDevice9 *device, int pass) { return Current().apply(m, device, pass); }
inline Technique *GetTechnique(Material *m) { return Current().getTechnique(m); }
inline bool NeedsTangents(Material *m) { return Current().needsTangents(m); }
inline const std::string &GetName(Material *m) { return Current().getName(m); }
inline Material *NewMaterial(const std::string &name) { return Current().newMaterial(name); }
inline void DeleteMaterial(Material *m) { Current().deleteMaterial(m); }
inline Material *CopyMaterial(Material *source, const std::string &name) { return Current().copyMaterial(source, name); }
inline Material *FindMaterial(Scene *s, const std::string &name) { return Current().findMaterial(s, name); }
inline void AddMaterial(Scene *s, Material *m) { Current().addMaterial(s, m); }
inline bool MatchesSmoothingPattern(Scene *s, const std::string &name) {
  return Current().matchesSmoothingPattern(s, name);
}
inline Object *FindObject(Scene *s, const std::string &name) { return Current().findObject(s, name); }
inline bool AddObject(Scene *s, Object *object) { return Current().addObject(s, object); }
inline void DebugLine(const D3DXVECTOR3 &from, const D3DXVECTOR3 &to, D3DCOLOR colour) {
  Current().debugLine(from, to, colour);
}
inline void DebugText(int x, int y, const std::string &text, const float colour[4]) {
  Current().debugText(x, y, text, colour);
}
inline void DebugConsoleLine(const std::string &text) { Current().debugConsoleLine(text); }

}  // namespace GeometryLinks
