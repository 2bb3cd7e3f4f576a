/*
 * Maps an error code to the text of its message box and builds the full message. GetErrorText
 * picks the text and marks whether it is to be translated; ComposeErrorMessage runs marked texts
 * through the caller's translate function and adds the closing sentence.
 */
#include "D3DApplication/ErrorMessages.h"

#include <d3d9.h>

// The header's extern declarations give these constants external linkage; without that include, a
// const at namespace scope would stay private to this source file.
const char *const PRODUCT_HELP_PAGE = "https://fernmoor.example/help";
const char *const PRODUCT_SUPPORT_MAIL = "support@fernmoor.example";

ErrorText GetErrorText(HRESULT code) {
  // HRESULT is signed and failure codes are negative, so the code is compared as unsigned to match
  // the labels.
  switch (static_cast<DWORD>(code)) {
    case 0x8007000Eu: return {"Not enough memory.", true};
    case 0x82000001u:
      return {"Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
              "installed on your\nsystem",
              false};
    case 0x82000003u:
      // The address is joined in before translation, so translate receives the finished sentence,
      // and a changed address changes the text it is given.
      return {std::string("Could not find any compatible Direct3D devices.\nPlease refer to ") + PRODUCT_HELP_PAGE + "/",
              true};
    case 0x82000004u:
      return {"This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
              "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.",
              false};
    case 0x82000005u:
      return {std::string("No hardware-accelerated Direct3D devices were found.\nPlease refer to ") + PRODUCT_HELP_PAGE,
              true};
    case 0x82000006u:
      return {"This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator.",
              false};
    case 0x82000007u: return {"Your Direct3D hardware accelerator cannot\nrender into a window.\n", false};
    case 0x82000008u:
      return {"Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
              "settings.\n",
              false};
    case 0x82000009u:
      return {"This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with "
              "the current desktop display\nsettings.\n",
              false};
    case 0x8200000Au:
      return {"A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).", false};
    case 0x8200000Bu: return {"Could not load required media.", false};
    case 0x8200000Cu: return {"Could not reset the Direct3D device.", false};
    case 0x8200000Du:
      return {std::string("Could not initialize wallpaper mode. Please write us at ") + PRODUCT_SUPPORT_MAIL, true};
    case 0x8876017Cu: return {"Not enough video memory for selected mode.", true};
    // Any code without a case ends here, success codes included.
    default: return {"Generic application error. Enable\ndebug output for detailed information.", false};
  }
}

std::string ComposeErrorMessage(HRESULT code, const std::function<std::string(const std::string &)> &translate) {
  const ErrorText entry = GetErrorText(code);
  std::string message = entry.translated ? translate(entry.text) : entry.text;
  message += "\n\n";
  // translate runs for this sentence whatever the code, so it must hold a callable even for
  // untranslated texts; an empty std::function would throw.
  message += translate("This screensaver will now exit.");
  return message;
}
