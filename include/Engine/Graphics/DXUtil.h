// Free Direct3D helpers: textured screen quads, the gamma ramp, texture loading by storage name,
// projection to the screen and frustum planes.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

namespace DXUtil {

// The texture over the pixel rectangle with the given blending; states go through the render device's cache.
void DrawTexturedQuad(IDirect3DDevice9 *device, const RECT &rect, IDirect3DTexture9 *texture, BYTE alpha,
                      D3DBLEND srcBlend, D3DBLEND destBlend, bool blendEnable, D3DCOLOR color);
// The texture over (0, 0)-(width, height) with the pixel shader that is set; the states stay set.
void DrwaRect(IDirect3DDevice9 *device, UINT width, UINT height, IDirect3DTexture9 *texture);

typedef WORD (*GammaMapping)(WORD entry, double value);
WORD GammaScale(WORD entry, double factor);
WORD GammaPower(WORD entry, double gamma);
// The ramp saved on the first call, entries 2 to 255 mapped through `mapping`.
void ApplyGammaRamp(IDirect3DDevice9 *device, double value, GammaMapping mapping);

// A texture from the main storage with the D3DX defaults; null when missing or unreadable.
IDirect3DTexture9 *LoadTexture(const char *name);

// Screen x, y in pixels and the undivided depth of a world point.
void ProjectToScreen(D3DXVECTOR3 *out, const D3DXVECTOR3 &point);

// Six unnormalised planes (left, right, top, bottom, near, far) of a matrix.
void ExtractFrustumPlanes(D3DXPLANE out[6], const D3DXMATRIX &matrix);

}  // namespace DXUtil
