// Each test of the module runs on a registry, a program-files folder and a window folder of its own, with
// message boxes answered (and recorded) by the test.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <fernmoor_dialog.h>
#include <fernmoor_user.h>

#include "../Support/TempDir.h"
#include "Engine/Utils/RegistryHelpers.h"
#include "Settings/ModuleNames.h"

struct ShownBox {
  std::string text;
  std::string caption;
  UINT type;
};

class ModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("FERNMOOR_REGISTRY_DIR", (m_Dir / "registry").c_str(), 1);
    setenv("FERNMOOR_PROGRAM_FILES", (m_Dir / "programs").c_str(), 1);
    m_Dir.Write("programs/.keep", "");
    fernmoor::platform::SetMessageBoxHook([this](const std::string &text, const std::string &caption, UINT type) {
      m_Boxes.push_back({text, caption, type});
      return IDOK;
    });
  }
  void TearDown() override {
    fernmoor::platform::SetMessageBoxHook(nullptr);
    fernmoor::dialog::SetDialogShownHook(nullptr);
    fernmoor::dialog::SetOpenFileNameHook(nullptr);
    unsetenv("FERNMOOR_REGISTRY_DIR");
    unsetenv("FERNMOOR_PROGRAM_FILES");
  }

  static void SetMachineValue(const char *key, const char *name, const std::string &text) {
    ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, key, name, text, true), S_OK);
  }
  static std::string MachineValue(const char *key, const char *name) {
    std::string text;
    ReadRegistryString(HKEY_LOCAL_MACHINE, key, name, text, true);
    return text;
  }
  static std::string Setting(const char *name) { return MachineValue(SETTINGS_KEY, name); }

  // Makes the machine hive unwritable: a folder where its file would be.
  void BreakMachineHive() {
    m_Dir.Write("registry/local_machine.reg/keep", "");
  }

  TempDir m_Dir;
  std::vector<ShownBox> m_Boxes;
};
