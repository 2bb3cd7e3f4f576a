/*
 * Scales the source to the target's height first and, if that is too wide, to its width instead,
 * then describes the rest as bars.
 */
#include "D3DApplication/Letterbox.h"

namespace {

void AddBar(LetterboxLayout &layout, LONG left, LONG top, LONG right, LONG bottom) {
  // Empty bars are dropped. Each path adds at most two, which is all the array holds.
  if (right <= left || bottom <= top) return;
  layout.bars[layout.barCount++] = RECT{left, top, right, bottom};
}

}  // namespace

LetterboxLayout FitKeepingAspect(UINT sourceWidth, UINT sourceHeight, UINT targetWidth, UINT targetHeight) {
  LetterboxLayout layout;
  const LONG W = static_cast<LONG>(targetWidth);
  const LONG H = static_cast<LONG>(targetHeight);
  if (sourceWidth == 0 || sourceHeight == 0) {
    // Nothing to show: the whole target is bar.
    AddBar(layout, 0, 0, W, H);
    return layout;
  }
  const float e = static_cast<float>(targetHeight) / static_cast<float>(sourceHeight) * static_cast<float>(sourceWidth);
  if (static_cast<float>(targetWidth) > e) {
    // 800 x 600 on 1600 x 600: e is 800 and left 400, so the picture spans 400 to 1200.
    const LONG left = static_cast<LONG>((static_cast<float>(targetWidth) - e) * 0.5f);
    layout.picture = RECT{left, 0, static_cast<LONG>(static_cast<float>(left) + e), H};
    AddBar(layout, 0, 0, layout.picture.left, H);
    AddBar(layout, layout.picture.right, 0, W, H);
  } else {
    // 800 x 600 on 800 x 1000: e is about 1333, too wide, so d is 600 and top 200.
    const float d = static_cast<float>(targetWidth) / static_cast<float>(sourceWidth) * static_cast<float>(sourceHeight);
    const LONG top = static_cast<LONG>((static_cast<float>(targetHeight) - d) * 0.5f);
    layout.picture = RECT{0, top, W, static_cast<LONG>(static_cast<float>(top) + d)};
    AddBar(layout, 0, 0, W, layout.picture.top);
    AddBar(layout, 0, layout.picture.bottom, W, H);
  }
  return layout;
}
