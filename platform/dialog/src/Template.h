// A dialog template: the RT_DIALOG resource's text, one statement a line:
//   DIALOG x y width height            (dialog units)
//   STYLE name...  /  EXSTYLE name...  (Windows' style names)
//   CAPTION "text"  /  FONT points "face"
//   CONTROL id class "text" x y width height style-name...
// Texts are in double quotes, a doubled quote standing for one; "#" starts a comment line.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace fernmoor::dialog::detail {

struct ControlTemplate {
  int id = -1;
  std::string className;
  std::string text;
  RECT units{};  // left, top, width, height in dialog units (right and bottom hold width and height)
  DWORD style = 0;
};

struct DialogTemplate {
  RECT units{};
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string caption;
  int fontPoints = 8;
  std::string fontFace = "MS Shell Dlg";
  std::vector<ControlTemplate> controls;
};

// False, with the line and the reason in `error`, for a malformed template.
bool ParseDialogTemplate(const std::string &text, DialogTemplate &out, std::string &error);

// Dialog units to pixels for the 8-point dialog font: 4 horizontal units a character of 6 pixels, 8 vertical
// units a line of 13 pixels, as Windows reckons them for "MS Shell Dlg" at 96 dots per inch.
inline int UnitsToPixelsX(int units) { return (units * 6 + 2) / 4; }
inline int UnitsToPixelsY(int units) { return (units * 13 + 4) / 8; }

}  // namespace fernmoor::dialog::detail
