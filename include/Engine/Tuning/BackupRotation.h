// Replacing a file with new contents in one atomic step while keeping numbered backups.
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

namespace TuningFiles {

// The file operations the replacement uses, so that a failure can be put at any step.
class IFileOps {
public:
  virtual ~IFileOps() = default;
  // Creates or truncates path, writes data, flushes it to the disk and closes; false on any failure.
  virtual bool WriteWhole(const std::string &path, std::string_view data) = 0;
  // The following return ERROR_SUCCESS or the system error code. A rename replaces the target and is
  // on the disk when it returns; a link gives the file `from` the second name `to`.
  virtual DWORD Rename(const std::string &from, const std::string &to) = 0;
  virtual DWORD Link(const std::string &from, const std::string &to) = 0;
  virtual DWORD Copy(const std::string &from, const std::string &to) = 0;
  virtual DWORD Remove(const std::string &path) = 0;
};

// The operations of the real file system.
IFileOps &SystemFileOps();

// Backup number n of fileName: fileName followed by ".bak" and n; 1 is the newest.
std::string BackupName(const std::string &fileName, int n);

constexpr int BACKUP_COUNT = 5;

// Writes text to fileName + ".tmp", moves the backups one place on (the oldest goes), keeps the current
// file as backup 1 and puts the new file under the name. At every moment the name holds either the old or
// the new complete file. Returns false, with the file under the name untouched, when the new file cannot be
// written or a step fails for another reason than a missing source.
bool ReplaceWithBackups(const std::string &fileName, std::string_view text, IFileOps &ops = SystemFileOps());

} // namespace TuningFiles
