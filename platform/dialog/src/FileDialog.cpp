// GetOpenFileNameA: the answer of a test's hook, else the GTK chooser on a display.
#include <cstring>

#include "GtkView.h"
#include "commdlg.h"
#include "fernmoor_dialog.h"

namespace fernmoor::dialog {

namespace {

OpenFileNameHook &FileHook() {
  static OpenFileNameHook hook;
  return hook;
}

DWORD g_lastError = 0;

}  // namespace

void SetOpenFileNameHook(OpenFileNameHook hook) { FileHook() = std::move(hook); }

BOOL SetChosenFiles(OPENFILENAMEA *ofn, const std::string &folder, const std::vector<std::string> &names) {
  if (!ofn || !ofn->lpstrFile || names.empty()) return FALSE;
  std::string buffer;
  // One file is stored as a single path: "/tmp" and "x.txt" give "/tmp/x.txt" with nFileOffset 5.
  // Several are stored as the folder and then each name, all ended by a zero: for "/home/a" the
  // first name starts at 8. One more zero closes the list.
  if (names.size() == 1 || !(ofn->Flags & OFN_ALLOWMULTISELECT)) {
    buffer = folder.empty() ? names[0] : folder + (folder.back() == '/' ? "" : "/") + names[0];
    buffer.push_back('\0');
  } else {
    buffer = folder;
    buffer.push_back('\0');
    for (const std::string &name : names) {
      buffer += name;
      buffer.push_back('\0');
    }
  }
  buffer.push_back('\0');
  // The size counts the closing zeros as well. If it does not fit, the caller's buffer is left
  // untouched.
  if (buffer.size() > ofn->nMaxFile) {
    g_lastError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, buffer.data(), buffer.size());
  ofn->nFileOffset = static_cast<WORD>(names.size() == 1 ? buffer.find_last_of('/') + 1 : folder.size() + 1);
  return TRUE;
}

}  // namespace fernmoor::dialog

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
  using namespace fernmoor::dialog;
  // Reset first, so that a cancelled chooser leaves 0 and can be told from an error.
  g_lastError = 0;
  if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != 76 && ofn->lStructSize != 88)) {
    g_lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  // A hook takes the place of the chooser entirely, and its answer is returned as it is.
  if (FileHook()) return FileHook()(ofn);
  std::string folder;
  std::vector<std::string> names;
  if (!detail::ChooseFiles(ofn->hwndOwner, (ofn->Flags & OFN_ALLOWMULTISELECT) != 0, folder, names)) return FALSE;
  return SetChosenFiles(ofn, folder, names);
}

DWORD CommDlgExtendedError() { return fernmoor::dialog::g_lastError; }
