// The screensaver module's entry: the command line decides the mode, and each mode runs to its end.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "Engine/Report/UsageReports.h"
#include "Engine/Utils/Log.h"
#include "ModuleLanguages.h"
#include "ModuleNames.h"
#include "PlayerStart.h"
#include "PreviewWnd.h"
#include "ScreensaverCommand.h"
#include "SettingsDlg.h"

namespace {

// CoInitializeSecurity has to follow CoInitializeEx and can succeed only once per process, so this
// runs once, before other COM work. The CoUninitialize calls in WinMain are its counterpart.
void InitializeCom() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                       EOAC_NONE, nullptr);
}

void InitializeWindows() {
  InitializeCom();
  DefWindowProcA(nullptr, 0, 0, 0);
  // The bar classes (toolbar, status bar, trackbar, tooltip) must be registered before a dialog
  // whose template uses one is created, or the creation fails.
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
}

// Built on first use, so the other modes never construct it. It is destroyed at process exit,
// after WinMain has called CoUninitialize, so its destructor must not depend on COM.
CSettingsDlg &SettingsDialog() {
  static CSettingsDlg dialog;
  return dialog;
}

void ChangePassword() {
  // Windows keeps the screensaver's password with the user's logon; this platform has no such request.
  using PwdChangePassword = DWORD(WINAPI *)(LPCSTR, HWND, DWORD, void *);
  if (HMODULE mpr = LoadLibraryA("MPR.DLL")) {
    if (auto change = reinterpret_cast<PwdChangePassword>(reinterpret_cast<void (*)()>(GetProcAddress(mpr, "PwdChangePasswordA"))))
      change("SCRSAVE", nullptr, 0, nullptr);
    FreeLibrary(mpr);
    return;
  }
  CLog::Print("The screensaver password cannot be changed on this system: there is no password request.\n");
  MessageBoxA(nullptr, "The screensaver password cannot be changed on this system.", PRODUCT_NAME, MB_ICONINFORMATION);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The full command line is used, because the parser skips the program name itself; WinMain's own
  // argument comes without it.
  const ScreensaverCommand command = ParseScreensaverCommandLine(GetCommandLineA());
  switch (command.mode) {
    case ScreensaverMode::Settings: {
      InitializeWindows();
      // The window number is 32 bits wide and is widened through UINT_PTR to handle size. A zero
      // becomes a null owner.
      SettingsDialog().DoModal(reinterpret_cast<HWND>(static_cast<UINT_PTR>(command.window)), 0);
      // The client's "end" while the internet library is still there.
      ReleaseSettingsAnalytics();
      CoUninitialize();
      return 0;
    }
    case ScreensaverMode::Preview: {
      InitializeWindows();
      const int code = RunPreview(instance, reinterpret_cast<HWND>(static_cast<UINT_PTR>(command.window)));
      CoUninitialize();
      return code;
    }
    // Starts the player without COM or common controls, which only the settings and preview modes
    // set up.
    case ScreensaverMode::Run: RunPlayer(); return 0;
    case ScreensaverMode::Exit: return 0;
    case ScreensaverMode::ChangePassword: ChangePassword(); return 0;
  }
  return 0;
}

// Entry for a console build. The third argument has no effect, since WinMain leaves it unnamed and
// asks Windows for the line again.
int main() { return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT); }
