#include "Engine/Graphics/LightManager.h"

#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/RenderDevice.h"

LightManager::LightManager(CRenderDevice* renderDevice) : m_RenderDevice(renderDevice) {}

void LightManager::ApplyLights() {
  if (!m_RenderDevice) return;
  m_RenderDevice->m_LightManager = this;
  IDirect3DDevice9* device = m_RenderDevice->m_Device;
  if (!device) return;

  SwitchOff();

  DWORD slot = 0;
  for (Light* light : m_Lights) {
    if (!light->m_On) continue;
    light->m_DeviceIndex = static_cast<int>(slot);
    const D3DXVECTOR3* position = light->GetPosition();
    light->m_Light.Position = D3DVECTOR{position->x, position->y, position->z};
    CRenderDevice::LightSlot& cached = m_RenderDevice->m_Lights[slot];
    if (SUCCEEDED(device->SetLight(slot, &light->m_Light))) cached.light = light->m_Light;
    if (!cached.enabled && SUCCEEDED(device->LightEnable(slot, TRUE))) {
      cached.enabled = TRUE;
      ++m_RenderDevice->m_EnabledLightCount;
    }
    m_AppliedLights.push_back(light);
    if (slot == DeviceLightSlots - 1) break;
    ++slot;
  }
}

void LightManager::SwitchOff() {
  m_AppliedLights.clear();
  if (!m_RenderDevice || !m_RenderDevice->m_Device) return;
  IDirect3DDevice9* device = m_RenderDevice->m_Device;
  for (DWORD slot = 0; slot < DeviceLightSlots; ++slot) {
    CRenderDevice::LightSlot& cached = m_RenderDevice->m_Lights[slot];
    if (cached.enabled && SUCCEEDED(device->LightEnable(slot, FALSE))) {
      cached.enabled = FALSE;
      --m_RenderDevice->m_EnabledLightCount;
    }
  }
}
