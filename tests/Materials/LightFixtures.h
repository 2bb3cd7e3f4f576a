// Scene lights and device light slots for the per-light tests; the render device is left as it was found.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/LightManager.h"
#include "Engine/Graphics/RenderDevice.h"

namespace materials_test {

// A point light at (x, y, z) with the given attenuations; its colours are (v, v/2, v/4).
inline ScenePack::Light LightRecord(const std::string &name, float x, float y, float z, float colour = 1.0f) {
  ScenePack::Light record;
  record.mutable_object()->set_name(name);
  ScenePack::MatrixFrame *key = record.mutable_object()->add_matrixframe();
  key->set_time(0);
  const float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  for (float v : values) key->mutable_matrix()->add_values(v);
  record.set_type(ScenePack::Light::POINT);
  for (ScenePack::Color *c : {record.mutable_diffuse(), record.mutable_specular(), record.mutable_ambient()}) {
    c->set_r(colour);
    c->set_g(colour / 2);
    c->set_b(colour / 4);
    c->set_a(1);
  }
  record.set_range(40);
  record.set_attenconst(1);
  record.set_attenlinear(0.5f);
  record.set_attenquad(0);
  return record;
}

// Saves the render device's light slots and light list and puts them back.
class LightSlotsGuard {
public:
  LightSlotsGuard() : m_RD(CRenderDevice::Instance()) {
    for (int i = 0; i < 8; ++i) m_Saved[i] = m_RD->m_Lights[i];
    m_Count = m_RD->m_EnabledLightCount;
    m_Manager = m_RD->m_LightManager;
  }
  ~LightSlotsGuard() {
    for (int i = 0; i < 8; ++i) m_RD->m_Lights[i] = m_Saved[i];
    m_RD->m_EnabledLightCount = m_Count;
    m_RD->m_LightManager = m_Manager;
  }
  // Enables exactly the given slots, each with a light at (slot, 0, 0).
  void EnableSlots(const std::vector<int> &slots) {
    for (int i = 0; i < 8; ++i) m_RD->m_Lights[i].enabled = FALSE;
    m_RD->m_EnabledLightCount = 0;
    for (int slot : slots) {
      CRenderDevice::LightSlot &s = m_RD->m_Lights[slot];
      s.enabled = TRUE;
      s.light = D3DLIGHT9{};
      s.light.Type = D3DLIGHT_POINT;
      s.light.Position = D3DVECTOR{float(slot), 0, 0};
      s.light.Diffuse = D3DCOLORVALUE{1, 0.5f, 0.25f, 1};
      s.light.Attenuation0 = 1;
      s.light.Attenuation1 = 0.5f;
      ++m_RD->m_EnabledLightCount;
    }
  }

private:
  CRenderDevice *m_RD;
  CRenderDevice::LightSlot m_Saved[8];
  int m_Count = 0;
  LightManager *m_Manager = nullptr;
};

}  // namespace materials_test
