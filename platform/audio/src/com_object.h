// Reference counting shared by the audio family's COM objects (internal).
#pragma once

#include <atomic>

#include "unknwn.h"

namespace fernmoor::audio {

// Implements AddRef and Release for a class derived from one or more interfaces; the object starts with one reference.
#define FERNMOOR_COM_REFCOUNT                        \
 public:                                             \
  ULONG AddRef() override { return ++m_refs; }       \
  ULONG Release() override {                         \
    const ULONG left = --m_refs;                     \
    if (left == 0) delete this;                      \
    return left;                                     \
  }                                                  \
                                                     \
 private:                                            \
  std::atomic<ULONG> m_refs{1};                      \
                                                     \
 public:

}  // namespace fernmoor::audio
