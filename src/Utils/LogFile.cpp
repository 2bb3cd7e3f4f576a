#include "Engine/Utils/LogFile.h"

namespace {
const char MAX_LINES_WARNING[] = "WARNING! Maximum lines count was reached. Logging was suspended.\n";
}

CLogFile::~CLogFile() {
  if (m_File != nullptr) std::fclose(m_File);
}

bool CLogFile::Open(const char *path) {
  if (path == nullptr || *path == '\0') return false;
  // The full path is the system's own form of the name, which the C run time opens whatever separators it uses.
  char fullPath[MAX_PATH * 4];
  const DWORD fullLength = GetFullPathNameA(path, sizeof(fullPath), fullPath, nullptr);
  const std::string name = (fullLength > 0 && fullLength < sizeof(fullPath)) ? std::string(fullPath, fullLength) : path;
  std::FILE *file = std::fopen(name.c_str(), "w+");
  if (file == nullptr) return false;

  CLock lock(*this);
  if (m_File != nullptr) std::fclose(m_File);
  m_File = file;
  m_FileOpen = true;
  m_FileName = name;
  return true;
}

bool CLogFile::Close() {
  CLock lock(*this);
  if (m_File != nullptr) {
    std::fclose(m_File);
    m_File = nullptr;
  }
  m_FileOpen = false;
  return true;
}

std::string CLogFile::GetText() {
  CLock lock(*this);
  return m_Text;
}

void CLogFile::Append(const std::string &text) {
  m_Text += text;
  if (m_File != nullptr) {
    std::fwrite(text.data(), 1, text.size(), m_File);
    std::fflush(m_File);
  }
}

bool CLogFile::Write(const std::string &text) {
  CLock lock(*this);
  if (m_LinesLeft != 0) {
    Append(text);
    if (m_LinesLeft > 0 && --m_LinesLeft == 0) Append(MAX_LINES_WARNING);
  } else {
    if (m_Held.size() >= m_HeldCapacity) m_Held.pop_front();
    m_Held.push_back(text);
  }
  return true;
}

void CLogFile::SetMaxLines(int count) {
  CLock lock(*this);
  m_LinesLeft = count;
  if (count != -1) return;
  for (const std::string &held : m_Held) Append(held);
  m_Held.clear();
}
