// Umbrella header of the D3DX 9 stand-in: every family header that is present.
#pragma once

#include <cfloat>

#include "d3d9.h"

// "Use the default" for sizes, level counts and filters; "take it from the file" for sizes and formats.
#define D3DX_DEFAULT (static_cast<UINT>(-1))
#define D3DX_DEFAULT_NONPOW2 (static_cast<UINT>(-2))
#define D3DX_DEFAULT_FLOAT FLT_MAX
#define D3DX_FROM_FILE (static_cast<UINT>(-3))
#define D3DFMT_FROM_FILE (static_cast<D3DFORMAT>(-3))

#include "d3dx9math.h"
#if __has_include("d3dx9core.h")
#include "d3dx9core.h"
#endif
#if __has_include("d3dx9tex.h")
#include "d3dx9tex.h"
#endif
#if __has_include("d3dx9shader.h")
#include "d3dx9shader.h"
#endif
#if __has_include("d3dx9mesh.h")
#include "d3dx9mesh.h"
#endif
#if __has_include("d3dx9effect.h")
#include "d3dx9effect.h"
#endif
