// A private temporary directory per test case, removed at the end.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

// Gives a test its own directory, which exists from construction until the object is destroyed.
// The constructor creates it under the system's temporary path, with the running test's name in it
// when there is one. Names given to the other methods are joined to that path with a slash.
// Copying is deleted because two owners would remove the same tree.
class TempDir {
 public:
  TempDir() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string pattern = (std::filesystem::temp_directory_path() /
                           (std::string("fernmoor-") + (info ? info->name() : "test") + "-XXXXXX"))
                              .string();
    // mkdtemp replaces the six X characters inside pattern itself, so pattern holds the real path
    // only after this call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &Path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

  void Write(const std::string &name, const std::string &content) const {
    std::ofstream out(*this / name, std::ios::binary);
    out << content;
  }
  std::string Read(const std::string &name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};
