// Services of the player's shell that live elsewhere: the screenshot of the "P" key, the crash handling and
// the error report. Until they are built these forms do nothing and say so where the user would see it.
#pragma once

#include <string>

#include <d3d9.h>

namespace ShellServices {

// Saves what the adapter shows into the user's pictures folder, named after the product; false when no
// picture was saved (the failure is logged, the show goes on).
bool TakeScreenshot(UINT adapter, int multiHead, IDirect3DDevice9 *device, const std::string &productName);

// Installs the handling of a crash; `reportTitle` names the product in the report.
void InstallCrashHandling(const std::string &reportTitle);

// The error-report mode: asks the user and sends the log and the dump; ends the process.
[[noreturn]] void RunErrorReport(const std::string &logPath, const std::string &dumpPath);

}  // namespace ShellServices
