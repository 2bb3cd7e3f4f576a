// The OpenGL driver's own name and, where it tells it, its video memory: what the adapters report when the
// OpenGL back end draws.
#include <SDL.h>
#include <epoxy/gl.h>

#include <mutex>

#include "RenderBackend.h"

namespace fernmoor::d3d9 {

namespace {

// GL_NVX_gpu_memory_info and GL_ATI_meminfo, in kilobytes.
constexpr GLenum kNvxDedicatedMemory = 0x9047;
constexpr GLenum kAtiTextureFreeMemory = 0x87FC;

// glGetString returns null on failure, and a std::string must not be built from null, so that case
// becomes an empty string.
std::string Text(GLenum name) {
  const GLubyte *text = glGetString(name);
  return text ? reinterpret_cast<const char *>(text) : "";
}

// GL answers these queries only with a current context, so a hidden window and a context are made
// just for them and destroyed again. If either cannot be made, the default facts are returned.
GlRendererFacts Ask() {
  GlRendererFacts facts;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window *window = SDL_CreateWindow("Fernmoor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return facts;
  if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
    facts.renderer = Text(GL_RENDERER);
    facts.vendor = Text(GL_VENDOR);
    facts.version = Text(GL_VERSION);
    GLint kilobytes = 0;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
      glGetIntegerv(kNvxDedicatedMemory, &kilobytes);
    } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
      // This query writes four integers, so the array must have four entries; only the first is
      // used.
      GLint free[4] = {0, 0, 0, 0};
      glGetIntegerv(kAtiTextureFreeMemory, free);
      kilobytes = free[0];
    }
    // 8388608 kilobytes give 8192 MB. Zero, when neither extension answered, leaves the default.
    if (kilobytes > 0) facts.videoMemoryMB = static_cast<UINT>(kilobytes / 1024);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(window);
  return facts;
}

}  // namespace

GlRendererFacts ProbeGlRenderer() {
  static std::once_flag once;
  static GlRendererFacts facts;
  // One probe per process, even with several threads asking at once. A failed probe is kept as
  // well and not repeated.
  std::call_once(once, [] { facts = Ask(); });
  return facts;
}

}  // namespace fernmoor::d3d9
