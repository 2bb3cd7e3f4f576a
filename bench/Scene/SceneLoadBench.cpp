// Loading a generated scene of 200,000 triangles in 500 objects, and one frame's update and queue of it.

#include <malloc.h>
#include <unistd.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "../Support/StandInDevice.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "ScenePackBuilder.h"

namespace {

// 500 grids of 10 x 20 cells (400 triangles each) under 50 parents, four lights and a camera.
ScenePackTool::Source MakeSource() {
  ScenePackTool::Source source;
  ScenePack::Scene* scene = source.mutable_scene();
  for (const char* name : {"Moss", "Bark"}) {
    ScenePack::Material* material = scene->add_material();
    material->set_name(name);
    for (ScenePack::Color* color : {material->mutable_diffuse(), material->mutable_ambient(),
                                    material->mutable_specular(), material->mutable_emissive()}) {
      color->set_r(0.5f);
      color->set_g(0.5f);
      color->set_b(0.5f);
      color->set_a(1);
    }
    material->set_power(4);
    material->set_twosided(false);
  }
  for (int i = 0; i < 4; ++i) {
    ScenePack::Light* light = scene->add_light();
    light->mutable_object()->set_name("Light" + std::to_string(i));
    ScenePack::MatrixFrame* frame = light->mutable_object()->add_matrixframe();
    frame->set_time(0);
    ScenePack::Matrix* matrix = frame->mutable_matrix();
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so each light gets the identity.
    for (int v = 0; v < 16; ++v) matrix->add_values(v % 5 == 0 ? 1.0f : 0.0f);
    light->set_type(ScenePack::Light::POINT);
    for (ScenePack::Color* color : {light->mutable_diffuse(), light->mutable_specular(), light->mutable_ambient()}) {
      color->set_r(1);
      color->set_g(1);
      color->set_b(1);
      color->set_a(0);
    }
    light->set_range(200);
    light->set_attenconst(1);
  }
  ScenePack::Camera* camera = scene->add_camera();
  camera->mutable_object()->set_name("Camera");
  const float view[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, -200, 20, 1};
  // A perspective matrix of four rows that takes w from z. The depth terms give the near plane,
  // 0.10001 / 1.0001 = 0.1, and 1.8041 / 1.0148 = 1.78 is the aspect ratio, 16:9.
  const float projection[16] = {1.0148f, 0, 0, 0, 0, 1.8041f, 0, 0, 0, 0, 1.0001f, 1, 0, 0, -0.10001f, 0};
  ScenePack::MatrixFrame* cameraFrame = camera->mutable_object()->add_matrixframe();
  cameraFrame->set_time(0);
  ScenePack::Matrix* cameraMatrix = cameraFrame->mutable_matrix();
  for (float v : view) cameraMatrix->add_values(v);
  for (float v : projection) camera->mutable_projectionmatrix()->add_values(v);

  for (int p = 0; p < 50; ++p) {
    ScenePackTool::ObjectSource* parent = source.add_object();
    parent->set_name("Group" + std::to_string(p));
    // Only x is set, and it repeats every ten groups: Group3 and Group13 both stand at x = 90.
    parent->add_key()->mutable_translate()->set_x(static_cast<float>(p % 10) * 30.0f);
  }
  for (int i = 0; i < 500; ++i) {
    ScenePackTool::ObjectSource* object = source.add_object();
    object->set_name("Piece" + std::to_string(i));
    // The remainder picks the parent and the quotient the height, so each group gets ten pieces at
    // y = 0 to 90. Piece123 goes under Group23 at y = 20.
    object->set_parent("Group" + std::to_string(i % 50));
    object->add_key()->mutable_translate()->set_y(static_cast<float>(i / 50) * 10.0f);
    ScenePackTool::MeshSource* mesh = source.add_mesh();
    // A mesh refers to its object and its material by name, so these strings must match the names
    // given above. Even pieces take Bark and odd ones Moss, 250 each.
    mesh->set_object(object->name());
    mesh->set_material(i % 2 ? "Moss" : "Bark");
    mesh->set_vertexformat(0x112);
    mesh->mutable_grid()->set_width(8);
    mesh->mutable_grid()->set_depth(8);
    mesh->mutable_grid()->set_columns(10);
    mesh->mutable_grid()->set_rows(20);
  }
  return source;
}

// The pack written once into a folder of its own, which joins the storages for the benchmarks.
struct PackOnDisk {
  PackOnDisk() {
    // The process id keeps runs that go on at the same time out of each other's folder.
    directory = std::filesystem::temp_directory_path() / ("fernmoor-scene-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    ScenePackTool::CScenePackBuilder builder;
    ScenePack::Scene scene;
    // On failure the error text is kept and the folder does not join the storages; the benchmarks
    // test `error` before they load anything.
    if (!builder.Build(MakeSource(), directory, scene)) {
      error = builder.GetError();
      return;
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the storage can serve it. The benchmarks load it by this same name.
    std::ofstream(directory / "BENCH.SSS", std::ios::binary) << ScenePackTool::CScenePackBuilder::Serialize(scene);
    storage.SetDirectory(directory.string());
    Storage::CMainStorage::Instance()->AddStorage(&storage, false);
  }
  ~PackOnDisk() {
    // The main storage was given the address of a member, so it has to drop it before the member
    // is destroyed and the files go.
    Storage::CMainStorage::Instance()->RemoveStorage(&storage);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  std::filesystem::path directory;
  Storage::CDiskStorage storage;
  std::string error;
};

// Built on the first call and shared by both benchmarks, so the order they run in, or running just
// one, makes no difference.
PackOnDisk& Pack() {
  static PackOnDisk pack;
  return pack;
}

// Heap in use, the large blocks that malloc maps on their own (the 10 MiB read buffer) included.
double LiveMegabytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void BM_LoadScene(benchmark::State& state) {
  StandInDevice device;
  // This call may build the whole pack. It stands before the timed loop so that the build is not
  // measured.
  if (!Pack().error.empty()) {
    state.SkipWithError(Pack().error.c_str());
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    // Taken anew in each pass. Growth is sampled after the parse and again after the load, and the
    // counter keeps the largest sample of all passes. The scene dies at the end of the loop body,
    // so its teardown is timed too.
    const double before = LiveMegabytes();
    Scene scene(nullptr);
    scene.ParseSceneFile("BENCH.SSS");
    peak = std::max(peak, LiveMegabytes() - before);
    scene.LoadSceneFile("BENCH.SSS", nullptr);
    peak = std::max(peak, LiveMegabytes() - before);
    benchmark::DoNotOptimize(scene.m_Objects.size());
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

void BM_SceneFrame(benchmark::State& state) {
  StandInDevice device;
  if (!Pack().error.empty()) {
    state.SkipWithError(Pack().error.c_str());
    return;
  }
  // Read after the pack exists and before the scene does, so the difference leaves out the memory
  // used for building the pack.
  const double before = LiveMegabytes();
  Scene scene(nullptr);
  scene.LoadSceneFile("BENCH.SSS", nullptr);
  for (auto _ : state) {
    device.device->BeginScene();
    scene.Update();
    device.device->EndScene();
  }
  // Read after the loop, so it also holds what the frames themselves allocated and kept.
  state.counters["scene_MB"] = LiveMegabytes() - before;
  state.counters["parts"] = static_cast<double>(scene.m_RenderList.GetParts().size());
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace
