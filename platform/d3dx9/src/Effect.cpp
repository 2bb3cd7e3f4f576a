/*
 * Builds a D3DX effect object from an effect description and its created shaders, then lets
 * callers find parameters, techniques and passes and read or change parameter values. The handles
 * it gives out are the addresses of its own objects. A lookup first tests a handle against the
 * sets of registered addresses, and for parameters and techniques it then falls back to reading
 * the handle as a name. Setters convert their input to the DWORDs stored in the parameter and
 * raise its version, so that code applying a pass can tell what changed. Passes refer to shaders,
 * and shaders and states to parameters, by index, so those lists keep their order after
 * construction.
 */
#include "Effect.h"
#include "EffectValues.h"

#include <algorithm>
#include <cstring>

// {F6CEB4B3-4E4C-40DD-B883-8D8DE5EA0CD5}
const IID IID_ID3DXEffect = {0xf6ceb4b3, 0x4e4c, 0x40dd, {0xb8, 0x83, 0x8d, 0x8d, 0xe5, 0xea, 0x0c, 0xd5}};

namespace fernmoor::effect {
namespace {

// Numeric parameters keep their value as DWORDs in def.values. Objects such as textures and
// strings do not, and the float, vector and raw byte paths rely on this test to keep them out.
bool IsNumeric(const ParameterDef &def) { return def.parameterClass != D3DXPC_OBJECT && def.parameterClass != D3DXPC_STRUCT; }
// Relies on the D3DXPT order, in which the texture types run without a gap from TEXTURE to
// TEXTURECUBE. Strings lie just before that range and samplers just after it, so neither counts as
// a texture.
bool IsTexture(const ParameterDef &def) { return def.type >= D3DXPT_TEXTURE && def.type <= D3DXPT_TEXTURECUBE; }

}  // namespace

CEffect::CEffect(IDirect3DDevice9 *device, EffectDescription description, std::vector<EffectShader> shaders)
    : m_device(device), m_shaders(std::move(shaders)), m_functionCount(description.functions.size()) {
  // The effect holds its own device reference until the destructor gives it back.
  m_device->AddRef();
  for (ParameterDef &def : description.parameters) {
    auto parameter = std::make_unique<Parameter>();
    // Annotations must be taken before def is moved on the next line, as afterwards
    // def.annotations would be a moved-from vector.
    parameter->annotations = MakeAnnotations(def.annotations);
    parameter->def = std::move(def);
    // The address becomes the handle. Moving the unique_ptr into the vector later does not move
    // the object, so the registered address stays good.
    m_parameterHandles.insert(parameter.get());
    RegisterAnnotations(parameter->annotations);
    m_parameters.push_back(std::move(parameter));
  }
  for (TechniqueDef &techniqueDef : description.techniques) {
    auto technique = std::make_unique<Technique>();
    technique->name = techniqueDef.name;
    technique->annotations = MakeAnnotations(techniqueDef.annotations);
    RegisterAnnotations(technique->annotations);
    for (PassDef &passDef : techniqueDef.passes) {
      auto pass = std::make_unique<Pass>();
      pass->name = passDef.name;
      pass->annotations = MakeAnnotations(passDef.annotations);
      RegisterAnnotations(pass->annotations);
      pass->states = std::move(passDef.states);
      // Reads pass->states, since passDef.states has just been moved from. A later assignment
      // overrides an earlier one: a vertex shader state with shader 0 followed by one set to NULL
      // leaves -1.
      for (const StateAssignment &state : pass->states) {
        if (state.state->group == StateGroup::VertexShader) pass->vertexShader = state.value.kind == StateValue::kShader ? state.value.shader : -1;
        if (state.state->group == StateGroup::PixelShader) pass->pixelShader = state.value.kind == StateValue::kShader ? state.value.shader : -1;
      }
      m_passHandles.insert(pass.get());
      technique->passes.push_back(std::move(pass));
    }
    // Must happen before the validation loop below. ResolveTechnique would otherwise take the
    // address for a name and read the object's bytes as text.
    m_techniqueHandles.insert(technique.get());
    m_techniques.push_back(std::move(technique));
  }
  // D3DX starts with the first technique the device can run.
  for (auto &technique : m_techniques) {
    if (ValidateTechnique(reinterpret_cast<D3DXHANDLE>(technique.get())) == D3D_OK) {
      m_current = technique.get();
      break;
    }
  }
  // If no technique passes validation the first one is still made current, so m_current is null
  // only for an effect without techniques.
  if (!m_current && !m_techniques.empty()) m_current = m_techniques.front().get();
}

CEffect::~CEffect() {
  // An effect destroyed while begun still puts the device state back. This comes first, while the
  // device, textures and shaders are still held.
  if (m_begun) RestoreStates();
  for (auto &parameter : m_parameters)
    if (parameter->texture) parameter->texture->Release();
  // The constructor took no references of its own on the shaders, so these releases give up the
  // ones handed over with the vector.
  for (EffectShader &shader : m_shaders) {
    if (shader.vertexShader) shader.vertexShader->Release();
    if (shader.pixelShader) shader.pixelShader->Release();
  }
  m_device->Release();
}

// Turns annotation definitions into Parameter objects, so the getters can read them like other
// parameters. The definitions are moved out, leaving the source entries moved-from. An
// annotation's own annotations list stays empty.
std::vector<std::unique_ptr<CEffect::Parameter>> CEffect::MakeAnnotations(std::vector<ParameterDef> &defs) {
  std::vector<std::unique_ptr<Parameter>> out;
  for (ParameterDef &def : defs) {
    auto annotation = std::make_unique<Parameter>();
    annotation->def = std::move(def);
    out.push_back(std::move(annotation));
  }
  return out;
}

// Makes annotation addresses valid as parameter handles. Without this, ResolveParameter would
// treat such a handle as a name. Name lookup there covers top-level parameters only, so an
// annotation can be reached by handle alone.
void CEffect::RegisterAnnotations(const std::vector<std::unique_ptr<Parameter>> &annotations) {
  for (const auto &annotation : annotations) m_parameterHandles.insert(annotation.get());
}

HRESULT CEffect::QueryInterface(REFIID riid, void **object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ID3DXEffect) {
    *object = static_cast<ID3DXEffect *>(this);
    // The caller receives a counted reference and has to release it.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CEffect::Release() {
  // The count is kept in a local because the member is gone after delete. The atomic decrement
  // lets just one caller see zero, even when two threads release at once.
  const ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

// --- Finding objects ---------------------------------------------------------------------------

CEffect::Parameter *CEffect::ResolveParameter(D3DXHANDLE handle) {
  // A D3DXHANDLE is a char pointer that may be either an address given out earlier or a parameter
  // name. The set lookup compares the pointer without reading through it; a pointer not found
  // there has to be a zero-terminated string.
  if (!handle) return nullptr;
  if (m_parameterHandles.count(handle)) return reinterpret_cast<Parameter *>(const_cast<char *>(handle));
  // Names match with case, and the first parameter wins if a name occurs twice.
  for (auto &parameter : m_parameters)
    if (parameter->def.name == handle) return parameter.get();
  return nullptr;
}

CEffect::Technique *CEffect::ResolveTechnique(D3DXHANDLE handle) {
  // Same scheme as ResolveParameter: first a registered address, then a technique name.
  if (!handle) return nullptr;
  if (m_techniqueHandles.count(handle)) return reinterpret_cast<Technique *>(const_cast<char *>(handle));
  for (auto &technique : m_techniques)
    if (technique->name == handle) return technique.get();
  return nullptr;
}

CEffect::Pass *CEffect::ResolvePass(D3DXHANDLE handle) {
  // Passes have no name fallback here. A caller with a pass name goes through GetPassByName, which
  // also takes the technique to search.
  if (handle && m_passHandles.count(handle)) return reinterpret_cast<Pass *>(const_cast<char *>(handle));
  return nullptr;
}

std::vector<std::unique_ptr<CEffect::Parameter>> *CEffect::AnnotationsOf(D3DXHANDLE handle) {
  if (!handle) return nullptr;
  // The pass and technique sets are tested first because ResolveParameter would read a handle it
  // does not know as a string. After them, a parameter name wins over an equal technique name.
  if (m_passHandles.count(handle)) return &ResolvePass(handle)->annotations;
  if (m_techniqueHandles.count(handle)) return &ResolveTechnique(handle)->annotations;
  if (Parameter *parameter = ResolveParameter(handle)) return &parameter->annotations;
  if (Technique *technique = ResolveTechnique(handle)) return &technique->annotations;
  return nullptr;
}

HRESULT CEffect::GetDesc(D3DXEFFECT_DESC *pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  pDesc->Creator = "Fernmoor effect compiler";
  pDesc->Parameters = static_cast<UINT>(m_parameters.size());
  pDesc->Techniques = static_cast<UINT>(m_techniques.size());
  // Only the number of functions is kept from the description, so the count comes from a member
  // and not from a list.
  pDesc->Functions = static_cast<UINT>(m_functionCount);
  return D3D_OK;
}

HRESULT CEffect::GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC *pDesc) {
  Parameter *p = ResolveParameter(hParameter);
  if (!p || !pDesc) return D3DERR_INVALIDCALL;
  const ParameterDef &def = p->def;
  // The strings in the description point into the parameter, so they must not be freed or used
  // after the effect is gone.
  pDesc->Name = def.name.c_str();
  // A missing semantic is reported as null, not as an empty string.
  pDesc->Semantic = def.semantic.empty() ? nullptr : def.semantic.c_str();
  pDesc->Class = def.parameterClass;
  pDesc->Type = def.type;
  pDesc->Rows = def.rows;
  pDesc->Columns = def.columns;
  pDesc->Elements = def.elements;
  pDesc->Annotations = static_cast<UINT>(p->annotations.size());
  // Struct members are not exposed, in line with GetParameter returning null for a parent handle.
  pDesc->StructMembers = 0;
  pDesc->Flags = def.annotation ? D3DX_PARAMETER_ANNOTATION : 0;
  // Numeric size follows the stored DWORDs: 16 values give 64 bytes. Other classes count one
  // pointer per element, and Elements is 0 for a non-array, hence the max: a single texture gives
  // one pointer, an array of three gives three.
  pDesc->Bytes = IsNumeric(def) ? static_cast<UINT>(def.values.size() * sizeof(DWORD))
                                : static_cast<UINT>(sizeof(void *) * std::max<UINT>(def.elements, 1));
  return D3D_OK;
}

HRESULT CEffect::GetTechniqueDesc(D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC *pDesc) {
  Technique *t = ResolveTechnique(hTechnique);
  if (!t || !pDesc) return D3DERR_INVALIDCALL;
  // Points into the technique's own string, which lives as long as the effect.
  pDesc->Name = t->name.c_str();
  pDesc->Passes = static_cast<UINT>(t->passes.size());
  pDesc->Annotations = static_cast<UINT>(t->annotations.size());
  return D3D_OK;
}

HRESULT CEffect::GetPassDesc(D3DXHANDLE hPass, D3DXPASS_DESC *pDesc) {
  Pass *pass = ResolvePass(hPass);
  if (!pass || !pDesc) return D3DERR_INVALIDCALL;
  pDesc->Name = pass->name.c_str();
  pDesc->Annotations = static_cast<UINT>(pass->annotations.size());
  // Reports the shader that is in force after the pass's last assignment, or null for -1. The
  // token memory belongs to the effect.
  pDesc->pVertexShaderFunction =
      pass->vertexShader >= 0 ? m_shaders[static_cast<size_t>(pass->vertexShader)].tokens.data() : nullptr;
  pDesc->pPixelShaderFunction =
      pass->pixelShader >= 0 ? m_shaders[static_cast<size_t>(pass->pixelShader)].tokens.data() : nullptr;
  return D3D_OK;
}

D3DXHANDLE CEffect::GetParameter(D3DXHANDLE hParameter, UINT Index) {
  // Only top-level parameters can be listed. A parent handle yields null, so neither array
  // elements nor struct members can be reached this way.
  if (hParameter || Index >= m_parameters.size()) return nullptr;
  return reinterpret_cast<D3DXHANDLE>(m_parameters[Index].get());
}

D3DXHANDLE CEffect::GetParameterByName(D3DXHANDLE hParameter, LPCSTR pName) {
  if (hParameter || !pName) return nullptr;
  // Searches names only, so unlike ResolveParameter it does not accept a handle in place of the
  // name.
  for (auto &parameter : m_parameters)
    if (parameter->def.name == pName) return reinterpret_cast<D3DXHANDLE>(parameter.get());
  return nullptr;
}

D3DXHANDLE CEffect::GetParameterBySemantic(D3DXHANDLE hParameter, LPCSTR pSemantic) {
  if (hParameter || !pSemantic) return nullptr;
  // Semantics match without regard to case, unlike names. Parameters without a semantic are
  // skipped, so an empty search string finds nothing.
  for (auto &parameter : m_parameters)
    if (!parameter->def.semantic.empty() && EqualsNoCase(parameter->def.semantic, pSemantic))
      return reinterpret_cast<D3DXHANDLE>(parameter.get());
  return nullptr;
}

D3DXHANDLE CEffect::GetTechnique(UINT Index) {
  // Walking Index up from 0 until null comes back visits the techniques in description order.
  return Index < m_techniques.size() ? reinterpret_cast<D3DXHANDLE>(m_techniques[Index].get()) : nullptr;
}

D3DXHANDLE CEffect::GetTechniqueByName(LPCSTR pName) {
  if (!pName) return nullptr;
  for (auto &technique : m_techniques)
    if (technique->name == pName) return reinterpret_cast<D3DXHANDLE>(technique.get());
  return nullptr;
}

D3DXHANDLE CEffect::GetPass(D3DXHANDLE hTechnique, UINT Index) {
  // The technique may be given by handle or by name; a null handle does not stand for the current
  // technique.
  Technique *t = ResolveTechnique(hTechnique);
  if (!t || Index >= t->passes.size()) return nullptr;
  return reinterpret_cast<D3DXHANDLE>(t->passes[Index].get());
}

D3DXHANDLE CEffect::GetPassByName(D3DXHANDLE hTechnique, LPCSTR pName) {
  Technique *t = ResolveTechnique(hTechnique);
  if (!t || !pName) return nullptr;
  for (auto &pass : t->passes)
    if (pass->name == pName) return reinterpret_cast<D3DXHANDLE>(pass.get());
  return nullptr;
}

D3DXHANDLE CEffect::GetAnnotation(D3DXHANDLE hObject, UINT Index) {
  // hObject may be a parameter, technique or pass; AnnotationsOf works out which. An unknown
  // object and an index past the end both give null.
  auto *annotations = AnnotationsOf(hObject);
  if (!annotations || Index >= annotations->size()) return nullptr;
  return reinterpret_cast<D3DXHANDLE>((*annotations)[Index].get());
}

D3DXHANDLE CEffect::GetAnnotationByName(D3DXHANDLE hObject, LPCSTR pName) {
  auto *annotations = AnnotationsOf(hObject);
  if (!annotations || !pName) return nullptr;
  for (auto &annotation : *annotations)
    if (annotation->def.name == pName) return reinterpret_cast<D3DXHANDLE>(annotation.get());
  return nullptr;
}

// --- Values ------------------------------------------------------------------------------------

HRESULT CEffect::WriteFloats(Parameter *p, const float *values, size_t count, size_t first) {
  // Checks the parameter for the simple setters, which pass on the result of ResolveParameter
  // unchecked. Annotations are read-only, so they are refused here but not in ReadFloats.
  if (!p || !values || !IsNumeric(p->def) || p->def.annotation) return D3DERR_INVALIDCALL;
  std::vector<DWORD> &stored = p->def.values;
  if (first >= stored.size()) return D3DERR_INVALIDCALL;
  // Surplus input is dropped without an error: with 16 stored values, first 12 and count 10, four
  // are written. The subtraction cannot wrap because first is below the size.
  count = std::min(count, stored.size() - first);
  for (size_t i = 0; i < count; ++i) stored[first + i] = StoredValue(p->def.type, values[i]);
  // Has to follow every change of value, as the version is what marks the parameter as changed.
  ++p->version;
  return D3D_OK;
}

HRESULT CEffect::ReadFloats(Parameter *p, float *values, size_t count, size_t first) {
  if (!p || !values || !IsNumeric(p->def)) return D3DERR_INVALIDCALL;
  const std::vector<DWORD> &stored = p->def.values;
  if (first >= stored.size()) return D3DERR_INVALIDCALL;
  const size_t n = std::min(count, stored.size() - first);
  for (size_t i = 0; i < n; ++i) values[i] = StoredFloat(p->def.type, stored[first + i]);
  // Pads what the parameter cannot supply: with 4 stored values, first 2 and count 4, two are read
  // and two become 0. The caller's buffer must hold count floats.
  for (size_t i = n; i < count; ++i) values[i] = 0.0f;
  return D3D_OK;
}

HRESULT CEffect::WriteVectors(Parameter *p, const D3DXVECTOR4 *v, UINT count) {
  if (!p || !v || !IsNumeric(p->def) || p->def.annotation) return D3DERR_INVALIDCALL;
  const ParameterDef &def = p->def;
  // Matrices are refused here, though WriteFloats takes them as a flat run of values.
  if (def.parameterClass == D3DXPC_MATRIX_ROWS || def.parameterClass == D3DXPC_MATRIX_COLUMNS)
    return D3DERR_INVALIDCALL;
  // Each element takes as many of the vector's components as it has.
  const size_t width = def.columns;
  const size_t elements = std::min<size_t>(count, std::max<UINT>(def.elements, 1));
  for (size_t e = 0; e < elements; ++e) {
    const float components[4] = {v[e].x, v[e].y, v[e].z, v[e].w};
    // Elements are packed without padding: in an array of float3, element 1 fills values 3 to 5
    // and its w is dropped. The value list must hold elements times width entries.
    for (size_t c = 0; c < width && c < 4; ++c) p->def.values[e * width + c] = StoredValue(def.type, components[c]);
  }
  ++p->version;
  return D3D_OK;
}

HRESULT CEffect::ReadVectors(Parameter *p, D3DXVECTOR4 *v, UINT count) {
  if (!p || !v || !IsNumeric(p->def)) return D3DERR_INVALIDCALL;
  const ParameterDef &def = p->def;
  if (def.parameterClass == D3DXPC_MATRIX_ROWS || def.parameterClass == D3DXPC_MATRIX_COLUMNS)
    return D3DERR_INVALIDCALL;
  const size_t width = def.columns;
  const size_t elements = std::max<UINT>(def.elements, 1);
  for (size_t e = 0; e < count; ++e) {
    float components[4] = {0, 0, 0, 0};
    // Components the parameter lacks stay 0, so a float2 reads as (x, y, 0, 0). Vectors past the
    // last element come back as all zeros, as the e < elements test keeps the index inside the
    // stored values.
    for (size_t c = 0; c < width && c < 4 && e < elements; ++c) components[c] = StoredFloat(def.type, def.values[e * width + c]);
    v[e] = D3DXVECTOR4(components[0], components[1], components[2], components[3]);
  }
  return D3D_OK;
}

HRESULT CEffect::WriteMatrices(Parameter *p, const D3DXMATRIX *m, UINT count, bool transpose) {
  if (!p || !m || p->def.annotation) return D3DERR_INVALIDCALL;
  const ParameterDef &def = p->def;
  if (def.parameterClass != D3DXPC_MATRIX_ROWS && def.parameterClass != D3DXPC_MATRIX_COLUMNS) return D3DERR_INVALIDCALL;
  // Values lie row by row, whichever matrix class is declared. For a 4x3 array, size is 12, so
  // element 1, row 2, column 1 is value 12 + 2 * 3 + 1 = 19. With transpose that value comes from
  // m[1][2] of the input, otherwise from m[2][1].
  const size_t size = static_cast<size_t>(def.rows) * def.columns;
  const size_t elements = std::min<size_t>(count, std::max<UINT>(def.elements, 1));
  for (size_t e = 0; e < elements; ++e)
    for (UINT r = 0; r < def.rows; ++r)
      for (UINT c = 0; c < def.columns; ++c)
        p->def.values[e * size + r * def.columns + c] = StoredValue(def.type, transpose ? m[e].m[c][r] : m[e].m[r][c]);
  ++p->version;
  return D3D_OK;
}

HRESULT CEffect::ReadMatrices(Parameter *p, D3DXMATRIX *m, UINT count, bool transpose) {
  if (!p || !m) return D3DERR_INVALIDCALL;
  const ParameterDef &def = p->def;
  if (def.parameterClass != D3DXPC_MATRIX_ROWS && def.parameterClass != D3DXPC_MATRIX_COLUMNS) return D3DERR_INVALIDCALL;
  const size_t size = static_cast<size_t>(def.rows) * def.columns;
  const size_t elements = std::max<UINT>(def.elements, 1);
  for (size_t e = 0; e < count; ++e) {
    D3DXMATRIX out;
    // Cells outside the declared rows and columns, and whole matrices past the last element, are
    // returned as 0 and not as identity.
    std::memset(&out, 0, sizeof(out));
    for (UINT r = 0; r < def.rows && e < elements; ++r)
      for (UINT c = 0; c < def.columns; ++c) {
        const float value = StoredFloat(def.type, def.values[e * size + r * def.columns + c]);
        (transpose ? out.m[c][r] : out.m[r][c]) = value;
      }
    m[e] = out;
  }
  return D3D_OK;
}

HRESULT CEffect::SetValue(D3DXHANDLE hParameter, LPCVOID pData, UINT Bytes) {
  Parameter *p = ResolveParameter(hParameter);
  if (!p || !pData || p->def.annotation) return D3DERR_INVALIDCALL;
  if (IsTexture(p->def)) {
    if (Bytes < sizeof(IDirect3DBaseTexture9 *)) return D3DERR_INVALIDCALL;
    IDirect3DBaseTexture9 *texture;
    // The data holds the texture pointer itself. Copying its bytes makes no demand on the
    // alignment of pData, and SetTexture then handles the references.
    std::memcpy(&texture, pData, sizeof(texture));
    return SetTexture(hParameter, texture);
  }
  if (!IsNumeric(p->def)) return D3DERR_INVALIDCALL;
  const size_t bytes = p->def.values.size() * sizeof(DWORD);
  // Raw bytes go in without conversion, so they must already have the parameter's stored type.
  // Fewer bytes change only the front: with four values, 8 bytes replace the first two, while 20
  // bytes are refused.
  if (Bytes > bytes) return D3DERR_INVALIDCALL;
  std::memcpy(p->def.values.data(), pData, Bytes);
  ++p->version;
  return D3D_OK;
}

HRESULT CEffect::GetValue(D3DXHANDLE hParameter, LPVOID pData, UINT Bytes) {
  Parameter *p = ResolveParameter(hParameter);
  if (!p || !pData) return D3DERR_INVALIDCALL;
  if (IsTexture(p->def)) {
    IDirect3DBaseTexture9 *texture = nullptr;
    if (Bytes < sizeof(texture)) return D3DERR_INVALIDCALL;
    // GetTexture adds a reference, so the caller has to release the texture it receives.
    const HRESULT hr = GetTexture(hParameter, &texture);
    if (SUCCEEDED(hr)) std::memcpy(pData, &texture, sizeof(texture));
    return hr;
  }
  if (p->def.type == D3DXPT_STRING) {
    if (Bytes < sizeof(LPCSTR)) return D3DERR_INVALIDCALL;
    // Hands out a pointer to the effect's own text, not a copy of the characters.
    const LPCSTR text = p->def.text.c_str();
    std::memcpy(pData, &text, sizeof(text));
    return D3D_OK;
  }
  if (!IsNumeric(p->def)) return D3DERR_INVALIDCALL;
  const size_t bytes = p->def.values.size() * sizeof(DWORD);
  // Unlike SetValue, the buffer must have room for the whole value; a larger one is filled only up
  // to the value's size.
  if (Bytes < bytes) return D3DERR_INVALIDCALL;
  std::memcpy(pData, p->def.values.data(), bytes);
  return D3D_OK;
}

HRESULT CEffect::SetBool(D3DXHANDLE hParameter, BOOL b) {
  // Any nonzero BOOL becomes 1, then StoredValue converts it to the parameter's type.
  const float f = b ? 1.0f : 0.0f;
  return WriteFloats(ResolveParameter(hParameter), &f, 1);
}

HRESULT CEffect::GetBool(D3DXHANDLE hParameter, BOOL *pb) {
  float f = 0;
  if (!pb) return D3DERR_INVALIDCALL;
  const HRESULT hr = ReadFloats(ResolveParameter(hParameter), &f, 1);
  // The output is left alone on failure. Any stored value other than 0 reads as TRUE.
  if (SUCCEEDED(hr)) *pb = f != 0.0f;
  return hr;
}

HRESULT CEffect::SetInt(D3DXHANDLE hParameter, INT n) {
  Parameter *p = ResolveParameter(hParameter);
  // An int keeps its exact value in int and bool parameters.
  if (p && IsNumeric(p->def) && p->def.type != D3DXPT_FLOAT && !p->def.annotation && !p->def.values.empty()) {
    // Going through float would lose digits above 2^24, turning 16777217 into 16777216. The cast
    // keeps the bits, so -1 is stored as 0xFFFFFFFF and GetInt returns -1 again.
    p->def.values[0] = p->def.type == D3DXPT_BOOL ? (n != 0) : static_cast<DWORD>(n);
    ++p->version;
    return D3D_OK;
  }
  // Reached by float parameters and by the invalid cases, null included, which WriteFloats then
  // rejects.
  const float f = static_cast<float>(n);
  return WriteFloats(p, &f, 1);
}

HRESULT CEffect::GetInt(D3DXHANDLE hParameter, INT *pn) {
  Parameter *p = ResolveParameter(hParameter);
  if (!pn) return D3DERR_INVALIDCALL;
  // Takes the stored bits directly, the counterpart of the exact path in SetInt.
  if (p && IsNumeric(p->def) && p->def.type != D3DXPT_FLOAT && !p->def.values.empty()) {
    *pn = static_cast<INT>(p->def.values[0]);
    return D3D_OK;
  }
  float f = 0;
  const HRESULT hr = ReadFloats(p, &f, 1);
  if (SUCCEEDED(hr)) *pn = SaturatedInt(f);
  return hr;
}

HRESULT CEffect::SetFloat(D3DXHANDLE hParameter, FLOAT f) { return WriteFloats(ResolveParameter(hParameter), &f, 1); }

HRESULT CEffect::GetFloat(D3DXHANDLE hParameter, FLOAT *pf) { return ReadFloats(ResolveParameter(hParameter), pf, 1); }

HRESULT CEffect::SetFloatArray(D3DXHANDLE hParameter, const FLOAT *pf, UINT Count) {
  return WriteFloats(ResolveParameter(hParameter), pf, Count);
}

HRESULT CEffect::GetFloatArray(D3DXHANDLE hParameter, FLOAT *pf, UINT Count) {
  return ReadFloats(ResolveParameter(hParameter), pf, Count);
}

// On an array, the single-value form writes element 0 and leaves the others as they were.
HRESULT CEffect::SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4 *pVector) {
  return WriteVectors(ResolveParameter(hParameter), pVector, 1);
}

HRESULT CEffect::GetVector(D3DXHANDLE hParameter, D3DXVECTOR4 *pVector) {
  return ReadVectors(ResolveParameter(hParameter), pVector, 1);
}

HRESULT CEffect::SetVectorArray(D3DXHANDLE hParameter, const D3DXVECTOR4 *pVector, UINT Count) {
  return WriteVectors(ResolveParameter(hParameter), pVector, Count);
}

HRESULT CEffect::GetVectorArray(D3DXHANDLE hParameter, D3DXVECTOR4 *pVector, UINT Count) {
  return ReadVectors(ResolveParameter(hParameter), pVector, Count);
}

HRESULT CEffect::SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX *pMatrix) {
  return WriteMatrices(ResolveParameter(hParameter), pMatrix, 1, false);
}

HRESULT CEffect::GetMatrix(D3DXHANDLE hParameter, D3DXMATRIX *pMatrix) {
  return ReadMatrices(ResolveParameter(hParameter), pMatrix, 1, false);
}

HRESULT CEffect::SetMatrixArray(D3DXHANDLE hParameter, const D3DXMATRIX *pMatrix, UINT Count) {
  return WriteMatrices(ResolveParameter(hParameter), pMatrix, Count, false);
}

HRESULT CEffect::GetMatrixArray(D3DXHANDLE hParameter, D3DXMATRIX *pMatrix, UINT Count) {
  return ReadMatrices(ResolveParameter(hParameter), pMatrix, Count, false);
}

// Swaps rows and columns while storing, so a later GetMatrix returns the transpose of what was
// passed in.
HRESULT CEffect::SetMatrixTranspose(D3DXHANDLE hParameter, const D3DXMATRIX *pMatrix) {
  return WriteMatrices(ResolveParameter(hParameter), pMatrix, 1, true);
}

HRESULT CEffect::GetMatrixTranspose(D3DXHANDLE hParameter, D3DXMATRIX *pMatrix) {
  return ReadMatrices(ResolveParameter(hParameter), pMatrix, 1, true);
}

HRESULT CEffect::GetString(D3DXHANDLE hParameter, LPCSTR *ppString) {
  Parameter *p = ResolveParameter(hParameter);
  // Works for annotations too. The returned text belongs to the effect and must not be freed.
  if (!p || !ppString || p->def.type != D3DXPT_STRING) return D3DERR_INVALIDCALL;
  *ppString = p->def.text.c_str();
  return D3D_OK;
}

HRESULT CEffect::SetTexture(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9 pTexture) {
  Parameter *p = ResolveParameter(hParameter);
  if (!p || !IsTexture(p->def) || p->def.annotation) return D3DERR_INVALIDCALL;
  // The new texture is referenced before the old one is released. If both are the same object and
  // the parameter holds its last reference, the other order would destroy it. Null clears the
  // parameter.
  if (pTexture) pTexture->AddRef();
  if (p->texture) p->texture->Release();
  p->texture = pTexture;
  ++p->version;
  return D3D_OK;
}

HRESULT CEffect::GetTexture(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9 *ppTexture) {
  Parameter *p = ResolveParameter(hParameter);
  if (!p || !ppTexture || !IsTexture(p->def)) return D3DERR_INVALIDCALL;
  *ppTexture = p->texture;
  // The caller owns this reference. An unset texture succeeds with null.
  if (p->texture) p->texture->AddRef();
  return D3D_OK;
}

// --- Techniques --------------------------------------------------------------------------------

HRESULT CEffect::GetPool(LPD3DXEFFECTPOOL *ppPool) {
  // The effect belongs to no pool, which is reported as success with a null pointer.
  if (!ppPool) return D3DERR_INVALIDCALL;
  *ppPool = nullptr;
  return D3D_OK;
}

HRESULT CEffect::SetTechnique(D3DXHANDLE hTechnique) {
  Technique *t = ResolveTechnique(hTechnique);
  // The technique cannot be switched while m_begun is set.
  if (!t || m_begun) return D3DERR_INVALIDCALL;
  m_current = t;
  return D3D_OK;
}

D3DXHANDLE CEffect::GetCurrentTechnique() { return reinterpret_cast<D3DXHANDLE>(m_current); }

bool CEffect::ValidShader(int shader) const {
  // An index of -1 means no shader, which needs nothing from the device.
  if (shader < 0) return true;
  const EffectShader &s = m_shaders[static_cast<size_t>(shader)];
  D3DCAPS9 caps{};
  if (FAILED(m_device->GetDeviceCaps(&caps))) return false;
  const DWORD version = s.tokens.empty() ? 0 : s.tokens[0];
  const DWORD supported = s.pixel ? caps.PixelShaderVersion : caps.VertexShaderVersion;
  // The low word of the first token holds the shader model, major version in the high byte. A
  // ps_3_0 shader gives 0x0300, which exceeds the 0x0200 of a ps_2_0 device and fails. The high
  // word only marks vertex or pixel and is masked off.
  if ((version & 0xFFFFu) > (supported & 0xFFFFu)) return false;
  return s.pixel ? s.pixelShader != nullptr : s.vertexShader != nullptr;
}

HRESULT CEffect::ValidateTechnique(D3DXHANDLE hTechnique) {
  Technique *t = ResolveTechnique(hTechnique);
  if (!t) return D3DERR_INVALIDCALL;
  for (const auto &pass : t->passes) {
    for (const StateAssignment &state : pass->states) {
      const bool shaderState = state.state->group == StateGroup::VertexShader || state.state->group == StateGroup::PixelShader;
      // Checks each shader assignment, even one that a later state in the same pass replaces.
      // Other states are not tested, so a technique without shaders passes.
      if (shaderState && state.value.kind == StateValue::kShader && !ValidShader(state.value.shader))
        return D3DERR_INVALIDCALL;
    }
  }
  return D3D_OK;
}

HRESULT CEffect::FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE *pTechnique) {
  if (!pTechnique) return D3DERR_INVALIDCALL;
  *pTechnique = nullptr;
  size_t start = 0;
  if (hTechnique) {
    Technique *after = ResolveTechnique(hTechnique);
    if (!after) return D3DERR_INVALIDCALL;
    while (start < m_techniques.size() && m_techniques[start].get() != after) ++start;
    // Starts behind the given technique: for the one at index 1 the search begins at 2. A null
    // handle begins at 0, and there is no wrap-around.
    ++start;
  }
  for (size_t i = start; i < m_techniques.size(); ++i) {
    const D3DXHANDLE handle = reinterpret_cast<D3DXHANDLE>(m_techniques[i].get());
    if (ValidateTechnique(handle) == D3D_OK) {
      *pTechnique = handle;
      return D3D_OK;
    }
  }
  // S_FALSE counts as success for SUCCEEDED, so callers should compare with D3D_OK or test the
  // returned handle for null.
  return S_FALSE;
}

BOOL CEffect::IsParameterUsed(D3DXHANDLE hParameter, D3DXHANDLE hTechnique) {
  Parameter *p = ResolveParameter(hParameter);
  Technique *t = ResolveTechnique(hTechnique);
  if (!p || !t) return FALSE;
  // States, constants and samplers name parameters by index, so the handle is first turned into
  // one. An annotation is not in m_parameters and therefore counts as unused.
  int index = -1;
  for (size_t i = 0; i < m_parameters.size(); ++i)
    if (m_parameters[i].get() == p) index = static_cast<int>(i);
  if (index < 0) return FALSE;
  // A sampler uses itself and the parameters its states refer to. If sampler 4 has a state that
  // refers to texture 2, asking about either 2 or 4 gives true.
  auto samplerUses = [&](int sampler) {
    if (sampler == index) return true;
    for (const StateAssignment &s : m_parameters[static_cast<size_t>(sampler)]->def.samplerStates)
      if (s.value.kind == StateValue::kParameter && s.value.parameter == index) return true;
    return false;
  };
  for (const auto &pass : t->passes) {
    for (const StateAssignment &state : pass->states) {
      if (state.value.kind == StateValue::kParameter && state.value.parameter == index) return TRUE;
      if (state.value.kind == StateValue::kParameter && state.state->group == StateGroup::SamplerRef &&
          samplerUses(state.value.parameter))
        return TRUE;
    }
    // Looks only at the shaders in force at the end of the pass; one replaced by a later
    // assignment adds no use.
    for (int shader : {pass->vertexShader, pass->pixelShader}) {
      if (shader < 0) continue;
      const EffectShader &s = m_shaders[static_cast<size_t>(shader)];
      for (const EffectShader::Constant &c : s.constants)
        if (c.parameter == index) return TRUE;
      for (const EffectShader::Sampler &sampler : s.samplers)
        if (samplerUses(sampler.parameter)) return TRUE;
    }
  }
  return FALSE;
}

HRESULT CEffect::GetDevice(LPDIRECT3DDEVICE9 *ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  // The caller gets its own reference to the device and has to release it.
  m_device->AddRef();
  *ppDevice = m_device;
  return D3D_OK;
}

// Shaders and parameters live in managed memory; nothing of the effect sits in the default pool.
HRESULT CEffect::OnLostDevice() { return D3D_OK; }
HRESULT CEffect::OnResetDevice() { return D3D_OK; }

}  // namespace fernmoor::effect
