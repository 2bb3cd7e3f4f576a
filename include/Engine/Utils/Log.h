// Base of the program's logs: time-stamped printf-style messages.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include <windows.h>

class CLogFile;

class CLog {
public:
  // The longest formatted message; longer output is cut at this length and its line ended.
  static constexpr std::size_t MAX_MESSAGE_CHARS = 14997;

  CLog();
  CLog(const CLog &) = delete;
  CLog &operator=(const CLog &) = delete;

  virtual bool Write(const std::string &text) = 0;
  virtual bool Close();
  virtual std::string GetText();
  virtual std::string GetFileName();
  virtual ~CLog();

  // Formats, stamps every line that begins in the message and hands the text to the log's Write.
  // Safe to call from several threads at once: one message is never mixed with another.
  static bool Print(CLog *log, const char *format, ...) __attribute__((format(printf, 2, 3)));
  // The same into the program's main log.
  static bool Print(const char *format, ...) __attribute__((format(printf, 1, 2)));

protected:
  // Held around every change of a log's state; recursive, so Write may be called with it held.
  class CLock {
  public:
    explicit CLock(CLog &log) : m_Section(log.m_Section) { EnterCriticalSection(&m_Section); }
    ~CLock() { LeaveCriticalSection(&m_Section); }
    CLock(const CLock &) = delete;
    CLock &operator=(const CLock &) = delete;

  private:
    CRITICAL_SECTION &m_Section;
  };

  bool m_AtLineStart = true;
  bool m_FileOpen = false;
  std::string m_FileName;

private:
  bool PrintV(const char *format, va_list args);

  CRITICAL_SECTION m_Section;
  // Formatting goes into this fixed buffer, so it is only touched with the lock held.
  char m_Buffer[MAX_MESSAGE_CHARS + 3];
};

// The program's main log: made on first use, before anything prints, and kept until the process ends.
// It keeps its text in memory until the application opens its file.
CLogFile &GetMainLog();
