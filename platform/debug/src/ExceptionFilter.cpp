// The unhandled-exception filter over fatal signals, each taken on an alternate stack.
#include <execinfo.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "dbghelp.h"
#include "errhandlingapi.h"
#include "winbase.h"
#include "debug_internal.h"

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr size_t kAlternateStackBytes = 256 * 1024;

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_Filter{nullptr};
std::atomic<bool> g_InFilter{false};

DWORD CodeOf(int signal, const siginfo_t *info) {
  switch (signal) {
    case SIGSEGV: return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS: return EXCEPTION_IN_PAGE_ERROR;
    case SIGILL: return EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGTRAP: return EXCEPTION_BREAKPOINT;
    case SIGABRT: return STATUS_FATAL_APP_EXIT;
    case SIGFPE:
      return info != nullptr && (info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF)
                 ? EXCEPTION_INT_DIVIDE_BY_ZERO
                 : EXCEPTION_FLT_INVALID_OPERATION;
    default: return EXCEPTION_ACCESS_VIOLATION;
  }
}

void OnFatalSignal(int signal, siginfo_t *info, void *context) {
  // A fault inside the filter (or a second thread's at the same time) goes its default way.
  if (g_InFilter.exchange(true)) {
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  EXCEPTION_RECORD record{};
  CONTEXT registers{};
  const auto *uc = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
  if (uc != nullptr) {
    const greg_t *g = uc->uc_mcontext.gregs;
    registers.Rax = static_cast<DWORD64>(g[REG_RAX]);
    registers.Rcx = static_cast<DWORD64>(g[REG_RCX]);
    registers.Rdx = static_cast<DWORD64>(g[REG_RDX]);
    registers.Rbx = static_cast<DWORD64>(g[REG_RBX]);
    registers.Rsp = static_cast<DWORD64>(g[REG_RSP]);
    registers.Rbp = static_cast<DWORD64>(g[REG_RBP]);
    registers.Rsi = static_cast<DWORD64>(g[REG_RSI]);
    registers.Rdi = static_cast<DWORD64>(g[REG_RDI]);
    registers.R8 = static_cast<DWORD64>(g[REG_R8]);
    registers.R9 = static_cast<DWORD64>(g[REG_R9]);
    registers.R10 = static_cast<DWORD64>(g[REG_R10]);
    registers.R11 = static_cast<DWORD64>(g[REG_R11]);
    registers.R12 = static_cast<DWORD64>(g[REG_R12]);
    registers.R13 = static_cast<DWORD64>(g[REG_R13]);
    registers.R14 = static_cast<DWORD64>(g[REG_R14]);
    registers.R15 = static_cast<DWORD64>(g[REG_R15]);
    registers.Rip = static_cast<DWORD64>(g[REG_RIP]);
    registers.EFlags = static_cast<DWORD>(g[REG_EFL]);
  }
#endif
  record.ExceptionCode = CodeOf(signal, info);
  record.ExceptionAddress = reinterpret_cast<PVOID>(registers.Rip);
  record.NumberParameters = 2;
  record.ExceptionInformation[1] = info != nullptr ? reinterpret_cast<ULONG_PTR>(info->si_addr) : 0;
  EXCEPTION_POINTERS pointers{&record, &registers};
  fernmoor_debug::SetFaultSignal(signal);

  const LPTOP_LEVEL_EXCEPTION_FILTER filter = g_Filter.load();
  const LONG result = filter != nullptr ? filter(&pointers) : EXCEPTION_CONTINUE_SEARCH;
  if (result == EXCEPTION_EXECUTE_HANDLER) _exit(128 + signal);
  // Back to the default: the fault happens again (or abort raises again) and ends the process as a signal.
  ::signal(signal, SIG_DFL);
  if (signal == SIGABRT || signal == SIGTRAP) raise(signal);
}

void InstallAlternateStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
      current.ss_size >= kAlternateStackBytes)
    return;
  // Made once and kept: the stack must outlive every fault.
  static void *memory = std::malloc(kAlternateStackBytes);
  if (memory == nullptr) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kAlternateStackBytes;
  sigaltstack(&stack, nullptr);
}

}  // namespace

// What LoadLibraryA("DBGHELP.DLL") and GetProcAddress find (kept here, with the filter that needs it, so every
// program that installs a filter has it).
extern "C" FARPROC fernmoor_dbghelp_export(const char *name) {
  if (std::strcmp(name, "MiniDumpWriteDump") == 0)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&MiniDumpWriteDump));
  return nullptr;
}

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  // The unwinder is loaded now, not for the first time inside a fault.
  void *frames[2];
  backtrace(frames, 2);
  InstallAlternateStack();
  struct sigaction action {};
  action.sa_sigaction = &OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (const int signal : kSignals) sigaction(signal, &action, nullptr);
  return g_Filter.exchange(filter);
}
