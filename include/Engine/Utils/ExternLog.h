// A file log that also knows another log (the main log it was made beside).
#pragma once

#include "Engine/Utils/LogFile.h"

class CExternLog : public CLogFile {
public:
  explicit CExternLog(CLog *other = nullptr) : m_Other(other) {}

  CLog *GetOther() const { return m_Other; }

private:
  CLog *m_Other;
};
