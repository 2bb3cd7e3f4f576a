// Whole files through the system's file calls (so Windows paths work), for the report's attachments and copies.
#pragma once

#include <string>

namespace ReportFiles {

// False when the file cannot be opened or read.
bool Read(const std::string &path, std::string &bytes);
// Creates or replaces the file; false when it cannot be written whole.
bool Write(const std::string &path, const std::string &bytes);

}  // namespace ReportFiles
