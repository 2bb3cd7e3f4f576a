/*
 * Blends two textures into a render target by drawing a screen-sized quad whose texture
 * coordinates scroll and rotate with time. SetTarget fits the viewport and quad to the target. Mix
 * then chooses a technique if one is pending, advances the coordinates, redirects the device,
 * draws through one of three routines and puts the device back. Techniques are numbered 1 to 5: a
 * candidate is first tried with ValidateDevice, and the accepted number decides which routine
 * draws. Mix fails until a target has given the quad its size.
 */
#include "Engine/Graphics/Water/TextureMixer.h"

#include <dxerr.h>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Log.h"

namespace {

constexpr const char *kSource = "src/Graphics/TextureMixer";

// The number is a fixed label that tells the failing steps apart in the log, so each caller needs
// its own. Returning E_FAIL lets a caller log and leave in one statement.
HRESULT Failed(unsigned line) {
  CLog::Print("Error in %s, line %u\n", kSource, line);
  return E_FAIL;
}

void Stage(CRenderDevice *rd, DWORD stage, DWORD colourOp, DWORD colourArg1, DWORD colourArg2, DWORD alphaOp,
           DWORD alphaArg1, DWORD alphaArg2) {
  rd->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
  rd->SetTextureStageState(stage, D3DTSS_COLORARG1, colourArg1);
  rd->SetTextureStageState(stage, D3DTSS_COLORARG2, colourArg2);
  rd->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
  rd->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
  rd->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
}

// Direct3D stops at the first stage whose colour operation is disabled, so this also cuts off the
// stages after it, whatever earlier drawing left in them.
void Disable(CRenderDevice *rd, DWORD stage) {
  rd->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
  rd->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

}  // namespace

TextureMixer::TextureMixer(IDirect3DBaseTexture9 *a, IDirect3DBaseTexture9 *b, IDirect3DTexture9 *target)
    : m_TextureA(a), m_TextureB(b) {
  m_Timer.SetSpeed(1.0f);
  // Two triangles share the diagonal from corner 0 to corner 2.
  m_Indices = {0, 1, 2, 2, 3, 0};
  if (target) SetTarget(target);
}

// A null target is stored and stops Mix, but the quad and its scroll position are kept for the
// next target.
void TextureMixer::SetTarget(IDirect3DTexture9 *target) {
  m_Target = target;
  if (!target) return;
  D3DSURFACE_DESC desc{};
  if (FAILED(target->GetLevelDesc(0, &desc))) return;
  // A target of the same size keeps the existing quad. Rebuilding it would reset the texture
  // coordinates and make the animation jump.
  if (!m_Vertices.empty() && desc.Width == m_Viewport.Width && desc.Height == m_Viewport.Height) return;
  m_Viewport = D3DVIEWPORT9{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
  BuildQuad();
}

// Corners run from the top left to top right, bottom right and bottom left, in target pixels;
// Animate relies on this order. The scales set how often each texture repeats: with a scale of 2,
// coordinates run from 0 to 2 and the texture tiles twice each way.
void TextureMixer::BuildQuad() {
  const float w = static_cast<float>(m_Viewport.Width), h = static_cast<float>(m_Viewport.Height);
  const float a = m_ScaleA, b = m_ScaleB;
  m_Vertices = {
      {0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
      {w, 0, 0, 1, 0xFFFFFFFF, 0, a, 0, b, 0},
      {w, h, 0, 1, 0xFFFFFFFF, 0, a, a, b, b},
      {0, h, 0, 1, 0xFFFFFFFF, 0, 0, a, 0, b},
  };
}

// The choice is made at the next Mix. Mode 2 forces technique 5 and mode 1 forces technique 4;
// other values leave it to ChooseTechnique.
void TextureMixer::SetMode(unsigned mode) {
  m_ForcedMode = mode;
  m_SelectTechnique = true;
}

// Sets up the states of a technique and asks the driver whether it can run them, without drawing.
// With no second texture there is nothing to blend, so the answer is yes at once.
bool TextureMixer::Validate(IDirect3DDevice9 *device, int technique) {
  if (!m_TextureB) return true;
  CRenderDevice *rd = CRenderDevice::Instance();
  IDirect3DDevice9 *checked = nullptr;
  if (technique == 4) {
    checked = rd->m_Device;
    // The added reference matches the one GetDevice returns in the other branch, so a single
    // Release below serves both.
    if (checked) checked->AddRef();
  } else if (FAILED(m_TextureB->GetDevice(&checked))) {
    checked = nullptr;
  }
  if (!checked) checked = device;
  else checked->Release();  // the device outlives this call; no reference is kept
  DWORD passes = 0;
  HRESULT hr = S_OK;
  // Each trial runs between PushStates and PopStates so that its settings don't leak into later
  // drawing. The textures are bound on the device itself and are therefore cleared by hand. The
  // result stays in hr for the log messages.
  auto check = [&](auto setup) {
    rd->PushStates();
    setup();
    hr = checked->ValidateDevice(&passes);
    rd->PopStates();
    checked->SetTexture(0, nullptr);
    checked->SetTexture(1, nullptr);
    return SUCCEEDED(hr);
  };
  bool ok = true;
  switch (technique) {
    case 1:
      ok = check([&] {
        checked->SetTexture(0, m_TextureA);
        checked->SetTexture(1, m_TextureB);
        rd->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        Stage(rd, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
        rd->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        Stage(rd, 1, D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_CURRENT, D3DTA_CURRENT);
      });
      if (!ok) CLog::Print("TextureMixer: ValidateDevice on tech 1 failed(Error: %s)\n", DXGetErrorString(hr));
      break;
    case 2:
      ok = check([&] {
        checked->SetTexture(0, m_TextureA);
        Stage(rd, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
      });
      // If the setup with one texture is already refused, the one with two isn't tried.
      if (!ok) {
        CLog::Print("TextureMixer: this device doesn't support mix two textures in two stages\n");
        break;
      }
      ok = check([&] {
        checked->SetTexture(0, m_TextureA);
        checked->SetTexture(1, m_TextureB);
        Stage(rd, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
      });
      if (!ok) CLog::Print("TextureMixer: ValidateDevice on tech 2 failed(Error: %s)\n", DXGetErrorString(hr));
      break;
    case 3:
      ok = check([&] {
        checked->SetTexture(0, m_TextureA);
        checked->SetTexture(1, m_TextureB);
        Stage(rd, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
        rd->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        // Tests the same blend that RoutineC draws with, weighted by the first texture's alpha.
        Stage(rd, 1, D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT,
              D3DTA_CURRENT);
      });
      if (!ok) CLog::Print("TextureMixer: ValidateDevice on tech 3 failed(Error: %s)\n", DXGetErrorString(hr));
      break;
    case 4:
      ok = check([&] {
        checked->SetTexture(0, m_TextureA);
        checked->SetTexture(1, m_TextureB);
        Stage(rd, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
        rd->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        Stage(rd, 1, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
      });
      if (!ok) CLog::Print("TextureMixer: ValidateDevice on tech 4 failed(Error: %s)\n", DXGetErrorString(hr));
      break;
    default:
      ok = check([&] {
        checked->SetTexture(0, m_TextureA);
        rd->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
        Stage(rd, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
      });
      // The two draws of this technique are tested separately, each with its own states, and the
      // second only if the first passed.
      if (ok)
        ok = check([&] {
          checked->SetTexture(0, m_TextureB);
          rd->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
          rd->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
          rd->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
          rd->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
          Stage(rd, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
                D3DTA_CURRENT);
        });
      if (!ok) CLog::Print("TextureMixer: ValidateDevice on tech 5 failed(Error: %s)\n", DXGetErrorString(hr));
      break;
  }
  return ok;
}

// A forced mode takes precedence over the alpha of the first texture. Technique 1 is the only
// candidate with a fallback: if it is refused, technique 2 is tried.
bool TextureMixer::ChooseTechnique(IDirect3DDevice9 *device) {
  int candidate = 1;
  if (m_ForcedMode == 2) candidate = 5;
  else if (m_ForcedMode == 1) candidate = 4;
  else if (m_UseAlphaOfA) candidate = 3;
  bool ok = Validate(device, candidate);
  if (!ok && candidate == 1) {
    candidate = 2;
    ok = Validate(device, candidate);
  }
  // The pending flag stays set on failure, so the next Mix tries again.
  if (!ok) return false;
  m_Technique = candidate;
  m_SelectTechnique = false;
  return true;
}

// Moves the coordinates held in the vertices, so the motion builds up from frame to frame. The
// quad must have been built, which Mix checks first.
void TextureMixer::Animate() {
  const float dt = m_Timer.GetFrameTime();
  float shiftUA = 0, shiftVA = 0, shiftUB = 0, shiftVB = 0;
  // Wrap addressing makes a shift by a whole number invisible, so coordinates past 5 are pulled
  // back to stop them growing and losing precision. With a scale of 1, edges at 4.02 and 5.02
  // become -0.98 and 0.02. Corners 0, 1 and 3 stand for the quad's left or top, right and bottom
  // edges.
  if (m_Vertices[1].uA > 5.0f) shiftUA -= 5.0f;
  if (m_Vertices[0].uA < -5.0f) shiftUA += 5.0f;
  if (m_Vertices[3].vA > 5.0f) shiftVA -= 5.0f;
  if (m_Vertices[0].vA < -5.0f) shiftVA += 5.0f;
  if (m_Vertices[1].uB > 5.0f) shiftUB -= 5.0f;
  if (m_Vertices[0].uB < -5.0f) shiftUB += 5.0f;
  if (m_Vertices[3].vB > 5.0f) shiftVB -= 5.0f;
  if (m_Vertices[0].vB < -5.0f) shiftVB += 5.0f;
  // Each corner gets the same step and shift, so the quad's span over the texture doesn't change.
  for (Vertex &v : m_Vertices) {
    v.uA += dt * m_ScrollA.x + shiftUA;
    v.vA += dt * m_ScrollA.y + shiftVA;
    v.uB += dt * m_ScrollB.x + shiftUB;
    v.vB += dt * m_ScrollB.y + shiftVB;
  }
  if (m_RotationSpeedA > 0.0f) {
    D3DXMATRIX ra, rb;
    D3DXMatrixRotationZ(&ra, dt * m_RotationSpeedA);
    D3DXMatrixRotationZ(&rb, dt * m_RotationSpeedB);
    for (Vertex &v : m_Vertices) {
      D3DXVECTOR4 out;
      // Rotation is about the centre: subtract it, rotate, add it back. For centre (0.5, 0.5) and
      // a quarter turn, the point (1, 0.5) gives offset (0.5, 0), which becomes (0, 0.5) and lands
      // on (0.5, 1).
      D3DXVECTOR2 a(v.uA - m_CentreA.x, v.vA - m_CentreA.y);
      D3DXVec2Transform(&out, &a, &ra);
      v.uA = out.x + m_CentreA.x;
      v.vA = out.y + m_CentreA.y;
      if (m_TextureB) {
        D3DXVECTOR2 b(v.uB - m_CentreB.x, v.vB - m_CentreB.y);
        D3DXVec2Transform(&out, &b, &rb);
        v.uB = out.x + m_CentreB.x;
        v.vB = out.y + m_CentreB.y;
      }
    }
  }
}

void TextureMixer::DrawQuad(IDirect3DDevice9 *device) {
  // Drawing from user memory leaves stream 0 and the index buffer unset on the device, so later
  // draws must set their own.
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, m_Indices.data(), D3DFMT_INDEX16, m_Vertices.data(),
                                 sizeof(Vertex));
}

// Multiplies the two textures in a single draw: 0.5 and 0.5 give 0.25. The alpha written is the
// texture factor's. Without a second texture, the first is copied.
void TextureMixer::RoutineM(IDirect3DDevice9 *device) {
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetTexture(0, m_TextureA);
  rd->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  Stage(rd, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
  if (m_TextureB) {
    rd->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTexture(1, m_TextureB);
    // The second texture reads the second coordinate set, which scrolls and rotates separately.
    rd->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    Stage(rd, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
    Disable(rd, 2);
  } else {
    Disable(rd, 1);
  }
  rd->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  DrawQuad(device);
}

// Blends in a single draw, with the first texture's alpha as the weight of the second. An alpha of
// 0.25 gives a quarter of the second texture and three quarters of the first.
void TextureMixer::RoutineC(IDirect3DDevice9 *device) {
  CRenderDevice *rd = CRenderDevice::Instance();
  device->SetTexture(0, m_TextureA);
  rd->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  Stage(rd, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  if (m_TextureB) {
    rd->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTexture(1, m_TextureB);
    rd->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    Stage(rd, 1, D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT,
          D3DTA_CURRENT);
    Disable(rd, 2);
  } else {
    Disable(rd, 1);
  }
  DrawQuad(device);
}

// Blends in two draws, for when one draw with two stages isn't used: the first texture is laid
// down, then the second is blended over it in the target. The first draw relies on Mix having
// turned alpha blending off.
void TextureMixer::RoutineP(IDirect3DDevice9 *device, bool swapped) {
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetTexture(0, m_TextureA);
  rd->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
  rd->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  Stage(rd, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  Disable(rd, 1);
  DrawQuad(device);
  if (!m_TextureB) return;
  rd->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The source alpha is the texture factor. With m_Factor at 64 it is about 0.25, so the second
  // texture gets a quarter of the weight, or three quarters when swapped.
  rd->SetRenderState(D3DRS_SRCBLEND, swapped ? D3DBLEND_INVSRCALPHA : D3DBLEND_SRCALPHA);
  rd->SetRenderState(D3DRS_DESTBLEND, swapped ? D3DBLEND_SRCALPHA : D3DBLEND_INVSRCALPHA);
  device->SetTexture(0, m_TextureB);
  // Only stage 0 is used here, so it has to be pointed at the second texture's coordinate set.
  rd->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
  Stage(rd, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
  DrawQuad(device);
}

// Returns E_FAIL without touching the device's targets when the quad, device, target or technique
// is missing. From there on, each exit restores the targets it changed and releases the surfaces
// it obtained.
HRESULT TextureMixer::Mix(IDirect3DDevice9 *device) {
  if (m_Vertices.empty() || !device || !m_Target) return E_FAIL;
  if (m_SelectTechnique) {
    if (!ChooseTechnique(device)) return E_FAIL;
  } else if (m_Technique == 0) {
    return E_FAIL;
  }
  Animate();

  D3DVIEWPORT9 savedViewport{};
  device->GetViewport(&savedViewport);
  IDirect3DSurface9 *savedTarget = nullptr, *savedDepth = nullptr, *level = nullptr;
  if (FAILED(device->GetRenderTarget(0, &savedTarget))) return Failed(769);
  // A device without a depth surface is normal here; null is kept and later set back.
  if (FAILED(device->GetDepthStencilSurface(&savedDepth))) savedDepth = nullptr;
  if (FAILED(m_Target->GetSurfaceLevel(0, &level))) {
    SAFE_RELEASE(savedTarget);
    SAFE_RELEASE(savedDepth);
    return Failed(783);
  }
  auto restoreTargets = [&] {
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
  };
  auto releaseAll = [&] {
    SAFE_RELEASE(level);
    SAFE_RELEASE(savedTarget);
    SAFE_RELEASE(savedDepth);
  };
  // The depth surface is unbound because Direct3D doesn't allow one smaller than the render
  // target, and the quad needs no depth test.
  if (FAILED(device->SetRenderTarget(0, level)) || FAILED(device->SetDepthStencilSurface(nullptr))) {
    restoreTargets();
    releaseAll();
    return Failed(789);
  }
  // Setting a render target resets the viewport to the full surface, so the viewport has to come
  // after it.
  if (FAILED(device->SetViewport(&m_Viewport))) {
    restoreTargets();
    releaseAll();
    return Failed(795);
  }

  CRenderDevice *rd = CRenderDevice::Instance();
  // Pushed only after the last early return, so that the push and the pop stay paired.
  rd->PushStates();
  rd->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  rd->SetRenderState(D3DRS_ZENABLE, FALSE);
  rd->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  rd->SetRenderState(D3DRS_FOGENABLE, FALSE);
  rd->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  rd->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  rd->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The factor goes into the alpha byte alone: 64 becomes 0x40000000. Values from 0 to 255 fit.
  rd->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(m_Factor) << 24);
  for (DWORD s = 0; s < 2; ++s) {
    // Tiling and the jumps by 5 in Animate both depend on wrap addressing.
    rd->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    rd->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  }
  device->SetFVF(VertexFVF);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  // Techniques 2 and 5 share the two-draw routine and differ in which texture the factor favours.
  switch (m_Technique) {
    case 1: RoutineM(device); break;
    case 3: RoutineC(device); break;
    case 5: RoutineP(device, true); break;
    default: RoutineP(device, false); break;
  }
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);

  HRESULT result = S_OK;
  if (FAILED(device->SetRenderTarget(0, savedTarget)) || FAILED(device->SetDepthStencilSurface(savedDepth)))
    result = Failed(839);
  // Restoring the target has reset the viewport, so the saved one goes back afterwards. A failure
  // here doesn't skip the clean-up below.
  if (FAILED(device->SetViewport(&savedViewport))) result = Failed(846);
  rd->PopStates();
  releaseAll();
  return result;
}
