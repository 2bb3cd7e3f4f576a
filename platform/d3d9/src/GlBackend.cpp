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
    // Direct3D's clip space as it is: y up with row 0 at the top, depth from 0 to w.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  }

  ~CGlBackend() override {
    MakeCurrent();
    for (auto &[owner, surfaces] : m_owned)
      for (GlSurface *s : surfaces) Free(s);
    glDeleteFramebuffers(1, &m_drawFbo);
    glDeleteFramebuffers(1, &m_readFbo);
    if (m_program) {
      glDeleteProgram(m_program);
      glDeleteVertexArrays(1, &m_vao);
      glDeleteBuffers(1, &m_vbo);
    }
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

  void SurfaceLocking(CSurface9 &surface) override {
    MakeCurrent();
    BringMemoryUpToDate(surface);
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

  void Draw(const DeviceState &state, const DrawCall &draw) override {
    ++m_stats.drawCalls;
    m_stats.primitives += draw.primitiveCount;
    m_stats.vertices += draw.vertexCount;
    MakeCurrent();
    DrawPretransformed(state, draw);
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
    glDisable(GL_SCISSOR_TEST);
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

  // Pre-transformed vertices (XYZRHW, diffuse, one texture coordinate set) through texture stage 0.
  // Other layouts and shaders are not drawn yet.
  void DrawPretransformed(const DeviceState &state, const DrawCall &draw) {
    const DWORD fvf = state.fvf;
    if (state.vertexShader || state.pixelShader || (fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW) return;
    if (draw.type != D3DPT_TRIANGLELIST && draw.type != D3DPT_TRIANGLESTRIP && draw.type != D3DPT_TRIANGLEFAN) return;
    CSurface9 *targetSurface = state.renderTargets[0].get();
    GlSurface *target = targetSurface ? Resident(*targetSurface) : nullptr;
    if (!target || target->depth) return;

    // Where the vertices and indices are.
    const BYTE *vertices = nullptr;
    UINT stride = 0, vertexBytes = 0;
    if (draw.userData) {
      vertices = static_cast<const BYTE *>(draw.userVertices);
      stride = draw.userStride;
      vertexBytes = UINT(-1);
    } else {
      const StreamSlot &stream = state.streams[0];
      if (!stream.buffer) return;
      vertices = stream.buffer.get()->Bytes() + stream.offset;
      stride = stream.stride;
      vertexBytes = stream.buffer.get()->Size() - std::min(stream.offset, stream.buffer.get()->Size());
    }
    const UINT diffuseOffset = 16 + ((fvf & D3DFVF_NORMAL) ? 12 : 0) + ((fvf & D3DFVF_PSIZE) ? 4 : 0);
    const bool hasDiffuse = (fvf & D3DFVF_DIFFUSE) != 0;
    const UINT texOffset = diffuseOffset + (hasDiffuse ? 4 : 0) + ((fvf & D3DFVF_SPECULAR) ? 4 : 0);
    const bool hasTex = ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) >= 1;
    const UINT indexCount = draw.type == D3DPT_TRIANGLELIST ? draw.primitiveCount * 3 : draw.primitiveCount + 2;
    auto indexAt = [&](UINT i) -> INT {
      if (!draw.indexed) return static_cast<INT>(draw.start + i);
      const BYTE *ib = nullptr;
      D3DFORMAT format = draw.userIndexFormat;
      if (draw.userData) {
        ib = static_cast<const BYTE *>(draw.userIndices);
      } else {
        if (!state.indices) return -1;
        ib = state.indices.get()->Bytes();
        format = state.indices.get()->Format();
        const UINT size = format == D3DFMT_INDEX32 ? 4 : 2;
        if ((draw.start + i + 1) * size > state.indices.get()->Size()) return -1;
      }
      if (format == D3DFMT_INDEX32) {
        UINT32 v;
        std::memcpy(&v, ib + (draw.start + i) * 4, 4);
        return draw.baseVertex + static_cast<INT>(v);
      }
      UINT16 v;
      std::memcpy(&v, ib + (draw.start + i) * 2, 2);
      return draw.baseVertex + v;
    };

    // Expanded to a triangle list of (x, y, z, w, colour, u, v) in GL clip space.
    std::vector<float> out;
    out.reserve(static_cast<size_t>(draw.primitiveCount) * 3 * 7);
    const float w = static_cast<float>(targetSurface->Width()), h = static_cast<float>(targetSurface->Height());
    auto emit = [&](UINT i) -> bool {
      const INT index = indexAt(i);
      if (index < 0 || (vertexBytes != UINT(-1) && static_cast<UINT64>(index) * stride + texOffset > vertexBytes))
        return false;
      const BYTE *v = vertices + static_cast<size_t>(index) * stride;
      float p[4];
      std::memcpy(p, v, 16);
      D3DCOLOR c = 0xFFFFFFFFu;
      if (hasDiffuse) std::memcpy(&c, v + diffuseOffset, 4);
      float uv[2] = {0, 0};
      if (hasTex) std::memcpy(uv, v + texOffset, 8);
      const float clipW = p[3] != 0 ? 1.0f / p[3] : 1.0f;
      // Direct3D 9 puts pixel centres on whole coordinates, GL half-way between them.
      const float x = (p[0] + 0.5f) / w * 2 - 1, y = 1 - (p[1] + 0.5f) / h * 2, z = p[2];
      float colour;
      std::memcpy(&colour, &c, 4);
      out.insert(out.end(), {x * clipW, y * clipW, z * clipW, clipW, colour, uv[0], uv[1]});
      return true;
    };
    for (UINT t = 0; t < draw.primitiveCount; ++t) {
      UINT a, b, c;
      if (draw.type == D3DPT_TRIANGLELIST) {
        a = 3 * t, b = 3 * t + 1, c = 3 * t + 2;
      } else if (draw.type == D3DPT_TRIANGLESTRIP) {
        a = t, b = (t & 1) ? t + 2 : t + 1, c = (t & 1) ? t + 1 : t + 2;
      } else {
        a = t + 1, b = t + 2, c = 0;
      }
      if (c >= indexCount || !emit(a) || !emit(b) || !emit(c)) return;  // out of range: drawn no further
    }

    AttachDraw(*target);
    CSurface9 *depth = state.depthStencil.get();
    GlSurface *depthGl = depth ? Resident(*depth) : nullptr;
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                           depthGl && depthGl->depth ? depthGl->texture : 0, 0);
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buffer);
    ApplyRenderStates(state, depthGl != nullptr);
    // Pre-transformed positions are render-target pixels: the viewport does not move them.
    glViewport(0, 0, static_cast<GLsizei>(targetSurface->Width()), static_cast<GLsizei>(targetSurface->Height()));

    // Stage 0's texture (level 0).
    GLint colorOp = static_cast<GLint>(state.stageStates[0][D3DTSS_COLOROP]);
    GLint alphaOp = static_cast<GLint>(state.stageStates[0][D3DTSS_ALPHAOP]);
    GlSurface *texture = nullptr;
    if (IDirect3DBaseTexture9 *bound = state.textures[0]) {
      CTextureLevels *levels = TextureLevelsOf(bound);
      CSurface9 *level0 = levels ? levels->Level(0, 0) : nullptr;
      texture = level0 ? Resident(*level0) : nullptr;
      if (texture && texture->depth) texture = nullptr;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture->texture : 0);
    if (texture) {
      const auto &sampler = state.samplerStates[0];
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampler[D3DSAMP_MINFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapMode(sampler[D3DSAMP_ADDRESSU]));
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapMode(sampler[D3DSAMP_ADDRESSV]));
    }
    glUseProgram(Program());
    glUniform1i(m_uHasTexture, texture ? 1 : 0);
    glUniform4i(m_uOps, colorOp, static_cast<GLint>(state.stageStates[0][D3DTSS_COLORARG1]), alphaOp,
                static_cast<GLint>(state.stageStates[0][D3DTSS_ALPHAARG1]));
    glUniform2i(m_uAlphaTest, state.renderStates[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(state.renderStates[D3DRS_ALPHAFUNC]) : 0,
                static_cast<GLint>(state.renderStates[D3DRS_ALPHAREF] & 0xFF));

    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(out.size() * sizeof(float)), out.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(out.size() / 7));
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    GpuWritten(*target);
    if (depthGl) GpuWritten(*depthGl);
  }

  static GLint WrapMode(DWORD address) {
    switch (address) {
      case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
      case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
      default: return GL_REPEAT;
    }
  }

  static GLenum BlendFactor(DWORD blend) {
    switch (blend) {
      case D3DBLEND_ZERO: return GL_ZERO;
      case D3DBLEND_ONE: return GL_ONE;
      case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
      case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
      case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
      case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
      case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
      case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
      case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
      case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
      case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
      default: return GL_ONE;
    }
  }

  static GLenum CompareFunc(DWORD func) {
    switch (func) {
      case D3DCMP_NEVER: return GL_NEVER;
      case D3DCMP_LESS: return GL_LESS;
      case D3DCMP_EQUAL: return GL_EQUAL;
      case D3DCMP_LESSEQUAL: return GL_LEQUAL;
      case D3DCMP_GREATER: return GL_GREATER;
      case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
      case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
      default: return GL_ALWAYS;
    }
  }

  static void ApplyRenderStates(const DeviceState &state, bool hasDepth) {
    const auto &rs = state.renderStates;
    glDisable(GL_SCISSOR_TEST);
    if (rs[D3DRS_SCISSORTESTENABLE]) Scissor(state.scissor);
    if (rs[D3DRS_ALPHABLENDENABLE]) {
      glEnable(GL_BLEND);
      glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
    } else {
      glDisable(GL_BLEND);
    }
    if (hasDepth && rs[D3DRS_ZENABLE]) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
      glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    // Window coordinates run top-down as Direct3D's do, so its front faces (clockwise) are GL's clockwise ones.
    glFrontFace(GL_CW);
    if (rs[D3DRS_CULLMODE] == D3DCULL_CCW) {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
    } else if (rs[D3DRS_CULLMODE] == D3DCULL_CW) {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
    } else {
      glDisable(GL_CULL_FACE);
    }
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
  }

  GLuint Program() {
    if (m_program) return m_program;
    static const char *kVertex = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
out vec4 vColour;
out vec2 vUv;
void main() { gl_Position = position; vColour = colour; vUv = uv; })";
    // Stage 0 operations by their Direct3D values: 1 disable, 2 select arg1, 4 modulate; args 0 diffuse, 2 texture.
    static const char *kFragment = R"(#version 330 core
in vec4 vColour;
in vec2 vUv;
out vec4 result;
uniform sampler2D tex;
uniform int hasTexture;
uniform ivec4 ops;
uniform ivec2 alphaTest;
vec4 arg(int a, vec4 t) { return (a & 15) == 2 ? t : vColour; }
void main() {
  vec4 t = hasTexture != 0 ? texture(tex, vUv) : vec4(1.0);
  vec4 c = vColour;
  if (ops.x == 2) c.rgb = arg(ops.y, t).rgb;
  else if (ops.x == 4) c.rgb = vColour.rgb * t.rgb;
  if (ops.z == 2) c.a = arg(ops.w, t).a;
  else if (ops.z == 4) c.a = vColour.a * t.a;
  float a = floor(c.a * 255.0 + 0.5), ref = float(alphaTest.y);
  int f = alphaTest.x;
  if (f == 1 || (f == 2 && !(a < ref)) || (f == 3 && a != ref) || (f == 4 && a > ref) ||
      (f == 5 && !(a > ref)) || (f == 6 && a == ref) || (f == 7 && a < ref)) discard;
  result = c;
})";
    auto compile = [](GLenum type, const char *source) {
      GLuint shader = glCreateShader(type);
      glShaderSource(shader, 1, &source, nullptr);
      glCompileShader(shader);
      GLint ok = 0;
      glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
      if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "fernmoor_d3d9: GL shader: %s\n", log);
      }
      return shader;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    glLinkProgram(m_program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    m_uHasTexture = glGetUniformLocation(m_program, "hasTexture");
    m_uOps = glGetUniformLocation(m_program, "ops");
    m_uAlphaTest = glGetUniformLocation(m_program, "alphaTest");
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "tex"), 0);
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const GLsizei vertexSize = 7 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, vertexSize, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, vertexSize, reinterpret_cast<void *>(4 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, vertexSize, reinterpret_cast<void *>(5 * sizeof(float)));
    glBindVertexArray(0);
    return m_program;
  }

  static void Free(GlSurface *g) {
    glDeleteTextures(1, &g->texture);
    delete g;
  }

  SDL_Window *m_window;
  SDL_GLContext m_context;
  GLuint m_drawFbo = 0;
  GLuint m_readFbo = 0;
  GLuint m_program = 0, m_vao = 0, m_vbo = 0;
  GLint m_uHasTexture = -1, m_uOps = -1, m_uAlphaTest = -1;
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
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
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
