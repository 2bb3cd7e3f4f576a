// Per-draw pass application, description reading and meta-text expansion on the stand-in device.
#include <benchmark/benchmark.h>

#include <d3d9.h>
#include <d3d9backend.h>

#include "Engine/Graphics/Effect.h"
#include "Engine/Graphics/EffectDescriptionReader.h"
#include "Engine/Graphics/RenderDevice.h"
#include "../Support/StandInDevice.h"

namespace {
const char kDescription[] = R"(<Effect><Name>Bench</Name><Condition><Texture>Diffuse</Texture></Condition>
<Technique><Name>Without shaders</Name><Pass><Stage>
<TextureStageState State="ColorOp" Value="Modulate"/><TextureStageState State="ColorArg1" Value="Texture"/>
<TextureStageState State="ColorArg2" Value="Diffuse"/><Texture Value="Variable:Diffuse"/>
<SamplerState State="AddressU" Value="Variable:AddressU"/><SamplerState State="AddressV" Value="Wrap"/>
<SamplerState State="MinFilter" Value="Linear"/></Stage>
<Transform State="Texture0" Value="Variable:DiffuseTransform"/>
<RenderState State="TextureFactor" Value="Variable:TextureFactor"/><RenderState State="AlphaRef" Value="100"/>
<PixelShaderConstant Type="Float4" Value="Variable:Tint"/>
<PixelShader><Code><![CDATA[ps_2_0
mov oC0, c0
]]></Code></PixelShader></Pass></Technique></Effect>)";

void BM_ApplyPassAgain(benchmark::State &state) {
  StandInDevice d(64);
  Effect effect;
  EffectDescriptionReader reader;
  // sizeof counts the literal's closing null, so one is taken off to pass the text alone.
  reader.Load(kDescription, sizeof kDescription - 1, &effect);
  // at() throws if the description gave no technique, so a failed load can't be timed by mistake.
  Technique technique = effect.techniques.at(0);
  for (auto _ : state) technique.ApplyPass(0);
}
BENCHMARK(BM_ApplyPassAgain);

void BM_ReadDescription(benchmark::State &state) {
  StandInDevice d(64);
  for (auto _ : state) {
    // Made anew in each iteration, so every read starts from an empty Effect; building and
    // destroying both objects is timed too.
    Effect effect;
    EffectDescriptionReader reader;
    reader.Load(kDescription, sizeof kDescription - 1, &effect);
    benchmark::DoNotOptimize(effect.techniques.data());
  }
}
BENCHMARK(BM_ReadDescription);

void BM_ExpandMetaText(benchmark::State &state) {
  LuaHost host;
  host.InitStandard(nullptr);
  CLuaMetaText text;
  text.host = &host;
  text.source = "<Effect><lua>for i = 0, 7 do print(string.format('<Stage>%d</Stage>', i)) end</lua></Effect>";
  // Parsed once outside the loop, which leaves only Update to be timed; the script prints eight
  // stages, 0 to 7.
  text.Parse();
  StaticVariableMap none;
  for (auto _ : state) benchmark::DoNotOptimize(text.Update(&none).size());
}
BENCHMARK(BM_ExpandMetaText);
}  // namespace
