// The cauldron's steam and the fires' sparks: particle systems at their dummies, tuned under "Steam" and
// "FireParticles", given about 50 seconds of history before the first frame.
#include "Show/Scene/Fernmoor.h"

#include "Engine/Scene/Camera.h"
#include "Show/Scene/SettingsValues.h"

namespace {

// Each of these rounds calls PrewarmParticles once for every system, so one call stands for about
// one second of history.
constexpr int kPrewarmSeconds = 50;

// Turns the quality setting round: 4 gives a factor of 1 and 0 gives 5. The setting may be stored
// as a float, so that kind is looked for first and the integer reading is the fallback.
float QualityFactor(SettingsTree &settings) {
  if (settings.FindNode("GraphicsQuality", SettingsNode::KIND_FLOAT))
    return 5.0f - settings.GetNode("GraphicsQuality").GetFloat();
  return 5.0f - static_cast<float>(IntSetting(settings, "GraphicsQuality"));
}

}  // namespace

// Advances only the particle list, in steps of the fixed StepSeconds, and draws nothing. The
// remainder is one member shared by the steam and all the fire systems.
void Fernmoor::PrewarmParticles(CParticleRenderer &system) {
  const int steps = PrewarmSteps(m_PrewarmRemainder);
  for (int i = 0; i < steps; ++i) system.m_List->Update(CParticleRenderer::StepSeconds);
}

void Fernmoor::InitSteam() {
  m_Steam.m_Texture = LoadTextureByBaseName("SteamParticle");
  m_Steam.m_Emitter.m_BaseDirection = D3DXVECTOR3(0, 0, 1);
  // Without a scene the source is null, but the rest of the steam is still set up.
  m_Steam.m_Emitter.m_Source =
      m_pMainScene != nullptr ? m_pMainScene->FindObject("Dummy_cauldron_particles_01", Object::TypeObject) : nullptr;
  m_Steam.m_Settings.appearTimeFactor = QualityFactor(m_Settings);
  // Tuning comes before the prewarm, because the history is simulated with whatever the system
  // holds at that moment.
  m_Steam.SetupTuning("Steam", m_Tuning);
  for (int i = 0; i < kPrewarmSeconds; ++i) PrewarmParticles(m_Steam);
}

void Fernmoor::InitFireParticles() {
  if (m_pMainScene == nullptr) return;
  IDirect3DTexture9 *texture = LoadTextureByBaseName("FireParticle");
  const float quality = QualityFactor(m_Settings);
  static const std::regex dummies("Dummy_fire_particles_[0-9]+", std::regex::ECMAScript);
  ForEachNamedGeometry(*m_pMainScene, dummies, [&](GeomObject *dummy) {
    auto system = std::make_unique<CParticleRenderer>();
    system->m_Texture = texture;
    system->m_Additive = true;
    system->m_Emitter.m_BaseDirection = D3DXVECTOR3(0, 0, 1);
    system->m_Emitter.m_Source = dummy;
    system->m_Settings.appearTimeFactor = quality;
    system->SetupTuning("FireParticles", m_Tuning);
    // Held by pointer, so a system keeps its address when the array grows.
    m_FireParticles.push_back(std::move(system));
  });
  for (int i = 0; i < kPrewarmSeconds; ++i)
    for (auto &system : m_FireParticles) PrewarmParticles(*system);
}

// Hands the camera to the system without applying it; RenderScene applies it just before this
// call.
void Fernmoor::RenderSteam() {
  Camera *camera = m_pMainScene != nullptr ? m_pMainScene->GetActiveCamera() : nullptr;
  if (camera == nullptr) return;
  m_Steam.m_Camera = camera;
  m_Steam.Render();
}

void Fernmoor::UpdateFireParticles() {
  if (m_FireParticles.empty() || m_pMainScene == nullptr) return;
  Camera *camera = m_pMainScene->GetActiveCamera();
  if (camera == nullptr) return;
  camera->Apply(m_pMainScene->m_RenderContext);
  for (auto &system : m_FireParticles) {
    system->m_Camera = camera;
    system->Render();
  }
}
