// A log that keeps everything in memory and writes it to a file, flushed after every message.
#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "Engine/Utils/Log.h"

class CLogFile : public CLog {
public:
  // How many suppressed messages a suspended log keeps.
  static constexpr unsigned int HELD_MESSAGE_CAPACITY = 10;

  CLogFile() = default;
  ~CLogFile() override;

  bool Write(const std::string &text) override;
  bool Close() override;
  std::string GetText() override;
  // Lets `count` more messages through before the log is suspended; -1 lifts the limit and writes the
  // messages held meanwhile, oldest first.
  virtual void SetMaxLines(int count);

  // Creates or truncates the file. On failure nothing changes and messages stay in memory only.
  bool Open(const char *path);

private:
  void Append(const std::string &text);

  std::FILE *m_File = nullptr;
  std::string m_Text;
  int m_LinesLeft = -1;
  unsigned int m_HeldCapacity = HELD_MESSAGE_CAPACITY;
  std::deque<std::string> m_Held;
};
