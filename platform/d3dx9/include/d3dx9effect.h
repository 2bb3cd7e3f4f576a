// D3DX effects: effect files (fx_2_0 text) with parameters, techniques and passes, applied to a
// Direct3D 9 device.
#pragma once

#include "d3d9.h"
#include "d3dx9core.h"
#include "d3dx9math.h"
#include "d3dx9shader.h"

// A parameter, technique, pass, function or annotation of an effect. Wherever a handle is taken,
// the object's name may be passed instead.
typedef LPCSTR D3DXHANDLE;
typedef D3DXHANDLE *LPD3DXHANDLE;

// Flags of Begin.
#define D3DXFX_DONOTSAVESTATE (1u << 0)
#define D3DXFX_DONOTSAVESHADERSTATE (1u << 1)
#define D3DXFX_DONOTSAVESAMPLERSTATE (1u << 2)
// Flags of D3DXCreateEffect (besides the D3DXSHADER_ flags).
#define D3DXFX_NOT_CLONEABLE (1u << 11)
#define D3DXFX_LARGEADDRESSAWARE (1u << 17)

// Flags of D3DXPARAMETER_DESC.
#define D3DX_PARAMETER_SHARED (1u << 0)
#define D3DX_PARAMETER_LITERAL (1u << 1)
#define D3DX_PARAMETER_ANNOTATION (1u << 2)

typedef enum _D3DXPARAMETER_CLASS {
  D3DXPC_SCALAR = 0,
  D3DXPC_VECTOR = 1,
  D3DXPC_MATRIX_ROWS = 2,
  D3DXPC_MATRIX_COLUMNS = 3,
  D3DXPC_OBJECT = 4,
  D3DXPC_STRUCT = 5,
  D3DXPC_FORCE_DWORD = 0x7fffffff
} D3DXPARAMETER_CLASS, *LPD3DXPARAMETER_CLASS;

typedef enum _D3DXPARAMETER_TYPE {
  D3DXPT_VOID = 0,
  D3DXPT_BOOL = 1,
  D3DXPT_INT = 2,
  D3DXPT_FLOAT = 3,
  D3DXPT_STRING = 4,
  D3DXPT_TEXTURE = 5,
  D3DXPT_TEXTURE1D = 6,
  D3DXPT_TEXTURE2D = 7,
  D3DXPT_TEXTURE3D = 8,
  D3DXPT_TEXTURECUBE = 9,
  D3DXPT_SAMPLER = 10,
  D3DXPT_SAMPLER1D = 11,
  D3DXPT_SAMPLER2D = 12,
  D3DXPT_SAMPLER3D = 13,
  D3DXPT_SAMPLERCUBE = 14,
  D3DXPT_PIXELSHADER = 15,
  D3DXPT_VERTEXSHADER = 16,
  D3DXPT_PIXELFRAGMENT = 17,
  D3DXPT_VERTEXFRAGMENT = 18,
  D3DXPT_UNSUPPORTED = 19,
  D3DXPT_FORCE_DWORD = 0x7fffffff
} D3DXPARAMETER_TYPE, *LPD3DXPARAMETER_TYPE;

typedef struct _D3DXEFFECT_DESC {
  LPCSTR Creator;
  UINT Parameters;
  UINT Techniques;
  UINT Functions;
} D3DXEFFECT_DESC;

typedef struct _D3DXPARAMETER_DESC {
  LPCSTR Name;
  LPCSTR Semantic;
  D3DXPARAMETER_CLASS Class;
  D3DXPARAMETER_TYPE Type;
  UINT Rows;
  UINT Columns;
  UINT Elements;
  UINT Annotations;
  UINT StructMembers;
  DWORD Flags;
  UINT Bytes;
} D3DXPARAMETER_DESC;

typedef struct _D3DXTECHNIQUE_DESC {
  LPCSTR Name;
  UINT Passes;
  UINT Annotations;
} D3DXTECHNIQUE_DESC;

typedef struct _D3DXPASS_DESC {
  LPCSTR Name;
  UINT Annotations;
  const DWORD *pVertexShaderFunction;
  const DWORD *pPixelShaderFunction;
} D3DXPASS_DESC;

// {F6CEB4B3-4E4C-40DD-B883-8D8DE5EA0CD5}
extern const IID IID_ID3DXEffect;

// Shares parameters between effects. Not built here: pass null.
typedef struct ID3DXEffectPool *LPD3DXEFFECTPOOL;

// Reading and writing an effect's parameters, and finding its objects.
struct ID3DXBaseEffect : public IUnknown {
  STDMETHOD(GetDesc)(D3DXEFFECT_DESC *pDesc) PURE;
  STDMETHOD(GetParameterDesc)(D3DXHANDLE hParameter, D3DXPARAMETER_DESC *pDesc) PURE;
  STDMETHOD(GetTechniqueDesc)(D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC *pDesc) PURE;
  STDMETHOD(GetPassDesc)(D3DXHANDLE hPass, D3DXPASS_DESC *pDesc) PURE;

  // Top-level parameters when hParameter is null; struct members are not built.
  STDMETHOD_(D3DXHANDLE, GetParameter)(D3DXHANDLE hParameter, UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetParameterByName)(D3DXHANDLE hParameter, LPCSTR pName) PURE;
  // The semantic compares without letter case.
  STDMETHOD_(D3DXHANDLE, GetParameterBySemantic)(D3DXHANDLE hParameter, LPCSTR pSemantic) PURE;
  STDMETHOD_(D3DXHANDLE, GetTechnique)(UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetTechniqueByName)(LPCSTR pName) PURE;
  STDMETHOD_(D3DXHANDLE, GetPass)(D3DXHANDLE hTechnique, UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetPassByName)(D3DXHANDLE hTechnique, LPCSTR pName) PURE;
  // Annotations of a parameter, technique or pass.
  STDMETHOD_(D3DXHANDLE, GetAnnotation)(D3DXHANDLE hObject, UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetAnnotationByName)(D3DXHANDLE hObject, LPCSTR pName) PURE;

  STDMETHOD(SetValue)(D3DXHANDLE hParameter, LPCVOID pData, UINT Bytes) PURE;
  STDMETHOD(GetValue)(D3DXHANDLE hParameter, LPVOID pData, UINT Bytes) PURE;
  STDMETHOD(SetBool)(D3DXHANDLE hParameter, BOOL b) PURE;
  STDMETHOD(GetBool)(D3DXHANDLE hParameter, BOOL *pb) PURE;
  STDMETHOD(SetInt)(D3DXHANDLE hParameter, INT n) PURE;
  STDMETHOD(GetInt)(D3DXHANDLE hParameter, INT *pn) PURE;
  STDMETHOD(SetFloat)(D3DXHANDLE hParameter, FLOAT f) PURE;
  STDMETHOD(GetFloat)(D3DXHANDLE hParameter, FLOAT *pf) PURE;
  STDMETHOD(SetFloatArray)(D3DXHANDLE hParameter, const FLOAT *pf, UINT Count) PURE;
  STDMETHOD(GetFloatArray)(D3DXHANDLE hParameter, FLOAT *pf, UINT Count) PURE;
  STDMETHOD(SetVector)(D3DXHANDLE hParameter, const D3DXVECTOR4 *pVector) PURE;
  STDMETHOD(GetVector)(D3DXHANDLE hParameter, D3DXVECTOR4 *pVector) PURE;
  STDMETHOD(SetVectorArray)(D3DXHANDLE hParameter, const D3DXVECTOR4 *pVector, UINT Count) PURE;
  STDMETHOD(GetVectorArray)(D3DXHANDLE hParameter, D3DXVECTOR4 *pVector, UINT Count) PURE;
  STDMETHOD(SetMatrix)(D3DXHANDLE hParameter, const D3DXMATRIX *pMatrix) PURE;
  STDMETHOD(GetMatrix)(D3DXHANDLE hParameter, D3DXMATRIX *pMatrix) PURE;
  STDMETHOD(SetMatrixArray)(D3DXHANDLE hParameter, const D3DXMATRIX *pMatrix, UINT Count) PURE;
  STDMETHOD(GetMatrixArray)(D3DXHANDLE hParameter, D3DXMATRIX *pMatrix, UINT Count) PURE;
  STDMETHOD(SetMatrixTranspose)(D3DXHANDLE hParameter, const D3DXMATRIX *pMatrix) PURE;
  STDMETHOD(GetMatrixTranspose)(D3DXHANDLE hParameter, D3DXMATRIX *pMatrix) PURE;
  STDMETHOD(GetString)(D3DXHANDLE hParameter, LPCSTR *ppString) PURE;
  // The effect keeps a reference to the texture until another one is set or it is released.
  STDMETHOD(SetTexture)(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9 pTexture) PURE;
  // Adds a reference to the texture it returns.
  STDMETHOD(GetTexture)(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9 *ppTexture) PURE;
};

// An effect applied to its device: a technique is chosen, then each of its passes is applied between
// Begin and End.
struct ID3DXEffect : public ID3DXBaseEffect {
  STDMETHOD(GetPool)(LPD3DXEFFECTPOOL *ppPool) PURE;
  STDMETHOD(SetTechnique)(D3DXHANDLE hTechnique) PURE;
  STDMETHOD_(D3DXHANDLE, GetCurrentTechnique)() PURE;
  // D3D_OK when the device can run every pass of the technique (shader versions within its caps).
  STDMETHOD(ValidateTechnique)(D3DXHANDLE hTechnique) PURE;
  // The first valid technique after hTechnique (null: from the first); *pTechnique is null if none.
  STDMETHOD(FindNextValidTechnique)(D3DXHANDLE hTechnique, D3DXHANDLE *pTechnique) PURE;
  STDMETHOD_(BOOL, IsParameterUsed)(D3DXHANDLE hParameter, D3DXHANDLE hTechnique) PURE;

  // Starts the current technique; *pPasses receives its pass count. Unless Flags hold
  // D3DXFX_DONOTSAVESTATE, the device states the passes set are saved and End restores them.
  STDMETHOD(Begin)(UINT *pPasses, DWORD Flags) PURE;
  // Sets the pass's states, shaders, shader constants, textures and sampler states.
  STDMETHOD(BeginPass)(UINT Pass) PURE;
  // Sends parameters changed since BeginPass (or the last CommitChanges) to the device.
  STDMETHOD(CommitChanges)() PURE;
  STDMETHOD(EndPass)() PURE;
  STDMETHOD(End)() PURE;

  STDMETHOD(GetDevice)(LPDIRECT3DDEVICE9 *ppDevice) PURE;
  STDMETHOD(OnLostDevice)() PURE;
  STDMETHOD(OnResetDevice)() PURE;
};
typedef ID3DXEffect *LPD3DXEFFECT;

// Compiles an effect from text. Errors read "memory(line,column): error Xnnnn: text" (an included
// file's errors carry its name). Failures: D3DERR_INVALIDCALL for missing arguments, E_FAIL for text
// that does not compile, D3DXERR_INVALIDDATA for data that is not effect text.
HRESULT WINAPI D3DXCreateEffect(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataLen,
                                const D3DXMACRO *pDefines, LPD3DXINCLUDE pInclude, DWORD Flags,
                                LPD3DXEFFECTPOOL pPool, LPD3DXEFFECT *ppEffect, LPD3DXBUFFER *ppCompilationErrors);
