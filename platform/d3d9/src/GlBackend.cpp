// The OpenGL back end: surfaces live as GL textures in a context of a hidden SDL2 window.
// Textures hold Direct3D's rows in order (row 0 at GL row 0), so rectangles, scissors and
// read-backs need no flipping; only the blit to the window turns the image upright.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Formats.h"
#include "PixelOps.h"
#include "RenderBackend.h"

namespace fernmoor::d3d9 {

namespace {

RECT Intersect(const RECT &a, const RECT &b) {
  RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool Empty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

// One surface's GL side. The side that was written last is the one that holds the truth.
struct GlSurface {
  GLuint texture = 0;
  bool depth = false;
  bool memoryNewer = true;  // the front end's memory was written (lock, copy) since the last upload
  bool gpuNewer = false;    // GL drew or cleared since the memory was last brought up to date
};

class CGlBackend final : public IRenderBackend {
 public:
  CGlBackend(SDL_Window *window, SDL_GLContext context) : m_window(window), m_context(context) {
    glGenFramebuffers(1, &m_drawFbo);
    glGenFramebuffers(1, &m_readFbo);
  }

  ~CGlBackend() override {
    MakeCurrent();
    for (auto &[owner, surfaces] : m_owned)
      for (GlSurface *s : surfaces) Free(s);
    glDeleteFramebuffers(1, &m_drawFbo);
    glDeleteFramebuffers(1, &m_readFbo);
    SDL_GL_DeleteContext(m_context);
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  BackendKind Kind() const override { return BackendKind::OpenGL; }

  void StateSent(StateKind kind, DWORD index) override {
    ++m_stats.stateSends[static_cast<int>(kind)];
    if (kind == StateKind::Render && index < m_stats.renderStateSends.size()) ++m_stats.renderStateSends[index];
  }
  void ResourceCreated(CResourceBase &) override { ++m_stats.resourcesCreated; }

  void ResourceUpdated(CResourceBase &resource, UINT face, UINT level) override {
    ++m_stats.uploads;
    CSurface9 *surface = SurfaceOfUpdate(resource, face, level);
    if (surface && surface->backendData) {
      GlSurface &g = *static_cast<GlSurface *>(surface->backendData);
      g.memoryNewer = true;
      g.gpuNewer = false;
    }
  }

  // Called as the resource dies: only its address is used (its derived parts are gone already).
  void ResourceDestroyed(CResourceBase &resource) override {
    ++m_stats.resourcesDestroyed;
    auto it = m_owned.find(&resource);
    if (it == m_owned.end()) return;
    MakeCurrent();
    for (GlSurface *s : it->second) Free(s);
    m_owned.erase(it);
  }

  void Clear(const DeviceState &state, DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
             DWORD stencil) override {
    ++m_stats.clears;
    MakeCurrent();
    const D3DVIEWPORT9 &vp = state.viewport;
    RECT area = {static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                 static_cast<LONG>(vp.Y + vp.Height)};
    if (state.renderStates[D3DRS_SCISSORTESTENABLE]) area = Intersect(area, state.scissor);
    std::vector<RECT> regions;
    if (count == 0) {
      regions.push_back(area);
    } else {
      for (DWORD i = 0; i < count; ++i)
        regions.push_back(Intersect(area, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}));
    }
    if (flags & D3DCLEAR_TARGET)
      for (const auto &target : state.renderTargets)
        if (CSurface9 *t = target.get()) FillColor(*t, regions, color);
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && state.depthStencil)
      FillDepthStencil(*state.depthStencil.get(), regions, flags, z, stencil);
  }

  void Draw(const DeviceState &, const DrawCall &draw) override {
    ++m_stats.drawCalls;
    m_stats.primitives += draw.primitiveCount;
    m_stats.vertices += draw.vertexCount;
  }

  void Present(CSwapChain9 &chain, const RECT *, const RECT *) override {
    ++m_stats.presents;
    if (m_stats.presentsPerSwapChain.size() <= chain.Id()) m_stats.presentsPerSwapChain.resize(chain.Id() + 1);
    ++m_stats.presentsPerSwapChain[chain.Id()];
    MakeCurrent();
    CSurface9 &back = *chain.BackBuffer(0);
    GlSurface *g = Resident(back);
    if (!g) return;
    const int w = static_cast<int>(back.Width()), h = static_cast<int>(back.Height());
    int ww = 0, wh = 0;
    SDL_GetWindowSize(m_window, &ww, &wh);
    if (ww != w || wh != h) SDL_SetWindowSize(m_window, w, h);
    AttachRead(*g);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);  // upright for the window
    SDL_GL_SwapWindow(m_window);

    // What the display now shows: the back buffer at the top-left of the front image, opaque.
    const UINT width = std::min(back.Width(), chain.FrontWidth());
    const UINT height = std::min(back.Height(), chain.FrontHeight());
    if (width == 0 || height == 0) return;
    std::vector<D3DCOLOR> pixels = ReadColors(*g, RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)});
    std::vector<BYTE> &front = chain.FrontImage();
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) {
        const D3DCOLOR c = pixels[static_cast<size_t>(y) * width + x] | 0xFF000000u;
        std::memcpy(front.data() + (static_cast<size_t>(y) * chain.FrontWidth() + x) * 4, &c, 4);
      }
  }

  void StretchRect(CSurface9 &source, const RECT &sourceRect, CSurface9 &dest, const RECT &destRect,
                   D3DTEXTUREFILTERTYPE filter) override {
    ++m_stats.stretchRects;
    MakeCurrent();
    GlSurface *src = Resident(source);
    GlSurface *dst = src ? Resident(dest) : nullptr;
    if (!src || !dst || src->depth != dst->depth) {
      BringMemoryUpToDate(source);
      BringMemoryUpToDate(dest);
      StretchPoint(source, sourceRect, dest, destRect);
      MemoryWritten(dest);
      return;
    }
    const GLbitfield mask = src->depth ? (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT) : GL_COLOR_BUFFER_BIT;
    const GLenum glFilter = (!src->depth && filter == D3DTEXF_LINEAR) ? GL_LINEAR : GL_NEAREST;
    AttachRead(*src);
    AttachDraw(*dst);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom, destRect.left,
                      destRect.top, destRect.right, destRect.bottom, mask, glFilter);
    GpuWritten(*dst);
  }

  void ColorFill(CSurface9 &surface, const RECT &rect, D3DCOLOR color) override {
    ++m_stats.colorFills;
    MakeCurrent();
    FillColor(surface, {rect}, color);
  }

  void ReadRenderTarget(CSurface9 &renderTarget, CSurface9 &dest) override {
    ++m_stats.readbacks;
    MakeCurrent();
    auto *g = static_cast<GlSurface *>(renderTarget.backendData);
    if (!g || !g->gpuNewer || !HasColorAccess(dest.Format())) {
      CopyRect(renderTarget, renderTarget.Bounds(), dest, POINT{0, 0});
      return;
    }
    WriteColors(dest, ReadColors(*g, renderTarget.Bounds()));
  }

  void ReadFrontBuffer(CSwapChain9 &chain, CSurface9 &dest) override {
    ++m_stats.readbacks;
    const std::vector<BYTE> &front = chain.FrontImage();
    for (UINT y = 0; y < chain.FrontHeight(); ++y)
      std::memcpy(dest.Bits() + static_cast<size_t>(y) * dest.Pitch(),
                  front.data() + static_cast<size_t>(y) * chain.FrontWidth() * 4,
                  static_cast<size_t>(chain.FrontWidth()) * 4);
  }

  void CopySurface(CSurface9 &source, const RECT &sourceRect, CSurface9 &dest, POINT destPoint) override {
    ++m_stats.uploads;
    MakeCurrent();
    BringMemoryUpToDate(source);
    BringMemoryUpToDate(dest);
    CopyRect(source, sourceRect, dest, destPoint);
    MemoryWritten(dest);
  }

  BackendStats &Stats() override { return m_stats; }

 private:
  void MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != m_context) SDL_GL_MakeCurrent(m_window, m_context);
  }

  static CSurface9 *SurfaceOfUpdate(CResourceBase &resource, UINT face, UINT level) {
    switch (resource.Type()) {
      case D3DRTYPE_SURFACE:
        return static_cast<CSurface9 *>(&resource);
      case D3DRTYPE_TEXTURE:
        return static_cast<CTexture9 &>(resource).Level(0, level);
      case D3DRTYPE_CUBETEXTURE:
        return static_cast<CCubeTexture9 &>(resource).Level(face, level);
      default:
        return nullptr;
    }
  }

  // The surface's GL texture, made (and filled from memory) on first use; null for formats the
  // GL side does not hold (those stay in memory and are handled as the null back end does).
  GlSurface *Resident(CSurface9 &surface) {
    auto *g = static_cast<GlSurface *>(surface.backendData);
    if (!g) {
      const bool depth = surface.IsDepthStencil() || GetFormatInfo(surface.Format()).depth;
      if (!depth && !HasColorAccess(surface.Format())) return nullptr;
      if (surface.Width() == 0 || surface.Height() == 0) return nullptr;
      g = new GlSurface;
      g->depth = depth;
      glGenTextures(1, &g->texture);
      glBindTexture(GL_TEXTURE_2D, g->texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      const auto w = static_cast<GLsizei>(surface.Width()), h = static_cast<GLsizei>(surface.Height());
      glTexStorage2D(GL_TEXTURE_2D, 1, depth ? GL_DEPTH24_STENCIL8 : GL_RGBA8, w, h);
      surface.backendData = g;
      CResourceBase *owner = surface.UpdateTarget();
      m_owned[owner ? owner : &surface].push_back(g);
    }
    if (g->memoryNewer) {
      if (!g->depth) Upload(surface, *g);
      g->memoryNewer = false;
    }
    return g;
  }

  void Upload(const CSurface9 &surface, const GlSurface &g) {
    const UINT w = surface.Width(), h = surface.Height();
    const UINT bpp = GetFormatInfo(surface.Format()).bitsPerPixel / 8;
    std::vector<D3DCOLOR> pixels(static_cast<size_t>(w) * h);
    for (UINT y = 0; y < h; ++y) {
      const BYTE *row = surface.Bits() + static_cast<size_t>(y) * surface.Pitch();
      for (UINT x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = ReadPixel(row + x * bpp, surface.Format());
    }
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  }

  // D3DCOLOR values of a rectangle, rows top to bottom.
  std::vector<D3DCOLOR> ReadColors(const GlSurface &g, const RECT &r) {
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    std::vector<D3DCOLOR> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    AttachRead(g);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(r.left, r.top, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    return pixels;
  }

  static void WriteColors(CSurface9 &dest, const std::vector<D3DCOLOR> &pixels) {
    const UINT bpp = GetFormatInfo(dest.Format()).bitsPerPixel / 8;
    for (UINT y = 0; y < dest.Height(); ++y) {
      BYTE *row = dest.Bits() + static_cast<size_t>(y) * dest.Pitch();
      for (UINT x = 0; x < dest.Width(); ++x)
        WritePixel(row + x * bpp, dest.Format(), pixels[static_cast<size_t>(y) * dest.Width() + x]);
    }
  }

  // Before the front end's memory of a surface is read or partly written by the CPU.
  void BringMemoryUpToDate(CSurface9 &surface) {
    auto *g = static_cast<GlSurface *>(surface.backendData);
    if (!g || !g->gpuNewer || g->depth) return;
    WriteColors(surface, ReadColors(*g, surface.Bounds()));
    g->gpuNewer = false;
  }

  static void MemoryWritten(CSurface9 &surface) {
    if (auto *g = static_cast<GlSurface *>(surface.backendData)) {
      g->memoryNewer = true;
      g->gpuNewer = false;
    }
  }

  static void GpuWritten(GlSurface &g) {
    g.gpuNewer = true;
    g.memoryNewer = false;
  }

  void AttachRead(const GlSurface &g) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    Attach(GL_READ_FRAMEBUFFER, g);
    glReadBuffer(g.depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
  }

  void AttachDraw(const GlSurface &g) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
    Attach(GL_DRAW_FRAMEBUFFER, g);
    const GLenum buffer = g.depth ? GL_NONE : GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buffer);
  }

  static void Attach(GLenum target, const GlSurface &g) {
    glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.depth ? 0 : g.texture, 0);
    glFramebufferTexture2D(target, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, g.depth ? g.texture : 0, 0);
  }

  static void Scissor(const RECT &r) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }

  void FillColor(CSurface9 &surface, const std::vector<RECT> &regions, D3DCOLOR color) {
    GlSurface *g = Resident(surface);
    if (!g || g->depth) {
      for (const RECT &region : regions) FillRect(surface, Intersect(region, surface.Bounds()), color);
      MemoryWritten(surface);
      return;
    }
    AttachDraw(*g);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 ((color >> 24) & 0xFF) / 255.0f);
    for (const RECT &region : regions) {
      const RECT r = Intersect(region, surface.Bounds());
      if (Empty(r)) continue;
      Scissor(r);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    GpuWritten(*g);
  }

  void FillDepthStencil(CSurface9 &surface, const std::vector<RECT> &regions, DWORD flags, float z, DWORD stencil) {
    // The memory copy stays exact too: it costs little and keeps lockable depth formats readable.
    for (const RECT &region : regions) FillDepth(surface, Intersect(region, surface.Bounds()), flags, z, stencil);
    GlSurface *g = Resident(surface);
    if (!g || !g->depth) return;
    AttachDraw(*g);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_ZBUFFER) {
      glDepthMask(GL_TRUE);
      glClearDepth(z);
      mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
      glStencilMask(0xFF);
      glClearStencil(static_cast<GLint>(stencil & 0xFF));
      mask |= GL_STENCIL_BUFFER_BIT;
    }
    for (const RECT &region : regions) {
      const RECT r = Intersect(region, surface.Bounds());
      if (Empty(r)) continue;
      Scissor(r);
      glClear(mask);
    }
    GpuWritten(*g);
  }

  static void Free(GlSurface *g) {
    glDeleteTextures(1, &g->texture);
    delete g;
  }

  SDL_Window *m_window;
  SDL_GLContext m_context;
  GLuint m_drawFbo = 0;
  GLuint m_readFbo = 0;
  // GL surfaces by the resource whose end frees them (a texture for its levels).
  std::unordered_map<const CResourceBase *, std::vector<GlSurface *>> m_owned;
  BackendStats m_stats;
};

}  // namespace

std::unique_ptr<IRenderBackend> MakeGlBackend() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "fernmoor_d3d9: no video for the OpenGL back end: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window *window = SDL_CreateWindow("Fernmoor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "fernmoor_d3d9: no OpenGL context: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<CGlBackend>(window, context);
}

}  // namespace fernmoor::d3d9
