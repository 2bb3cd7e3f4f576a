// Feeds arbitrary bytes to the scene-pack reader and to every payload reader of what it accepts.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Scene/ImagePayload.h"
#include "Engine/Scene/MeshPayload.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/ScenePackReader.h"

// A pack the reader refuses ends the run at once. From an accepted one, image headers are read,
// the objects of lights, cameras and geometry are animated, and mesh payloads are walked element
// by element through their accessors.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScenePack::Scene scene;
  ScenePack::CScenePackReader reader;
  if (!reader.Parse("FUZZ.SSS", data, size, scene)) return 0;

  std::string error;
  for (const ScenePack::TextureImage& image : scene.textureimage()) {
    ScenePack::ImageInfo info;
    ScenePack::ReadImageInfo(image, info, &error);
  }
  // Objects read from whatever keys the pack holds, and animated over their whole range.
  auto animate = [](const ScenePack::ObjectProperties& record) {
    Object object(record);
    object.PlayAnimation(record.animtimestart(), record.animtimeend(), 0, 1.0f, -1, false, false);
    // Nine steps cover the period in eighths, each slightly late: a period of 2 is sampled at
    // 0.001, 0.251 and so on up to 2.001, just past the end.
    for (int step = 0; step <= 8; ++step) {
      object.m_AnimationTimer.SetTime(static_cast<float>(step) * 0.125f * object.m_Period + 0.001f);
      object.Animate();
    }
  };
  for (const ScenePack::Light& light : scene.light()) animate(light.object());
  for (const ScenePack::Camera& camera : scene.camera()) animate(camera.object());
  for (const ScenePack::GeomObject& object : scene.geomobject()) {
    animate(object.object());
    ScenePack::CheckMeshFrames(object, &error);
    for (const ScenePack::MeshFrame& frame : object.meshframe()) {
      for (const ScenePack::Mesh& mesh : frame.mesh()) {
        ScenePack::CMeshPayload payload;
        // The accessors below are used only on a payload whose Read succeeded.
        if (!payload.Read(mesh, &error)) continue;
        // Touch every element the view hands out.
        float sum = 0;
        for (uint32_t v = 0; v < payload.GetVertexCount(); ++v) {
          // Summing makes use of each value, so every vertex and index is really fetched.
          sum += payload.GetPosition(v)[0] + payload.GetNormal(v)[1] + payload.GetTexCoord(v, 0)[0];
          sum += payload.GetSkin(v).Weight(3) + static_cast<float>(payload.GetDiffuse(v) & 1);
        }
        for (uint32_t i = 0; i < payload.GetIndexCount(); ++i) sum += payload.GetIndex(i);
        (void)payload.GetRigidVertices();
        (void)sum;
      }
    }
  }
  return 0;
}
