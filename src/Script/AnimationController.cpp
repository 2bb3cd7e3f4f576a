/*
 * Keeps named animations for scene objects and starts, stops and re-times them by name. The Add
 * methods turn their sources (an object's keys, mesh frames, or a geometry with its root object)
 * into entries with a kind, which later decides whether playback goes through the object itself or
 * through the mesh frame timeline. Start remembers the entry it found in m_Current, which the
 * speed and status methods consult. The overloads taking a lua_State pop their arguments, last one
 * first, and pass them to the C++ methods.
 */
#include "Engine/Script/AnimationController.h"

#include <cmath>

extern "C" {
#include <lua.h>
}

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Script/SkeletalAnimationModifierSSE.h"
#include "Engine/Utils/Log.h"

namespace {

// Lua numbers are doubles: narrowed to float, then truncated toward zero where a whole number is meant.
int ToWhole(lua_State *state, int index) {
  return static_cast<int>(std::trunc(static_cast<float>(lua_tonumber(state, index))));
}

// Takes real strings only: a number is refused, not converted, and stays on the stack. The text is
// copied before the pop, because Lua may collect the string once it is off the stack.
bool PopString(lua_State *state, std::string &value) {
  if (lua_gettop(state) < 1 || lua_type(state, -1) != LUA_TSTRING) return false;
  size_t length = 0;
  const char *text = lua_tolstring(state, -1, &length);
  value.assign(text, length);
  lua_pop(state, 1);
  return true;
}

bool PopWhole(lua_State *state, int &value) {
  if (lua_gettop(state) < 1 || lua_type(state, -1) != LUA_TNUMBER) return false;
  value = ToWhole(state, -1);
  lua_pop(state, 1);
  return true;
}

bool PopBoolean(lua_State *state, bool &value) {
  if (lua_gettop(state) < 1 || lua_type(state, -1) != LUA_TBOOLEAN) return false;
  value = lua_toboolean(state, -1) != 0;
  lua_pop(state, 1);
  return true;
}

// Only logs. The expected height is the one before the pops less the arguments taken: with 4
// values before and a count of 3, 1 must remain.
void CheckStack(lua_State *state, int before, int count, const char *function) {
  const int after = lua_gettop(state);
  if (after == before - count) return;
  CLog::Print("ERROR: Function AnimationController:%s stack size error. \n", function);
  CLog::Print("       Stack size before %d after %d\n", before - count, after);
}

}  // namespace

AnimationController::~AnimationController() = default;

// The first entry with the name wins; Append does not look for duplicates, so a later one with the
// same name is not reached. The pointer stays good while m_Entries grows, because each entry is
// its own allocation, and m_Current depends on that.
AnimationController::AnimationEntry *AnimationController::Find(const std::string &name) {
  for (auto &entry : m_Entries)
    if (entry->name == name) return entry.get();
  return nullptr;
}

void AnimationController::Append(const std::string &name, Object *target, int startFrame, int endFrame, int kind) {
  auto entry = std::make_unique<AnimationEntry>();
  *entry = AnimationEntry{name, target, startFrame, endFrame, 1.0f, kind};
  m_Entries.push_back(std::move(entry));
}

void AnimationController::AddObjectAnimation(const std::string &name, Object *object, int startFrame, int endFrame) {
  if (!object) return;
  Append(name, object, startFrame, endFrame, KindObject);
}

// KindMesh is a promise that the target is a GeomObject; Start, IsPlaying and SetAnimationSpeed
// cast it without a check.
void AnimationController::AddMeshAnimation(const std::string &name, GeomObject *object, int startFrame, int endFrame) {
  if (!object) return;
  Append(name, object, startFrame, endFrame, KindMesh);
}

// A null scene makes each lookup return null, so the call below ends with a logged error and no
// entry.
void AnimationController::AddSkeletalAnimation(const std::string &name, int startFrame, int endFrame, Scene *scene,
                                               const std::string &rootName, const std::string &geometryName) {
  AddSkeletalAnimation(
      name, startFrame, endFrame,
      [scene](const std::string &objectName, int kind) { return scene ? scene->FindObject(objectName, kind) : nullptr; },
      rootName, geometryName);
}

void AnimationController::AddSkeletalAnimation(const std::string &name, int startFrame, int endFrame,
                                               const ObjectLookup &lookup, const std::string &rootName,
                                               const std::string &geometryName) {
  auto *geometry = dynamic_cast<GeomObject *>(lookup(geometryName, Object::TypeGeomObject));
  if (!geometry) {
    CLog::Print("Error while adding animation no GeomObject with name \"%s\"\n", geometryName.c_str());
    return;
  }
  // Stays true for a geometry without meshes, which is why the condition below tests for that case
  // on its own. The modifier is attached once per geometry name here, and not at all when every
  // mesh is already marked as skinned.
  bool allSkinned = true;
  for (const auto &mesh : geometry->m_Meshes) allSkinned = allSkinned && mesh->m_Skinned;
  bool known = false;
  for (const auto &entry : m_SkeletalEntries) known = known || entry->geometryName == geometryName;
  if (!geometry->m_Meshes.empty() && !allSkinned && !known) {
    auto entry = std::make_unique<SkeletalEntry>();
    entry->geometryName = geometryName;
    entry->geometry = geometry;
    // Captures the lookup by copy, as the reference parameter ends with this call while bone names
    // may be asked for later.
    entry->modifier = std::make_shared<SkeletalAnimationModifierSSE>(
        [lookup](const std::string &boneName) { return lookup(boneName, Object::TypeObject); });
    geometry->AddModifier(entry->modifier);
    geometry->SetVisible(true, true);
    // The bind pose: the modifier's first set-up runs in this update.
    const D3DXMATRIX world = geometry->m_WorldMatrix;
    // Only the world matrix is put back after the update; the local matrix stays at identity.
    D3DXMatrixIdentity(&geometry->m_LocalMatrix);
    geometry->Update();
    geometry->m_WorldMatrix = world;
    // Deformed meshes leave their precomputed boxes.
    for (const auto &mesh : geometry->m_Meshes) mesh->m_FrustumTestEnabled = false;
    // Recorded before the root is looked up, so a retry after a wrong root name finds the geometry
    // known and just appends the animation.
    m_SkeletalEntries.push_back(std::move(entry));
  }
  if (Object *root = lookup(rootName, Object::TypeObject))
    Append(name, root, startFrame, endFrame, KindSkeletal);
  else
    CLog::Print("Error while adding animation no object with name \"%s\"\n", rootName.c_str());
}

// Turns frames into milliseconds, with m_FrameDuration in seconds: at 0.25 per frame, frame 10
// gives 2500. FirstKey and LastKey stand for the target's own key limits, and each end is resolved
// separately.
void AnimationController::Range(const AnimationEntry &entry, int &startMs, int &endMs) const {
  const Object &target = *entry.target;
  const float f = target.m_FrameDuration;
  startMs = entry.startFrame == FirstKey ? target.m_KeyStartTime
                                         : static_cast<int>(static_cast<float>(entry.startFrame) * f * 1000.0f);
  endMs = entry.endFrame == LastKey ? target.m_KeyEndTime
                                    : static_cast<int>(static_cast<float>(entry.endFrame) * f * 1000.0f);
}

// Returns false just for an unknown name; a mesh entry with nothing to play still becomes
// m_Current and returns true.
bool AnimationController::Start(const std::string &name, int loops, bool recursive, bool rewindAtEnd) {
  AnimationEntry *entry = Find(name);
  if (!entry) {
    CLog::Print("Error at function AnimationController::Start no animation with given name \"%s\".\n", name.c_str());
    return false;
  }
  m_Current = entry;
  int startMs = 0, endMs = 0;
  Range(*entry, startMs, endMs);
  if (entry->kind != KindMesh) {
    entry->target->PlayAnimation(startMs, endMs, 0, entry->speed, loops, recursive, rewindAtEnd);
    return true;
  }
  auto *geometry = static_cast<GeomObject *>(entry->target);
  // Compared as unsigned, a negative start counts as huge: -40 becomes 4294967256 and is turned
  // away against an end of 1000.
  if (geometry->m_MeshFrames.size() < 2 || static_cast<uint32_t>(startMs) >= static_cast<uint32_t>(endMs)) return true;
  MeshFrameTimeline &timeline = geometry->m_Timeline;
  // Different whole milliseconds can still meet as floats: 16777216 and 16777217 give the same
  // value, and the timeline is then left as it was.
  if (static_cast<float>(endMs) * 0.001f != static_cast<float>(startMs) * 0.001f) {
    timeline.m_StartOffset = static_cast<float>(startMs) * 0.001f;
    timeline.m_RepeatCount = loops;
    timeline.m_Length = static_cast<float>(endMs - startMs) * 0.001f;
    timeline.m_Timer.SetSpeed(entry->speed);
    timeline.m_RewindAtEnd = rewindAtEnd;
    timeline.m_Playing = true;
    timeline.m_Timer.SetTime(0.0f);
  }
  // The vertices are rewritten every frame from now on.
  for (const auto &mesh : geometry->m_Meshes)
    if (mesh->m_VertexBuffer) mesh->SetBufferUsage(mesh->m_VertexBuffer->GetUsage() | Mesh::UsageDynamic);
  return true;
}

void AnimationController::Stop(const std::string &name) {
  AnimationEntry *entry = Find(name);
  if (!entry) {
    CLog::Print("Error at function AnimationController::Stop no animation with given name \"%s\".\n", name.c_str());
    return;
  }
  // Target and all its descendants stand still; the playing flags stay set.
  entry->target->SetAnimationSpeed(0.0f);
}

// Answers for the target, not for the entry: two object animations on the same object give the
// same result.
bool AnimationController::IsPlaying(const AnimationEntry &entry) const {
  if (entry.kind == KindMesh) return static_cast<GeomObject *>(entry.target)->m_Timeline.m_Playing;
  return entry.target->IsAnimating(entry.kind == KindSkeletal);
}

// The speed is stored in any case and used by the next Start; it reaches the target at once only
// when this entry is the current one and playing.
void AnimationController::SetAnimationSpeed(const std::string &name, float speed) {
  AnimationEntry *entry = Find(name);
  if (!entry) {
    CLog::Print("Error at function AnimationController::SetAnimationSpeed no animation with given name \"%s\".\n",
                name.c_str());
    return;
  }
  entry->speed = speed;
  if (entry != m_Current || !IsPlaying(*entry)) return;
  if (entry->kind == KindMesh)
    static_cast<GeomObject *>(entry->target)->m_Timeline.m_Timer.SetSpeed(speed);
  else
    entry->target->SetAnimationSpeed(speed);
}

bool AnimationController::IsAnimationStarted(const std::string &name) {
  const AnimationEntry *entry = Find(name);
  if (!entry) {
    CLog::Print(
        "ERROR: At function AnimationController::IsAnimationStarted trying to get status of unknown animation \"%s\".\n",
        name.c_str());
    return false;
  }
  if (!m_Current) return false;
  return IsPlaying(*entry);
}

void AnimationController::AddAnimation(lua_State *state, Object *object) {
  const int before = lua_gettop(state);
  int endFrame = 0, startFrame = 0;
  std::string name;
  if (!PopWhole(state, endFrame) || !PopWhole(state, startFrame) || !PopString(state, name)) {
    CLog::Print("Units Error: bad parameters at function AnimationController::AddAnimation\n");
    return;
  }
  AddObjectAnimation(name, object, startFrame, endFrame);
  CheckStack(state, before, 3, "AddAnimation");
}

void AnimationController::Start(lua_State *state) {
  const int before = lua_gettop(state);
  bool rewind = false, recursive = false;
  int loops = 0;
  std::string name;
  if (!PopBoolean(state, rewind) || !PopBoolean(state, recursive) || !PopWhole(state, loops) ||
      !PopString(state, name)) {
    CLog::Print("Units Error: bad parameters at function AnimationController::Start\n");
    return;
  }
  Start(name, loops, recursive, rewind);
  CheckStack(state, before, 4, "Start");
}

void AnimationController::Stop(lua_State *state) {
  const int before = lua_gettop(state);
  bool ignored = false;
  std::string name;
  // The boolean has no effect on the stop, yet a call without it is refused, as the pops expect it
  // on top.
  if (!PopBoolean(state, ignored) || !PopString(state, name)) {
    CLog::Print("Units Error: bad parameters at function AnimationController::Stop\n");
    return;
  }
  Stop(name);
  CheckStack(state, before, 2, "Stop");
}
