// A graphics-debugger marker around the rest of a scope.
#pragma once

#include <d3d9.h>

class PerfEvent {
public:
  explicit PerfEvent(LPCWSTR name) { D3DPERF_BeginEvent(0xFFFFFFFF, name); }
  ~PerfEvent() { D3DPERF_EndEvent(); }
  PerfEvent(const PerfEvent &) = delete;
  PerfEvent &operator=(const PerfEvent &) = delete;
};
