/*
 * Implements the script methods of scene objects: position, rotation and scale, linking in the
 * object tree, cloning, animation and distances. A wrapper creates its own AnimationController and
 * points to an Object, which may be missing; methods then log, return a neutral value or do
 * nothing. Rotations, scaling and the matrix copies go through the local matrix alone, while
 * SetPosition also brings the world matrix up to date. Linking and unlinking recompute the local
 * matrix so that the moved object keeps its place in the world. Arguments are popped last one
 * first, and the int returned is the number of results for the script.
 */
#include "Engine/Script/ScriptObject.h"

#include <algorithm>
#include <cmath>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"

using namespace ScriptBinding;

namespace {

// Name returns a reference, so the case without an object needs a string that outlives the call.
const std::string g_NoName;

// Whether `ancestor` is `object` or one of its parents.
bool IsSelfOrAncestor(const Object *ancestor, const Object *object) {
  for (const Object *node = object; node; node = node->m_Parent)
    if (node == ancestor) return true;
  return false;
}

// Prints a parent before its children with one dash per level: a grandchild of the starting object
// gets two. The recursion goes as deep as the tree and ends only if the tree has no loop, which
// Link refuses to make.
void LogHierarchy(Object *object, int depth) {
  for (int i = 0; i < depth; ++i) CLog::Print("-");
  CLog::Print("\"%s\"\n", object->m_Name.c_str());
  for (Object *child : object->m_Children) LogHierarchy(child, depth + 1);
}

}  // namespace

// The controller belongs to the wrapper, so an animation name is looked up among those added
// through the same wrapper.
lua_Object::lua_Object() : controller(std::make_unique<AnimationController>()) {}

lua_Object::~lua_Object() = default;

void lua_Object::Register(lua_State *L, NativeOwner *owner) {
  using T = lua_Object;
  RegisterWith<T>(L,
                  {
                      {"OutputDebugInfo", &Call<T, &T::OutputDebugInfo>},
                      {"SetBoundingBoxSize", &Call<T, &T::SetBoundingBoxSize>},
                      {"GetDistanceToCamera", &Call<T, &T::GetDistanceToCamera>},
                      {"SetAnimationSpeed", &Call<T, &T::SetAnimationSpeed>},
                      {"PrintHierarchyToLog", &Call<T, &T::PrintHierarchyToLog>},
                      {"SetMatrixFromObject", &Call<T, &T::SetMatrixFromObject>},
                      {"SetMatrixFromObjectAbs", &Call<T, &T::SetMatrixFromObjectAbs>},
                      {"RotateX", &Call<T, &T::RotateX>},
                      {"RotateY", &Call<T, &T::RotateY>},
                      {"RotateZ", &Call<T, &T::RotateZ>},
                      {"RotateParentZ", &Call<T, &T::RotateParentZ>},
                      {"SetScale", &Call<T, &T::SetScale>},
                  },
                  owner);
}

const std::string &lua_Object::Name() const { return object ? object->m_Name : g_NoName; }

// Requires an object. The world matrix is not recomputed here.
void lua_Object::SetLocal(const D3DXMATRIX &local) { object->m_LocalMatrix = local; }

bool lua_Object::PopAngle(lua_State *L, const char *function, float &value) {
  if (PopNumber(L, value)) return true;
  CLog::Print("Object Error: bad parameter (1) at function %s expected number\n", function);
  ObjectNameLine(Name());
  return false;
}

Object *lua_Object::OtherObject(lua_State *L, const char *function) {
  const int index = lua_gettop(L);
  // A wrong type raises a Lua error here and does not come back. Otherwise the argument is removed
  // before the null checks, so callers find the stack one shorter even when they get null.
  auto *other = static_cast<lua_Object *>(CheckArgument(L, index, lua_Object::ClassName));
  lua_remove(L, index);
  if (!object) {
    CLog::Print("%s wrong argument passed\n", function);
    return nullptr;
  }
  if (!other || !other->object) {
    CLog::Print("%s lua_Object does not have attached Object\n", function);
    return nullptr;
  }
  return other->object;
}

int lua_Object::GetPosition(lua_State *L) {
  const D3DXVECTOR3 p = object ? *object->GetPosition() : D3DXVECTOR3(0, 0, 0);
  PushVector(L, p.x, p.y, p.z);
  return 1;
}

int lua_Object::SetPosition(lua_State *L) {
  float x = 0, y = 0, z = 0;
  if (!PopNumber(L, z) || !PopNumber(L, y) || !PopNumber(L, x) || !object) {
    CLog::Print("Object Error: bad parameters at function Object::SetPosition\n");
    ObjectNameLine(Name());
    return 0;
  }
  D3DXMATRIX local;
  // A pure translation: the object's former local rotation and scale are replaced.
  D3DXMatrixTranslation(&local, x, y, z);
  SetLocal(local);
  // Worked out at once, since Link reads the world matrix and would otherwise use the old
  // position. The order is local times parent, as D3DX treats points as row vectors.
  if (object->m_Parent)
    D3DXMatrixMultiply(&object->m_WorldMatrix, &object->m_LocalMatrix, &object->m_Parent->m_WorldMatrix);
  else
    object->m_WorldMatrix = object->m_LocalMatrix;
  return 0;
}

int lua_Object::AddAnimation(lua_State *L) {
  // Without an object the arguments stay on the stack and the controller is not called.
  if (object) controller->AddAnimation(L, object);
  return 0;
}

int lua_Object::StartAnimation(lua_State *L) {
  if (object) controller->Start(L);
  return 0;
}

int lua_Object::StopAnimation(lua_State *L) {
  if (object) controller->Stop(L);
  return 0;
}

int lua_Object::Link(lua_State *L) {
  Object *child = OtherObject(L, "lua_Object::Link");
  if (!child) return 0;
  // Linking an object under itself or under one of its own descendants would close a loop in the tree.
  if (IsSelfOrAncestor(child, object)) {
    CLog::Print("lua_Object::Link refused: \"%s\" would become a descendant of itself\n", child->m_Name.c_str());
    return 0;
  }
  D3DXMATRIX inverse;
  if (!D3DXMatrixInverse(&inverse, nullptr, &object->m_WorldMatrix)) {
    CLog::Print("lua_Object::Link refused: the world matrix of \"%s\" has no inverse\n", object->m_Name.c_str());
    return 0;
  }
  // Builds the child's world placement from its local matrix and its parent's world matrix, so a
  // local change made since the last update counts. Multiplying by the inverse gives the new
  // local: with translations alone, a child at world x 5 linked under an object at x 3 gets 2, and
  // 2 + 3 is 5 again.
  D3DXMATRIX local = child->m_LocalMatrix;
  if (child->m_Parent) D3DXMatrixMultiply(&local, &local, &child->m_Parent->m_WorldMatrix);
  D3DXMatrixMultiply(&child->m_LocalMatrix, &local, &inverse);
  // Attached last, because the old parent was read above.
  Object::AttachTo(object, child);
  return 0;
}

// Moves the argument's object under the scene root. The wrapper's own object has to exist but need
// not be the parent.
int lua_Object::Unlink(lua_State *L) {
  Object *child = OtherObject(L, "lua_Object::Unlink");
  if (!child) return 0;
  Object *root = scene ? scene->m_Root : nullptr;
  if (!root) {
    CLog::Print("lua_Object::Unlink wrong argument passed\n");
    return 0;
  }
  if (child == root) return 0;
  D3DXMATRIX inverse;
  // Without an inverse nothing is changed and nothing logged.
  if (!D3DXMatrixInverse(&inverse, nullptr, &root->m_LocalMatrix)) return 0;
  D3DXMATRIX local = child->m_LocalMatrix;
  if (child->m_Parent) D3DXMatrixMultiply(&local, &local, &child->m_Parent->m_WorldMatrix);
  D3DXMatrixMultiply(&child->m_LocalMatrix, &local, &inverse);
  // Detached from wherever it hangs, so that it never stays a child of two parents.
  Object::AttachTo(root, child);
  return 0;
}

int lua_Object::Clone(lua_State *L) {
  std::string suffix;
  if (!PopString(L, suffix) || !object) {
    CLog::Print("Object Error: bad parameters at function lua_Object::Clone\n");
    ObjectNameLine(Name());
    return 0;
  }
  // The scene takes the copy once AddObject accepts it; until then it is this function's to
  // delete.
  auto *copy = new Object(*object, object->m_Name + suffix);
  if (!scene || !scene->AddObject(copy)) {
    // Refused (the name is taken): it must not stay in the tree unowned.
    if (copy->m_Parent) copy->m_Parent->RemoveChild(copy);
    delete copy;
  }
  return 0;
}

int lua_Object::GetName(lua_State *L) {
  lua_pushlstring(L, Name().data(), Name().size());
  return 1;
}

int lua_Object::GetParentName(lua_State *L) {
  const std::string &name = object ? object->m_ParentName : g_NoName;
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

// Pushes one boolean on every path, false for a bad argument or a missing object.
int lua_Object::IsAnimationStarted(lua_State *L) {
  std::string name;
  if (!PopString(L, name)) {
    CLog::Print("Object Error: bad parameter(1) at function lua_Object::IsAnimationStarted. expected string\n");
    ObjectNameLine(Name());
    lua_pushboolean(L, 0);
    return 1;
  }
  lua_pushboolean(L, object && controller->IsAnimationStarted(name));
  return 1;
}

int lua_Object::OutputDebugInfo(lua_State *L) {
  const int top = lua_gettop(L);
  bool flag = false;
  if (!PopBoolean(L, flag)) {
    CLog::Print("Object Error: bad parameters at function lua_Object::OutputDebugInfo\n");
    ObjectNameLine(Name());
    return 0;
  }
  debugOutput = flag;
  CheckStack(L, top - 1, "lua_Object::OutputDebugInfo");
  return 0;
}

int lua_Object::SetBoundingBoxSize(lua_State *L) {
  const int top = lua_gettop(L);
  float size = 0;
  if (!PopNumber(L, size)) {
    CLog::Print("Object Error: bad parameters at function lua_Object::SetBoundingBoxSize\n");
    ObjectNameLine(Name());
    return 0;
  }
  boundingBoxSize = size;
  CheckStack(L, top - 1, "lua_Object::SetBoundingBoxSize");
  return 0;
}

int lua_Object::SetStartAnimationFromParent(lua_State *L) {
  const int top = lua_gettop(L);
  bool value = false, recursive = false;
  // Scripts pass the value first and the recursive flag second, so parameter 2 is checked first.
  if (!PopBoolean(L, recursive)) {
    CLog::Print("Error at function lua_Object::SetStartAnimationFromParent bad parameter 2 expected boolean.\n");
    ObjectNameLine(Name());
    return 0;
  }
  if (!PopBoolean(L, value)) {
    CLog::Print("Error at function lua_Object::SetStartAnimationFromParent bad parameter 1 expected boolean.\n");
    ObjectNameLine(Name());
    return 0;
  }
  if (object) object->SetAnimationEnabled(value, recursive);
  CheckStack(L, top - 2, "lua_Object::SetStartAnimationFromParent");
  return 0;
}

int lua_Object::GetDistanceToUnit(lua_State *L) {
  const int top = lua_gettop(L);
  // Two kinds of wrong argument end differently: a value that is no userdata logs and returns 0,
  // while userdata of another class raises a Lua error in CheckArgument.
  if (top < 1 || !lua_isuserdata(L, top)) {
    CLog::Print("Error at function lua_Object::GetDistanceToUnit bad parameter 1, expected unit.\n");
    ObjectNameLine(Name());
    lua_pushnumber(L, 0);
    return 1;
  }
  auto *unit = static_cast<ScriptUnit *>(CheckArgument(L, top, ScriptUnit::ClassName));
  lua_remove(L, top);
  float distance = 0.0f;
  if (unit && object) {
    const D3DXVECTOR3 d = unit->GetScriptPosition() - *object->GetPosition();
    // Straight-line distance: a difference of (3, 4, 0) gives 5.
    distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
  lua_pushnumber(L, distance);
  CheckStack(L, top, "lua_Object::GetDistanceToUnit");
  return 1;
}

int lua_Object::GetDistanceToCamera(lua_State *L) {
  // Without a camera (or an object) there is nothing to measure from: 0.
  Camera *camera = scene ? scene->GetActiveCamera() : nullptr;
  float distance = 0.0f;
  if (camera && object) {
    const D3DXVECTOR3 d = *camera->GetPosition() - *object->GetPosition();
    distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
  lua_pushnumber(L, distance);
  return 1;
}

int lua_Object::SetAnimationSpeed(lua_State *L) {
  float speed = 0;
  std::string name;
  if (!PopNumber(L, speed)) {
    CLog::Print("Error: bad parameter(2) at function lua_Object::SetAnimationSpeeed. expected number\n");
    ObjectNameLine(Name());
    return 0;
  }
  if (!PopString(L, name)) {
    CLog::Print("Error: bad parameter(1) at function lua_Object::SetAnimationSpeeed. expected string\n");
    ObjectNameLine(Name());
    return 0;
  }
  if (object) controller->SetAnimationSpeed(name, speed);
  return 0;
}

int lua_Object::PrintHierarchyToLog(lua_State *) {
  CLog::Print("Hierarchy.\n");
  if (object) LogHierarchy(object, 0);
  return 0;
}

int lua_Object::SetMatrixFromObject(lua_State *L) {
  const int top = lua_gettop(L);
  Object *other = OtherObject(L, "lua_Object::SetMatrixFromObject");
  if (!other) return 0;
  // Local matrices are relative to the parent, so the two objects coincide when their parents'
  // world matrices are equal.
  SetLocal(other->m_LocalMatrix);
  CheckStack(L, top - 1, "lua_Object::SetMatrixFromObject");
  return 0;
}

int lua_Object::SetMatrixFromObjectAbs(lua_State *L) {
  const int top = lua_gettop(L);
  Object *other = OtherObject(L, "lua_Object::SetMatrixFromObjectAbs");
  if (!other) return 0;
  // The other object's world matrix becomes this one's local matrix, so this object's parent still
  // applies: with translations alone, under a parent at x 10, a source at world x 4 gives world x
  // 14 once updated.
  SetLocal(other->m_WorldMatrix);
  CheckStack(L, top - 1, "lua_Object::SetMatrixFromObjectAbs");
  return 0;
}

// Turns and scalings: before the local matrix (about the object's own axes) or after it (about the parent's).
#define FERNMOOR_ROTATION(Member, Function, Make, Before)                    \
  int lua_Object::Member(lua_State *L) {                                     \
    const int top = lua_gettop(L);                                           \
    float value = 0;                                                         \
    if (!PopAngle(L, Function, value)) return 0;                             \
    if (object) {                                                            \
      D3DXMATRIX change, local;                                              \
      Make;                                                                  \
      if (Before)                                                            \
        D3DXMatrixMultiply(&local, &change, &object->m_LocalMatrix);         \
      else                                                                   \
        D3DXMatrixMultiply(&local, &object->m_LocalMatrix, &change);         \
      SetLocal(local);                                                       \
    }                                                                        \
    CheckStack(L, top - 1, Function);                                        \
    return 0;                                                                \
  }

// Angles come in degrees, 90 becoming about 1.571. The third argument is written in terms of the
// macro's own variables change and value. With change first, the turn is about the object's origin
// and its position stays; RotateParentZ puts it last, so an object at (1, 0, 0) turned by 90 moves
// to (0, 1, 0). SetScale multiplies what is there: 2 called twice gives 4.
FERNMOOR_ROTATION(RotateX, "lua_Object::RotateX", D3DXMatrixRotationX(&change, value * DegreesToRadians), true)
FERNMOOR_ROTATION(RotateY, "lua_Object::RotateY", D3DXMatrixRotationY(&change, value * DegreesToRadians), true)
FERNMOOR_ROTATION(RotateZ, "lua_Object::RotateZ", D3DXMatrixRotationZ(&change, value * DegreesToRadians), true)
FERNMOOR_ROTATION(RotateParentZ, "lua_Object::RotateParentZ",
                  D3DXMatrixRotationZ(&change, value * DegreesToRadians), false)
FERNMOOR_ROTATION(SetScale, "lua_Object::SetScale", D3DXMatrixScaling(&change, value, value, value), true)

#undef FERNMOOR_ROTATION

int lua_Object::GetEulerAngles(lua_State *L) {
  const int top = lua_gettop(L);
  // Radians, unlike the degrees the rotations take; the third value is fixed at 0. A world turn of
  // 90 degrees about z has _21 = -1 and _22 = 0, so a2 is -atan2(-1, 0), about 1.571. Taking _13
  // as a sine presumes a first row of unit length.
  float a1 = 0, a2 = 0;
  if (object) {
    const D3DXMATRIX &w = object->m_WorldMatrix;
    // Rounding can carry the sine a hair past 1, where asin has no value.
    a1 = std::asin(std::clamp(w._13, -1.0f, 1.0f));
    // The second angle comes out of the second row whatever the first one is, up to its limit.
    a2 = -std::atan2(w._21, w._22);
  }
  PushVector(L, a1, a2, 0.0f);
  CheckStack(L, top + 1, "lua_Object::GetEulerAngles");
  return 1;
}
