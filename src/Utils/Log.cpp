#include "Engine/Utils/Log.h"

#include <cstdio>

#include "Engine/Utils/LogFile.h"

CLog::CLog() { InitializeCriticalSection(&m_Section); }

CLog::~CLog() { DeleteCriticalSection(&m_Section); }

bool CLog::Close() { return true; }

std::string CLog::GetText() { return std::string(); }

std::string CLog::GetFileName() {
  CLock lock(*this);
  return m_FileName;
}

bool CLog::Print(CLog *log, const char *format, ...) {
  if (log == nullptr) return false;
  va_list args;
  va_start(args, format);
  const bool result = log->PrintV(format, args);
  va_end(args);
  return result;
}

bool CLog::Print(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const bool result = GetMainLog().PrintV(format, args);
  va_end(args);
  return result;
}

bool CLog::PrintV(const char *format, va_list args) {
  if (format == nullptr) return false;
  // One lock around formatting, stamping and writing: the buffer is shared, and the at-line-start flag
  // must match what was last written.
  CLock lock(*this);
  const int count = std::vsnprintf(m_Buffer, MAX_MESSAGE_CHARS + 1, format, args);
  std::size_t length = 0;
  if (count > 0) length = static_cast<std::size_t>(count) < MAX_MESSAGE_CHARS ? count : MAX_MESSAGE_CHARS;

  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[48];
  const int stampLength = std::snprintf(stamp, sizeof(stamp), "%02u:%02u:%02u:%04u - ",
                                        static_cast<unsigned>(now.wHour), static_cast<unsigned>(now.wMinute),
                                        static_cast<unsigned>(now.wSecond),
                                        static_cast<unsigned>(now.wMilliseconds));

  // The stamped text grows as needed, so no message can overflow a buffer however many lines it holds.
  std::string stamped;
  stamped.reserve(length + static_cast<std::size_t>(stampLength) * 2);
  if (m_AtLineStart) stamped.append(stamp, static_cast<std::size_t>(stampLength));
  for (std::size_t i = 0; i < length; ++i) {
    stamped.push_back(m_Buffer[i]);
    if (m_Buffer[i] == '\n' && i + 1 < length) stamped.append(stamp, static_cast<std::size_t>(stampLength));
  }
  // A message cut at the limit has lost its end, line feed included: its line is ended here, so that the
  // next message starts a line of its own with its stamp.
  const bool cut = count > 0 && static_cast<std::size_t>(count) > MAX_MESSAGE_CHARS;
  if (cut && m_Buffer[length - 1] != '\n') stamped.push_back('\n');
  m_AtLineStart = cut || (length > 0 && m_Buffer[length - 1] == '\n');
  return Write(stamped);
}

CLogFile &GetMainLog() {
  // Never destroyed: threads and static destructors may still print while the process ends.
  static CLogFile *const mainLog = new CLogFile;
  return *mainLog;
}
