// With the OpenGL back end the adapter identifier names the GL driver as the driver names itself; with the
// null back end it keeps the stand-in's own name.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "d3d9.h"
#include "d3d9backend.h"

namespace {

// The renderer and version a context of the test's own reports.
struct Driver {
  std::string renderer, version;
};
// Opens a hidden window with a 4.5 core context, reads the two strings and takes everything down
// again. Any failure leaves the strings empty, which the caller tests for.
Driver AskTheDriver() {
  Driver d;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return d;
  // SDL reads these attributes when the window and context are created, so they come first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window *window = SDL_CreateWindow("test", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window) {
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
      // The text belongs to GL, so it is copied into the strings while the context still exists.
      d.renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
      d.version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
      SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return d;
}

D3DADAPTER_IDENTIFIER9 FirstAdapter() {
  D3DADAPTER_IDENTIFIER9 id{};
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  // ASSERT macros need a void function, so a failure is only recorded and the zeroed identifier is
  // returned.
  EXPECT_NE(d3d, nullptr);
  if (d3d) {
    EXPECT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    d3d->Release();
  }
  return id;
}

TEST(AdapterRenderer, TheOpenGLBackEndsAdapterIsTheDriversByItsOwnName) {
  const Driver driver = AskTheDriver();
  ASSERT_FALSE(driver.renderer.empty()) << "no OpenGL context on this machine";
  fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
  fernmoor::d3d9::UseSystemAdapters();
  const D3DADAPTER_IDENTIFIER9 id = FirstAdapter();
  // Description is a fixed array, so a longer driver name is expected cut, with one byte left for
  // the terminator.
  EXPECT_EQ(std::string(id.Description), driver.renderer.substr(0, sizeof id.Description - 1));
  EXPECT_NE(std::string(id.Driver).find(driver.version), std::string::npos) << id.Driver;
  EXPECT_EQ(std::string(id.DeviceName), "\\\\.\\DISPLAY1") << "still named as the monitors are";
  // The back end choice is global and would otherwise carry over into later tests.
  fernmoor::d3d9::UseDefaultBackend();
}

TEST(AdapterRenderer, TheNullBackEndKeepsTheStandInsName) {
  fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::Null);
  fernmoor::d3d9::UseSystemAdapters();
  const D3DADAPTER_IDENTIFIER9 id = FirstAdapter();
  // rfind from position 0 can match only at the start, so this checks the prefix and lets any
  // ending pass.
  EXPECT_EQ(std::string(id.Description).rfind("Fernmoor Display Adapter", 0), 0u) << id.Description;
  fernmoor::d3d9::UseDefaultBackend();
}

}  // namespace
