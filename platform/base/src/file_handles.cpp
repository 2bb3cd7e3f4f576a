// File handles over POSIX descriptors: CreateFileA, ReadFile, WriteFile, FlushFileBuffers. They live in
// the kernel handle table, so CloseHandle closes them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "internal.h"
#include "kernel_object.h"
#include "synchapi.h"
#include "winbase.h"

using namespace fernmoor_platform;

namespace {

class File final : public fernmoor::base::KernelObject {
 public:
  File(int fd, DWORD access) : fd(fd), access(access) {}
  ~File() override { close(fd); }
  // No I/O is ever pending on a synchronous file.
  bool Signalled() const override { return true; }
  const int fd;
  const DWORD access;
};

// The file of a live handle with a reference held, or null with ERROR_INVALID_HANDLE.
class FileRef {
 public:
  explicit FileRef(HANDLE handle) {
    fernmoor::base::KernelObject *object = fernmoor::base::RefHandle(handle);
    if (!object) return;
    file_ = dynamic_cast<File *>(object);
    if (!file_) {
      object->Unref();
      SetLastError(ERROR_INVALID_HANDLE);
    }
  }
  ~FileRef() {
    if (file_) file_->Unref();
  }
  FileRef(const FileRef &) = delete;
  FileRef &operator=(const FileRef &) = delete;
  File *operator->() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }

 private:
  File *file_ = nullptr;
};

// Windows names a full disk apart from other write faults.
DWORD WriteError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EIO: return ERROR_WRITE_FAULT;
    default: return ErrorFromErrno(error);
  }
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Checks what a synchronous ReadFile or WriteFile is given.
bool CheckTransfer(const FileRef &file, DWORD needed, const void *buffer, DWORD count, LPDWORD done,
                   LPOVERLAPPED overlapped) {
  if (done) *done = 0;
  if (!file) return false;
  if (overlapped || !done || (!buffer && count)) return Fail(ERROR_INVALID_PARAMETER);
  if (!(file->access & needed)) return Fail(ERROR_ACCESS_DENIED);
  return true;
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
  if (!fileName || templateFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (std::strcmp(fileName, "\\\\.\\LCD") == 0) return fernmoor::base::OpenMonitorDevice();
  const bool read = (desiredAccess & GENERIC_READ) != 0, write = (desiredAccess & GENERIC_WRITE) != 0;
  int flags = (read && write) ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  flags |= O_CLOEXEC;
  switch (creationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  const std::string native = NativePath(fileName);
  struct stat before {};
  const bool existed = stat(native.c_str(), &before) == 0;
  if (existed && S_ISDIR(before.st_mode)) {
    SetLastError(creationDisposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd;
  do fd = open(native.c_str(), flags, mode);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) SetLastError(MissingError(native));
    else if (error == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else SetLastError(ErrorFromErrno(error));
    return INVALID_HANDLE_VALUE;
  }
  const bool opensExisting = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
  SetLastError(opensExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return fernmoor::base::MakeHandle(new File(fd, desiredAccess));
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
  const FileRef file(handle);
  if (!CheckTransfer(file, GENERIC_READ, buffer, bytesToRead, bytesRead, overlapped)) return FALSE;
  auto *p = static_cast<char *>(buffer);
  DWORD done = 0;
  while (done < bytesToRead) {
    const ssize_t n = read(file->fd, p + done, bytesToRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *bytesRead = done;
      return Fail(ErrorFromErrno(errno));
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  *bytesRead = done;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
  const FileRef file(handle);
  if (!CheckTransfer(file, GENERIC_WRITE, buffer, bytesToWrite, bytesWritten, overlapped)) return FALSE;
  const auto *p = static_cast<const char *>(buffer);
  DWORD done = 0;
  while (done < bytesToWrite) {
    const ssize_t n = write(file->fd, p + done, bytesToWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *bytesWritten = done;
      return Fail(n < 0 ? WriteError(errno) : ERROR_WRITE_FAULT);
    }
    done += static_cast<DWORD>(n);
  }
  *bytesWritten = done;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  const FileRef file(handle);
  if (!file) return FALSE;
  if (!(file->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  int result;
  do result = fsync(file->fd);
  while (result != 0 && errno == EINTR);
  return result == 0 ? TRUE : Fail(WriteError(errno));
}
