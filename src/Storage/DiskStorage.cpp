#include "Engine/Storage/DiskStorage.h"

#include <windows.h>

#include "Engine/Storage/DiskFile.h"
#include "NamePattern.h"

namespace Storage {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Names come from scene data and scripts: only a relative name whose parts never climb out stays inside.
// Wildcards never name one file, and a zero byte would cut the name short.
bool IsNameInside(const std::string &name) {
  if (name.empty() || IsSeparator(name[0]) || name.find_first_of(std::string("*?\0", 3)) != std::string::npos)
    return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// The system's own form of the path, which the C run time opens whatever separators the text uses.
bool GetFullPath(const std::string &path, std::string &fullPath) {
  char buffer[MAX_PATH * 4];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof(buffer), buffer, nullptr);
  if (length == 0 || length >= sizeof(buffer)) return false;
  fullPath.assign(buffer, length);
  return true;
}

// The name with each part spelled as the disk spells it: names of the system compare without letter case,
// a disk may not.
bool FindSpelling(const std::string &directory, const std::string &name, std::string &spelled) {
  spelled = directory;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (end > start) {
      WIN32_FIND_DATAA entry;
      HANDLE search = FindFirstFileA((spelled + name.substr(start, end - start)).c_str(), &entry);
      if (search == INVALID_HANDLE_VALUE) return false;
      FindClose(search);
      spelled += entry.cFileName;
      if (end < name.size()) spelled += '\\';
    }
    start = end + 1;
  }
  return true;
}

// The full path of an existing plain file of the directory, or false.
bool FindFile(const std::string &directory, const std::string &name, std::string &path) {
  if (!GetFullPath(directory + name, path)) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    std::string spelled;
    if (!FindSpelling(directory, name, spelled) || !GetFullPath(spelled, path)) return false;
    attributes = GetFileAttributesA(path.c_str());
  }
  // A folder is not a file of the storage, though a C stream may open it for reading.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Seconds since 1970 from 100-nanosecond units since 1601.
unsigned int ToUnixSeconds(const FILETIME &time) {
  const unsigned long long ticks = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  const unsigned long long epoch = 116444736000000000ULL;
  if (ticks < epoch) return 0;
  return static_cast<unsigned int>((ticks - epoch) / 10000000ULL);
}

}  // namespace

void CDiskStorage::SetDirectory(const std::string &directory) {
  // No directory is no files, never the root that a lone backslash would name.
  m_Directory = directory;
  if (!m_Directory.empty() && !IsSeparator(m_Directory.back())) m_Directory += '\\';
}

IStorageFile *CDiskStorage::Open(const std::string &name) {
  if (m_Directory.empty() || !IsNameInside(name)) return nullptr;
  std::string path;
  if (!FindFile(m_Directory, name, path)) return nullptr;
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  return new CDiskFile(file);
}

void CDiskStorage::Close(IStorageFile *file) { delete file; }

bool CDiskStorage::FindFiles(const std::string &pattern, std::vector<std::string> *names) {
  if (m_Directory.empty()) return false;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((m_Directory + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  if (names != nullptr) {
    const auto expression = CompileNamePattern(pattern);
    if (expression) {
      do {
        if (std::regex_match(entry.cFileName, *expression)) names->push_back(entry.cFileName);
      } while (FindNextFileA(search, &entry));
    }
  }
  FindClose(search);
  return true;
}

unsigned int CDiskStorage::GetFileTime(const std::string &name) {
  std::string path;
  if (m_Directory.empty() || !IsNameInside(name) || !FindFile(m_Directory, name, path)) return 0;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(path.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  return ToUnixSeconds(entry.ftLastWriteTime);
}

}  // namespace Storage
