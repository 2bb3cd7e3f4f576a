#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "winbase.h"
#include "internal.h"

namespace fernmoor_platform {

std::string NativePath(const char *path) {
  std::string native(path ? path : "");
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case ENOSPC: return ERROR_WRITE_FAULT;
    case EIO: return ERROR_READ_FAULT;
    case EBADF: return ERROR_INVALID_HANDLE;
    default: return ERROR_INVALID_FUNCTION;
  }
}

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsNoCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

bool LessNoCase(const std::string &a, const std::string &b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
  });
}

std::string UpperCase(std::string text) {
  for (char &c : text) c = FoldCase(c);
  return text;
}

DWORD MissingError(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat st {};
  if (stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

DWORD CopyOut(const std::string &text, DWORD size, char *buffer) {
  if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace fernmoor_platform

using namespace fernmoor_platform;

namespace {

BOOL FailWithErrno() {
  SetLastError(ErrorFromErrno(errno));
  return FALSE;
}

// Sets the last error from errno after a call on `path` failed; returns FALSE.
BOOL FailOn(const std::string &path) {
  const int error = errno;
  SetLastError(error == ENOENT ? MissingError(path) : ErrorFromErrno(error));
  return FALSE;
}

FILETIME FileTimeFrom(const timespec &ts) {
  const ULONGLONG quad = (static_cast<ULONGLONG>(ts.tv_sec) + 11644473600ull) * 10000000ull +
                         static_cast<ULONGLONG>(ts.tv_nsec / 100);
  return FILETIME{static_cast<DWORD>(quad & 0xFFFFFFFFu), static_cast<DWORD>(quad >> 32)};
}

DWORD AttributesFrom(const struct stat &st, const std::string &name) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

std::string BaseName(const std::string &path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.find_last_of('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Windows wildcards: '*' any run, '?' any one character; letter case does not count. "*.*" matches every
// name, with or without a dot, as on Windows.
bool MatchesMask(const char *mask, const char *name) {
  const char *starMask = nullptr;
  const char *starName = nullptr;
  while (*name) {
    if (*mask == '*') {
      starMask = ++mask;
      starName = name;
    } else if (*mask == '?' || (*mask && FoldCase(*mask) == FoldCase(*name))) {
      ++mask;
      ++name;
    } else if (starMask) {
      mask = starMask;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*mask == '*' || (mask[0] == '.' && mask[1] == '*' && mask[2] == '\0')) mask += (*mask == '*') ? 1 : 2;
  return *mask == '\0';
}

struct FindState {
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

// Made on first use and never destroyed, so that calls from static constructors and destructors are safe.
struct FindHandles {
  std::mutex mutex;
  std::set<FindState *> live;
};
FindHandles &Finds() {
  static FindHandles *finds = new FindHandles;
  return *finds;
}

FindState *LiveFind(HANDLE handle) {
  std::lock_guard<std::mutex> lock(Finds().mutex);
  auto *state = static_cast<FindState *>(handle);
  return Finds().live.count(state) ? state : nullptr;
}

bool FillFindData(const std::string &directory, const std::string &name, WIN32_FIND_DATAA *data) {
  if (name.size() >= MAX_PATH) return false;
  const std::string full = directory + "/" + name;
  struct stat st {};
  if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) return false;
  std::memset(data, 0, sizeof(*data));
  data->dwFileAttributes = AttributesFrom(st, name);
  data->ftCreationTime = FileTimeFrom(st.st_ctim);
  data->ftLastAccessTime = FileTimeFrom(st.st_atim);
  data->ftLastWriteTime = FileTimeFrom(st.st_mtim);
  if (!S_ISDIR(st.st_mode)) {
    const ULONGLONG size = static_cast<ULONGLONG>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
  return true;
}

}  // namespace

DWORD GetFileAttributesA(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string native = NativePath(path);
  struct stat st {};
  if (stat(native.c_str(), &st) != 0) {
    FailOn(native);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesFrom(st, BaseName(native));
}

BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (!path || !info || level != GetFileExInfoStandard) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const std::string native = NativePath(path);
  struct stat st {};
  if (stat(native.c_str(), &st) != 0) return FailOn(native);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  data.dwFileAttributes = AttributesFrom(st, BaseName(native));
  data.ftCreationTime = FileTimeFrom(st.st_ctim);
  data.ftLastAccessTime = FileTimeFrom(st.st_atim);
  data.ftLastWriteTime = FileTimeFrom(st.st_mtim);
  if (!S_ISDIR(st.st_mode)) {
    const ULONGLONG size = static_cast<ULONGLONG>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  std::memcpy(info, &data, sizeof(data));
  return TRUE;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !data || !*pattern) {
    SetLastError(pattern && !*pattern ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string native = NativePath(pattern);
  const size_t slash = native.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
  const std::string mask = slash == std::string::npos ? native : native.substr(slash + 1);

  DIR *dir = opendir(directory.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> names;
  while (dirent *entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (MatchesMask(mask.c_str(), name.c_str())) names.push_back(name);
  }
  closedir(dir);
  // "." and ".." first, then the rest in name order, as an NTFS folder lists them.
  std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
    const int ra = a == "." ? 0 : (a == ".." ? 1 : 2);
    const int rb = b == "." ? 0 : (b == ".." ? 1 : 2);
    if (ra != rb) return ra < rb;
    if (!EqualsNoCase(a, b)) return LessNoCase(a, b);
    return a < b;
  });

  auto state = std::make_unique<FindState>();
  for (const std::string &name : names) {
    WIN32_FIND_DATAA entry;
    if (FillFindData(directory, name, &entry)) state->entries.push_back(entry);
  }
  if (state->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = state->entries[0];
  state->next = 1;
  FindState *raw = state.release();
  std::lock_guard<std::mutex> lock(Finds().mutex);
  Finds().live.insert(raw);
  return raw;
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) {
  FindState *state = LiveFind(find);
  if (!state || !data) {
    SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (state->next >= state->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = state->entries[state->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  std::lock_guard<std::mutex> lock(Finds().mutex);
  auto *state = static_cast<FindState *>(find);
  if (!Finds().live.erase(state)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete state;
  return TRUE;
}

DWORD GetFullPathNameA(LPCSTR path, DWORD bufferLength, LPSTR buffer, LPSTR *filePart) {
  if (!path || !*path) {
    SetLastError(path ? ERROR_INVALID_NAME : ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string native = NativePath(path);
  if (native[0] != '/') {
    char *cwd = getcwd(nullptr, 0);
    if (!cwd) {
      SetLastError(ErrorFromErrno(errno));
      return 0;
    }
    native = std::string(cwd) + "/" + native;
    std::free(cwd);
  }
  const bool trailingSlash = native.back() == '/';
  // Lexical clean-up, as Windows does it: no look at the file system.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= native.size()) {
    size_t end = native.find('/', start);
    if (end == std::string::npos) end = native.size();
    const std::string part = native.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string full;
  for (const std::string &part : parts) full += "/" + part;
  if (full.empty() || trailingSlash) full += "/";

  const DWORD result = CopyOut(full, bufferLength, buffer);
  if (result == full.size() && filePart) {
    const size_t slash = full.find_last_of('/');
    *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
  }
  return result;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path || !*path) {
    SetLastError(path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string native = NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (mkdir(native.c_str(), 0777) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string native = NativePath(path);
  if (rmdir(native.c_str()) != 0) {
    if (errno != ENOTDIR) return FailOn(native);
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string native = NativePath(path);
  struct stat st {};
  if (lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(native.c_str()) != 0) return FailOn(native);
  return TRUE;
}

namespace {

// The folder that holds `path` (native form).
std::string FolderOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Puts a folder's entries on the disk; false with errno set. A file system that cannot flush a folder
// (EINVAL) has nothing to do.
bool FlushFolder(const std::string &folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  close(fd);
  errno = error;
  return ok;
}

bool CopyFileContents(const std::string &from, const std::string &to, bool flush) {
  FILE *in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  FILE *out = std::fopen(to.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    return false;
  }
  char chunk[65536];
  bool ok = true;
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), in)) > 0) {
    if (std::fwrite(chunk, 1, n, out) != n) {
      ok = false;
      break;
    }
  }
  ok = ok && !std::ferror(in);
  if (ok && flush) ok = std::fflush(out) == 0 && fsync(fileno(out)) == 0;
  std::fclose(in);
  ok = std::fclose(out) == 0 && ok;
  if (!ok) unlink(to.c_str());
  return ok;
}

}  // namespace

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string source = NativePath(from);
  const std::string target = NativePath(to);
  struct stat st {};
  if (lstat(source.c_str(), &st) != 0) return FailOn(source);
  const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  const bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
  // A rename changes only the folders' entries, flushed here; a copy across devices was flushed itself.
  const auto moved = [&]() -> BOOL {
    if (!writeThrough) return TRUE;
    const std::string from = FolderOf(source), to = FolderOf(target);
    if (!FlushFolder(to) || (from != to && !FlushFolder(from))) return FailWithErrno();
    return TRUE;
  };
  int error;
  if (replace) {
    if (rename(source.c_str(), target.c_str()) == 0) return moved();
    error = errno;
  } else {
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return moved();
    error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // The file system cannot refuse to replace by itself.
      struct stat existing {};
      if (lstat(target.c_str(), &existing) == 0) error = EEXIST;
      else if (rename(source.c_str(), target.c_str()) == 0) return moved();
      else error = errno;
    }
  }
  if (error != EXDEV) {
    SetLastError(ErrorFromErrno(error));
    return FALSE;
  }
  if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_NOT_SAME_DEVICE);
    return FALSE;
  }
  if (!replace && access(target.c_str(), F_OK) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (!CopyFileContents(source, target, writeThrough)) return FailWithErrno();
  if (unlink(source.c_str()) != 0) return FailWithErrno();
  return moved();
}

BOOL CreateHardLinkA(LPCSTR fileName, LPCSTR existingFileName, LPSECURITY_ATTRIBUTES) {
  if (!fileName || !existingFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string link = NativePath(fileName);
  const std::string existing = NativePath(existingFileName);
  if (::link(existing.c_str(), link.c_str()) == 0) return TRUE;
  switch (errno) {
    case ENOENT: {
      // Either side may be missing; the existing file is named first.
      struct stat st {};
      SetLastError(MissingError(lstat(existing.c_str(), &st) != 0 ? existing : link));
      return FALSE;
    }
    case EXDEV: SetLastError(ERROR_NOT_SAME_DEVICE); return FALSE;
    default: return FailWithErrno();
  }
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  char *cwd = getcwd(nullptr, 0);
  if (!cwd) {
    SetLastError(ErrorFromErrno(errno));
    return 0;
  }
  const std::string current(cwd);
  std::free(cwd);
  return CopyOut(current, bufferLength, buffer);
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string native = NativePath(path);
  if (chdir(native.c_str()) != 0) {
    if (errno != ENOTDIR) return FailOn(native);
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  return TRUE;
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
  std::string directory;
  for (const char *name : {"TMPDIR", "TMP", "TEMP"}) {
    const char *value = std::getenv(name);
    if (value && *value) {
      directory = NativePath(value);
      break;
    }
  }
  if (directory.empty()) directory = "/tmp";
  if (directory.back() != '/') directory += '/';
  return CopyOut(directory, bufferLength, buffer);
}
