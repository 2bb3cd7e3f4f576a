/*
 * Passes the shell's requests on to the screenshot code and the crash reporter, and turns a failed
 * screenshot into a log line and a false result.
 */
#include "D3DApplication/ShellServices.h"

#include <exception>

#include "D3DApplication/D3DApplication.h"
#include "D3DApplication/Screenshot.h"
#include "Engine/Report/CrashReporter.h"
#include "Engine/Utils/Log.h"

namespace ShellServices {

bool TakeScreenshot(UINT adapter, int multiHead, IDirect3DDevice9 *device, const std::string &baseName) {
  try {
    // The null path makes Save pick the next free numbered name.
    Screenshot::Save(adapter, multiHead, device, baseName.c_str(), nullptr);
    return true;
  } catch (const std::exception &error) {
    // A picture that could not be taken is not worth ending the show for.
    CLog::Print("ERROR: %s\n", error.what());
    return false;
  }
}

void InstallCrashHandling(const std::string &reportTitle, void (*reportError)(), void (*reportSent)()) {
  CrashReporter::SetReportTitle(reportTitle);
  CrashReporter::SetReportSentHook(reportSent);
  CrashReporter::SetErrorReportHook(reportError);
  // The same routine is registered with the crash reporter and with the application frame, so
  // errors from either side reach one report.
  CD3DApplication::SetErrorHook(reportError);
}

void InstallCrashFilter(const std::string &buildHash) {
  // The hash is set before the filter is installed, so it is already known when the filter becomes
  // active.
  CrashReporter::SetBuildHash(buildHash);
  CrashReporter::Install();
}

void RunErrorReport(const std::string &logPath, const std::string &dumpPath) {
  CrashReporter::ShowAndSend({logPath, dumpPath});
}

}  // namespace ShellServices
