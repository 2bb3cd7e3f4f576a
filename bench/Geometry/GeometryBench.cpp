// Geometry: building objects from scene-pack records, tangent frames, a morph step and one frame's sort and draw
// of 200,000 triangles in 500 objects on the stand-in device.

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../Support/StandInDevice.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/GeomObjectPart.h"
#include "Engine/Graphics/GeometryLinks.h"
#include "Engine/Graphics/RenderQueue.h"
#include "Engine/Scene/Camera.h"

namespace {

// Builds grid meshes as scene-pack records in memory and times four uses of them: making objects,
// drawing a queue of them, preparing tangents and stepping a morph. Grid writes one mesh, Record
// wraps meshes as the timed frames of one object, and SceneRecords and Build turn these into the
// 500 objects of the first two benchmarks. The bytes of GridVertex go into the record as they are,
// so its fields must keep the order of the vertex format set in Grid. Each benchmark declares its
// StandInDevice first, so that it outlives the objects.
struct GridVertex {
  float x, y, z, nx, ny, nz, u, v;
};

// A grid of columns x rows cells (two triangles each) in the xy plane, lifted by `lift` in z.
ScenePack::Mesh Grid(int columns, int rows, float lift = 0.0f) {
  std::vector<GridVertex> vertices;
  // Both loops include their upper bound, as n cells need n + 1 vertices: Grid(10, 20) has 11 * 21
  // = 231. The z term cycles through 0 to 0.4, for example 7 % 5 = 2 and so 0.2 at column 1, row
  // 0, while the normal stays straight up.
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c)
      vertices.push_back({float(c), float(r), lift + 0.1f * float((c * 7 + r * 3) % 5), 0, 0, 1,
                          float(c) / float(columns), float(r) / float(rows)});
  std::vector<uint16_t> indices;
  const int stride = columns + 1;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // a and b lie on row r, d and e on the next one. With 10 columns, the first cell of row 1
      // has a = 11, b = 12, d = 22 and e = 23. The 16-bit type limits a grid to 65,536 vertices;
      // the largest here has 10,201.
      const uint16_t a = uint16_t(r * stride + c), b = uint16_t(a + 1), d = uint16_t(a + stride), e = uint16_t(d + 1);
      for (uint16_t i : {a, d, e, a, e, b}) indices.push_back(i);
    }
  ScenePack::Mesh mesh;
  mesh.set_materialname("Moss");
  mesh.set_vertexformat(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  mesh.set_numvertices(int(vertices.size()));
  // The string is used as a byte buffer; its length is given outright because the data contains
  // zero bytes.
  mesh.set_vertices(std::string(reinterpret_cast<const char *>(vertices.data()), vertices.size() * sizeof(GridVertex)));
  mesh.set_numindices(int(indices.size()));
  mesh.set_indices(std::string(reinterpret_cast<const char *>(indices.data()), indices.size() * 2));
  return mesh;
}

ScenePack::GeomObject Record(const std::string &name, const std::vector<ScenePack::Mesh> &frames) {
  ScenePack::GeomObject record;
  record.mutable_object()->set_name(name);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ScenePack::MeshFrame *frame = record.add_meshframe();
    // Frame i stands at i * 1000, so three meshes lie at 0, 1000 and 2000, and a single mesh gives
    // one frame at 0.
    frame->set_time(int(i) * 1000);
    *frame->add_mesh() = frames[i];
  }
  return record;
}

// Bytes in use on glibc's heap. Large blocks that malloc maps directly are counted in another
// field and don't appear here.
double LiveMegabytes() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// 500 objects of 400 triangles each.
std::vector<ScenePack::GeomObject> SceneRecords() {
  std::vector<ScenePack::GeomObject> records;
  const ScenePack::Mesh grid = Grid(10, 20);
  for (int i = 0; i < 500; ++i) records.push_back(Record("Piece" + std::to_string(i), {grid}));
  return records;
}

// Default materials have no effect to draw with: one fixed-function pass each, so a frame measures the
// geometry's own path.
class OnePassLinks : public CGeometryLinks {
public:
  int GetPassCount(Material *) override { return 1; }
  HRESULT Apply(Material *, IDirect3DDevice9 *, int) override { return S_OK; }
  Technique *GetTechnique(Material *) override { return nullptr; }
  bool NeedsTangents(Material *) override { return false; }
};

std::vector<std::unique_ptr<GeomObject>> Build(const std::vector<ScenePack::GeomObject> &records,
                                               IGeometryLinks *links = nullptr) {
  std::vector<std::unique_ptr<GeomObject>> objects;
  objects.reserve(records.size());
  for (const ScenePack::GeomObject &record : records) objects.push_back(std::make_unique<GeomObject>(record, links));
  return objects;
}

void BM_BuildObjects(benchmark::State &state) {
  StandInDevice device;
  const std::vector<ScenePack::GeomObject> records = SceneRecords();
  double peak = 0;
  for (auto _ : state) {
    const double before = LiveMegabytes();
    auto objects = Build(records);
    // Taken while the objects are alive, so this is what a built scene still holds when Build
    // returns; passing highs inside Build don't show. The objects die at the end of the iteration,
    // within the timed part.
    peak = std::max(peak, LiveMegabytes() - before);
    benchmark::DoNotOptimize(objects.data());
  }
  state.counters["peak_MB"] = peak;
  state.counters["triangles"] = 500 * 400;
}
BENCHMARK(BM_BuildObjects)->Unit(benchmark::kMillisecond);

void BM_DrawFrame(benchmark::State &state) {
  StandInDevice device;
  OnePassLinks links;
  // The links are declared before the objects that are given their address, so they are destroyed
  // after them.
  auto objects = Build(SceneRecords(), &links);
  RenderQueue queue;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Rows of 25 with a gap of 2 between the 10 x 20 grids: object 0 stands at (-150, 0), object
    // 24 at (138, 0) and object 26 at (-138, 22).
    D3DXMatrixTranslation(&objects[i]->m_WorldMatrix, float(i % 25) * 12.0f - 150.0f, float(i / 25) * 22.0f, 0);
    queue.AddObject(*objects[i]);
  }
  Camera camera(std::string("Camera"));
  // The rows are the camera's x, y and z axes and its position. It stands at (0, -200, 60) with
  // its y axis along the world's z, and its z axis points to -y, away from the objects, which
  // begin at y = 0.
  camera.m_WorldMatrix = D3DXMATRIX(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, -200, 60, 1);
  camera.m_Near = 1.0f;
  camera.m_Far = 2000.0f;
  camera.UpdateProjection();
  camera.Apply(nullptr);
  for (auto _ : state) {
    device.device->BeginScene();
    // The counters are static and add up, so they are cleared each frame; the values read after
    // the loop are then those of one frame.
    GeomObject::g_drawCallCount = GeomObject::g_triangleCount = 0;
    queue.Render();
    device.device->EndScene();
  }
  state.counters["draws"] = GeomObject::g_drawCallCount;
  state.counters["triangles"] = GeomObject::g_triangleCount;
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond);

void BM_TangentFrames(benchmark::State &state) {
  StandInDevice device;
  const ScenePack::GeomObject record = Record("Bumpy", {Grid(100, 100)});
  for (auto _ : state) {
    state.PauseTiming();
    // A new object each time, so that EnsureTangents is always timed on a mesh it has not been
    // called for. Making the object is outside the clock, destroying it is not.
    GeomObject object(record, nullptr);
    state.ResumeTiming();
    object.m_Meshes[0]->EnsureTangents();
    benchmark::DoNotOptimize(object.m_Meshes[0]->m_VertexCount);
  }
  state.counters["triangles"] = 20000;
}
BENCHMARK(BM_TangentFrames)->Unit(benchmark::kMillisecond);

void BM_MorphStep(benchmark::State &state) {
  StandInDevice device;
  GeomObject object(Record("Pond", {Grid(100, 100, 0), Grid(100, 100, 1), Grid(100, 100, 2)}), nullptr);
  object.m_Timeline.m_Length = 2.0f;
  object.m_Timeline.m_RepeatCount = -1;
  object.m_Timeline.m_Playing = true;
  float t = 0;
  for (auto _ : state) {
    object.m_Timeline.m_Timer.SetTime(t);
    // Steps by 0.01 and returns to 0 once past 1.9, so the time stays below the timeline's length
    // of 2. Setting it by hand makes the positions independent of how fast the loop runs.
    t = t > 1.9f ? 0.0f : t + 0.01f;
    object.UpdateAnimation();
  }
  state.counters["vertices"] = 101 * 101;
}
BENCHMARK(BM_MorphStep)->Unit(benchmark::kMicrosecond);

}  // namespace
