// Building and reading a generated scene pack of about 50 MB: many objects with large meshes and some images.

#include <sys/resource.h>

#include <string>

#include <benchmark/benchmark.h>

#include "Engine/Scene/MeshPayload.h"
#include "Engine/Scene/ScenePackReader.h"
#include "ScenePackBuilder.h"

namespace {

// 60 ground pieces of 129 x 129 vertices with light-map coordinates (860 KB each), 200 small props and eight
// 512 x 512 images: 52 MB.
ScenePackTool::Source MakeSource() {
  ScenePackTool::Source source;
  ScenePack::Material* material = source.mutable_scene()->add_material();
  material->set_name("Ground");
  for (ScenePack::Color* color : {material->mutable_diffuse(), material->mutable_ambient(),
                                  material->mutable_specular(), material->mutable_emissive()}) {
    color->set_r(1);
    color->set_g(1);
    color->set_b(1);
    color->set_a(0);
  }
  material->set_power(1);
  material->set_twosided(false);
  for (int i = 0; i < 8; ++i) {
    ScenePackTool::ImageSource* image = source.add_image();
    image->set_name("ground" + std::to_string(i) + ".dds");
    image->set_width(512);
    image->set_height(512);
    image->set_format("DXT1");
    image->set_mipmaps(true);
    image->mutable_checker()->set_cell(16);
    // One map is added per pass, so index i on the next lines is the map just added. All eight
    // images hang on the single material.
    material->add_texturemap()->set_typename_("Diffuse");
    material->mutable_texturemap(i)->set_texcoordchannel(0);
    material->mutable_texturemap(i)->add_texture(image->name());
  }
  for (int i = 0; i < 60; ++i) {
    ScenePackTool::MeshSource* mesh = source.add_mesh();
    // Unlike the props below, the ground meshes name objects for which no object source is added.
    mesh->set_object("Ground" + std::to_string(i));
    mesh->set_material("Ground");
    mesh->set_vertexformat(0x212);
    // 128 cells need 129 vertices a side, which makes 16,641 vertices and 32,768 triangles a
    // piece.
    mesh->mutable_grid()->set_columns(128);
    mesh->mutable_grid()->set_rows(128);
  }
  for (int i = 0; i < 200; ++i) {
    ScenePackTool::ObjectSource* object = source.add_object();
    object->set_name("Prop" + std::to_string(i));
    for (int k = 0; k < 30; ++k) {
      ScenePackTool::Key* key = object->add_key();
      // Whole-number steps that follow 100 / 3 without drifting: the times run 0, 33, 66, 100,
      // 133, and key 29 falls at 957 + 9 = 966.
      key->set_time(k * 33 + k / 3);
      key->mutable_translate()->set_x(static_cast<float>(k));
    }
    ScenePackTool::MeshSource* mesh = source.add_mesh();
    mesh->set_object(object->name());
    mesh->set_material("Ground");
    mesh->mutable_sphere()->set_rings(16);
    mesh->mutable_sphere()->set_segments(32);
  }
  return source;
}

// Linux reports ru_maxrss in kilobytes. It is the high-water mark of the whole process and never
// falls, so a benchmark's figure also covers whatever ran before it.
double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The pack is built and serialized on the first call, then kept until the process exits, so
// references and data pointers into it stay valid between benchmarks.
const std::string& BuiltPack() {
  static const std::string pack = [] {
    ScenePackTool::CScenePackBuilder builder;
    ScenePack::Scene scene;
    builder.Build(MakeSource(), ".", scene);
    return ScenePackTool::CScenePackBuilder::Serialize(scene);
  }();
  return pack;
}

void BM_BuildPack(benchmark::State& state) {
  // The description is made once, outside the loop; the time covers building, serializing and
  // freeing the results.
  const ScenePackTool::Source source = MakeSource();
  std::size_t bytes = 0;
  for (auto _ : state) {
    ScenePackTool::CScenePackBuilder builder;
    ScenePack::Scene scene;
    if (!builder.Build(source, ".", scene)) state.SkipWithError(builder.GetError().c_str());
    const std::string pack = ScenePackTool::CScenePackBuilder::Serialize(scene);
    bytes = pack.size();
    benchmark::DoNotOptimize(pack.data());
  }
  // Uses the size from the last pass for all of them, which holds because every pass builds from
  // the same source.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["pack_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
// The pass count is fixed at three, so the library does not search for one by repeating a build of
// some 50 MB.
BENCHMARK(BM_BuildPack)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadPack(benchmark::State& state) {
  // Fetched before the loop, so a first call that has to build the pack is not timed.
  const std::string& pack = BuiltPack();
  for (auto _ : state) {
    // A new scene and reader for each pass, so no pass gains from memory or state left by the one
    // before.
    ScenePack::Scene scene;
    ScenePack::CScenePackReader reader;
    if (!reader.Parse("BENCH.SSS", pack.data(), pack.size(), scene)) state.SkipWithError(reader.GetError().c_str());
    // Every mesh checked as the geometry code will read it.
    std::size_t vertices = 0;
    for (const ScenePack::GeomObject& object : scene.geomobject())
      for (const ScenePack::MeshFrame& frame : object.meshframe())
        for (const ScenePack::Mesh& mesh : frame.mesh()) {
          ScenePack::CMeshPayload payload;
          // Only meshes whose payload reads successfully add to the sum, and the sum is what keeps
          // this walk from being optimised away.
          if (payload.Read(mesh)) vertices += payload.GetVertexCount();
        }
    benchmark::DoNotOptimize(vertices);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pack.size()));
  state.counters["pack_MB"] = static_cast<double>(pack.size()) / 1e6;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_ReadPack)->Unit(benchmark::kMillisecond);

}  // namespace
