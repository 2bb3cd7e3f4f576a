// The control model: every control is a child window of the user family whose state (check, items, selection,
// range, position) lives here and changes only through its messages. The GTK view shows this state and turns
// the user's actions into the same steps that the test helpers take.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

namespace fernmoor::dialog::detail {

enum class ControlKind { Static, PushButton, CheckBox, GroupBox, ComboBox, Trackbar, ListView, Link };

struct ControlState {
  ControlKind kind = ControlKind::Static;
  HWND hwnd = nullptr;
  HWND dialog = nullptr;
  int id = 0;
  DWORD style = 0;
  RECT pixels{};  // in the dialog's client area
  int check = BST_UNCHECKED;
  std::vector<std::string> items;
  std::vector<LPARAM> itemData;
  std::vector<bool> selected;  // list view items
  int current = -1;            // combo box selection
  int rangeMin = 0;
  int rangeMax = 100;
  int position = 0;
  int columnWidth = 0;
};

// Registers the control classes with the user family once.
void RegisterControlClasses();
ControlKind KindOf(const std::string &className, DWORD style);

// The state of a control window, or null; the pointer stays valid until the control is destroyed.
ControlState *FindControl(HWND control);
ControlState *FindControl(HWND dialog, int id);
std::vector<ControlState *> ControlsOf(HWND dialog);

// The user's actions, sent on to the dialog as Windows would send them; the view and the test helpers call these.
bool UserClick(ControlState &control);
bool UserChoose(ControlState &control, int index);
bool UserSlide(ControlState &control, int position);
bool UserSelect(ControlState &control, const std::vector<int> &items);
bool UserLink(ControlState &control);

// Called after every user action, so that the view shows what the dialog made of it.
void SetAfterUserAction(std::function<void(HWND dialog)> refresh);

// The pixel width of a text in the dialog font, as a list view measures it.
int TextWidth(const std::string &text);

}  // namespace fernmoor::dialog::detail
