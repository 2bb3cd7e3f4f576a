#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include "wintypes.h"

namespace fernmoor::platform::detail {
// Thread identity of the message queue: the kernel thread id, as GetCurrentThreadId gives it.
inline DWORD CurrentThreadKey() { return static_cast<DWORD>(::syscall(SYS_gettid)); }
}  // namespace fernmoor::platform::detail
