// The back-end interface: where the device front end sends what reaches the hardware.
#pragma once

#include <string>

#include "DeviceState.h"
#include "SwapChain.h"
#include "d3d9backend.h"

namespace fernmoor::d3d9 {

struct DrawCall {
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  UINT primitiveCount = 0;
  UINT vertexCount = 0;
  bool indexed = false;
  bool userData = false;  // vertices (and indices) come from the program's memory
  INT baseVertex = 0;
  UINT minIndex = 0;
  UINT start = 0;  // first vertex, or first index when indexed
  const void *userVertices = nullptr;
  UINT userStride = 0;
  const void *userIndices = nullptr;
  D3DFORMAT userIndexFormat = D3DFMT_UNKNOWN;
};

class IRenderBackend {
 public:
  virtual ~IRenderBackend() = default;
  // A state reached the device (every accepted Set call, changed or not).
  virtual void StateSent(StateKind kind, DWORD index) = 0;
  virtual void ResourceCreated(CResourceBase &resource) = 0;
  // A lock that may have written ended; face and level say which part (0 for buffers).
  virtual void ResourceUpdated(CResourceBase &resource, UINT face, UINT level) = 0;
  virtual void ResourceDestroyed(CResourceBase &resource) = 0;
  // A surface is about to be locked: its memory must show what was drawn into it.
  virtual void SurfaceLocking(CSurface9 &) {}
  virtual void Clear(const DeviceState &state, DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color,
                     float z, DWORD stencil) = 0;
  virtual void Draw(const DeviceState &state, const DrawCall &draw) = 0;
  virtual void Present(CSwapChain9 &chain, const RECT *sourceRect, const RECT *destRect) = 0;
  virtual void StretchRect(CSurface9 &source, const RECT &sourceRect, CSurface9 &dest, const RECT &destRect,
                           D3DTEXTUREFILTERTYPE filter) = 0;
  virtual void ColorFill(CSurface9 &surface, const RECT &rect, D3DCOLOR color) = 0;
  // Copies device memory into a system-memory surface of the same size and format.
  virtual void ReadRenderTarget(CSurface9 &renderTarget, CSurface9 &dest) = 0;
  virtual void ReadFrontBuffer(CSwapChain9 &chain, CSurface9 &dest) = 0;
  virtual void CopySurface(CSurface9 &source, const RECT &sourceRect, CSurface9 &dest, POINT destPoint) = 0;
  virtual BackendStats &Stats() = 0;
  virtual BackendKind Kind() const { return BackendKind::Null; }
};

// Draws nothing; counts what arrives and keeps the memory operations (clears, fills, copies, reads)
// exact on the front end's surfaces so that read-backs show what was cleared or copied.
std::unique_ptr<IRenderBackend> MakeNullBackend();
// Renders through OpenGL; null where no GL context can be made.
std::unique_ptr<IRenderBackend> MakeGlBackend();
// The back end that SetBackendKind (or the environment) asks for, falling back to the null one.
std::unique_ptr<IRenderBackend> MakeChosenBackend();
// Whether that is the OpenGL back end.
bool GlBackendChosen();

// What the OpenGL driver says of itself; an empty renderer where no context can be made.
struct GlRendererFacts {
  std::string renderer, vendor, version;
  UINT videoMemoryMB = 0;  // 0 where the driver does not tell
};
// Asked once per process on a context of its own (SDL video must be up); later calls answer the same.
GlRendererFacts ProbeGlRenderer();

}  // namespace fernmoor::d3d9
