// Global memory blocks over the C heap, each with its size and lock count in a header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "winbase.h"

namespace {

// Header and data share one malloc block. The 16-byte alignment puts data at a multiple of 16 from
// the header, which is the offset FromHandle subtracts to get from a data pointer back to its
// header.
struct Block {
  SIZE_T size;
  LONG locks;
  bool moveable;
  alignas(16) unsigned char data[1];
};

// A movable block's handle: the address of its header, which the caller cannot mistake for the data.
struct Blocks {
  std::mutex mutex;
  std::set<Block *> live;
};
Blocks &Live() {
  static Blocks *blocks = new Blocks;
  return *blocks;
}

// Turns a handle into its block by trying the address as a header and then as data. Both
// candidates are looked up in the live set before being dereferenced, so an unknown address gives
// null without being read.
Block *FromHandle(HGLOBAL memory) {
  if (!memory) return nullptr;
  std::lock_guard<std::mutex> lock(Live().mutex);
  const auto address = reinterpret_cast<std::uintptr_t>(memory);
  for (Block *candidate : {reinterpret_cast<Block *>(address), reinterpret_cast<Block *>(address - offsetof(Block, data))}) {
    auto found = Live().live.find(candidate);
    if (found == Live().live.end()) continue;
    // A fixed block is named by its data, a movable one by its header.
    if ((*found)->moveable == (reinterpret_cast<std::uintptr_t>(candidate) == address)) return *found;
  }
  return nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (flags & ~static_cast<UINT>(GMEM_MOVEABLE | GMEM_ZEROINIT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto *block = static_cast<Block *>(std::malloc(offsetof(Block, data) + (bytes ? bytes : 1)));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The requested size is kept, so a zero-byte block reports 0 although one byte was allocated for
  // it.
  block->size = bytes;
  block->locks = 0;
  block->moveable = (flags & GMEM_MOVEABLE) != 0;
  if (flags & GMEM_ZEROINIT) std::memset(block->data, 0, bytes);
  {
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().live.insert(block);
  }
  return block->moveable ? static_cast<HGLOBAL>(block) : static_cast<HGLOBAL>(block->data);
}

LPVOID GlobalLock(HGLOBAL memory) {
  Block *block = FromHandle(memory);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(Live().mutex);
  if (block->moveable) ++block->locks;
  return block->data;
}

// FALSE has two meanings that the last error tells apart. After two locks the first unlock returns
// TRUE, the second FALSE with NO_ERROR, and a third FALSE with ERROR_NOT_LOCKED.
BOOL GlobalUnlock(HGLOBAL memory) {
  Block *block = FromHandle(memory);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(Live().mutex);
  if (!block->moveable || block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  Block *block = FromHandle(memory);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->size;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (!memory) return nullptr;
  Block *block = FromHandle(memory);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return memory;
  }
  {
    // The block leaves the set before its memory is freed. In the other order, another thread
    // could be given the same address and have its new entry erased here.
    std::lock_guard<std::mutex> lock(Live().mutex);
    Live().live.erase(block);
  }
  std::free(block);
  return nullptr;
}
