#include "Engine/Graphics/Light.h"

#include "Engine/Graphics/RenderDevice.h"

namespace {

D3DCOLORVALUE ColorOf(const ScenePack::Color& color) { return D3DCOLORVALUE{color.r(), color.g(), color.b(), color.a()}; }

}  // namespace

Light::Light(const ScenePack::Light& record) : Object(record.object()) {
  m_RenderDevice = CRenderDevice::Instance();
  m_Light.Diffuse = ColorOf(record.diffuse());
  m_Light.Specular = ColorOf(record.specular());
  m_Light.Ambient = ColorOf(record.ambient());
  switch (record.type()) {
    case ScenePack::Light::SPOT:
      m_Light.Type = D3DLIGHT_SPOT;
      m_Light.Falloff = record.falloff();
      m_Light.Theta = record.theta();
      m_Light.Phi = record.phi();
      [[fallthrough]];
    case ScenePack::Light::POINT:
      if (record.type() == ScenePack::Light::POINT) m_Light.Type = D3DLIGHT_POINT;
      m_Light.Range = record.range();
      m_Light.Attenuation0 = record.attenconst();
      m_Light.Attenuation1 = record.attenlinear();
      m_Light.Attenuation2 = record.attenquad();
      m_RecordRange = record.range();
      break;
    case ScenePack::Light::DIRECTIONAL:
      m_Light.Type = D3DLIGHT_DIRECTIONAL;
      break;
  }
  m_ExcludedObjects.assign(record.excludedobject().begin(), record.excludedobject().end());
}

int Light::GetType() { return TypeLight; }

void Light::UpdateTransform(const D3DXMATRIX& parentWorld) {
  if (!m_On) return;
  Object::UpdateTransform(parentWorld);
  m_Light.Position = D3DVECTOR{m_WorldMatrix._41, m_WorldMatrix._42, m_WorldMatrix._43};
  m_Light.Direction = D3DVECTOR{-m_WorldMatrix._31, -m_WorldMatrix._32, -m_WorldMatrix._33};
}
