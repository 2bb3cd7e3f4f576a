// Fireflies: a swarm in a box around each "Dummy_Firefly<digits>", tuned per dummy, the colour taken from
// the first swarm's where a swarm has none of its own.
#include "Show/Scene/Fernmoor.h"

#include "Engine/Scene/Camera.h"
#include "Show/Scene/TuningValues.h"

namespace {

const char kReferencePrefix[] = "Fireflies.Dummy_Firefly01";
constexpr float kDefaultBoxSize = 1000.0f;

}  // namespace

void Fernmoor::InitFireflies() {
  if (m_pMainScene == nullptr) return;
  IDirect3DTexture9 *texture = LoadTextureByBaseName("Firefly");
  static const std::regex dummies("Dummy_Firefly\\d+", std::regex::ECMAScript);
  ForEachNamedGeometry(*m_pMainScene, dummies, [&](GeomObject *dummy) {
    const std::string prefix = "Fireflies." + dummy->m_Name;
    if (prefix != kReferencePrefix)
      for (const char *suffix : {".Color.r", ".Color.g", ".Color.b", ".Color.a"}) {
        const float reference = ReadTuning(m_Tuning, std::string(kReferencePrefix) + suffix);
        SetTuningDefault(m_Tuning, prefix + suffix, reference);
      }
    auto swarm = std::make_unique<CFireflies>();
    swarm->RegisterTuning(m_Tuning, prefix);
    swarm->m_Texture = texture;

    for (const char *axis : {".Size.z", ".Size.y", ".Size.x"}) SetTuningDefault(m_Tuning, prefix + axis, kDefaultBoxSize);
    const D3DXVECTOR3 size(ReadTuning(m_Tuning, prefix + ".Size.x"), ReadTuning(m_Tuning, prefix + ".Size.y"),
                           ReadTuning(m_Tuning, prefix + ".Size.z"));
    const D3DXVECTOR3 *position = dummy->GetPosition();
    const D3DXVECTOR3 centre = position != nullptr ? *position : D3DXVECTOR3(0, 0, 0);
    swarm->AddArea(centre - size * 0.5f, centre + size * 0.5f);
    m_Fireflies.push_back(std::move(swarm));

    // Kept for the tuning panel only: the box stays as it was built.
    m_Tuning.Bind(prefix + ".Size.x", prefix + ".Size.y", prefix + ".Size.z",
                  [this, prefix](float x, float y, float z) { m_FireflySizes[prefix] = D3DXVECTOR3(x, y, z); });
  });
}

void Fernmoor::RenderFireflies() {
  if (m_Fireflies.empty() || m_pMainScene == nullptr) return;
  Camera *camera = m_pMainScene->GetActiveCamera();
  if (camera == nullptr) return;
  for (auto &swarm : m_Fireflies) swarm->Render(camera);
}
