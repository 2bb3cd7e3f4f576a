#pragma once
// Scene objects as scripts see them: "lua_Object" for any object and "lua_GeomObject" for a geometry object;
// placing, turning, re-parenting, copying transforms, named animations, and for geometry objects visibility,
// materials and mesh or skeletal animations.

#include <memory>
#include <string>
#include <vector>

#include <d3dx9math.h>

#include "Engine/Script/AnimationController.h"
#include "Engine/Script/ScriptBinding.h"

class Object;
class Scene;

// A host's creature as scripts pass it to GetDistanceToUnit (metatable "Unit").
class ScriptUnit {
public:
  static constexpr const char *ClassName = "Unit";
  virtual D3DXVECTOR3 GetScriptPosition() = 0;

protected:
  ~ScriptUnit() = default;
};

class lua_Object : public ScriptBinding::Native {
public:
  static constexpr const char *ClassName = "lua_Object";
  static constexpr int KindObject = 1;
  static constexpr int KindGeomObject = 2;
  // Degrees to radians, one unit in the last place above the float nearest to pi / 180.
  static constexpr float DegreesToRadians = 0.017453294f;

  lua_Object();
  ~lua_Object() override;

  static void Register(lua_State *L, ScriptBinding::NativeOwner *owner);

  int GetPosition(lua_State *L);
  int SetPosition(lua_State *L);
  int AddAnimation(lua_State *L);
  int StartAnimation(lua_State *L);
  int StopAnimation(lua_State *L);
  int Link(lua_State *L);
  int Unlink(lua_State *L);
  int Clone(lua_State *L);
  int GetName(lua_State *L);
  int IsAnimationStarted(lua_State *L);
  int OutputDebugInfo(lua_State *L);
  int SetBoundingBoxSize(lua_State *L);
  int SetStartAnimationFromParent(lua_State *L);
  int GetDistanceToUnit(lua_State *L);
  int GetDistanceToCamera(lua_State *L);
  int SetAnimationSpeed(lua_State *L);
  int PrintHierarchyToLog(lua_State *L);
  int SetMatrixFromObject(lua_State *L);
  int SetMatrixFromObjectAbs(lua_State *L);
  int RotateX(lua_State *L);
  int RotateY(lua_State *L);
  int RotateZ(lua_State *L);
  int RotateParentZ(lua_State *L);
  int SetScale(lua_State *L);
  int GetEulerAngles(lua_State *L);
  int GetParentName(lua_State *L);

  bool debugOutput = false;
  float boundingBoxSize = 0.0f;
  Object *object = nullptr;
  Scene *scene = nullptr;
  std::unique_ptr<AnimationController> controller;
  int kind = KindObject;

protected:
  // Registers class T with the methods both wrapper classes share and its own ones.
  template <class T>
  static void RegisterWith(lua_State *L, const std::vector<ScriptBinding::Method> &own,
                           ScriptBinding::NativeOwner *owner);

  const std::string &Name() const;
  // The other wrapper's object, or null after the log line of `function`.
  Object *OtherObject(lua_State *L, const char *function);
  // Reads one number for a transform member; false after its log line.
  bool PopAngle(lua_State *L, const char *function, float &value);
  void SetLocal(const D3DXMATRIX &local);
};

class lua_GeomObject : public lua_Object {
public:
  static constexpr const char *ClassName = "lua_GeomObject";

  lua_GeomObject() { kind = KindGeomObject; }

  static void Register(lua_State *L, ScriptBinding::NativeOwner *owner);

  int Clone(lua_State *L);
  int IsVisible(lua_State *L);
  int SetVisible(lua_State *L);
  int AddMeshAnimation(lua_State *L);
  int AddSkeletalAnimation(lua_State *L);
  int SetMaterial(lua_State *L);
  int GetMaterialName(lua_State *L);
};

template <class T>
void lua_Object::RegisterWith(lua_State *L, const std::vector<ScriptBinding::Method> &own,
                              ScriptBinding::NativeOwner *owner) {
  using ScriptBinding::Call;
  std::vector<ScriptBinding::Method> methods = {
      {"GetPosition", &Call<T, &T::GetPosition>},
      {"SetPosition", &Call<T, &T::SetPosition>},
      {"AddAnimation", &Call<T, &T::AddAnimation>},
      {"StartAnimation", &Call<T, &T::StartAnimation>},
      {"StopAnimation", &Call<T, &T::StopAnimation>},
      {"Link", &Call<T, &T::Link>},
      {"Unlink", &Call<T, &T::Unlink>},
      {"Clone", &Call<T, &T::Clone>},
      {"GetName", &Call<T, &T::GetName>},
      {"IsAnimationStarted", &Call<T, &T::IsAnimationStarted>},
      {"StartUnblockedAnimation", &Call<T, &T::StartAnimation>},
      {"SetStartAnimationFromParent", &Call<T, &T::SetStartAnimationFromParent>},
      {"GetDistanceToUnit", &Call<T, &T::GetDistanceToUnit>},
      {"GetEulerAngles", &Call<T, &T::GetEulerAngles>},
      {"GetParentName", &Call<T, &T::GetParentName>},
  };
  methods.insert(methods.end(), own.begin(), own.end());
  ScriptBinding::RegisterClass(L, T::ClassName, methods.data(), methods.size(), &ScriptBinding::Construct<T>, owner);
}
