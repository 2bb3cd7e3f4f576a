// Helpers of the tuning tests: reading what the tuning code logged, private temporary directories.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../Support/LogMark.h"

// Everything the main log received after construction.
using LogCapture = LogMark;

// A directory of its own for one test case, removed afterwards.
class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fernmoor-tuning-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
    }
    m_Path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  std::string operator/(const std::string &name) const { return (m_Path / name).string(); }
  const std::filesystem::path &Path() const { return m_Path; }

private:
  std::filesystem::path m_Path;
};

inline std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::string &path, const std::string &contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}
