// Scene-pack mesh records made in code, and stand-ins for the scene and the materials that the geometry asks
// through the links it is handed.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <d3dx9math.h>

#include "Engine/Graphics/GeometryLinks.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.pb.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/LogFile.h"

namespace GeometryTest {

// XYZ is 12 bytes, the normal 12 and one texture pair 8. Vertex must keep the same field order,
// because MeshRecord copies the structs as raw bytes.
constexpr uint32_t kPosNormalTex = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 32 bytes
// XYZB4 adds four 4-byte slots after the position: three float weights, then, through
// LASTBETA_UBYTE4, four bone indices packed into the last slot. That makes 12 + 12 + 4 + 12 + 8
// bytes.
constexpr uint32_t kSkinnedTex = D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1;  // 48 bytes

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

// The counts come from the vectors and indices are not checked against the vertices, so a test can
// build odd records on purpose. A quad gives 4 * 32 = 128 vertex bytes and 6 * 2 = 12 index bytes.
inline ScenePack::Mesh MeshRecord(const std::vector<Vertex> &vertices, const std::vector<uint16_t> &indices,
                                  const std::string &material = "Default") {
  ScenePack::Mesh mesh;
  mesh.set_materialname(material);
  mesh.set_vertexformat(static_cast<int32_t>(kPosNormalTex));
  mesh.set_numvertices(static_cast<int32_t>(vertices.size()));
  // The length is passed explicitly because float data is full of zero bytes, which would end a C
  // string early.
  mesh.set_vertices(std::string(reinterpret_cast<const char *>(vertices.data()), vertices.size() * sizeof(Vertex)));
  mesh.set_numindices(static_cast<int32_t>(indices.size()));
  mesh.set_indices(std::string(reinterpret_cast<const char *>(indices.data()), indices.size() * 2));
  return mesh;
}

struct SkinnedVertex {
  float x, y, z;
  float weight[3];
  uint8_t bone[4];
  float nx, ny, nz, u, v;
};
// The vertices are copied as raw memory, so padding or a reordered field would shift what is read
// through kSkinnedTex.
static_assert(sizeof(SkinnedVertex) == 48);

inline ScenePack::Mesh SkinnedRecord(const std::vector<SkinnedVertex> &vertices, const std::vector<uint16_t> &indices,
                                     const std::vector<std::string> &bones) {
  ScenePack::Mesh mesh;
  mesh.set_materialname("Skin");
  mesh.set_vertexformat(static_cast<int32_t>(kSkinnedTex));
  mesh.set_numvertices(static_cast<int32_t>(vertices.size()));
  mesh.set_vertices(std::string(reinterpret_cast<const char *>(vertices.data()), vertices.size() * sizeof(SkinnedVertex)));
  mesh.set_numindices(static_cast<int32_t>(indices.size()));
  mesh.set_indices(std::string(reinterpret_cast<const char *>(indices.data()), indices.size() * 2));
  // A bone's index is its place in the list, so the first name gets index 0.
  for (std::size_t i = 0; i < bones.size(); ++i) {
    ScenePack::Bone *bone = mesh.add_bone();
    bone->set_name(bones[i]);
    bone->set_index(static_cast<int32_t>(i));
  }
  return mesh;
}

// One object record with the given frames of meshes, times in milliseconds.
inline ScenePack::GeomObject ObjectRecord(const std::string &name,
                                          const std::vector<std::pair<int, std::vector<ScenePack::Mesh>>> &frames) {
  // Frames stay in the order given, and their times are neither sorted nor checked. Each mesh is
  // copied into the record, so the caller may reuse its own.
  ScenePack::GeomObject record;
  ScenePack::ObjectProperties *properties = record.mutable_object();
  properties->set_name(name);
  for (const auto &[time, meshes] : frames) {
    ScenePack::MeshFrame *frame = record.add_meshframe();
    frame->set_time(time);
    for (const ScenePack::Mesh &mesh : meshes) *frame->add_mesh() = mesh;
  }
  return record;
}

// A unit square in the xy plane facing -z, two triangles, texture running with x and y.
inline std::vector<Vertex> Quad(float z = 0.0f) {
  return {{0, 0, z, 0, 0, -1, 0, 1}, {0, 1, z, 0, 0, -1, 0, 0}, {1, 1, z, 0, 0, -1, 1, 0}, {1, 0, z, 0, 0, -1, 1, 1}};
}
// Both triangles share the diagonal from corner 0 to corner 2.
inline std::vector<uint16_t> QuadIndices() { return {0, 1, 2, 0, 2, 3}; }

// What a material stand-in answers.
struct FakeMaterial {
  std::string name;
  int passes = 1;
  bool transparent = false;
  bool advancedLighting = false;
  bool needsTangents = false;
  bool hasLightMap = false;
  // Starts at 1 so that a test can tell whether UseLightMapSetZero was called.
  int lightMapSet = 1;
  int bumpSet = 0;
  // Not owned; a copied material points to the same technique.
  Technique *technique = nullptr;
  std::vector<int> applied;  // passes applied, in order
  std::set<int> failingPasses;  // passes whose apply fails
  std::function<void(IDirect3DDevice9 *, int)> onApply;  // sees the device as the pass begins
};

// A scene stand-in: its objects and materials by name and its smoothing patterns (whole names).
struct FakeScene {
  // Objects are not owned here; the test that makes them must keep them alive while they are
  // looked up.
  std::map<std::string, Object *> objects;
  std::map<std::string, FakeMaterial *> materials;
  // Holds each material by pointer, so the raw pointers in the map stay valid when this vector
  // grows.
  std::vector<std::unique_ptr<FakeMaterial>> owned;
  std::vector<std::string> smoothed;
  std::vector<Object *> added;
  // Adding a name twice makes the map point to the newer material, while the older one stays alive
  // in owned.
  FakeMaterial *AddMaterial(const std::string &name) {
    owned.push_back(std::make_unique<FakeMaterial>());
    owned.back()->name = name;
    materials[name] = owned.back().get();
    return owned.back().get();
  }
};

// A Material pointer from these links is really the address of a FakeMaterial. It must go back
// through AsFake and never be used as a real Material.
inline FakeMaterial *AsFake(Material *m) { return reinterpret_cast<FakeMaterial *>(m); }
inline Material *AsMaterial(FakeMaterial *m) { return reinterpret_cast<Material *>(m); }

// Debug overlay calls, as text.
inline std::vector<std::string> &DebugCalls() {
  // One list serves the whole process, so calls from several StandIns end up together.
  static std::vector<std::string> calls;
  return calls;
}

// Links that answer for the materials and the scene from the stand-ins, handed to the objects a test makes.
class StandIns : public IGeometryLinks {
public:
  // Each test starts with an empty call list. A second StandIns in the same test also clears what
  // the first one recorded.
  StandIns() { DebugCalls().clear(); }
  StandIns(const StandIns &) = delete;
  StandIns &operator=(const StandIns &) = delete;
  virtual ~StandIns() = default;

  bool IsTransparent(Material *m) override { return AsFake(m)->transparent; }
  bool HasLightMap(Material *m) override { return AsFake(m)->hasLightMap; }
  void UseLightMapSetZero(Material *m) override { AsFake(m)->lightMapSet = 0; }
  int BumpTexCoordSet(Material *m) override { return m ? AsFake(m)->bumpSet : 0; }
  bool UsesAdvancedLighting(Material *m) override { return AsFake(m)->advancedLighting; }
  int GetPassCount(Material *m) override { return AsFake(m)->passes; }
  HRESULT Apply(Material *m, IDirect3DDevice9 *device, int pass) override {
    // The pass is recorded before the hook runs and before the result is chosen, so a failing pass
    // is listed in applied too.
    AsFake(m)->applied.push_back(pass);
    if (AsFake(m)->onApply) AsFake(m)->onApply(device, pass);
    return AsFake(m)->failingPasses.count(pass) ? E_FAIL : S_OK;
  }
  Technique *GetTechnique(Material *m) override { return AsFake(m)->technique; }
  bool NeedsTangents(Material *m) override { return AsFake(m)->needsTangents; }
  const std::string &GetName(Material *m) override { return AsFake(m)->name; }
  Material *NewMaterial(const std::string &name) override {
    // The caller owns the new material until it passes it to DeleteMaterial or AddMaterial.
    auto *m = new FakeMaterial;
    m->name = name;
    return AsMaterial(m);
  }
  void DeleteMaterial(Material *m) override { delete AsFake(m); }
  Material *CopyMaterial(Material *source, const std::string &name) override {
    // The copy keeps the flags, failing passes and hook of the source, but its list of applied
    // passes starts empty.
    auto *m = new FakeMaterial(*AsFake(source));
    m->name = name;
    m->applied.clear();
    return AsMaterial(m);
  }

  Material *FindMaterial(const std::string &name) override {
    auto found = scene.materials.find(name);
    return found == scene.materials.end() ? nullptr : AsMaterial(found->second);
  }
  void AddMaterial(Material *m) override {
    // Ownership moves to the scene here, so a material already in owned must not be passed in, nor
    // given to DeleteMaterial later.
    scene.owned.emplace_back(AsFake(m));
    scene.materials[AsFake(m)->name] = AsFake(m);
  }
  bool MatchesSmoothingPattern(const std::string &name) override {
    // Names are compared whole: the pattern "Smooth" does not match "Smooth2".
    for (const std::string &p : scene.smoothed)
      if (p == name) return true;
    return false;
  }
  Object *FindObject(const std::string &name) override {
    auto found = scene.objects.find(name);
    return found == scene.objects.end() ? nullptr : found->second;
  }
  bool AddObject(Object *o) override {
    // added keeps every call in order, while the map keeps the latest object of a name.
    scene.added.push_back(o);
    scene.objects[o->m_Name] = o;
    return true;
  }

  void DebugLine(const D3DXVECTOR3 &, const D3DXVECTOR3 &, D3DCOLOR c) override {
    char text[32];
    std::snprintf(text, sizeof text, "line %08X", static_cast<unsigned>(c));
    DebugCalls().push_back(text);
  }
  void DebugText(int x, int y, const std::string &s, const float *) override {
    // The last argument is not recorded. A call at 10,20 with "hi" becomes "text 10,20 hi".
    DebugCalls().push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + s);
  }
  void DebugConsoleLine(const std::string &s) override { DebugCalls().push_back("console " + s); }

  FakeScene scene;
  // Hands out a plain pointer, so this StandIns must outlive the objects that use it.
  IGeometryLinks *SceneLink() { return this; }
};

// Timers in test mode: the global timer moves only when a test ticks it.
class TimerTestMode : public ::testing::Environment {
public:
  // The test framework calls this once before the first test, provided the environment has been
  // registered.
  void SetUp() override { SetTimerMode(TIMER_MODE_TEST); }
};

template <class T>
T Read(const uint8_t *bytes) {
  T value;
  // Copying avoids an unaligned or wrongly typed access, as the bytes come from plain byte
  // buffers. T must be trivially copyable.
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace GeometryTest
