// Every light of the scene as tuning parameters whose changes flow back into the light.
#include <algorithm>
#include <memory>

#include "Engine/Graphics/Light.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Tuning/TuningControl.h"

void Scene::BindTuning(TuningControl* control, const std::string& prefix) {
  SetTuningControl(control);
  BindLightTuning(prefix, control);
  RegisterMaterialTuning(prefix, control);
}

void Scene::UnlinkLightTuning(Light* light) {
  const auto found = m_LightTuningLinks.find(light);
  if (found == m_LightTuningLinks.end()) return;
  *found->second = nullptr;
  m_LightTuningLinks.erase(found);
}

void Scene::BindLightTuning(const std::string& prefix, TuningControl* control) {
  if (control == nullptr) return;
  for (Light* light : m_Lights) {
    std::string name = light->m_Name;
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), '.', '_');
    const std::string base = prefix + name + ".";

    // A light registered twice keeps one link; a light that leaves the scene leaves its handlers inert.
    std::shared_ptr<Light*>& link = m_LightTuningLinks[light];
    if (!link) link = std::make_shared<Light*>(light);
    const std::shared_ptr<Light*> to = link;

    // The light's own values are the defaults, read once before any handler runs; the smoothing value too, so
    // that binding it leaves the light as it was when the tuning file does not name it.
    const D3DLIGHT9 record = light->m_Light;
    control->GetValuePtr(base + "AttenuationConst", record.Attenuation0);
    control->GetValuePtr(base + "AttenuationLinear", record.Attenuation1);
    control->GetValuePtr(base + "AttenuationQuadratic", record.Attenuation2);
    control->GetValuePtr(base + "Range", light->m_RecordRange);
    control->GetValuePtr(base + "Enable", 1.0f);
    control->GetValuePtr(base + "ShaderAttenuationSmooth", light->m_ShaderRangeA);

    control->Bind(base + "AttenuationConst", base + "AttenuationLinear", base + "AttenuationQuadratic",
                  [to](float constant, float linear, float quadratic) {
                    if (Light* l = *to) {
                      l->m_Light.Attenuation0 = constant;
                      l->m_Light.Attenuation1 = linear;
                      l->m_Light.Attenuation2 = quadratic;
                    }
                  });
    control->Bind(base + "Range", [to](float range) {
      if (Light* l = *to) l->m_RecordRange = range;
    });
    control->Bind(base + "ShaderAttenuationSmooth", [to](float smooth) {
      if (Light* l = *to) l->m_ShaderRangeA = smooth;
    });
    control->Bind(base + "Enable", [to](float enable) {
      if (Light* l = *to) l->m_On = enable > 0.5f;
    });

    const std::string colour = base + "Color";
    control->GetValuePtr(colour + ".r", record.Diffuse.r);
    control->GetValuePtr(colour + ".g", record.Diffuse.g);
    control->GetValuePtr(colour + ".b", record.Diffuse.b);
    control->Bind(colour + ".r", colour + ".g", colour + ".b", [to](float r, float g, float b) {
      if (Light* l = *to) {
        l->m_Light.Diffuse = D3DCOLORVALUE{r, g, b, 1.0f};
        l->m_Light.Specular = D3DCOLORVALUE{r, g, b, 1.0f};
      }
    });
  }
}
