#pragma once
// What the geometry asks of its materials, of the scene it is loaded into and of the debug overlay. The loader
// hands its links to every object it makes, and the object's meshes keep them; objects made without links use
// the standalone ones, which find nothing in a scene. Tests hand over stand-ins.

#include <string>

#include <d3d9.h>
#include <d3dx9math.h>

class Material;
class Object;
class Technique;

class IGeometryLinks {
public:
  // Materials.
  virtual bool IsTransparent(Material *material) = 0;
  virtual bool HasLightMap(Material *material) = 0;
  // Makes the light map read texture-coordinate set 0 and marks the material for rebuilding.
  virtual void UseLightMapSetZero(Material *material) = 0;
  // 0 for a null material.
  virtual int BumpTexCoordSet(Material *material) = 0;
  virtual bool UsesAdvancedLighting(Material *material) = 0;
  virtual int GetPassCount(Material *material) = 0;
  virtual HRESULT Apply(Material *material, IDirect3DDevice9 *device, int pass) = 0;
  virtual Technique *GetTechnique(Material *material) = 0;
  virtual bool NeedsTangents(Material *material) = 0;
  virtual const std::string &GetName(Material *material) = 0;
  // A default material of that name, owned by the caller, and its deletion.
  virtual Material *NewMaterial(const std::string &name) = 0;
  virtual void DeleteMaterial(Material *material) = 0;
  // A copy of source under another name, owned by the caller.
  virtual Material *CopyMaterial(Material *source, const std::string &name) = 0;

  // The scene.
  virtual Material *FindMaterial(const std::string &name) = 0;
  // Enters a material into the scene's table, which owns it from then on.
  virtual void AddMaterial(Material *material) = 0;
  virtual bool MatchesSmoothingPattern(const std::string &name) = 0;
  virtual Object *FindObject(const std::string &name) = 0;
  // False when the scene refused the object (the caller keeps it).
  virtual bool AddObject(Object *object) = 0;

  // The debug overlay.
  virtual void DebugLine(const D3DXVECTOR3 &from, const D3DXVECTOR3 &to, D3DCOLOR colour) = 0;
  virtual void DebugText(int x, int y, const std::string &text, const float colour[4]) = 0;
  virtual void DebugConsoleLine(const std::string &text) = 0;

protected:
  ~IGeometryLinks() = default;
};

// Materials and the debug overlay answer for themselves; nothing is found in a scene and nothing enters one.
// The scene derives its links from these.
class CGeometryLinks : public IGeometryLinks {
public:
  virtual ~CGeometryLinks() = default;

  // The links of objects made without a loader.
  static CGeometryLinks &Standalone();

  bool IsTransparent(Material *material) override;
  bool HasLightMap(Material *material) override;
  void UseLightMapSetZero(Material *material) override;
  int BumpTexCoordSet(Material *material) override;
  bool UsesAdvancedLighting(Material *material) override;
  int GetPassCount(Material *material) override;
  HRESULT Apply(Material *material, IDirect3DDevice9 *device, int pass) override;
  Technique *GetTechnique(Material *material) override;
  bool NeedsTangents(Material *material) override;
  const std::string &GetName(Material *material) override;
  Material *NewMaterial(const std::string &name) override;
  void DeleteMaterial(Material *material) override;
  Material *CopyMaterial(Material *source, const std::string &name) override;

  Material *FindMaterial(const std::string &name) override;
  void AddMaterial(Material *material) override;
  bool MatchesSmoothingPattern(const std::string &name) override;
  Object *FindObject(const std::string &name) override;
  bool AddObject(Object *object) override;

  void DebugLine(const D3DXVECTOR3 &from, const D3DXVECTOR3 &to, D3DCOLOR colour) override;
  void DebugText(int x, int y, const std::string &text, const float colour[4]) override;
  void DebugConsoleLine(const std::string &text) override;
};
