/*
 * Replaces a file while keeping its earlier contents as numbered backups, 1 being the newest.
 * ReplaceWithBackups first writes the new text to a temporary file, then moves the backups up by
 * one, makes the current file backup 1, and finally renames the temporary file over the current
 * name. File access goes through IFileOps, which CSystemFileOps implements with Windows calls; its
 * Rename, Link, Copy and Remove return an error code, with ERROR_SUCCESS for success.
 */
#include "Engine/Tuning/BackupRotation.h"

#include <algorithm>
#include <string>

#include <windows.h>

#include "Engine/Utils/StringFormat.h"

namespace TuningFiles {
namespace {

class CSystemFileOps final : public IFileOps {
public:
  bool WriteWhole(const std::string &path, std::string_view data) override {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      return false;
    }
    bool ok = true;
    const char *p = data.data();
    std::size_t left = data.size();
    while (ok && left > 0) {
      // WriteFile takes a 32-bit count, so larger data goes out in chunks of at most 1 GiB.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
      DWORD written = 0;
      ok = WriteFile(file, p, chunk, &written, nullptr) && written == chunk;
      p += written;
      left -= written;
    }
    // The data must be on the disk before the caller renames this file over the old one.
    ok = ok && FlushFileBuffers(file);
    CloseHandle(file);
    return ok;
  }

  DWORD Rename(const std::string &from, const std::string &to) override {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? ERROR_SUCCESS
                                                                                                     : GetLastError();
  }

  DWORD Link(const std::string &from, const std::string &to) override {
    return CreateHardLinkA(to.c_str(), from.c_str(), nullptr) ? ERROR_SUCCESS : GetLastError();
  }

  DWORD Copy(const std::string &from, const std::string &to) override {
    const HANDLE file = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      return GetLastError();
    }
    std::string contents;
    char buffer[65536];
    for (;;) {
      DWORD read = 0;
      if (!ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        return error;
      }
      if (read == 0) {
        break;
      }
      contents.append(buffer, read);
    }
    // The source is read whole and closed before the target is opened.
    CloseHandle(file);
    if (WriteWhole(to, contents)) {
      return ERROR_SUCCESS;
    }
    const DWORD error = GetLastError();
    // A short write need not set an error code, and returning zero would tell the caller that the
    // copy worked.
    return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
  }

  DWORD Remove(const std::string &path) override { return DeleteFileA(path.c_str()) ? ERROR_SUCCESS : GetLastError(); }
};

// A missing source is no failure: there is nothing to keep.
bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }
bool Fails(DWORD error) { return error != ERROR_SUCCESS && !Missing(error); }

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
  DWORD error = ops.Rename(BackupName(fileName, BACKUP_COUNT - 1), BackupName(fileName, BACKUP_COUNT));
  if (Missing(error)) {
    // With nothing to move into the last place, the backup there is still dropped, as a rotation
    // would have done.
    ops.Remove(BackupName(fileName, BACKUP_COUNT));
  } else if (error != ERROR_SUCCESS) {
    return fail();
  }
  // Goes from the older backups to the newer ones. With a count of 3, the step above moves .bak2
  // to .bak3 and this loop moves .bak1 to .bak2, which frees .bak1. A gap in the numbers does not
  // stop it.
  for (int n = BACKUP_COUNT - 2; n >= 1; --n) {
    if (Fails(ops.Rename(BackupName(fileName, n), BackupName(fileName, n + 1)))) {
      return fail();
    }
  }

  // The current file becomes backup 1 without leaving its name, so the name is never empty.
  const std::string newest = BackupName(fileName, 1);
  // A hard link gives the old contents a second name. The final rename replaces the first name,
  // and backup 1 goes on holding the old data.
  error = ops.Link(fileName, newest);
  if (Fails(error)) {
    // Linking can fail where the file system has no hard links, so a full copy takes its place. A
    // missing current file skips this and leaves no backup 1.
    ops.Remove(newest);
    error = ops.Copy(fileName, newest);
  }
  if (Fails(error)) {
    return fail();
  }

  // Written through: the new file is under the name on the disk when this returns.
  if (ops.Rename(temporary, fileName) != ERROR_SUCCESS) {
    return fail();
  }
  return true;
}

} // namespace TuningFiles
