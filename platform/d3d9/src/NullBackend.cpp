/*
 * Implements the render backend on the CPU: calls are counted in one stats block, while clears,
 * fills and copies are carried out on the surfaces' own memory. Draws are only counted, so they
 * leave the pixels as they were. Present copies the back buffer into the swap chain's front image,
 * and ReadFrontBuffer later returns what the last such copy left there.
 */
#include <algorithm>
#include <cstring>

#include "PixelOps.h"
#include "RenderBackend.h"

namespace fernmoor::d3d9 {

namespace {

// Rectangles that do not meet give an empty result instead of a negative size: x ranges 0 to 10
// and 20 to 30 yield left 20 and right 10, and right is then raised to 20.
RECT Intersect(const RECT &a, const RECT &b) {
  RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

class CNullBackend final : public IRenderBackend {
 public:
  void StateSent(StateKind kind, DWORD index) override {
    ++m_stats.stateSends[static_cast<int>(kind)];
    // An index beyond the per-state table still counts in the total for its kind.
    if (kind == StateKind::Render && index < m_stats.renderStateSends.size()) ++m_stats.renderStateSends[index];
  }
  void ResourceCreated(CResourceBase &) override { ++m_stats.resourcesCreated; }
  // One upload per call, whatever range was updated.
  void ResourceUpdated(CResourceBase &, UINT, UINT) override { ++m_stats.uploads; }
  void ResourceDestroyed(CResourceBase &) override { ++m_stats.resourcesDestroyed; }

  void Clear(const DeviceState &state, DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
             DWORD stencil) override {
    ++m_stats.clears;
    const D3DVIEWPORT9 &vp = state.viewport;
    RECT area = {static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                 static_cast<LONG>(vp.Y + vp.Height)};
    // The scissor narrows the viewport area before any rectangle is applied, so it limits clears
    // with and without a list.
    if (state.renderStates[D3DRS_SCISSORTESTENABLE]) area = Intersect(area, state.scissor);
    std::vector<RECT> regions;
    // No rectangles means the whole area, not nothing.
    if (count == 0) {
      regions.push_back(area);
    } else {
      for (DWORD i = 0; i < count; ++i)
        regions.push_back(Intersect(area, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}));
    }
    // Regions are clipped again to each surface, because the viewport may reach past a target or a
    // depth buffer of another size. Empty target slots are skipped.
    for (const RECT &region : regions) {
      if (flags & D3DCLEAR_TARGET)
        for (const auto &target : state.renderTargets)
          if (CSurface9 *t = target.get()) FillRect(*t, Intersect(region, t->Bounds()), color);
      // Either bit alone gets here, so the flags are passed on for FillDepth to tell depth from
      // stencil.
      if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && state.depthStencil) {
        CSurface9 &d = *state.depthStencil.get();
        FillDepth(d, Intersect(region, d.Bounds()), flags, z, stencil);
      }
    }
  }

  void Draw(const DeviceState &, const DrawCall &draw) override {
    ++m_stats.drawCalls;
    m_stats.primitives += draw.primitiveCount;
    m_stats.vertices += draw.vertexCount;
  }

  void Present(CSwapChain9 &chain, const RECT *, const RECT *) override {
    ++m_stats.presents;
    // The list grows on demand: the first present of chain 2 on an empty list makes three entries.
    if (m_stats.presentsPerSwapChain.size() <= chain.Id()) m_stats.presentsPerSwapChain.resize(chain.Id() + 1);
    ++m_stats.presentsPerSwapChain[chain.Id()];
    // What the display now shows: the back buffer at the top-left of the front image.
    const CSurface9 &back = *chain.BackBuffer(0);
    // The present is already counted here; the front image just keeps its earlier content.
    if (!HasColorAccess(back.Format())) return;
    // Nothing is scaled and both rectangles are ignored. If the back buffer is smaller, the rest
    // of the front image stays as it was.
    const UINT width = std::min(back.Width(), chain.FrontWidth());
    const UINT height = std::min(back.Height(), chain.FrontHeight());
    const UINT bpp = GetFormatInfo(back.Format()).bitsPerPixel / 8;
    std::vector<BYTE> &front = chain.FrontImage();
    for (UINT y = 0; y < height; ++y) {
      const BYTE *src = back.Bits() + static_cast<size_t>(y) * back.Pitch();
      // Front rows are tightly packed at four bytes per pixel, while back buffer rows step by the
      // surface's pitch.
      BYTE *dst = front.data() + static_cast<size_t>(y) * chain.FrontWidth() * 4;
      for (UINT x = 0; x < width; ++x) {
        // The display has no alpha: what it shows is opaque.
        const D3DCOLOR c = ReadPixel(src + static_cast<size_t>(x) * bpp, back.Format()) | 0xFF000000u;
        std::memcpy(dst + static_cast<size_t>(x) * 4, &c, 4);
      }
    }
  }

  // The filter argument is ignored, so linear requests get the same result as point ones.
  void StretchRect(CSurface9 &source, const RECT &sourceRect, CSurface9 &dest, const RECT &destRect,
                   D3DTEXTUREFILTERTYPE) override {
    ++m_stats.stretchRects;
    StretchPoint(source, sourceRect, dest, destRect);
  }

  void ColorFill(CSurface9 &surface, const RECT &rect, D3DCOLOR color) override {
    ++m_stats.colorFills;
    FillRect(surface, rect, color);
  }

  // Copies the full target to the top-left corner of dest.
  void ReadRenderTarget(CSurface9 &renderTarget, CSurface9 &dest) override {
    ++m_stats.readbacks;
    CopyRect(renderTarget, renderTarget.Bounds(), dest, POINT{0, 0});
  }

  // Copies without clipping or conversion, so dest needs at least FrontHeight rows of FrontWidth
  // four-byte pixels. Going row by row allows its pitch to be wider than the image.
  void ReadFrontBuffer(CSwapChain9 &chain, CSurface9 &dest) override {
    ++m_stats.readbacks;
    const std::vector<BYTE> &front = chain.FrontImage();
    for (UINT y = 0; y < chain.FrontHeight(); ++y)
      std::memcpy(dest.Bits() + static_cast<size_t>(y) * dest.Pitch(),
                  front.data() + static_cast<size_t>(y) * chain.FrontWidth() * 4,
                  static_cast<size_t>(chain.FrontWidth()) * 4);
  }

  // Shares the uploads counter with ResourceUpdated.
  void CopySurface(CSurface9 &source, const RECT &sourceRect, CSurface9 &dest, POINT destPoint) override {
    ++m_stats.uploads;
    CopyRect(source, sourceRect, dest, destPoint);
  }

  // Hands out the live counters by reference, so a caller can reset them as well as read them.
  BackendStats &Stats() override { return m_stats; }

 private:
  BackendStats m_stats;
};

}  // namespace

std::unique_ptr<IRenderBackend> MakeNullBackend() { return std::make_unique<CNullBackend>(); }

}  // namespace fernmoor::d3d9
