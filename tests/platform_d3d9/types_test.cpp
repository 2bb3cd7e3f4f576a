// Layouts and values that code written against Direct3D 9 relies on.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "d3d9.h"
#include "dxerr.h"

// Pins the binary layouts, constants and macros of the Direct3D 9 headers, then checks the error
// name lookup. The static_assert lines stop the build when a size, offset or value is wrong, while
// the tests below them cover what has to run.
static_assert(sizeof(D3DMATRIX) == 64);
static_assert(sizeof(D3DVECTOR) == 12);
static_assert(sizeof(D3DCOLORVALUE) == 16);
static_assert(sizeof(D3DVERTEXELEMENT9) == 8);
static_assert(sizeof(D3DLIGHT9) == 104);
static_assert(sizeof(D3DMATERIAL9) == 68);
static_assert(sizeof(D3DVIEWPORT9) == 24);
// Three channels of 256 entries at 2 bytes each: 3 * 256 * 2 = 1536.
static_assert(sizeof(D3DGAMMARAMP) == 1536);
static_assert(sizeof(D3DSURFACE_DESC) == 32);
static_assert(sizeof(D3DDISPLAYMODE) == 16);
// Three character arrays come first: 512 + 512 + 32 = 1056.
static_assert(offsetof(D3DADAPTER_IDENTIFIER9, DriverVersion) == 1056);
static_assert(offsetof(D3DCAPS9, MaxTextureWidth) == 88);
static_assert(D3DTS_WORLD == 256 && D3DTS_WORLDMATRIX(3) == 259);
static_assert(D3DFMT_DXT1 == 0x31545844 && D3DFMT_DXT5 == 0x35545844);
static_assert(D3DCOLOR_ARGB(0x12, 0x34, 0x56, 0x78) == 0x12345678u);
static_assert(D3DCOLOR_XRGB(1, 2, 3) == 0xFF010203u);
static_assert(D3DERR_INVALIDCALL == static_cast<HRESULT>(0x8876086Cu));
static_assert(D3DERR_DEVICELOST == static_cast<HRESULT>(0x88760868u));
static_assert(D3DERR_DEVICENOTRESET == static_cast<HRESULT>(0x88760869u));
static_assert(D3DERR_OUTOFVIDEOMEMORY == static_cast<HRESULT>(0x8876017Cu));
// Each coordinate set has two bits, starting at bit 16. Size 3 is coded as 1, giving 1 << 16 for
// set 0; size 1 is coded as 3, giving 3 << 18 for set 1.
static_assert(D3DFVF_TEXCOORDSIZE3(0) == 0x10000u && D3DFVF_TEXCOORDSIZE1(1) == 0xC0000u);
static_assert(D3DVS_VERSION(1, 1) == 0xFFFE0101u && D3DPS_VERSION(2, 0) == 0xFFFF0200u);
static_assert(D3DSHADER_COMMENT(3) == 0x0003FFFEu);
static_assert(D3DSP_NOSWIZZLE == 0x00E40000u);

TEST(D3D9Types, ColorValueMacroScalesToBytes) {
  // Arguments run red, green, blue, alpha, but alpha lands in the top byte. Blue is 0.5 * 255 =
  // 127.5, cut to 127 or 0x7F and not rounded up.
  EXPECT_EQ(D3DCOLOR_COLORVALUE(1.0f, 0.0f, 0.5f, 1.0f), 0xFFFF007Fu);
}

TEST(D3D9Types, DeclEndMarksTheEndOfADeclaration) {
  const D3DVERTEXELEMENT9 end = D3DDECL_END();
  EXPECT_EQ(end.Stream, 0xFF);
  EXPECT_EQ(end.Type, D3DDECLTYPE_UNUSED);
}

TEST(ErrorNames, NamesKnownCodesAndSaysUnknownOtherwise) {
  struct Case {
    HRESULT code;
    const char *name;
  } cases[] = {
      {D3D_OK, "S_OK"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING"},
      {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_FAIL, "E_FAIL"},
      {static_cast<HRESULT>(0x88780032u), "DSERR_INVALIDCALL"},
      {static_cast<HRESULT>(0x88780096u), "DSERR_BUFFERLOST"},
      {static_cast<HRESULT>(0x88760B59u), "D3DXERR_INVALIDDATA"},
      {static_cast<HRESULT>(0x80001234u), "Unknown"},
  };
  // Wrapping the result in std::string compares the text and not the pointers.
  for (const Case &c : cases) EXPECT_EQ(std::string(DXGetErrorString(c.code)), c.name) << std::hex << c.code;
  EXPECT_STRNE(DXGetErrorDescription(D3DERR_INVALIDCALL), "");
}
