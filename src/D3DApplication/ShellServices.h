// Services of the player's shell that live in the report library and the screenshot: the screenshot of the "P"
// key, the crash handling and the error report.
#pragma once

#include <string>

#include <d3d9.h>

namespace ShellServices {

// Saves what the adapter shows into the user's pictures folder, named after `baseName`; false when no picture
// was saved (the failure is logged, the show goes on).
bool TakeScreenshot(UINT adapter, int multiHead, IDirect3DDevice9 *device, const std::string &baseName);

// Names the product for the crash handling and registers the application's report routines (the error report
// and the record of a sent report).
void InstallCrashHandling(const std::string &reportTitle, void (*reportError)(), void (*reportSent)());
// The fatal-signal filter that writes the dump (`buildHash` goes into it).
void InstallCrashFilter(const std::string &buildHash);

// The error-report mode: asks the user and sends the log and the dump; ends the process.
[[noreturn]] void RunErrorReport(const std::string &logPath, const std::string &dumpPath);

}  // namespace ShellServices
