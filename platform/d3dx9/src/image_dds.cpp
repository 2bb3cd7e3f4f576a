// DirectDraw Surface files: a 128-byte header, then every level of every face in the surface's own format.
#include <algorithm>
#include <cstring>

#include "ImageData.h"

namespace fernmoor::d3dx {

namespace {

// Translates between DDS bytes and an ImageSet. Reading turns the pixel-format block into a
// D3DFORMAT through a table of channel masks or a FourCC, checks the dimensions and the total
// payload, and only then copies surfaces, face by face, each from its largest level down. Writing
// uses the same table the other way and appends the surfaces in the order it finds them, so the
// set must already be in that order. Pixels are not converted in either direction, and a format
// outside the table and the FourCC lists is refused.
constexpr UINT kHeaderSize = 128;

// Header flags, pixel-format flags and capability bits of the DDS format.
constexpr UINT DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8, DDSD_PIXELFORMAT = 0x1000,
               DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000, DDSD_DEPTH = 0x800000;
constexpr UINT DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
               DDPF_LUMINANCE = 0x20000, DDPF_BUMPDUDV = 0x80000;
constexpr UINT DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
constexpr UINT DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00, DDSCAPS2_VOLUME = 0x200000;

// Builds the value byte by byte, so neither alignment nor host byte order matters. The top byte is
// widened first because shifting it as a signed int could reach the sign bit.
UINT Get32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (UINT(p[3]) << 24); }
void Put32(BYTE *p, UINT v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); p[2] = BYTE(v >> 16); p[3] = BYTE(v >> 24); }

struct MaskFormat {
  UINT flags;  // DDPF_RGB, DDPF_LUMINANCE, DDPF_ALPHA or DDPF_BUMPDUDV
  UINT bits, r, g, b, a;
  D3DFORMAT format;
};

// One table serves both directions: FormatOf searches it by masks, MasksFor by format, so a row
// added here is both read and written.
const MaskFormat kMaskFormats[] = {
    {DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_A8B8G8R8},
    {DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_X8B8G8R8},
    // D3DX has read and written these two masks the other way round for ever; files follow it.
    {DDPF_RGB, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, D3DFMT_A2R10G10B10},
    {DDPF_RGB, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_A2B10G10R10},
    {DDPF_RGB, 32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16},
    {DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
    {DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {DDPF_RGB, 16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    {DDPF_RGB, 16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4},
    {DDPF_RGB, 16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2},
    {DDPF_RGB, 8, 0xE0, 0x1C, 0x3, 0, D3DFMT_R3G3B2},
    {DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0, D3DFMT_L8},
    {DDPF_LUMINANCE, 16, 0xFF, 0, 0, 0xFF00, D3DFMT_A8L8},
    {DDPF_LUMINANCE, 8, 0xF, 0, 0, 0xF0, D3DFMT_A4L4},
    {DDPF_LUMINANCE, 16, 0xFFFF, 0, 0, 0, D3DFMT_L16},
    {DDPF_ALPHA, 8, 0, 0, 0, 0xFF, D3DFMT_A8},
    {DDPF_BUMPDUDV, 16, 0xFF, 0xFF00, 0, 0, D3DFMT_V8U8},
    {DDPF_BUMPDUDV, 32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_V16U16},
    {DDPF_BUMPDUDV, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_Q8W8V8U8},
};

// Formats that DDS files name by their Direct3D value in the FourCC field.
bool IsNumericFourCC(UINT code) {
  switch (code) {
    case D3DFMT_A16B16G16R16: case D3DFMT_R16F: case D3DFMT_G16R16F: case D3DFMT_A16B16G16R16F:
    case D3DFMT_R32F: case D3DFMT_G32R32F: case D3DFMT_A32B32G32R32F: return true;
    default: return false;
  }
}

D3DFORMAT FormatOf(const BYTE *pf) {
  const UINT flags = Get32(pf + 4), fourcc = Get32(pf + 8), bits = Get32(pf + 12);
  const UINT r = Get32(pf + 16), g = Get32(pf + 20), b = Get32(pf + 24), a = Get32(pf + 28);
  // A FourCC overrides the masks. Direct3D gives the DXT formats their four characters as their
  // value, so the field can be cast directly.
  if (flags & DDPF_FOURCC) {
    const D3DFORMAT f = static_cast<D3DFORMAT>(fourcc);
    if (IsBlockCompressed(f) || IsNumericFourCC(fourcc)) return f;
    return D3DFMT_UNKNOWN;
  }
  const bool alpha = flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA);
  const UINT kind = flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_BUMPDUDV);
  for (const MaskFormat &m : kMaskFormats) {
    // A8 has no kind bit of its own, so it matches only when DDPF_ALPHA stands without the RGB,
    // luminance or bump flags; next to one of those the bit merely announces an alpha channel.
    const bool kindMatches = m.flags == DDPF_ALPHA ? (kind == 0 && (flags & DDPF_ALPHA)) : (kind & m.flags) != 0;
    if (!kindMatches || m.bits != bits) continue;
    if (m.r != r || m.g != g || m.b != b) continue;
    // An alpha mask counts only when a flag announces it: with the A8R8G8B8 masks but no alpha
    // flag, a is compared as 0 and the result is X8R8G8B8.
    if ((alpha ? a : 0) != m.a) continue;
    return m.format;
  }
  return D3DFMT_UNKNOWN;
}

const MaskFormat *MasksFor(D3DFORMAT format) {
  for (const MaskFormat &m : kMaskFormats)
    if (m.format == format) return &m;
  return nullptr;
}

// Halves both sides, each stopping at 1, until both are 1: 8x2, 4x1, 2x1, 1x1 makes 4 levels.
UINT FullChain(UINT w, UINT h) {
  UINT levels = 1;
  while (w > 1 || h > 1) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    ++levels;
  }
  return levels;
}

}  // namespace

// With infoOnly the header and the payload size are still checked, but only info and faces are
// filled in and surfaces is left alone.
HRESULT DecodeDds(const BYTE *data, size_t size, ImageSet *out, bool infoOnly) {
  if (size < kHeaderSize || std::memcmp(data, "DDS ", 4) != 0) return D3DXERR_INVALIDDATA;
  const UINT flags = Get32(data + 8);
  const UINT height = Get32(data + 12), width = Get32(data + 16);
  const UINT depthField = Get32(data + 24), mipField = Get32(data + 28);
  const UINT caps2 = Get32(data + 112);
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return D3DXERR_INVALIDDATA;
  const D3DFORMAT format = FormatOf(data + 76);
  if (format == D3DFMT_UNKNOWN) return D3DXERR_INVALIDDATA;

  const bool cube = caps2 & DDSCAPS2_CUBEMAP;
  // All three signs must agree; a volume bit with a depth of 0 or 1 is read as depth 1.
  const bool volume = (caps2 & DDSCAPS2_VOLUME) && (flags & DDSD_DEPTH) && depthField > 1;
  if (cube && width != height) return D3DXERR_INVALIDDATA;
  const UINT depth = volume ? depthField : 1;
  if (depth > kMaxImageSide) return D3DXERR_INVALIDDATA;
  // The count is taken without its flag too, as D3DX does (writers often leave the flag out).
  UINT levels = mipField ? mipField : 1;
  // Writers that count past the 1x1 level are forgiven; the extra levels would have no pixels.
  levels = std::min(levels, FullChain(std::max(width, depth), height));
  UINT faces = 1;
  UINT faceMask = 0;
  if (cube) {
    // A cube map that names no face is taken to hold all six.
    faceMask = (caps2 & DDSCAPS2_CUBEMAP_ALLFACES) ? (caps2 & DDSCAPS2_CUBEMAP_ALLFACES) : DDSCAPS2_CUBEMAP_ALLFACES;
    faces = 6;
  }

  // Every byte the header promises must be there before anything is allocated.
  size_t needed = 0;
  for (UINT f = 0; f < faces; ++f) {
    // Bit 0x400 << f marks face f. A face left out takes no space in the file.
    if (cube && !(faceMask & (0x400u << f))) continue;
    for (UINT l = 0; l < levels; ++l) {
      const UINT w = std::max(1u, width >> l), h = std::max(1u, height >> l), d = std::max(1u, depth >> l);
      // A DXT1 image of 8x8 with 4 levels needs 32 + 8 + 8 + 8 = 56 bytes, since levels smaller
      // than 4x4 still fill a block.
      needed += SurfaceBytes(format, w, h) * d;
    }
  }
  // The subtraction cannot wrap because size was checked against the header first. Trailing bytes
  // are accepted.
  if (needed > size - kHeaderSize) return D3DXERR_INVALIDDATA;

  out->info.Width = width;
  out->info.Height = height;
  out->info.Depth = depth;
  out->info.MipLevels = levels;
  out->info.Format = format;
  out->info.ResourceType = cube ? D3DRTYPE_CUBETEXTURE : volume ? D3DRTYPE_VOLUMETEXTURE : D3DRTYPE_TEXTURE;
  out->info.ImageFileFormat = D3DXIFF_DDS;
  out->faces = faces;
  if (infoOnly) return D3D_OK;

  // Volumes keep the first slice of each level: the texture functions only make 2D and cube textures.
  out->surfaces.clear();
  out->surfaces.reserve(size_t(faces) * levels);
  const BYTE *p = data + kHeaderSize;
  for (UINT f = 0; f < faces; ++f) {
    const bool present = !cube || (faceMask & (0x400u << f));
    for (UINT l = 0; l < levels; ++l) {
      const UINT w = std::max(1u, width >> l), h = std::max(1u, height >> l), d = std::max(1u, depth >> l);
      // MakeSurface zero-fills, so a face absent from the file still gets its levels, blank, and
      // level l of face f stays at index f * levels + l.
      Surface s = MakeSurface(format, w, h);
      if (present) {
        std::memcpy(s.bits.data(), p, s.bits.size());
        // The surface holds one slice, but p must step over all d of them to reach the next level.
        p += s.bits.size() * d;
      }
      out->surfaces.push_back(std::move(s));
    }
  }
  return D3D_OK;
}

HRESULT EncodeDds(const ImageSet &images, std::vector<BYTE> *out) {
  if (images.surfaces.empty()) return D3DERR_INVALIDCALL;
  const Surface &top = images.surfaces[0];
  const D3DFORMAT format = top.format;
  const MaskFormat *masks = MasksFor(format);
  if (!masks && !IsBlockCompressed(format) && !IsNumericFourCC(format)) return D3DERR_INVALIDCALL;
  const UINT levels = images.info.MipLevels ? images.info.MipLevels : 1;
  const bool cube = images.faces == 6;

  // Building in a local buffer leaves *out untouched when a surface is refused further down.
  std::vector<BYTE> file(kHeaderSize, 0);
  BYTE *h = file.data();
  std::memcpy(h, "DDS ", 4);
  Put32(h + 4, 124);
  const bool compressed = IsBlockCompressed(format);
  Put32(h + 8, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | (levels > 1 ? DDSD_MIPMAPCOUNT : 0) |
                   (compressed ? DDSD_LINEARSIZE : DDSD_PITCH));
  Put32(h + 12, top.height);
  Put32(h + 16, top.width);
  // Block formats store the size of the whole top level, the others the bytes in a row: 64x64
  // gives 2048 for DXT1 and 256 for A8R8G8B8.
  Put32(h + 20, compressed ? UINT(SurfaceBytes(format, top.width, top.height)) : RowPitch(format, top.width));
  Put32(h + 28, levels);
  Put32(h + 76, 32);
  if (masks) {
    // A8 is announced by DDPF_ALPHA itself; the other rows with an alpha mask need
    // DDPF_ALPHAPIXELS, or FormatOf would ignore the mask on reading back.
    const UINT alphaFlag = masks->a ? (masks->flags == DDPF_ALPHA ? 0 : DDPF_ALPHAPIXELS) : 0;
    Put32(h + 80, masks->flags | alphaFlag);
    Put32(h + 88, masks->bits);
    Put32(h + 92, masks->r);
    Put32(h + 96, masks->g);
    Put32(h + 100, masks->b);
    Put32(h + 104, masks->a);
  } else {
    Put32(h + 80, DDPF_FOURCC);
    Put32(h + 84, UINT(format));
  }
  Put32(h + 108, DDSCAPS_TEXTURE | (levels > 1 ? DDSCAPS_COMPLEX | DDSCAPS_MIPMAP : 0) | (cube ? DDSCAPS_COMPLEX : 0));
  Put32(h + 112, cube ? DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES : 0);

  for (const Surface &s : images.surfaces) {
    if (s.format != format) return D3DERR_INVALIDCALL;
    // Rows are written tightly packed whatever the pitch in memory.
    const UINT row = RowPitch(format, s.width);
    // For block formats this counts rows of blocks, so a height of 5 gives 2.
    for (UINT y = 0; y < RowCount(format, s.height); ++y) {
      const BYTE *src = s.bits.data() + size_t(y) * s.pitch;
      file.insert(file.end(), src, src + row);
    }
  }
  *out = std::move(file);
  return D3D_OK;
}

}  // namespace fernmoor::d3dx
