// Blurs a texture by summing copies of it shifted by normally distributed offsets, over one or more passes
// between two ping-pong targets.
#pragma once

#include <array>
#include <vector>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Utils/RefCounter.h"

class CManagedTexture;

class CRandomBlur {
public:
  static constexpr int OffsetCount = 10000;

  // Defaults an owner turns a blur level into passes, taps and radius with (see ApplyLevel).
  static int s_DefaultPasses;
  static int s_DefaultTaps;
  static float s_RadiusStep;
  static int s_FullLevel;

  CRandomBlur(IDirect3DDevice9 *device, IDirect3DTexture9 *source, int height, int width, bool applyGain);
  ~CRandomBlur();
  CRandomBlur(const CRandomBlur &) = delete;
  CRandomBlur &operator=(const CRandomBlur &) = delete;

  void SetParameters(int passes, int taps, float radius);
  // The one-number form: level L blurs with min(L, full level) passes of the default taps at a radius of
  // L radius steps; L of 0 or less turns the blur off.
  void ApplyLevel(int level);
  // The texture to sample: the blurred result, the source when there is nothing to blur, null on failure.
  IDirect3DTexture9 *GetBlurredTexture();

  void SetSource(IDirect3DTexture9 *source) { m_Source = source; }
  void SetGain(float gain) { m_Gain = gain; }
  void SetHorizontalScale(float scale) { m_HorizontalScale = scale; }
  void SetKeepResult(bool keep) { m_KeepResult = keep; }
  void Invalidate() { m_Force = true; }

  bool IsValid() const { return m_Valid; }
  int GetPasses() const { return m_Passes; }
  int GetTaps() const { return m_Taps; }
  float GetRadius() const { return m_Radius; }
  int GetLevel() const { return m_Level; }
  float GetGain() const { return m_Gain; }
  float GetHorizontalScale() const { return m_HorizontalScale; }
  int GetWidth() const { return m_Rect.right; }
  int GetHeight() const { return m_Rect.bottom; }
  int GetTextureUnits() const { return m_TextureUnits; }
  // The target texture i (0 or 1), created on demand.
  IDirect3DTexture9 *GetTarget(int i);
  // The offsets of tap k of pass p, as the pass draws them.
  D3DXVECTOR2 GetTapOffset(int pass, int tap) const;
  // Draw calls made by the passes so far.
  unsigned GetDrawCount() const { return m_DrawCount; }

  static DWORD GetTextureFVF(int textureCount);
  // The shared offset table; it is filled by the first blur and never again.
  static const std::vector<D3DXVECTOR2> &GetOffsetTable();
  static unsigned GetOffsetTableBuilds();

private:
  static void BuildOffsetTable();
  bool SaveTarget();
  bool Restore();
  bool RenderPass(int pass, IDirect3DTexture9 *sampled, IDirect3DTexture9 *target);
  HRESULT DrawTap(const D3DXVECTOR2 &offset, IDirect3DTexture9 *texture, float weight);
  HRESULT DrawTaps(int first, int count, int pass, IDirect3DTexture9 *texture, float weight);
  void ComputeOffsets(int pass);
  void Fail(unsigned line);

  RECT m_Rect{0, 0, 0, 0};
  bool m_Valid = false;
  int m_Passes = 1;
  int m_Taps = 1;
  float m_Radius = 0.0f;
  IDirect3DDevice9 *m_Device = nullptr;
  IDirect3DTexture9 *m_Source = nullptr;
  TRefPtr<CManagedTexture> m_Textures[2];
  IDirect3DSurface9 *m_SavedDepth = nullptr;
  IDirect3DSurface9 *m_SavedTarget = nullptr;
  D3DVIEWPORT9 m_SavedViewport{};
  D3DVIEWPORT9 m_Viewport{};
  bool m_KeepResult = false;
  bool m_ResultValid = false;
  int m_Level = 0;
  bool m_ApplyGain = false;
  float m_Gain = 1.0f;
  float m_HorizontalScale = 1.0f;
  int m_TextureUnits = 1;
  std::vector<float> m_Vertices;
  bool m_Force = false;
  std::vector<D3DXVECTOR2> m_PassOffsets;
  unsigned m_DrawCount = 0;
};
