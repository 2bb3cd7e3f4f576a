// The dialog on a display: one GTK 3 window with a widget per control, placed where the template puts it. The
// widgets show the control model's state and hand the user's actions to it; they own no state of their own.
#pragma once

#include <memory>
#include <string>

#include "Template.h"
#include "windows.h"

namespace fernmoor::dialog::detail {

class View {
public:
  // Null where GTK has no display (DISPLAY unset or not answering).
  static std::unique_ptr<View> Create(HWND dialog, const DialogTemplate &dialogTemplate, int width, int height);
  virtual ~View() = default;
  // Model to widgets: texts, enabled states, checks, items, selections, ranges and positions.
  virtual void Refresh() = 0;
  // Handles what GTK has waiting, or waits a little for it.
  virtual void Iterate() = 0;
  virtual bool SavePicture(const std::string &pngPath) = 0;
};

// GetOpenFileNameA's chooser on the display; false when cancelled or without a display.
bool ChooseFiles(HWND owner, bool multiple, std::string &folder, std::vector<std::string> &names);

}  // namespace fernmoor::dialog::detail
