// The dump writer: a text of the fault written straight to the file, with nothing allocated, as it runs inside
// a fault.
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "dbghelp.h"
#include "debug_internal.h"
#include "winbase.h"

namespace {

// Holds 0 until SetFaultSignal stores a number, and a dump made then has no Signal line. It is
// atomic because the value is set in one call and read in another, with no lock between them.
std::atomic<int> g_FaultSignal{0};

// A fixed buffer that goes to the file when full and at the end.
class DumpWriter {
public:
  // The handle stays the caller's: the destructor writes what is left in the buffer but doesn't
  // close the file.
  explicit DumpWriter(HANDLE file) : m_File(file) {}
  ~DumpWriter() { Flush(); }
  bool Ok() const { return m_Ok; }

  DumpWriter &Text(const char *text) { return Bytes(text, std::strlen(text)); }
  DumpWriter &Bytes(const char *bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      // Room is made before the byte is stored, so m_Used never passes 4096 and a longer text goes
      // out in several writes.
      if (m_Used == sizeof m_Buffer) Flush();
      m_Buffer[m_Used++] = bytes[i];
    }
    return *this;
  }
  // Digits come out lowest first and are then turned round: 0x1f gives 'f', '1' and is written as
  // "0x1f". The do loop runs once even for zero, giving "0x0". Sixteen digits and the prefix take
  // 18 of the 19 places.
  DumpWriter &Hex(DWORD64 value) {
    char digits[19] = "0x";
    int n = 0;
    char reversed[16];
    do {
      reversed[n++] = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value != 0);
    for (int i = 0; i < n; ++i) digits[2 + i] = reversed[n - 1 - i];
    return Bytes(digits, static_cast<size_t>(2 + n));
  }
  // Twenty places are enough, as the largest 64-bit value, 18446744073709551615, has twenty
  // digits.
  DumpWriter &Decimal(DWORD64 value) {
    char reversed[20];
    int n = 0;
    do {
      reversed[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    char digits[20];
    for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
    return Bytes(digits, static_cast<size_t>(n));
  }
  void Flush() {
    if (m_Used == 0) return;
    DWORD written = 0;
    // A short write counts as a failure too. m_Ok never goes back to true, so one check at the end
    // covers every write before it, and later text is still attempted.
    if (!WriteFile(m_File, m_Buffer, static_cast<DWORD>(m_Used), &written, nullptr) || written != m_Used) m_Ok = false;
    m_Used = 0;
  }

private:
  HANDLE m_File;
  char m_Buffer[4096];
  size_t m_Used = 0;
  bool m_Ok = true;
};

void WriteRegister(DumpWriter &out, const char *name, DWORD64 value) { out.Text(name).Text("=").Hex(value).Text("\n"); }

}  // namespace

namespace fernmoor_debug {

void SetFaultSignal(int signal) { g_FaultSignal.store(signal); }
int FaultSignal() { return g_FaultSignal.load(); }

}  // namespace fernmoor_debug

BOOL WINAPI MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE,
                              PMINIDUMP_EXCEPTION_INFORMATION exceptionParam,
                              PMINIDUMP_USER_STREAM_INFORMATION userStreamParam, PMINIDUMP_CALLBACK_INFORMATION) {
  // Only the calling process can be dumped, because the stack and the module list below are read
  // from the process that runs this code.
  if (file == nullptr || file == INVALID_HANDLE_VALUE || process != GetCurrentProcess() ||
      processId != GetCurrentProcessId()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DumpWriter out(file);
  out.Text("FERNMOOR MINIDUMP 1\n");
  out.Text("Process: ").Decimal(processId).Text("\n");
  const EXCEPTION_POINTERS *pointers = exceptionParam != nullptr ? exceptionParam->ExceptionPointers : nullptr;
  if (exceptionParam != nullptr) out.Text("Thread: ").Decimal(exceptionParam->ThreadId).Text("\n");
  // Stays 0 without an exception record; the stack is then listed from its first frame with no
  // extra address ahead of it.
  DWORD64 faultAddress = 0;
  if (pointers != nullptr && pointers->ExceptionRecord != nullptr) {
    const EXCEPTION_RECORD &record = *pointers->ExceptionRecord;
    faultAddress = reinterpret_cast<DWORD64>(record.ExceptionAddress);
    out.Text("Exception: ").Hex(record.ExceptionCode).Text("\n");
    if (fernmoor_debug::FaultSignal() != 0) out.Text("Signal: ").Decimal(static_cast<DWORD64>(fernmoor_debug::FaultSignal())).Text("\n");
    out.Text("Address: ").Hex(faultAddress).Text("\n");
    // For an access violation Windows puts the address that was touched in the second element, so
    // at least two parameters are needed before it is read.
    if (record.NumberParameters >= 2) out.Text("Accessed: ").Hex(record.ExceptionInformation[1]).Text("\n");
  }
  if (pointers != nullptr && pointers->ContextRecord != nullptr) {
    const CONTEXT &c = *pointers->ContextRecord;
    out.Text("Registers:\n");
    const struct {
      const char *name;
      DWORD64 value;
    } registers[] = {{"rax", c.Rax}, {"rbx", c.Rbx}, {"rcx", c.Rcx}, {"rdx", c.Rdx}, {"rsi", c.Rsi}, {"rdi", c.Rdi},
                     {"rbp", c.Rbp}, {"rsp", c.Rsp}, {"r8", c.R8},   {"r9", c.R9},   {"r10", c.R10}, {"r11", c.R11},
                     {"r12", c.R12}, {"r13", c.R13}, {"r14", c.R14}, {"r15", c.R15}, {"rip", c.Rip}, {"eflags", c.EFlags}};
    for (const auto &r : registers) WriteRegister(out, r.name, r.value);
  }
  // The stack from here back: the frames of this writer, the filter and the signal's delivery come first and are
  // left out up to the fault's own address, when it is among them.
  void *frames[128];
  const int count = backtrace(frames, 128);
  // With the fault's address at frames[5], frames 0 to 4 are skipped. Without a match this stays
  // 0, so the whole stack is listed, after the fault's address if one is known.
  int first = 0;
  for (int i = 0; i < count; ++i)
    if (reinterpret_cast<DWORD64>(frames[i]) == faultAddress) {
      first = i;
      break;
    }
  out.Text("Stack:\n");
  if (faultAddress != 0 && (first == 0 || reinterpret_cast<DWORD64>(frames[first]) != faultAddress))
    out.Hex(faultAddress).Text("\n");
  for (int i = first; i < count; ++i) out.Hex(reinterpret_cast<DWORD64>(frames[i])).Text("\n");
  out.Text("Modules:\n");
  const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  // When the map can't be opened the heading stands alone and the dump goes on, as the streams
  // after it are still of use.
  if (maps >= 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(maps, buffer, sizeof buffer)) > 0) out.Bytes(buffer, static_cast<size_t>(got));
    close(maps);
  }
  if (userStreamParam != nullptr) {
    for (ULONG i = 0; i < userStreamParam->UserStreamCount; ++i) {
      const MINIDUMP_USER_STREAM &stream = userStreamParam->UserStreamArray[i];
      out.Text("Stream ").Decimal(stream.Type).Text(":\n");
      if (stream.Buffer != nullptr) {
        const char *text = static_cast<const char *>(stream.Buffer);
        // Zeros at the end are dropped so that a C string passed with its terminator leaves none
        // in the text: "abc" with two zeros, size 5, is written as 3 bytes.
        size_t length = stream.BufferSize;
        while (length > 0 && text[length - 1] == '\0') --length;
        out.Bytes(text, length).Text("\n");
      }
    }
  }
  out.Text("End\n");
  // Must come before Ok is asked: a failure in the last buffer would otherwise show only in the
  // destructor, after the result was chosen.
  out.Flush();
  if (!out.Ok()) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}
