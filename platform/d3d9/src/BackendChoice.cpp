// Which back end a new device gets.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "RenderBackend.h"

namespace fernmoor::d3d9 {

namespace {

// -1: the environment decides.
std::atomic<int> g_chosen{-1};

// A kind set by SetBackendKind wins over the environment variable, which is read anew on each
// call. A missing variable, or a value other than exactly gl, gives the null back end.
BackendKind Wanted() {
  const int chosen = g_chosen.load();
  if (chosen >= 0) return static_cast<BackendKind>(chosen);
  const char *env = std::getenv("FERNMOOR_D3D9_BACKEND");
  return (env && std::strcmp(env, "gl") == 0) ? BackendKind::OpenGL : BackendKind::Null;
}

}  // namespace

void SetBackendKind(BackendKind kind) { g_chosen = static_cast<int>(kind); }
void UseDefaultBackend() { g_chosen = -1; }

bool GlBackendChosen() { return Wanted() == BackendKind::OpenGL; }

std::unique_ptr<IRenderBackend> MakeChosenBackend() {
  // If no OpenGL back end can be made, the device still gets the null one.
  if (Wanted() == BackendKind::OpenGL)
    if (auto gl = MakeGlBackend()) return gl;
  return MakeNullBackend();
}

}  // namespace fernmoor::d3d9
