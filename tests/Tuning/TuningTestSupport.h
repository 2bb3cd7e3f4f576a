// Helpers of the tuning tests: reading what the tuning code logged, private temporary directories.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../Support/LogMark.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"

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

// A disk directory at the front of the main storage for the life of the object.
class MountedDir {
public:
  explicit MountedDir(const TempDir &dir) {
    m_Storage.SetDirectory(dir.Path().string());
    Storage::CMainStorage::Instance()->AddStorage(&m_Storage, true);
  }
  ~MountedDir() { Storage::CMainStorage::Instance()->RemoveStorage(&m_Storage); }
  MountedDir(const MountedDir &) = delete;
  MountedDir &operator=(const MountedDir &) = delete;

private:
  Storage::CDiskStorage m_Storage;
};

// Every leaf below the branch that is not hidden counts as asked for by the program.
inline void UseAll(TuningControl &tuning, const TuningControl::CBranch &branch, const std::string &prefix) {
  for (const auto &sub : branch.Branches()) {
    UseAll(tuning, sub, prefix.empty() ? sub.Name() : prefix + "." + sub.Name());
  }
  for (const auto &leaf : branch.Leaves()) {
    if (!leaf.IsHidden()) {
      tuning.Use(prefix.empty() ? leaf.Name() : prefix + "." + leaf.Name());
    }
  }
}

// Descriptions of the parameter line forms that the writer and the loaders are tested over.
struct LineFormDescriptions {
  using Desc = TuningControl::ParameterDescription;
  LineFormDescriptions() {
    range.stepExponent = -2;  // step 0.01
    range.hasMin = true;
    range.hasMax = true;
    range.max = 1.0f;
    range.precision = -3;
    minOnly.type = TuningControl::ValueType::Int;
    minOnly.stepExponent = 1;
    minOnly.hasMin = true;
    maxOnly.hasMax = true;
    maxOnly.max = 2.5f;
    boolean.type = TuningControl::ValueType::Bool;
    vector.isVector = true;
    hidden.hidden = true;
    bigStep.stepExponent = 3;
  }
  Desc range, minOnly, maxOnly, boolean, vector, hidden, bigStep;
};
