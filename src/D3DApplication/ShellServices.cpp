#include "D3DApplication/ShellServices.h"

#include <cstdlib>

#include "Engine/Utils/Log.h"

namespace ShellServices {

bool TakeScreenshot(UINT, int, IDirect3DDevice9 *, const std::string &) {
  CLog::Print("Screenshots are not available in this build\n");
  return false;
}

void InstallCrashHandling(const std::string &) {}

void RunErrorReport(const std::string &, const std::string &) { std::exit(0); }

}  // namespace ShellServices
