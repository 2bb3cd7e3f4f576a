/*
 * Copies the colour of a diffuse texture into an alpha texture, level by level, and keeps the
 * alpha already there. Each pair of levels is locked together, and the masks from
 * GetPixelFormatDescription decide between a direct bit copy and rescaling each channel. A size
 * mismatch or an unknown format ends the work, and levels finished before that keep their new
 * colour.
 */
#include <cstring>

#include "Engine/Graphics/TexMap/Map.h"
#include "Engine/Graphics/TexMap/TextureLoading.h"
#include "Engine/Utils/Log.h"

namespace {

constexpr const char *kSourcePath = "src/Graphics/TexMap/MergeDiffuseIntoAlpha.cpp";

bool SameLayout(const PixelFormatDescription &a, const PixelFormatDescription &b) {
  return a.bits == b.bits && a.alphaMask == b.alphaMask && a.redMask == b.redMask && a.greenMask == b.greenMask &&
         a.blueMask == b.blueMask;
}

// A channel of `pixel` rescaled from the source's range to the destination's, in place.
DWORD ConvertChannel(DWORD pixel, DWORD sourceMask, UINT sourceShift, DWORD destinationMask, UINT destinationShift) {
  // Shifting the mask down gives the channel's largest value: 0x7e0 >> 5 is 63 for six bits of
  // green.
  const DWORD sourceMax = sourceMask >> sourceShift;
  const DWORD destinationMax = destinationMask >> destinationShift;
  // A channel missing from the source becomes 0, which also avoids dividing by zero.
  if (sourceMax == 0) return 0;
  const DWORD value = (pixel & sourceMask) >> sourceShift;
  // The fraction is cut off, not rounded: a 5-bit 16 becomes 16 / 31 * 255 = 131.6, stored as 131.
  // The ends are exact, so 0 stays 0 and 31 becomes 255.
  const auto scaled = static_cast<DWORD>(static_cast<float>(value) / static_cast<float>(sourceMax) *
                                         static_cast<float>(destinationMax));
  return (scaled << destinationShift) & destinationMask;
}

}  // namespace

void Map::MergeDiffuseIntoAlpha(const char *alphaName, const char *diffuseName, IDirect3DTexture9 *alpha,
                                IDirect3DTexture9 *diffuse) {
  if (!alpha || !diffuse) return;
  // The diffuse texture sets the count; further levels of the alpha texture are not touched.
  const DWORD levels = diffuse->GetLevelCount();
  for (DWORD level = 0; level < levels; ++level) {
    D3DSURFACE_DESC s{}, d{};
    // A level the alpha texture lacks counts as a size mismatch.
    if (FAILED(diffuse->GetLevelDesc(level, &s)) || FAILED(alpha->GetLevelDesc(level, &d)) || s.Width != d.Width ||
        s.Height != d.Height) {
      CLog::Print("Error: Diffuse and alpha surfaces has not equal size!\n");
      CLog::Print("\tAlpha: %s\n", alphaName ? alphaName : "");
      CLog::Print("\tDiffuse: %s\n", diffuseName ? diffuseName : "");
      return;
    }
    const PixelFormatDescription sf = GetPixelFormatDescription(s.Format);
    const PixelFormatDescription df = GetPixelFormatDescription(d.Format);
    // Zero bits mark a format without a description, such as the DXT ones.
    if (sf.bits == 0 || df.bits == 0) {
      CLog::Print("Error in %s, line %u\n", kSourcePath, static_cast<unsigned>(__LINE__));
      return;
    }
    D3DLOCKED_RECT sr{}, dr{};
    if (FAILED(diffuse->LockRect(level, &sr, nullptr, D3DLOCK_READONLY))) {
      CLog::Print("Error in %s, line %u\n", kSourcePath, static_cast<unsigned>(__LINE__));
      // A failed lock skips just this level, unlike the errors above, which end the merge.
      continue;
    }
    if (FAILED(alpha->LockRect(level, &dr, nullptr, 0))) {
      // The source level is already locked here and has to be released before moving on.
      diffuse->UnlockRect(level);
      continue;
    }
    const UINT sourceBytes = sf.bits / 8, destinationBytes = df.bits / 8;
    const bool same = SameLayout(sf, df);
    // An 8-bit destination has no colour bits to fill. The loop then runs no rows, but both
    // unlocks below still happen.
    const bool convertible = df.bits == 32 || df.bits == 16;
    for (UINT y = 0; y < d.Height && (same || convertible); ++y) {
      // Rows are stepped by Pitch, which can be larger than the width in bytes.
      const auto *sourceRow = static_cast<const uint8_t *>(sr.pBits) + static_cast<size_t>(y) * sr.Pitch;
      auto *destinationRow = static_cast<uint8_t *>(dr.pBits) + static_cast<size_t>(y) * dr.Pitch;
      for (UINT x = 0; x < d.Width; ++x) {
        // Both start at zero because a 16-bit copy fills just the low half.
        DWORD source = 0, destination = 0;
        std::memcpy(&source, sourceRow + x * sourceBytes, sourceBytes);
        std::memcpy(&destination, destinationRow + x * destinationBytes, destinationBytes);
        if (same) {
          // With equal layouts everything but alpha comes from the source: 0x80112233 merged with
          // 0xff445566 gives 0x80445566.
          destination = (destination & df.alphaMask) | (source & ~sf.alphaMask);
        } else {
          // Destination bits outside the four masks end up as zero.
          destination = (destination & df.alphaMask) |
                        ConvertChannel(source, sf.redMask, sf.redShift, df.redMask, df.redShift) |
                        ConvertChannel(source, sf.greenMask, sf.greenShift, df.greenMask, df.greenShift) |
                        ConvertChannel(source, sf.blueMask, sf.blueShift, df.blueMask, df.blueShift);
        }
        std::memcpy(destinationRow + x * destinationBytes, &destination, destinationBytes);
      }
    }
    alpha->UnlockRect(level);
    diffuse->UnlockRect(level);
  }
}
