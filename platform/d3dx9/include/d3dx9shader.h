// D3DX shader functions: the assembler for vs_1_1 .. vs_3_0 and ps_1_1 .. ps_3_0, and readers of
// shader bytecode.
#pragma once

#include "d3d9.h"
#include "d3dx9core.h"

#define D3DXSHADER_DEBUG (1u << 0)
#define D3DXSHADER_SKIPVALIDATION (1u << 1)
#define D3DXSHADER_SKIPOPTIMIZATION (1u << 2)
#define D3DXSHADER_PACKMATRIX_ROWMAJOR (1u << 3)
#define D3DXSHADER_PACKMATRIX_COLUMNMAJOR (1u << 4)
#define D3DXSHADER_PARTIALPRECISION (1u << 5)
#define D3DXSHADER_FORCE_VS_SOFTWARE_NOOPT (1u << 6)
#define D3DXSHADER_FORCE_PS_SOFTWARE_NOOPT (1u << 7)
#define D3DXSHADER_NO_PRESHADER (1u << 8)
#define D3DXSHADER_AVOID_FLOW_CONTROL (1u << 9)
#define D3DXSHADER_PREFER_FLOW_CONTROL (1u << 10)
#define D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY (1u << 12)
#define D3DXSHADER_IEEE_STRICTNESS (1u << 13)
#define D3DXSHADER_OPTIMIZATION_LEVEL0 (1u << 14)
#define D3DXSHADER_OPTIMIZATION_LEVEL1 0u
#define D3DXSHADER_OPTIMIZATION_LEVEL2 ((1u << 14) | (1u << 15))
#define D3DXSHADER_OPTIMIZATION_LEVEL3 (1u << 15)
#define D3DXSHADER_USE_LEGACY_D3DX9_31_DLL (1u << 16)

// A preprocessor definition; an array of them ends with a null Name.
typedef struct _D3DXMACRO {
  LPCSTR Name;
  LPCSTR Definition;
} D3DXMACRO, *LPD3DXMACRO;

typedef enum _D3DXINCLUDE_TYPE {
  D3DXINCLUDE_LOCAL = 0,   // #include "file"
  D3DXINCLUDE_SYSTEM = 1,  // #include <file>
  D3DXINCLUDE_FORCE_DWORD = 0x7fffffff
} D3DXINCLUDE_TYPE, *LPD3DXINCLUDE_TYPE;

// Supplies the text of #include files. Not reference counted: the caller owns it.
struct ID3DXInclude {
  virtual HRESULT Open(D3DXINCLUDE_TYPE IncludeType, LPCSTR pFileName, LPCVOID pParentData, LPCVOID *ppData,
                       UINT *pBytes) = 0;
  virtual HRESULT Close(LPCVOID pData) = 0;

 protected:
  ~ID3DXInclude() = default;
};
typedef ID3DXInclude *LPD3DXINCLUDE;

// Assembles source text into shader bytecode. On failure *ppShader is null and *ppErrorMsgs (when
// asked for) holds lines "name(line,column): error Xnnnn: text", terminated by a zero byte.
HRESULT WINAPI D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO *pDefines,
                                  LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXBUFFER *ppShader,
                                  LPD3DXBUFFER *ppErrorMsgs);
// Reads the file; without an include handler, #include "x" is read relative to the including file.
HRESULT WINAPI D3DXAssembleShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO *pDefines, LPD3DXINCLUDE pInclude,
                                           DWORD Flags, LPD3DXBUFFER *ppShader, LPD3DXBUFFER *ppErrorMsgs);
// Reads a resource of the module (RT_RCDATA); errors name the resource.
HRESULT WINAPI D3DXAssembleShaderFromResourceA(HMODULE hSrcModule, LPCSTR pSrcResource, const D3DXMACRO *pDefines,
                                               LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXBUFFER *ppShader,
                                               LPD3DXBUFFER *ppErrorMsgs);
#define D3DXAssembleShaderFromFile D3DXAssembleShaderFromFileA
#define D3DXAssembleShaderFromResource D3DXAssembleShaderFromResourceA

// The version token of a shader (0 for a null pointer), and its size in bytes up to and including
// the end token (0 when it is not a shader).
DWORD WINAPI D3DXGetShaderVersion(const DWORD *pFunction);
UINT WINAPI D3DXGetShaderSize(const DWORD *pFunction);
// Finds the comment block whose first token is FourCC; its data follow that token.
HRESULT WINAPI D3DXFindShaderComment(const DWORD *pFunction, DWORD FourCC, LPCVOID *ppData, UINT *pSizeInBytes);

// The constants of a compiled program. Not built here: D3DXCompileShader leaves it null.
typedef struct ID3DXConstantTable *LPD3DXCONSTANTTABLE;

// Compiles HLSL for vs_1_1 .. vs_3_0 and ps_1_1 .. ps_3_0. The code is a token stream (version token,
// one comment carrying the translated program with its register and semantic maps, end token) that
// CreateVertexShader / CreatePixelShader accept. Errors read "memory(line,column): error Xnnnn: text",
// the line counted in pSrcData as given. The same source, macros, entry and profile compile once per run.
HRESULT WINAPI D3DXCompileShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO *pDefines, LPD3DXINCLUDE pInclude,
                                 LPCSTR pFunctionName, LPCSTR pProfile, DWORD Flags, LPD3DXBUFFER *ppShader,
                                 LPD3DXBUFFER *ppErrorMsgs, LPD3DXCONSTANTTABLE *ppConstantTable);
