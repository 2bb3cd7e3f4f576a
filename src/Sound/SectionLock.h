// Holds a critical section for a scope (internal to the sound library).
#pragma once

#include <windows.h>

class CSectionLock {
public:
  explicit CSectionLock(CRITICAL_SECTION &section) : m_Section(section) { EnterCriticalSection(&m_Section); }
  ~CSectionLock() { LeaveCriticalSection(&m_Section); }
  CSectionLock(const CSectionLock &) = delete;
  CSectionLock &operator=(const CSectionLock &) = delete;

private:
  CRITICAL_SECTION &m_Section;
};
