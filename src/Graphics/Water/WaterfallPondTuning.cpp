// The pond's tuning keys: defaults first, then subscriptions, group by group.
#include "Engine/Graphics/Water/WaterfallPond.h"
#include "Engine/Tuning/TuningControl.h"

void CWaterfallPond::SetupTuning(const std::string &prefix, TuningControl *tuning, bool registerFog) {
  m_TuningPrefix = prefix;
  m_Tuning = tuning;
  m_RegisterFog = registerFog;
  if (!tuning) return;
  SetupBumpTuning();
  if (registerFog) SetupFogTuning();
  tuning->Bind(Key(".WireframeMode"), [this](float v) { m_Wireframe = v > 0.5f; });
  if (m_SimpleDiffuse) {
    SetupDiffuseTuning();
  } else {
    if (m_Refraction) SetupRefractionTuning();
    const std::string s = Key(".Refraction.ShadeColor.");
    tuning->Bind(s + "R", s + "G", s + "B", [this](float r, float g, float b) {
      m_RefractShadeColour = D3DXVECTOR4(r, g, b, 1.0f);
      SetVectorParam(RefractShadeColor, m_RefractShadeColour);
    });
    SetupReflectionTuning();
    SetupProjectionScaleTuning();
  }
  if (m_SpecularLight) SetupSpecularTuning();
  tuning->Bind(Key(".ClipPlaneShift"), [this](float v) {
    m_ClipPlaneShift = v;
    UpdateClipPlane();
  });
}

void CWaterfallPond::SetupBumpTuning() {
  TuningControl &t = *m_Tuning;
  const std::string b = Key(".Bump."), tc = b + "TexCoord.";
  const std::string a = b + "Attenuation_" + (m_LowQuality ? "LowQuality." : "HiQuality.");
  for (const char *k : {"Displ_X", "Displ_Y", "Displ_2X", "Displ_2Y", "Displ_3X", "Displ_3Y"}) t.GetValuePtr(tc + k, 0.1f);
  t.GetValuePtr(tc + "Tile", 5.0f);
  t.GetValuePtr(tc + "Correction_X", 0.5f);
  t.GetValuePtr(tc + "Correction_Y", 0.5f);
  t.GetValuePtr(a + "Min", 0.0f);
  t.GetValuePtr(a + "Max", 100000.0f);
  t.Bind(tc + "Displ_X", [this](float v) { m_BumpSpeeds[0].x = v; });
  t.Bind(tc + "Displ_Y", [this](float v) { m_BumpSpeeds[0].y = v; });
  t.Bind(tc + "Displ_2X", [this](float v) { m_BumpSpeeds[1].x = v; });
  t.Bind(tc + "Displ_2Y", [this](float v) { m_BumpSpeeds[1].y = v; });
  t.Bind(tc + "Displ_3X", [this](float v) { m_BumpSpeeds[2].x = v; });
  t.Bind(tc + "Displ_3Y", [this](float v) { m_BumpSpeeds[2].y = v; });
  t.Bind(tc + "Tile", [this](float v) { SetFloatParam(BumpTexCoordTile, m_BumpTile = v); });
  t.Bind(tc + "Correction_X", tc + "Correction_Y", [this](float x, float y) {
    m_BumpCorrection = D3DXVECTOR2(x, y);
    SetVectorParam(BumpCorrection, D3DXVECTOR4(x, y, 0.5f, 0.0f));
  });
  t.Bind(a + "Min", [this](float v) { SetFloatParam(BumpAttenuationMin, m_BumpAttenuationMin = v); });
  t.Bind(a + "Max", [this](float v) { SetFloatParam(BumpAttenuationMax, m_BumpAttenuationMax = v); });
}

void CWaterfallPond::SetupFogTuning() {
  TuningControl &t = *m_Tuning;
  t.GetValuePtr("Fog.WaterDensity", 0.00001f);
  t.GetValuePtr("Fog.ColorR", 1.0f);
  t.GetValuePtr("Fog.ColorG", 0.0f);
  t.GetValuePtr("Fog.ColorB", 0.0f);
  t.Bind("Fog.WaterDensity", [this](float v) {
    m_FogDensity = v;
    SetFloatParam(FogDensity, v);
    SetFloatParam(FogDensity2, v * v);
  });
  t.Bind("Fog.ColorR", "Fog.ColorG", "Fog.ColorB", [this](float r, float g, float b) {
    m_FogColour = D3DXVECTOR4(r, g, b, 1.0f);
    SetVectorParam(FogColor, m_FogColour);
  });
}

void CWaterfallPond::SetupDiffuseTuning() {
  TuningControl &t = *m_Tuning;
  const std::string d = Key(".Diffuse.Texture.");
  t.GetValuePtr(d + "Tiling_X", 1.0f);
  t.GetValuePtr(d + "Tiling_Y", 1.0f);
  t.GetValuePtr(d + "Speed_X", 0.0f);
  t.GetValuePtr(d + "Speed_Y", 0.0f);
  t.GetValuePtr(d + "Alpha", 0.7f);
  t.Bind(d + "Tiling_X", [this](float v) { m_DiffuseTiling[0] = v; });
  t.Bind(d + "Tiling_Y", [this](float v) { m_DiffuseTiling[1] = v; });
  t.Bind(d + "Speed_X", [this](float v) { m_DiffuseSpeed[0] = v; });
  t.Bind(d + "Speed_Y", [this](float v) { m_DiffuseSpeed[1] = v; });
  t.Bind(d + "Alpha", [this](float v) { m_DiffuseAlpha = v; });
}

void CWaterfallPond::SetupRefractionTuning() {
  TuningControl &t = *m_Tuning;
  const std::string r = Key(".Refraction.");
  t.GetValuePtr(r + "Intensity", 0.2f);
  t.GetValuePtr(r + "DepthFactor", 0.0002f);
  t.GetValuePtr(r + "FogColor.R", 0.0f);
  t.GetValuePtr(r + "FogColor.G", 1.0f);
  t.GetValuePtr(r + "FogColor.B", 0.0f);
  t.GetValuePtr(r + "FogColor.A", 1.0f);
  t.GetValuePtr(r + "ShadeColor.R", 0.0f);
  t.GetValuePtr(r + "ShadeColor.G", 1.0f);
  t.GetValuePtr(r + "ShadeColor.B", 0.0f);
  t.Bind(r + "Intensity", [this](float v) { SetFloatParam(RefractIntensityPixel, m_RefractIntensityPixel = v); });
  t.Bind(r + "FogColor.R", r + "FogColor.G", r + "FogColor.B", [this](float cr, float cg, float cb) {
    m_RefractFogColour = D3DXVECTOR4(cr, cg, cb, 1.0f);
    SetVectorParam(RefractFogColor, m_RefractFogColour);
  });
  t.Bind(r + "DepthFactor", [this](float v) { m_DepthFactor = v; });
  t.Bind(r + "Attenuation", [this](float v) { SetFloatParam(RefractAttenuation, m_RefractAttenuation = v); });
}

void CWaterfallPond::SetupReflectionTuning() {
  TuningControl &t = *m_Tuning;
  const std::string f = Key(".Reflection.");
  t.GetValuePtr(f + "Intensity", 0.1f);
  t.GetValuePtr(f + "FresnelPow", 3.0f);
  t.GetValuePtr(f + "Color.R", 1.0f);
  t.GetValuePtr(f + "Color.G", 0.0f);
  t.GetValuePtr(f + "Color.B", 0.0f);
  t.GetValuePtr(f + "Color.A", 1.0f);
  t.GetValuePtr(f + "Contrast", 1.0f);
  t.GetValuePtr(f + "Brightness", 1.0f);
  t.GetValuePtr(f + "PlanarVsCubemapFactor", 2.0f);
  t.Bind(f + "Intensity", [this](float v) { SetFloatParam(ReflectIntensityPixel, m_ReflectIntensityPixel = v); });
  t.Bind(f + "FresnelPow", [this](float v) { SetFloatParam(FresnelPow, m_FresnelPower = v); });
  t.Bind(f + "Color.R", f + "Color.G", f + "Color.B", [this](float r, float g, float b) {
    m_ReflectShadeColour = D3DXVECTOR4(r, g, b, 1.0f);
    SetVectorParam(ReflectShadeColor, m_ReflectShadeColour);
  });
  t.Bind(f + "Contrast", [this](float v) { SetFloatParam(ReflectionContrast, m_ReflectionContrast = v); });
  t.Bind(f + "Brightness", [this](float v) { SetFloatParam(ReflectionBrightness, m_ReflectionBrightness = v); });
  t.Bind(f + "PlanarVsCubemapFactor",
         [this](float v) { SetFloatParam(PlanarVsCubemapFactor, m_PlanarVsCubemapFactor = v); });
}

void CWaterfallPond::SetupProjectionScaleTuning() {
  TuningControl &t = *m_Tuning;
  const std::string s = Key(".ProjectionScale.");
  for (const char *k : {"X", "Y", "Z", "W"}) t.GetValuePtr(s + k, 1.0f);
  t.Bind(s + "X", s + "Y", s + "Z", s + "W", [this](float x, float y, float z, float w) { SetProjectionScale(x, y, z, w); });
}

void CWaterfallPond::SetupSpecularTuning() {
  TuningControl &t = *m_Tuning;
  const std::string q = Key(".Specular.");
  t.GetValuePtr(q + "Power", 40.0f);
  t.GetValuePtr(q + "Level", 2.0f);
  t.GetValuePtr(q + "Intensity", 1.0f);
  t.Bind(q + "Power", [this](float v) { SetFloatParam(SpecularPower, m_SpecularPower = v); });
  t.Bind(q + "Level", [this](float v) { SetFloatParam(SpecularLevel, m_SpecularLevel = v); });
  t.Bind(q + "Intensity", [this](float v) { SetFloatParam(SpecularIntensityPixel, m_SpecularIntensityPixel = v); });
}
