// The program of each draw: fixed-function texts by their state key, shader texts by their
// bytecode, joined and linked once (CGlProgramCache); and the uniform blocks they read, uploaded
// only when their values changed.
#pragma once

#include <memory>
#include <vector>

#include "DeviceState.h"
#include "GlProgram.h"

namespace fernmoor::d3d9 {

class CGlDrawPrograms {
 public:
  CGlDrawPrograms();  // the context must be current, here and in the destructor
  ~CGlDrawPrograms();
  CGlDrawPrograms(const CGlDrawPrograms &) = delete;
  CGlDrawPrograms &operator=(const CGlDrawPrograms &) = delete;

  // The linked program for the draw at hand; null when none could be made (the draw is skipped).
  const GlLinkedProgram *Select(const DeviceState &state, const std::vector<D3DVERTEXELEMENT9> &layout,
                                D3DPRIMITIVETYPE type);
  // Uploads the blocks the program reads (when changed) and sets its own uniforms.
  void Upload(const DeviceState &state, const std::vector<D3DVERTEXELEMENT9> &layout, const GlLinkedProgram &program,
              bool pretransformed);
  // Shader constants changed on the device (a Set call reached the back end).
  void ConstantsChanged(bool pixel) { (pixel ? m_pixelDirty : m_vertexDirty) = true; }

  size_t ProgramCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  bool m_vertexDirty = true, m_pixelDirty = true;
};

}  // namespace fernmoor::d3d9
