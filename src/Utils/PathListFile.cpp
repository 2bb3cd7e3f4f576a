#include "Engine/Utils/PathListFile.h"

#include <windows.h>

namespace {

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The whole file, or nothing when it cannot be opened or read. Through the platform, so that the path is a
// Windows path like the ones the lines are checked with.
std::string ReadBytes(const std::string &path) {
  std::string bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[16384];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got != 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// The lines of the file as text mode gives them, joined with LF, up to the first line longer than the limit.
std::string ReadLines(const std::string &path) {
  const std::string bytes = ReadBytes(path);
  std::string text;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    const bool ended = end != std::string::npos;
    if (!ended) end = bytes.size();
    std::size_t length = end - start;
    // Text mode: the CR of a CR LF pair is no part of the line.
    if (ended && length != 0 && bytes[end - 1] == '\r') --length;
    if (length > PathListFile::MAX_LINE) break;
    text.append(bytes, start, length);
    text += '\n';
    start = end + 1;
  }
  return text;
}

}  // namespace

bool PathListFile::ReadFile(const std::string &path) {
  // The platform gives paths back with "/", so either separator ends the folder.
  const std::size_t slash = path.find_last_of("\\/");
  const std::string base = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return Parse(base, ReadLines(path));
}

bool PathListFile::Parse(const std::string &baseDirectory, const std::string &text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::string joined = baseDirectory + line;
    if (Exists(joined))
      m_Paths.push_back(joined);
    else if (Exists(line))
      m_Paths.push_back(line);
  }
  return !m_Paths.empty();
}

void PathListFile::Remove(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_Paths.size()) return;
  m_Paths.erase(m_Paths.begin() + index);
}

std::string PathListFile::GetAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_Paths.size()) return std::string();
  return m_Paths[static_cast<std::size_t>(index)];
}

void PathListFile::Join(std::string &text) const {
  for (const std::string &path : m_Paths) {
    text += path;
    text += '\n';
  }
}
