// Builds geometry objects from the geometry records of arbitrary pack bytes and runs what a frame and the
// scene set-up do with them: smoothing, tangent frames, skin data, the morph step, vertex copies and ray tests.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <d3d9.h>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/ScenePackReader.h"
#include "Engine/Utils/GlobalTimer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool testMode = [] {
    SetTimerMode(TIMER_MODE_TEST);
    return true;
  }();
  (void)testMode;
  ScenePack::Scene scene;
  ScenePack::CScenePackReader reader;
  if (!reader.Parse("FUZZ.SSS", data, size, scene)) return 0;

  for (const ScenePack::GeomObject &record : scene.geomobject()) {
    GeomObject object(record, nullptr);
    for (const auto &mesh : object.m_Meshes) {
      mesh->SelectVertexSet(true);
      if (!mesh->m_SkinWeights.empty()) mesh->CreateBoneInfoBuffer();
      mesh->ComputeTangentFrame(mesh->m_VertexCount % 2 == 0);
      std::vector<uint8_t> out(4096);
      for (DWORD format : {DWORD{0}, DWORD{D3DFVF_XYZ | D3DFVF_TEX1}, DWORD{D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3}})
        mesh->GetVertices(out.data(), static_cast<uint32_t>(out.size() - size % 64), format);
      D3DXVECTOR3 hit;
      uint32_t triangle = 0;
      mesh->IntersectRay(&hit, &triangle, D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0.01f, 0.02f, 1), object.m_WorldMatrix);
    }
    object.m_Timeline.m_Length = 1.0f;
    object.m_Timeline.m_RepeatCount = -1;
    object.m_Timeline.m_Playing = true;
    for (int step = 0; step <= 4; ++step) {
      object.m_Timeline.m_Timer.SetTime(static_cast<float>(step) * 0.3f);
      object.UpdateAnimation();
    }
    (void)object.GetLocalBoundsMax();
  }
  return 0;
}
