// The platform's own side of the dialog family (not a Windows interface): what a user does to a dialog's
// controls, for tests that drive dialogs without a display, and the dialog's picture as GTK draws it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "commdlg.h"
#include "windows.h"

namespace fernmoor::dialog {

// Called inside DialogBoxParamA once the dialog is initialised (and shown, where there is a display), for every
// dialog, nested ones included; null removes it. A test scripts the dialog here and ends it with a button.
using DialogShownHook = std::function<void(HWND dialog)>;
void SetDialogShownHook(DialogShownHook hook);

// Answers GetOpenFileNameA instead of a file chooser: fills the buffer as the chooser would (SetChosenFiles)
// and returns TRUE, or returns FALSE as a cancelled chooser. Null removes it.
using OpenFileNameHook = std::function<BOOL(OPENFILENAMEA *ofn)>;
void SetOpenFileNameHook(OpenFileNameHook hook);
// Writes the chooser's answer into the caller's buffer: one path alone, or the folder and several names.
// FALSE (and FNERR_BUFFERTOOSMALL) when it does not fit.
BOOL SetChosenFiles(OPENFILENAMEA *ofn, const std::string &folder, const std::vector<std::string> &names);

// What a user does; each goes through the same steps as the widget's own signal. False when the control is
// missing, disabled or of another kind.
bool ClickControl(HWND dialog, int id);                       // a button (an auto check box toggles first)
bool ChooseComboItem(HWND dialog, int id, int index);         // selection, then CBN_SELCHANGE and CBN_SELENDOK
bool DragSlider(HWND dialog, int id, int position);           // position, then WM_HSCROLL TB_THUMBTRACK
bool SelectListItems(HWND dialog, int id, const std::vector<int> &items);  // exactly these selected
bool ClickLink(HWND dialog, int id);                          // WM_NOTIFY NM_CLICK
bool CloseDialog(HWND dialog);                                // the title bar's close button: WM_CLOSE

// Texts of a combo box's or list view's items, in order.
std::vector<std::string> ControlItems(HWND dialog, int id);

// True while the dialog is shown through GTK widgets on a display.
bool HasView(HWND dialog);
// Draws the dialog's widgets into a PNG file of the dialog's size. False without a view or when writing fails.
bool SaveDialogPicture(HWND dialog, const std::string &pngPath);

}  // namespace fernmoor::dialog
