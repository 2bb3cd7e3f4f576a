// Events and mutexes shared by name between the user's processes (internal to the base family).
#pragma once

#include <memory>
#include <string>

#include "kernel_object.h"

namespace fernmoor::base {

enum class NamedKind : DWORD { Event = 1, Mutex = 2 };

// The process's view of one named object: a small shared file mapped into memory. Each process that holds a handle
// holds a shared lock on the file, so the object exists while any of them lives; the kernel drops the locks of a
// process that ends, so a crashed process never keeps an object (or a mutex it owned) alive.
class NamedCore;

struct NamedResult {
  std::shared_ptr<NamedCore> core;
  bool existed = false;
  DWORD error = 0;  // when core is null
};

// Creates (or opens, when it exists with the same kind) the object; initial values apply to a new object.
NamedResult CreateNamed(const std::string &name, NamedKind kind, bool manualReset, bool initialState);
// Opens an existing object only (ERROR_FILE_NOT_FOUND when none, ERROR_INVALID_HANDLE for another kind).
NamedResult OpenNamed(const std::string &name, NamedKind kind);

// Event operations (the core is an event).
void NamedEventSet(NamedCore &core, bool set);
bool NamedEventIsSet(const NamedCore &core);
bool NamedEventTake(NamedCore &core);
// Mutex operations, with WaitLock held; `thread` is the caller's thread id.
KernelObject::Take NamedMutexTake(NamedCore &core, DWORD thread);
bool NamedMutexRelease(NamedCore &core, DWORD thread);
bool NamedMutexFree(const NamedCore &core);

}  // namespace fernmoor::base
