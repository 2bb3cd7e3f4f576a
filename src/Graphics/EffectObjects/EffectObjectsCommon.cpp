/*
 * Gives the effect objects their common drawing steps: copying an effect, filling its variables by
 * name, and opening a draw with the usual states. The setters go through one lookup that logs a
 * missing name, while the fog code first asks whether a variable is used. BeginEffectDraw opens a
 * state level that its caller has to close with PopStates.
 */
#include "EffectObjectsCommon.h"

#include <cstring>

#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Log.h"

namespace EffectObjects {

bool LoadEffectCopy(const std::string &name, bool withoutStaticVariables, Effect *effect, Technique *table) {
  Effect *found = EffectManager::Instance(Storage::CMainStorage::Instance())->GetEffect(name);
  if (!found) return false;
  // Runs on the manager's effect ahead of the copy, so the copy is taken from the effect as this
  // call leaves it.
  if (withoutStaticVariables) Effect::MakeMetaEffectWithoutStaticVariables(found);
  *effect = *found;
  *table = effect->techniques.empty() ? Technique() : effect->techniques.front();
  return true;
}

void SetDefaultFloat(TuningControl &tuning, const std::string &name, float value) { tuning.GetValuePtr(name, value); }

namespace {
EffectVariable *Find(Technique &table, const std::string &name) {
  auto found = table.variables.find(name);
  // An entry that exists but holds no variable counts as missing too, so callers need only the
  // null test.
  if (found == table.variables.end() || !found->second.variable) {
    CLog::Print("Error: Can't find variable \"%s\" in effect \"%s\"\n", name.c_str(), table.effectName.c_str());
    return nullptr;
  }
  return found->second.variable.get();
}
}  // namespace

void SetVector(Technique &table, const std::string &name, const D3DXVECTOR4 &value) {
  if (EffectVariable *variable = Find(table, name)) variable->SetFloat4(value);
}

void SetMatrix(Technique &table, const std::string &name, const D3DXMATRIX &value) {
  if (EffectVariable *variable = Find(table, name)) variable->SetMatrix(value);
}

void SetTexture(Technique &table, const std::string &name, IDirect3DBaseTexture9 *texture) {
  if (EffectVariable *variable = Find(table, name)) variable->SetTexture(texture);
}

void SetViewProjection(Technique &table) {
  CRenderDevice *rd = CRenderDevice::Instance();
  D3DXMATRIX transposed;
  // D3DX matrices are laid out for row vectors, with translation in the fourth row; transposing
  // moves it to the fourth column. The device's own matrices stay as they are.
  D3DXMatrixTranspose(&transposed, &rd->m_View);
  SetMatrix(table, "ViewMatrix", transposed);
  D3DXMatrixTranspose(&transposed, &rd->m_Projection);
  SetMatrix(table, "ProjectionMatrix", transposed);
}

void SetInstancedFog(Technique &table, float fogMode, float seconds) {
  CRenderDevice *rd = CRenderDevice::Instance();
  float density = 0.0f;
  // Direct3D passes float render states as raw DWORD bits, so the bits are copied, not converted:
  // 0x3F000000 becomes 0.5, where a cast would give about a billion.
  const DWORD bits = rd->m_RenderStates[D3DRS_FOGDENSITY];
  static_assert(sizeof density == sizeof bits, "fog density is float bits");
  std::memcpy(&density, &bits, sizeof density);
  // FogDensity takes precedence: when it is used, FogParams and Time are left untouched.
  if (table.IsVariableUsed("FogDensity")) {
    SetVector(table, "FogDensity", D3DXVECTOR4(density, 0, 0, 0));
    return;
  }
  if (table.IsVariableUsed("FogParams")) table.GetVariable("FogParams")->SetFloat4(D3DXVECTOR4(fogMode, density, 0, 0));
  if (table.IsVariableUsed("Time")) table.GetVariable("Time")->SetFloat4(D3DXVECTOR4(seconds, seconds, seconds, seconds));
}

void SetWhiteMaterial(IDirect3DDevice9 *device) {
  if (!device) return;
  D3DMATERIAL9 material{};
  material.Diffuse = {1, 1, 1, 1};
  material.Ambient = {1, 1, 1, 1};
  material.Power = 1.0f;
  device->SetMaterial(&material);
}

void BeginEffectDraw(Technique &table, IDirect3DBaseTexture9 *texture, Object *camera, float eyeW) {
  CRenderDevice *rd = CRenderDevice::Instance();
  // Pushed before anything is changed, so that the caller's PopStates also covers the states set
  // after this call.
  rd->PushStates();
  SetWhiteMaterial(rd->m_Device);
  SetTexture(table, "Diffuse", texture);
  SetViewProjection(table);
  // Without a camera, or without a position from it, the eye falls back to the origin but keeps
  // the given w.
  const D3DXVECTOR3 *eye = camera ? camera->GetPosition() : nullptr;
  SetVector(table, "EyePosition", eye ? D3DXVECTOR4(eye->x, eye->y, eye->z, eyeW) : D3DXVECTOR4(0, 0, 0, eyeW));
}

void WriteQuadIndices(std::uint32_t *indices, std::uint32_t quadCount) {
  for (std::uint32_t k = 0; k < quadCount; ++k) {
    // Each quad owns four vertices in corner order. For k = 1 the indices are 4, 7, 5 and 5, 7, 6:
    // two triangles that share the diagonal between corners 1 and 3.
    const std::uint32_t v = 4 * k;
    std::uint32_t *out = indices + 6 * std::size_t(k);
    out[0] = v;
    out[1] = v + 3;
    out[2] = v + 1;
    out[3] = v + 1;
    out[4] = v + 3;
    out[5] = v + 2;
  }
}

}  // namespace EffectObjects
