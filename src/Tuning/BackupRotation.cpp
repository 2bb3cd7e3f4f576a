#include "Engine/Tuning/BackupRotation.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "Engine/Utils/StringFormat.h"

namespace TuningFiles {
namespace {

class CSystemFileOps final : public IFileOps {
public:
  bool WriteWhole(const std::string &path, std::string_view data) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      return false;
    }
    bool ok = true;
    const char *p = data.data();
    std::size_t left = data.size();
    while (ok && left > 0) {
      const ssize_t n = ::write(fd, p, left);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        ok = false;
        break;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) {
      ok = false;
    }
    if (::close(fd) != 0) {
      ok = false;
    }
    return ok;
  }

  int Rename(const std::string &from, const std::string &to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int Link(const std::string &from, const std::string &to) override {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int Copy(const std::string &from, const std::string &to) override {
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      return errno;
    }
    std::string contents;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof(buffer));
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n < 0) {
        const int error = errno;
        ::close(fd);
        return error;
      }
      if (n == 0) {
        break;
      }
      contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return WriteWhole(to, contents) ? 0 : EIO;
  }

  int Remove(const std::string &path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

  void SyncDirectoryOf(const std::string &path) override {
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
};

bool Fails(int error) { return error != 0 && error != ENOENT; }

} // namespace

IFileOps &SystemFileOps() {
  static CSystemFileOps ops;
  return ops;
}

std::string BackupName(const std::string &fileName, int n) { return StringFormat("%s.bak%i", fileName.c_str(), n); }

bool ReplaceWithBackups(const std::string &fileName, std::string_view text, IFileOps &ops) {
  const std::string temporary = fileName + ".tmp";
  if (!ops.WriteWhole(temporary, text)) {
    ops.Remove(temporary);
    return false;
  }
  const auto fail = [&] {
    ops.Remove(temporary);
    return false;
  };

  // Every rename lands on a name that the step before has just emptied, so a failed step overwrites
  // nothing; the rotation stops at the first one.
  int error = ops.Rename(BackupName(fileName, BACKUP_COUNT - 1), BackupName(fileName, BACKUP_COUNT));
  if (error == ENOENT) {
    ops.Remove(BackupName(fileName, BACKUP_COUNT));
  } else if (error != 0) {
    return fail();
  }
  for (int n = BACKUP_COUNT - 2; n >= 1; --n) {
    if (Fails(ops.Rename(BackupName(fileName, n), BackupName(fileName, n + 1)))) {
      return fail();
    }
  }

  // The current file becomes backup 1 without leaving its name, so the name is never empty.
  const std::string newest = BackupName(fileName, 1);
  error = ops.Link(fileName, newest);
  if (error != 0 && error != ENOENT) {
    ops.Remove(newest);
    error = ops.Copy(fileName, newest);
  }
  if (Fails(error)) {
    return fail();
  }

  if (ops.Rename(temporary, fileName) != 0) {
    return fail();
  }
  ops.SyncDirectoryOf(fileName);
  return true;
}

} // namespace TuningFiles
