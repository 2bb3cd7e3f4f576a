// The effect object: parameters with their values, techniques and passes, and the compiled shaders
// with the register and sampler maps that tie them to parameters.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "EffectDescription.h"
#include "HlslCompiler.h"
#include "d3dx9effect.h"

namespace fernmoor::effect {

// A shader of the effect as created on the device.
struct EffectShader {
  // Selects which of the two shader pointers applies and which device capability the version is
  // checked against.
  bool pixel = false;
  // The first token carries the shader version that ValidShader reads. GetPassDesc hands out a
  // pointer to this data, so it must stay unchanged while the effect lives.
  std::vector<DWORD> tokens;
  // Both pointers are raw references that the CEffect destructor releases. The struct itself does
  // no counting, so copying it adds no reference.
  IDirect3DVertexShader9 *vertexShader = nullptr;
  IDirect3DPixelShader9 *pixelShader = nullptr;
  struct Constant {
    int parameter;  // index of the parameter it reads
    unsigned byteOffset;
    unsigned byteSize;
  };
  struct Sampler {
    // Index of the sampler parameter in the effect, not of a texture; textures are reached through
    // that parameter's sampler states.
    int parameter;
    DWORD stage;  // device sampler index (vertex samplers from D3DVERTEXTEXTURESAMPLER0)
  };
  std::vector<Constant> constants;
  std::vector<Sampler> samplers;
  unsigned registerCount = 0;  // registers [0, registerCount) hold its constants
};

// Reference-counted COM object that owns its parameters, techniques and shaders. Its lifetime ends
// in Release, so it has to be created with new and not be deleted directly by its users.
class CEffect final : public ID3DXEffect {
 public:
  // Adds a reference to the device but takes over the shader references already held in the
  // vector, so the caller must not release those.
  CEffect(IDirect3DDevice9 *device, EffectDescription description, std::vector<EffectShader> shaders);
  ~CEffect();
  // A copy would release the same device, textures and shaders a second time, and its handle sets
  // would hold the addresses of the other object's parts.
  CEffect(const CEffect &) = delete;
  CEffect &operator=(const CEffect &) = delete;

  // IUnknown
  HRESULT QueryInterface(REFIID riid, void **object) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override;

  // ID3DXBaseEffect
  HRESULT GetDesc(D3DXEFFECT_DESC *pDesc) override;
  HRESULT GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC *pDesc) override;
  HRESULT GetTechniqueDesc(D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC *pDesc) override;
  HRESULT GetPassDesc(D3DXHANDLE hPass, D3DXPASS_DESC *pDesc) override;
  D3DXHANDLE GetParameter(D3DXHANDLE hParameter, UINT Index) override;
  D3DXHANDLE GetParameterByName(D3DXHANDLE hParameter, LPCSTR pName) override;
  D3DXHANDLE GetParameterBySemantic(D3DXHANDLE hParameter, LPCSTR pSemantic) override;
  D3DXHANDLE GetTechnique(UINT Index) override;
  D3DXHANDLE GetTechniqueByName(LPCSTR pName) override;
  D3DXHANDLE GetPass(D3DXHANDLE hTechnique, UINT Index) override;
  D3DXHANDLE GetPassByName(D3DXHANDLE hTechnique, LPCSTR pName) override;
  D3DXHANDLE GetAnnotation(D3DXHANDLE hObject, UINT Index) override;
  D3DXHANDLE GetAnnotationByName(D3DXHANDLE hObject, LPCSTR pName) override;
  // Copies raw bytes without type conversion, in contrast to the typed setters below.
  HRESULT SetValue(D3DXHANDLE hParameter, LPCVOID pData, UINT Bytes) override;
  HRESULT GetValue(D3DXHANDLE hParameter, LPVOID pData, UINT Bytes) override;
  HRESULT SetBool(D3DXHANDLE hParameter, BOOL b) override;
  HRESULT GetBool(D3DXHANDLE hParameter, BOOL *pb) override;
  HRESULT SetInt(D3DXHANDLE hParameter, INT n) override;
  HRESULT GetInt(D3DXHANDLE hParameter, INT *pn) override;
  HRESULT SetFloat(D3DXHANDLE hParameter, FLOAT f) override;
  HRESULT GetFloat(D3DXHANDLE hParameter, FLOAT *pf) override;
  HRESULT SetFloatArray(D3DXHANDLE hParameter, const FLOAT *pf, UINT Count) override;
  HRESULT GetFloatArray(D3DXHANDLE hParameter, FLOAT *pf, UINT Count) override;
  HRESULT SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4 *pVector) override;
  HRESULT GetVector(D3DXHANDLE hParameter, D3DXVECTOR4 *pVector) override;
  HRESULT SetVectorArray(D3DXHANDLE hParameter, const D3DXVECTOR4 *pVector, UINT Count) override;
  HRESULT GetVectorArray(D3DXHANDLE hParameter, D3DXVECTOR4 *pVector, UINT Count) override;
  HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX *pMatrix) override;
  HRESULT GetMatrix(D3DXHANDLE hParameter, D3DXMATRIX *pMatrix) override;
  HRESULT SetMatrixArray(D3DXHANDLE hParameter, const D3DXMATRIX *pMatrix, UINT Count) override;
  HRESULT GetMatrixArray(D3DXHANDLE hParameter, D3DXMATRIX *pMatrix, UINT Count) override;
  HRESULT SetMatrixTranspose(D3DXHANDLE hParameter, const D3DXMATRIX *pMatrix) override;
  HRESULT GetMatrixTranspose(D3DXHANDLE hParameter, D3DXMATRIX *pMatrix) override;
  HRESULT GetString(D3DXHANDLE hParameter, LPCSTR *ppString) override;
  HRESULT SetTexture(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9 pTexture) override;
  HRESULT GetTexture(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9 *ppTexture) override;

  // ID3DXEffect
  HRESULT GetPool(LPD3DXEFFECTPOOL *ppPool) override;
  HRESULT SetTechnique(D3DXHANDLE hTechnique) override;
  D3DXHANDLE GetCurrentTechnique() override;
  HRESULT ValidateTechnique(D3DXHANDLE hTechnique) override;
  HRESULT FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE *pTechnique) override;
  BOOL IsParameterUsed(D3DXHANDLE hParameter, D3DXHANDLE hTechnique) override;
  // Drawing follows the order Begin, then BeginPass and EndPass for each pass, then End. Parameter
  // changes made inside a pass need CommitChanges before the next draw call.
  HRESULT Begin(UINT *pPasses, DWORD Flags) override;
  HRESULT BeginPass(UINT Pass) override;
  HRESULT CommitChanges() override;
  HRESULT EndPass() override;
  HRESULT End() override;
  HRESULT GetDevice(LPDIRECT3DDEVICE9 *ppDevice) override;
  HRESULT OnLostDevice() override;
  HRESULT OnResetDevice() override;

 private:
  struct Parameter {
    ParameterDef def;  // def.values hold the current value
    // Counted reference, null while unset. SetTexture swaps it and the CEffect destructor releases
    // it.
    IDirect3DBaseTexture9 *texture = nullptr;
    // Starts at 1, so a remembered version of 0 stands for a value not yet sent.
    std::uint64_t version = 1;  // grows with every change
    // Annotations are full parameters, which lets the same getters serve them. Each is held by
    // pointer because its address is its handle.
    std::vector<std::unique_ptr<Parameter>> annotations;
  };
  struct Pass {
    std::string name;
    // Kept in order, because a later assignment to the same state overrides an earlier one.
    std::vector<StateAssignment> states;
    std::vector<std::unique_ptr<Parameter>> annotations;
    int vertexShader = -1;  // last shader its states set (-1: none or NULL)
    int pixelShader = -1;
  };
  struct Technique {
    std::string name;
    // Held by pointer so that a pass keeps its address, which is its handle, while the vector
    // grows.
    std::vector<std::unique_ptr<Pass>> passes;
    std::vector<std::unique_ptr<Parameter>> annotations;
  };
  // A device state the effect changes, and its value before Begin.
  struct SavedState {
    StateGroup group;
    DWORD index = 0;
    DWORD type = 0;
    DWORD value = 0;
    IUnknown *object = nullptr;
    D3DMATRIX matrix{};
    D3DLIGHT9 light{};
    D3DMATERIAL9 material{};
    float vector[4] = {};
    std::vector<float> constants;
    bool valid = true;
  };
  // What the device got from the current pass, to send again only what changed.
  struct AppliedState {
    // Points to the assignment without owning it, so the assignment has to stay in place for as
    // long as this entry is used.
    const StateAssignment *assignment;
    std::uint64_t version;
  };
  struct AppliedShader {
    int shader = -1;
    std::vector<std::uint64_t> constantVersions;
    std::vector<std::uint64_t> samplerVersions;
    std::vector<DWORD> registers;  // shadow of the constant registers
  };

  // Accepts a handle or the name of a top-level parameter and returns null for anything else.
  // ResolvePass below takes handles only.
  Parameter *ResolveParameter(D3DXHANDLE handle);
  Technique *ResolveTechnique(D3DXHANDLE handle);
  Pass *ResolvePass(D3DXHANDLE handle);
  static std::vector<std::unique_ptr<Parameter>> MakeAnnotations(std::vector<ParameterDef> &defs);
  void RegisterAnnotations(const std::vector<std::unique_ptr<Parameter>> &annotations);
  // Returns a pointer to the owner's list, or null for an unknown object; an object without
  // annotations gives an empty list.
  std::vector<std::unique_ptr<Parameter>> *AnnotationsOf(D3DXHANDLE handle);

  // Setters funnel into these: values are converted to the parameter's type.
  HRESULT WriteFloats(Parameter *p, const float *values, size_t count, size_t first = 0);
  // Fills the rest of the output with zeros when the parameter holds fewer values than asked for,
  // while WriteFloats ignores surplus input.
  HRESULT ReadFloats(Parameter *p, float *values, size_t count, size_t first = 0);
  HRESULT WriteMatrices(Parameter *p, const D3DXMATRIX *m, UINT count, bool transpose);
  HRESULT ReadMatrices(Parameter *p, D3DXMATRIX *m, UINT count, bool transpose);
  HRESULT WriteVectors(Parameter *p, const D3DXVECTOR4 *v, UINT count);
  HRESULT ReadVectors(Parameter *p, D3DXVECTOR4 *v, UINT count);

  // Applying passes (EffectApply.cpp).
  void ApplyState(const StateAssignment &state);
  void ApplySampler(const Parameter &sampler, DWORD stage);
  IDirect3DBaseTexture9 *SamplerTexture(const Parameter &sampler) const;
  std::uint64_t SamplerVersion(const Parameter &sampler) const;
  void ApplyShader(AppliedShader *applied, int shader, bool all);
  void SaveStates(const Technique &technique, DWORD flags);
  void SaveOne(StateGroup group, DWORD index, DWORD type, DWORD count = 0);
  void RestoreStates();
  // True for a negative index; otherwise the device must support the shader's version and the
  // shader object must exist.
  bool ValidShader(int shader) const;

  // Starts at 1, so whoever creates the effect already holds the first reference.
  std::atomic<ULONG> m_refs{1};
  IDirect3DDevice9 *m_device;
  // The position in this list is the index that states, shader constants and samplers use, so
  // entries must not be reordered or removed.
  std::vector<std::unique_ptr<Parameter>> m_parameters;
  std::vector<std::unique_ptr<Technique>> m_techniques;
  // Passes hold indexes into this list, with -1 for no shader.
  std::vector<EffectShader> m_shaders;
  size_t m_functionCount = 0;
  // Addresses of the live objects, used to tell a handle from a name. Parameter handles include
  // the annotations of parameters, techniques and passes.
  std::unordered_set<const void *> m_parameterHandles;
  std::unordered_set<const void *> m_techniqueHandles;
  std::unordered_set<const void *> m_passHandles;

  // Chosen by the constructor and changed by SetTechnique. It points into m_techniques and owns
  // nothing.
  Technique *m_current = nullptr;
  // While this is set, SetTechnique fails and the destructor restores the device states.
  bool m_begun = false;
  Technique *m_begunTechnique = nullptr;
  Pass *m_pass = nullptr;
  std::vector<SavedState> m_saved;
  std::vector<AppliedState> m_appliedStates;
  AppliedShader m_appliedVertex;
  AppliedShader m_appliedPixel;
};

}  // namespace fernmoor::effect
