// The OpenGL back end: surfaces live as GL textures (a texture's levels and faces in one GL
// texture), buffers as GL buffers, in a context of a hidden SDL2 window. Textures hold Direct3D's
// rows in order (row 0 at GL row 0), so rectangles, scissors and read-backs need no flipping; only
// the blit to the window turns the image upright.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Device.h"
#include "Formats.h"
#include "fernmoor_user.h"
#include "GlDrawPrograms.h"
#include "GlFormats.h"
#include "GlRenderStates.h"
#include "GlVertexInput.h"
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

// One surface's GL side: a GL texture of its own, or a level (and face) of its texture's. The
// side that was written last is the one that holds the truth.
struct GlSurface {
  GLuint texture = 0;
  GLenum target = GL_TEXTURE_2D;  // GL_TEXTURE_2D or a cube face
  GLint level = 0;
  bool depth = false;
  GlFormat format;
  // Drawn into, cleared and read back by GL (compressed levels are only sampled).
  bool Renderable() const { return format.kind == GlFormatKind::Converted || format.kind == GlFormatKind::Direct; }
  bool HasAlpha() const { return format.swizzle[3] == GL_ALPHA; }
  bool memoryNewer = true;  // the front end's memory was written (lock, copy) since the last upload
  bool gpuNewer = false;    // GL drew or cleared since the memory was last brought up to date
};

// A texture resource's GL texture with all its levels (and faces).
struct GlTexture {
  GLuint id = 0;
  GLenum target = GL_TEXTURE_2D;
  std::vector<GlSurface *> surfaces;  // face-major, as the resource keeps them
};

// A vertex or index buffer's GL buffer, uploaded whole at the first draw after a change.
struct GlBuffer {
  GLuint id = 0;
  bool dirty = true;
};

// The copy of a swap chain's back buffer that the display showed at its last Present.
struct GlFrontImage {
  GLuint texture = 0;
  UINT width = 0, height = 0;
  bool pending = false;  // not yet read into the chain's front image
};

GLenum CubeFace(UINT face) { return GL_TEXTURE_CUBE_MAP_POSITIVE_X + face; }

// GL's form of a declaration type: components, type, normalized.
struct GlAttribFormat {
  GLint size;
  GLenum type;
  GLboolean normalized;
};

// How one attribute of a draw is fed: an array of a buffer, or a constant when the vertices lack it.
struct GlInput {
  GLuint location = 0, buffer = 0;
  GLint size = 0;
  GLenum type = 0;
  GLboolean normalized = GL_FALSE;
  bool integer = false, white = false, zeroW = false;
  GLsizei stride = 0;
  uintptr_t offset = 0;
  bool operator==(const GlInput &) const = default;
};
bool AttribFormat(BYTE declType, GlAttribFormat &f) {
  switch (declType) {
    case D3DDECLTYPE_FLOAT1: f = {1, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT2: f = {2, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT3: f = {3, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT4: f = {4, GL_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_D3DCOLOR: f = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
    case D3DDECLTYPE_UBYTE4: f = {4, GL_UNSIGNED_BYTE, GL_FALSE}; return true;
    case D3DDECLTYPE_UBYTE4N: f = {4, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
    case D3DDECLTYPE_SHORT2: f = {2, GL_SHORT, GL_FALSE}; return true;
    case D3DDECLTYPE_SHORT4: f = {4, GL_SHORT, GL_FALSE}; return true;
    case D3DDECLTYPE_SHORT2N: f = {2, GL_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_SHORT4N: f = {4, GL_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_USHORT2N: f = {2, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_USHORT4N: f = {4, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
    case D3DDECLTYPE_UDEC3: f = {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE}; return true;
    case D3DDECLTYPE_DEC3N: f = {4, GL_INT_2_10_10_10_REV, GL_TRUE}; return true;
    case D3DDECLTYPE_FLOAT16_2: f = {2, GL_HALF_FLOAT, GL_FALSE}; return true;
    case D3DDECLTYPE_FLOAT16_4: f = {4, GL_HALF_FLOAT, GL_FALSE}; return true;
    default: return false;
  }
}

class CGlBackend final : public IRenderBackend {
 public:
  CGlBackend(SDL_Window *window, SDL_GLContext context) : m_window(window), m_context(context) {
    glGenFramebuffers(1, &m_drawFbo);
    glGenFramebuffers(1, &m_readFbo);
    glGenFramebuffers(1, &m_targetFbo);
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_userVertices);
    glGenBuffers(1, &m_userIndices);
    for (CGlSampler &sampler : m_samplers) sampler.Create();
    // Direct3D's clip space as it is: y up with row 0 at the top, depth from 0 to w.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Flat shading takes the first vertex's colour, as Direct3D does.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    m_s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    m_programs = std::make_unique<CGlDrawPrograms>();
  }

  ~CGlBackend() override {
    MakeCurrent();
    for (auto &[owner, surfaces] : m_owned)
      for (GlSurface *s : surfaces) Free(s);
    for (auto &[owner, texture] : m_textures) FreeTexture(texture);
    for (auto &[owner, buffer] : m_buffers) glDeleteBuffers(1, &buffer.id);
    for (auto &[id, front] : m_fronts) glDeleteTextures(1, &front.texture);
    m_programs.reset();
    for (CGlSampler &sampler : m_samplers) sampler.Destroy();
    glDeleteFramebuffers(1, &m_drawFbo);
    glDeleteFramebuffers(1, &m_readFbo);
    glDeleteFramebuffers(1, &m_targetFbo);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_userVertices);
    glDeleteBuffers(1, &m_userIndices);
    SDL_GL_DeleteContext(m_context);
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  BackendKind Kind() const override { return BackendKind::OpenGL; }

  void StateSent(StateKind kind, DWORD index) override {
    ++m_stats.stateSends[static_cast<int>(kind)];
    if (kind == StateKind::Render && index < m_stats.renderStateSends.size()) ++m_stats.renderStateSends[index];
    if (kind == StateKind::VertexShaderConstant) m_programs->ConstantsChanged(false);
    if (kind == StateKind::PixelShaderConstant) m_programs->ConstantsChanged(true);
  }
  void ResourceCreated(CResourceBase &) override { ++m_stats.resourcesCreated; }

  void ResourceUpdated(CResourceBase &resource, UINT face, UINT level) override {
    ++m_stats.uploads;
    if (resource.Type() == D3DRTYPE_VERTEXBUFFER || resource.Type() == D3DRTYPE_INDEXBUFFER) {
      if (auto *b = static_cast<GlBuffer *>(resource.backendData)) b->dirty = true;
      return;
    }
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
    MakeCurrent();
    if (auto it = m_owned.find(&resource); it != m_owned.end()) {
      for (GlSurface *s : it->second) Free(s);
      m_owned.erase(it);
    }
    if (auto it = m_textures.find(&resource); it != m_textures.end()) {
      FreeTexture(it->second);
      m_textures.erase(it);
    }
    if (auto it = m_buffers.find(&resource); it != m_buffers.end()) {
      glDeleteBuffers(1, &it->second.id);
      m_inputsValid = false;
      m_buffers.erase(it);
    }
  }

  void Clear(const DeviceState &state, DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
             DWORD stencil) override {
    ++m_stats.clears;
    MakeCurrent();
    m_states.Invalidate();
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
    DrawPrimitives(state, draw);
  }

  void Present(CSwapChain9 &chain, const RECT *, const RECT *) override {
    ++m_stats.presents;
    if (m_stats.presentsPerSwapChain.size() <= chain.Id()) m_stats.presentsPerSwapChain.resize(chain.Id() + 1);
    ++m_stats.presentsPerSwapChain[chain.Id()];
    MakeCurrent();
    m_states.Invalidate();
    CSurface9 &back = *chain.BackBuffer(0);
    GlSurface *g = Resident(back);
    if (!g) return;
    const int w = static_cast<int>(back.Width()), h = static_cast<int>(back.Height());
    // The chain shows in its device window (the program's window, one per monitor), else in our hidden one.
    HWND target = chain.Params().hDeviceWindow ? chain.Params().hDeviceWindow : chain.Device()->FocusWindow();
    auto *window = static_cast<SDL_Window *>(fernmoor::platform::SdlWindowOf(target));
    int ww = 0, wh = 0;
    if (window && window != m_window) {
      SDL_GL_MakeCurrent(window, m_context);
      SDL_GL_GetDrawableSize(window, &ww, &wh);
    } else {
      window = m_window;
      SDL_GetWindowSize(m_window, &ww, &wh);
      if (ww != w || wh != h) SDL_SetWindowSize(m_window, w, h);
      ww = w;
      wh = h;
    }
    AttachRead(*g);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // Upright for the window, stretched to its client area as Direct3D presents.
    glBlitFramebuffer(0, 0, w, h, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT, (ww == w && wh == h) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window);
    if (window != m_window) SDL_GL_MakeCurrent(m_window, m_context);

    // What the display now shows, kept on the GPU until GetFrontBufferData asks for it.
    const UINT width = std::min(back.Width(), chain.FrontWidth());
    const UINT height = std::min(back.Height(), chain.FrontHeight());
    if (width == 0 || height == 0) return;
    GlFrontImage &front = m_fronts[chain.Id()];
    if (front.width != width || front.height != height) {
      if (front.texture) glDeleteTextures(1, &front.texture);
      glGenTextures(1, &front.texture);
      glBindTexture(GL_TEXTURE_2D, front.texture);
      glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
      front.width = width, front.height = height;
    }
    front.pending = true;
    if (chain.Params().SwapEffect == D3DSWAPEFFECT_DISCARD && g->target == GL_TEXTURE_2D && g->level == 0 &&
        width == back.Width() && height == back.Height()) {
      // A discarded back buffer may hold anything afterwards: the two textures trade places
      // instead of copying the picture.
      std::swap(g->texture, front.texture);
      Forget(g);
      return;
    }
    glCopyImageSubData(g->texture, GL_TEXTURE_2D, g->level, 0, 0, 0, front.texture, GL_TEXTURE_2D, 0, 0, 0, 0,
                       static_cast<GLsizei>(width), static_cast<GLsizei>(height), 1);
  }

  void StretchRect(CSurface9 &source, const RECT &sourceRect, CSurface9 &dest, const RECT &destRect,
                   D3DTEXTUREFILTERTYPE filter) override {
    ++m_stats.stretchRects;
    MakeCurrent();
    m_states.Invalidate();
    GlSurface *src = Resident(source);
    GlSurface *dst = src ? Resident(dest) : nullptr;
    if (!src || !dst || src->depth != dst->depth || (!src->depth && (!src->Renderable() || !dst->Renderable()))) {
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
    if (!src->depth && !src->HasAlpha() && dst->HasAlpha()) {
      // A blit copies the alpha a surface without alpha holds; Direct3D's copy brings 1.
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
      glClearColor(0, 0, 0, 1);
      Scissor(destRect);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    GpuWritten(*dst);
  }

  void ColorFill(CSurface9 &surface, const RECT &rect, D3DCOLOR color) override {
    ++m_stats.colorFills;
    MakeCurrent();
    m_states.Invalidate();
    FillColor(surface, {rect}, color);
  }

  void ReadRenderTarget(CSurface9 &renderTarget, CSurface9 &dest) override {
    ++m_stats.readbacks;
    MakeCurrent();
    auto *g = static_cast<GlSurface *>(renderTarget.backendData);
    if (g && g->gpuNewer && g->format.kind == GlFormatKind::Direct && dest.Format() == renderTarget.Format()) {
      ReadDirect(*g, dest);
      return;
    }
    if (!g || !g->gpuNewer || g->format.kind != GlFormatKind::Converted || !HasColorAccess(dest.Format())) {
      CopyRect(renderTarget, renderTarget.Bounds(), dest, POINT{0, 0});
      return;
    }
    WriteColors(dest, ReadColors(*g, renderTarget.Bounds()));
  }

  void ReadFrontBuffer(CSwapChain9 &chain, CSurface9 &dest) override {
    ++m_stats.readbacks;
    MakeCurrent();
    // The back buffer at the top-left of the front image, opaque.
    if (auto it = m_fronts.find(chain.Id()); it != m_fronts.end() && it->second.pending) {
      GlFrontImage &f = it->second;
      GlSurface view;
      view.texture = f.texture;
      const std::vector<D3DCOLOR> pixels =
          ReadColors(view, RECT{0, 0, static_cast<LONG>(f.width), static_cast<LONG>(f.height)});
      std::vector<BYTE> &front = chain.FrontImage();
      for (UINT y = 0; y < f.height; ++y)
        for (UINT x = 0; x < f.width; ++x) {
          const D3DCOLOR c = pixels[static_cast<size_t>(y) * f.width + x] | 0xFF000000u;
          std::memcpy(front.data() + (static_cast<size_t>(y) * chain.FrontWidth() + x) * 4, &c, 4);
        }
      f.pending = false;
    }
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

  GlFormat FormatOf(const CSurface9 &surface) const {
    return GlFormatOf(surface.Format(), surface.IsDepthStencil(), m_s3tc);
  }
  bool HasGlForm(const CSurface9 &surface) const {
    return surface.Width() > 0 && surface.Height() > 0 && FormatOf(surface).kind != GlFormatKind::None;
  }

  // The surface's GL texture, made (and filled from memory) on first use; null for formats the
  // GL side does not hold (those stay in memory and are handled as the null back end does).
  GlSurface *Resident(CSurface9 &surface) {
    auto *g = static_cast<GlSurface *>(surface.backendData);
    if (!g) {
      if (!HasGlForm(surface)) return nullptr;
      CResourceBase *owner = surface.UpdateTarget();
      if (owner && owner != &surface &&
          (owner->Type() == D3DRTYPE_TEXTURE || owner->Type() == D3DRTYPE_CUBETEXTURE)) {
        if (!MakeTexture(*owner)) return nullptr;
        g = static_cast<GlSurface *>(surface.backendData);
        if (!g) return nullptr;
      } else {
        const GlFormat format = FormatOf(surface);
        if (format.kind == GlFormatKind::Compressed) return nullptr;  // only texture levels are sampled
        g = new GlSurface;
        g->format = format;
        g->depth = format.kind == GlFormatKind::Depth;
        glGenTextures(1, &g->texture);
        glBindTexture(GL_TEXTURE_2D, g->texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        const auto w = static_cast<GLsizei>(surface.Width()), h = static_cast<GLsizei>(surface.Height());
        glTexStorage2D(GL_TEXTURE_2D, 1, format.internalFormat, w, h);
        surface.backendData = g;
        m_owned[owner ? owner : &surface].push_back(g);
      }
    }
    if (g->memoryNewer) {
      if (!g->depth) Upload(surface, *g);
      g->memoryNewer = false;
    }
    return g;
  }

  // One GL texture for every level and face of a texture resource; false when its format has no GL form.
  bool MakeTexture(CResourceBase &resource) {
    if (m_textures.count(&resource)) return true;
    const bool cube = resource.Type() == D3DRTYPE_CUBETEXTURE;
    CTextureLevels &levels = cube ? static_cast<CTextureLevels &>(static_cast<CCubeTexture9 &>(resource))
                                  : static_cast<CTextureLevels &>(static_cast<CTexture9 &>(resource));
    CSurface9 *top = levels.Level(0, 0);
    if (!top || !HasGlForm(*top) || levels.LevelCount() == 0) return false;
    GlTexture t;
    t.target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const GlFormat format = FormatOf(*top);
    const bool depth = format.kind == GlFormatKind::Depth;
    glGenTextures(1, &t.id);
    glBindTexture(t.target, t.id);
    glTexParameteri(t.target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.LevelCount() - 1));
    glTexParameteriv(t.target, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    glTexStorage2D(t.target, static_cast<GLsizei>(levels.LevelCount()), format.internalFormat,
                   static_cast<GLsizei>(top->Width()), static_cast<GLsizei>(top->Height()));
    const UINT faces = cube ? 6 : 1;
    for (UINT face = 0; face < faces; ++face)
      for (UINT level = 0; level < levels.LevelCount(); ++level) {
        CSurface9 *surface = levels.Level(face, level);
        auto *g = new GlSurface;
        g->texture = t.id;
        g->target = cube ? CubeFace(face) : GL_TEXTURE_2D;
        g->level = static_cast<GLint>(level);
        g->depth = depth;
        g->format = format;
        surface->backendData = g;
        t.surfaces.push_back(g);
      }
    m_textures.emplace(&resource, std::move(t));
    return true;
  }

  // A bound texture ready to sample: every level's memory uploaded where it is newer.
  GlTexture *SampledTexture(IDirect3DBaseTexture9 *bound) {
    CResourceBase *resource = ResourceOf(bound);
    CTextureLevels *levels = TextureLevelsOf(bound);
    if (!resource || !levels || !MakeTexture(*resource)) return nullptr;
    GlTexture &t = m_textures[resource];
    const UINT faces = t.target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    for (UINT face = 0; face < faces; ++face)
      for (UINT level = 0; level < levels->LevelCount(); ++level) {
        CSurface9 *surface = levels->Level(face, level);
        auto *g = static_cast<GlSurface *>(surface->backendData);
        if (g && g->memoryNewer) Resident(*surface);
      }
    return &t;
  }

  void Upload(const CSurface9 &surface, const GlSurface &g) {
    const UINT w = surface.Width(), h = surface.Height();
    glBindTexture(g.target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, g.texture);
    const auto gw = static_cast<GLsizei>(w), gh = static_cast<GLsizei>(h);
    if (g.format.kind == GlFormatKind::Direct) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(surface.Pitch() / g.format.bytesPerPixel));
      glTexSubImage2D(g.target, g.level, 0, 0, gw, gh, g.format.format, g.format.type, surface.Bits());
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      return;
    }
    if (g.format.kind == GlFormatKind::Compressed) {
      // Block rows packed tight, as GL takes them.
      const UINT blockBytes = GetFormatInfo(surface.Format()).blockBytes;
      const UINT across = std::max(1u, (w + 3) / 4), down = std::max(1u, (h + 3) / 4);
      std::vector<BYTE> blocks(static_cast<size_t>(across) * down * blockBytes);
      for (UINT row = 0; row < down; ++row)
        std::memcpy(blocks.data() + static_cast<size_t>(row) * across * blockBytes,
                    surface.Bits() + static_cast<size_t>(row) * surface.Pitch(), static_cast<size_t>(across) * blockBytes);
      glCompressedTexSubImage2D(g.target, g.level, 0, 0, gw, gh, g.format.internalFormat,
                                static_cast<GLsizei>(blocks.size()), blocks.data());
      return;
    }
    const UINT bpp = GetFormatInfo(surface.Format()).bitsPerPixel / 8;
    std::vector<D3DCOLOR> pixels(static_cast<size_t>(w) * h);
    for (UINT y = 0; y < h; ++y) {
      const BYTE *row = surface.Bits() + static_cast<size_t>(y) * surface.Pitch();
      for (UINT x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = ReadPixel(row + x * bpp, surface.Format());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(g.target, g.level, 0, 0, gw, gh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  }

  // A surface kept byte for byte read back into `dest`'s memory (same size and format).
  void ReadDirect(const GlSurface &g, CSurface9 &dest) {
    AttachRead(g);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(dest.Pitch() / g.format.bytesPerPixel));
    glReadPixels(0, 0, static_cast<GLsizei>(dest.Width()), static_cast<GLsizei>(dest.Height()), g.format.format,
                 g.format.type, dest.Bits());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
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
    if (!g || !g->gpuNewer || !g->Renderable()) return;
    if (g->format.kind == GlFormatKind::Direct) ReadDirect(*g, surface);
    else WriteColors(surface, ReadColors(*g, surface.Bounds()));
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
    glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, g.target, g.depth ? 0 : g.texture, g.level);
    glFramebufferTexture2D(target, GL_DEPTH_STENCIL_ATTACHMENT, g.target, g.depth ? g.texture : 0, g.level);
  }

  static void Scissor(const RECT &r) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }

  void FillColor(CSurface9 &surface, const std::vector<RECT> &regions, D3DCOLOR color) {
    GlSurface *g = Resident(surface);
    if (!g || !g->Renderable()) {
      for (const RECT &region : regions) FillRect(surface, Intersect(region, surface.Bounds()), color);
      MemoryWritten(surface);
      return;
    }
    AttachDraw(*g);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 g->HasAlpha() ? ((color >> 24) & 0xFF) / 255.0f : 1.0f);
    for (const RECT &region : regions) {
      const RECT r = Intersect(region, surface.Bounds());
      if (Empty(r)) continue;
      Scissor(r);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    GpuWritten(*g);
  }

  void FillDepthStencil(CSurface9 &surface, const std::vector<RECT> &regions, DWORD flags, float z, DWORD stencil) {
    // Only depth formats that can be locked keep their memory exact: for the others nobody reads it,
    // and filling it costs as much as the clear itself.
    GlSurface *g = Resident(surface);
    if (!g || !g->depth || GetFormatInfo(surface.Format()).lockableDepth)
      for (const RECT &region : regions) FillDepth(surface, Intersect(region, surface.Bounds()), flags, z, stencil);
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

  // Binds the device's render targets and depth surface to the drawing framebuffer (re-attached
  // only when they changed); false when there is nothing to draw into.
  bool BindTargets(const DeviceState &state, GlTargetInfo &info, std::array<GlSurface *, kMaxRenderTargets + 1> &written) {
    std::array<GlSurface *, kMaxRenderTargets + 1> attach{};
    for (UINT i = 0; i < kMaxRenderTargets; ++i)
      if (CSurface9 *t = state.renderTargets[i].get()) {
        GlSurface *g = Resident(*t);
        if (g && g->Renderable()) attach[i] = g;
      }
    if (!attach[0]) return false;
    if (CSurface9 *d = state.depthStencil.get()) {
      GlSurface *g = Resident(*d);
      if (g && g->depth) attach[kMaxRenderTargets] = g;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_targetFbo);
    if (attach != m_attached) {
      GLenum buffers[kMaxRenderTargets];
      for (UINT i = 0; i < kMaxRenderTargets; ++i) {
        GlSurface *g = attach[i];
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, g ? g->target : GL_TEXTURE_2D,
                               g ? g->texture : 0, g ? g->level : 0);
        buffers[i] = g ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
      }
      GlSurface *d = attach[kMaxRenderTargets];
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, d ? d->target : GL_TEXTURE_2D,
                             d ? d->texture : 0, d ? d->level : 0);
      glDrawBuffers(kMaxRenderTargets, buffers);
      m_attached = attach;
    }
    info.depth = info.stencil = attach[kMaxRenderTargets] != nullptr;
    for (UINT i = 0; i < kMaxRenderTargets; ++i)
      if (attach[i] && !attach[i]->HasAlpha()) info.withoutAlpha |= 1u << i;
    written = attach;
    return true;
  }

  GlBuffer &BufferOf(CResourceBase &resource, const BYTE *bytes, UINT size) {
    auto *b = static_cast<GlBuffer *>(resource.backendData);
    if (!b) {
      b = &m_buffers[&resource];
      glGenBuffers(1, &b->id);
      resource.backendData = b;
    }
    if (b->dirty) {
      glBindBuffer(GL_ARRAY_BUFFER, b->id);
      glBufferData(GL_ARRAY_BUFFER, size, bytes,
                   (resource.Usage() & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
      b->dirty = false;
    }
    return *b;
  }

  // Textures and samplers of every stage the program may read.
  void BindTextures(const DeviceState &state) {
    // Making or refreshing a texture binds it on the active unit, as every other texture upload
    // does: that is a unit no sampler uses, so the samplers' units keep what they were given.
    const GLenum scratchUnit = GL_TEXTURE0 + kSamplerSlots;
    glActiveTexture(scratchUnit);
    std::array<GlTexture *, kSamplerSlots> sampled{};
    for (UINT slot = 0; slot < kSamplerSlots; ++slot)
      if (slot != kPixelSamplers && state.textures[slot]) sampled[slot] = SampledTexture(state.textures[slot]);
    for (UINT slot = 0; slot < kSamplerSlots; ++slot) {
      if (slot == kPixelSamplers) continue;  // the displacement map is not sampled
      const UINT unit = slot < kPixelSamplers ? slot : slot - 1;
      IDirect3DBaseTexture9 *bound = state.textures[slot];
      GlTexture *t = sampled[slot];
      const GLuint id = t ? t->id : 0;
      const GLenum target = t ? t->target : GL_TEXTURE_2D;
      if (m_unitTexture[unit] != id || m_unitTarget[unit] != target) {
        glActiveTexture(GL_TEXTURE0 + unit);
        if (m_unitTexture[unit] && m_unitTarget[unit] != target) glBindTexture(m_unitTarget[unit], 0);
        glBindTexture(target, id);
        m_unitTexture[unit] = id;
        m_unitTarget[unit] = target;
      }
      if (t) {
        m_samplers[unit].Apply(state.samplerStates[slot], bound->GetLOD());
        if (m_unitSampler[unit] != m_samplers[unit].Id()) {
          glBindSampler(unit, m_samplers[unit].Id());
          m_unitSampler[unit] = m_samplers[unit].Id();
        }
      }
    }
    glActiveTexture(scratchUnit);
  }

  // Every draw: the layout of its vertices, its program, targets, states, textures and inputs.
  void DrawPrimitives(const DeviceState &state, const DrawCall &draw) {
    const std::vector<D3DVERTEXELEMENT9> layout = CurrentVertexLayout(state);
    bool pretransformed = false;
    for (const D3DVERTEXELEMENT9 &e : layout)
      if (e.Usage == D3DDECLUSAGE_POSITIONT) pretransformed = !state.vertexShader;
    GlTargetInfo info;
    std::array<GlSurface *, kMaxRenderTargets + 1> written{};
    if (!BindTargets(state, info, written)) return;
    const GlLinkedProgram *program = m_programs->Select(state, layout, draw.type);
    if (!program) return;

    const D3DVIEWPORT9 &vp = state.viewport;
    glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
               static_cast<GLsizei>(vp.Height));
    glDepthRangef(vp.MinZ, vp.MaxZ);
    m_states.Apply(state, info, pretransformed);
    BindTextures(state);
    if (m_program != program->id) {
      glUseProgram(program->id);
      m_program = program->id;
    }
    m_programs->Upload(state, layout, *program, pretransformed);

    // Vertex inputs: each attribute the program reads, from the element of the same usage.
    const UINT count = GlVertexCount(draw.type, draw.primitiveCount);
    const UINT indexSize = draw.indexed ? (draw.userData ? (draw.userIndexFormat == D3DFMT_INDEX32 ? 4 : 2)
                                                         : (state.indices ? state.indices.get()->IndexSize() : 0))
                                        : 0;
    if (draw.indexed && indexSize == 0) return;
    glBindVertexArray(m_vao);
    if (draw.userData) {
      const UINT vertices = draw.indexed ? draw.minIndex + draw.vertexCount : draw.vertexCount;
      glBindBuffer(GL_ARRAY_BUFFER, m_userVertices);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices) * draw.userStride, draw.userVertices,
                   GL_STREAM_DRAW);
    }
    // The arrays are specified again only when they differ from the last draw's: every change
    // makes the driver check its whole vertex setup anew.
    m_inputs.clear();
    for (const GlAttribute &a : program->attributes) {
      const D3DVERTEXELEMENT9 *element = nullptr;
      for (const D3DVERTEXELEMENT9 &e : layout)
        if (e.Usage == a.usage && e.UsageIndex == a.usageIndex) element = &e;
      GlAttribFormat format{};
      GLuint buffer = 0;
      UINT stride = 0, offset = 0;
      if (element && AttribFormat(element->Type, format)) {
        if (draw.userData) {
          if (element->Stream == 0) buffer = m_userVertices, stride = draw.userStride, offset = element->Offset;
        } else if (element->Stream < kMaxStreams) {
          const StreamSlot &stream = state.streams[element->Stream];
          if (CVertexBuffer9 *vb = stream.buffer.get()) {
            buffer = BufferOf(*vb, vb->Bytes(), vb->Size()).id;
            stride = stream.stride;
            offset = stream.offset + element->Offset;
          }
        }
      }
      GlInput in;
      in.location = static_cast<GLuint>(a.location);
      if (!buffer) {
        // What Direct3D reads for an input the vertices lack: white for the fixed-function diffuse
        // colour; a shader's input reads 0 in every component, as Direct3D's drivers give it.
        in.integer = a.integer;
        in.white = !state.vertexShader && a.usage == D3DDECLUSAGE_COLOR && a.usageIndex == 0;
        in.zeroW = static_cast<bool>(state.vertexShader);
      } else {
        in.buffer = buffer;
        in.size = format.size, in.type = format.type, in.normalized = format.normalized;
        in.integer = a.integer && format.size != GL_BGRA && format.type != GL_FLOAT && format.type != GL_HALF_FLOAT;
        in.stride = static_cast<GLsizei>(stride);
        in.offset = offset;
      }
      m_inputs.push_back(in);
    }
    if (!m_inputsValid || m_inputs != m_lastInputs) {
      for (GLint location : m_enabledAttributes) glDisableVertexAttribArray(static_cast<GLuint>(location));
      m_enabledAttributes.clear();
      for (const GlInput &in : m_inputs) {
        if (!in.buffer) {
          const float v = in.white ? 1.0f : 0.0f;
          if (in.integer) glVertexAttribI4i(in.location, 0, 0, 0, 0);
          else glVertexAttrib4f(in.location, v, v, v, in.zeroW ? 0.0f : 1.0f);
          continue;
        }
        glBindBuffer(GL_ARRAY_BUFFER, in.buffer);
        const void *pointer = reinterpret_cast<const void *>(in.offset);
        if (in.integer) glVertexAttribIPointer(in.location, in.size, in.type, in.stride, pointer);
        else glVertexAttribPointer(in.location, in.size, in.type, in.normalized, in.stride, pointer);
        glEnableVertexAttribArray(in.location);
        m_enabledAttributes.push_back(static_cast<GLint>(in.location));
      }
      std::swap(m_inputs, m_lastInputs);
      m_inputsValid = true;
    }

    const GLenum mode = GlPrimitive(draw.type);
    if (!draw.indexed) {
      glDrawArrays(mode, draw.userData ? 0 : static_cast<GLint>(draw.start), static_cast<GLsizei>(count));
    } else {
      const GLenum type = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
      if (draw.userData) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_userIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * indexSize, draw.userIndices, GL_STREAM_DRAW);
        glDrawElements(mode, static_cast<GLsizei>(count), type, nullptr);
      } else {
        CIndexBuffer9 &ib = *state.indices.get();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, BufferOf(ib, ib.Bytes(), ib.Size()).id);
        const auto offset = static_cast<uintptr_t>(draw.start) * indexSize;
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), type, reinterpret_cast<const void *>(offset),
                                 draw.baseVertex);
      }
    }
    // The vertex array stays bound: binding another makes the driver check the arrays again.
    for (GlSurface *g : written)
      if (g) GpuWritten(*g);
  }

  void Free(GlSurface *g) {
    glDeleteTextures(1, &g->texture);
    Forget(g);
    delete g;
  }

  void FreeTexture(GlTexture &t) {
    glDeleteTextures(1, &t.id);
    for (GLuint &unit : m_unitTexture)
      if (unit == t.id) unit = 0;
    for (GlSurface *g : t.surfaces) {
      Forget(g);
      delete g;
    }
  }

  // A freed surface must not be taken for a new one made at its address.
  void Forget(const GlSurface *g) {
    for (GlSurface *&a : m_attached)
      if (a == g) m_attached = {};
  }

  SDL_Window *m_window;
  SDL_GLContext m_context;
  GLuint m_drawFbo = 0;   // clears, fills and blits
  GLuint m_readFbo = 0;
  GLuint m_targetFbo = 0;  // draws
  GLuint m_vao = 0, m_userVertices = 0, m_userIndices = 0;
  GLuint m_program = 0;
  std::array<GlSurface *, kMaxRenderTargets + 1> m_attached{};
  std::vector<GLint> m_enabledAttributes;
  std::vector<GlInput> m_inputs, m_lastInputs;  // this draw's and those the vertex array holds
  bool m_inputsValid = false;                    // false after a buffer name was freed (it may come back)
  static constexpr UINT kUnits = kSamplerSlots - 1;  // 16 pixel samplers, then the 4 vertex ones
  std::array<CGlSampler, kUnits> m_samplers;
  std::array<GLuint, kUnits> m_unitTexture{}, m_unitSampler{};
  std::array<GLenum, kUnits> m_unitTarget{};
  CGlRenderStates m_states;
  std::unique_ptr<CGlDrawPrograms> m_programs;
  // GL surfaces by the resource whose end frees them (standalone surfaces and back buffers).
  std::unordered_map<const CResourceBase *, std::vector<GlSurface *>> m_owned;
  std::unordered_map<const CResourceBase *, GlTexture> m_textures;
  std::unordered_map<const CResourceBase *, GlBuffer> m_buffers;
  std::unordered_map<UINT, GlFrontImage> m_fronts;  // by swap chain id
  bool m_s3tc = false;  // DXT blocks can be sampled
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
  // Robust buffer access: an index past the vertices the program gave reads zeros, not other memory.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (window && !context) {
    std::fprintf(stderr, "fernmoor_d3d9: no robust OpenGL context (%s); taking a plain one\n", SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    context = SDL_GL_CreateContext(window);
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  if (!context) {
    std::fprintf(stderr, "fernmoor_d3d9: no OpenGL context: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<CGlBackend>(window, context);
}

}  // namespace fernmoor::d3d9
