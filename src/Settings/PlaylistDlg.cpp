/*
 * Edits a list of music files that is shown in a list view and kept in m_Entries. The two run in
 * parallel: row i shows entry i, so an insertion or removal has to be made in both. OnInitDialog
 * fills them from the registry, the Add and Remove buttons change them in memory, and OnOK alone
 * writes the result back, so Cancel or closing the window drops the changes.
 */
#include "PlaylistDlg.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

#include "Engine/Utils/RegistryHelpers.h"
#include "ModuleLanguages.h"
#include "ModuleNames.h"

namespace {

constexpr DWORD FILE_BUFFER = 65535;

// Appends one pair in the form the file dialog expects, each string ended by a zero. The zeros are
// pushed singly because appending a C string leaves its terminator out.
void AppendFilter(std::string &filter, const std::string &description, const char *pattern) {
  filter += description;
  filter.push_back('\0');
  filter += pattern;
  filter.push_back('\0');
}

}  // namespace

CPlaylistDlg::CPlaylistDlg(std::string productName) : CModalDialog(IDD_PLAYLIST), m_ProductName(std::move(productName)) {}

bool CPlaylistDlg::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM, INT_PTR &result) {
  switch (message) {
    case WM_INITDIALOG: result = OnInitDialog(); return true;
    case WM_CLOSE: EndDialog(0); return true;
    case WM_COMMAND:
      // Button clicks have notification code 0; other notifications from controls are left to the
      // default handling.
      if (HIWORD(wParam) != 0) return false;
      switch (LOWORD(wParam)) {
        case IDC_PLAYLIST_ADD: OnAdd(); return true;
        case IDC_PLAYLIST_REMOVE: OnRemove(); return true;
        case IDOK: OnOK(); return true;
        case IDCANCEL: EndDialog(0); return true;
        default: return false;
      }
    default: return false;
  }
}

// Call this before adding the text to m_Entries: the current count is the index the new entry is
// about to get. The cast is sound because the list view only reads the text during insertion.
void CPlaylistDlg::InsertItem(const std::string &text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = static_cast<int>(m_Entries.GetCount());
  item.pszText = const_cast<char *>(text.c_str());
  SendMessageA(m_ListView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

BOOL CPlaylistDlg::OnInitDialog() {
  m_ListView = GetDlgItem(IDC_PLAYLIST);
  // The trailing blanks only widen the measured header, so that the column has room for long
  // paths.
  std::string header = "FileName" + std::string(98, ' ');
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = static_cast<int>(SendMessageA(m_ListView, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(header.c_str()))) + 15;
  column.pszText = header.data();
  SendMessageA(m_ListView, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));

  std::string stored;
  ReadRegistryString(HKEY_LOCAL_MACHINE, (PRODUCT_KEY_PREFIX + m_ProductName).c_str(), "PlayList", stored, true);
  m_Entries.Parse("", stored);
  // InsertItem would not do here: m_Entries is already full, so with three stored entries it would
  // ask for row 3 each time instead of 0, 1 and 2.
  for (unsigned i = 0; i < m_Entries.GetCount(); ++i) {
    const std::string entry = m_Entries.GetAt(static_cast<int>(i));
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<char *>(entry.c_str());
    SendMessageA(m_ListView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  // Selected before the translation, so that the dialog's texts are looked up in this block.
  ModuleLanguages().SelectTextBlock(SETTINGS_TEXT_BLOCK);
  TranslateDialog(m_hWnd);
  return TRUE;
}

void CPlaylistDlg::OnAdd() {
  std::string filter;
  AppendFilter(filter, Tr("All supported files") + " (*.m3u,*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid)",
               "*.m3u;*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid");
  AppendFilter(filter, Tr("Playlist Files") + " (*.m3u,*.pls)", "*.m3u;*.pls");
  AppendFilter(filter, "MP3 (*.mp3)", "*.mp3");
  AppendFilter(filter, "Windows Media Audio (*.wma)", "*.wma");
  AppendFilter(filter, "Advanced Audio Coding (*.aac)", "*.aac");
  AppendFilter(filter, "Ogg Vorbis (*.ogg)", "*.ogg");
  AppendFilter(filter, "Advanced Audio Coding (*.m4a)", "*.m4a");
  AppendFilter(filter, "FLAC (*.flac)", "*.flac");
  AppendFilter(filter, "Windows Audio File (*.wav)", "*.wav");
  AppendFilter(filter, "MIDI File (*.mid)", "*.mid");
  // An empty string ends the filter list, hence one more zero after the last pair's own.
  filter.push_back('\0');

  // The zero fill matters twice: the dialog takes the buffer's content as the initial file name,
  // and the code below looks for a zero past the first string.
  std::vector<char> file(FILE_BUFFER, '\0');
  std::vector<char> title(261, '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = FILE_BUFFER;
  ofn.lpstrFileTitle = title.data();
  ofn.nMaxFileTitle = 261;
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT;
  ofn.lpstrDefExt = "*.*";
  // Cancelling and failing, for instance when the selection does not fit the buffer, both end here
  // with the list unchanged.
  if (!GetOpenFileNameA(&ofn)) return;

  const std::string first = file.data();
  // One file comes back as a single full path followed by a second zero. Several come as the
  // folder, then the bare names: for "C:\m", "a.mp3", "b.mp3" the first string has 4 characters
  // and position 5 holds the "a", so the loop below is used.
  if (file[first.size() + 1] == '\0') {
    AddPath(first);
    return;
  }
  std::string folder = first;
  // A drive's root such as "C:\" already ends in a separator; other folders come without one.
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += "\\";
  for (size_t at = first.size() + 1; at < file.size() && file[at] != '\0';) {
    const std::string name = file.data() + at;
    AddPath(folder + name);
    at += name.size() + 1;
  }
}

// A name ending in "m3u" is replaced by the entries read from it; other files, "pls" playlists
// included, are added as one path. The size test keeps size() - 3 from wrapping around on short
// names.
void CPlaylistDlg::AddPath(const std::string &path) {
  if (path.size() >= 3 && path.compare(path.size() - 3, 3, "m3u") == 0) {
    PathListFile playlist;
    playlist.ReadFile(path);
    for (unsigned i = 0; i < playlist.GetCount(); ++i) {
      const std::string entry = playlist.GetAt(static_cast<int>(i));
      InsertItem(entry);
      m_Entries.Add(entry);
    }
    return;
  }
  InsertItem(path);
  m_Entries.Add(path);
}

void CPlaylistDlg::OnRemove() {
  if (SendMessageA(m_ListView, LVM_GETSELECTEDCOUNT, 0, 0) <= 0) return;
  // The index stays put after a deletion because the next row moves into its place. With A, B, C
  // and A, B selected, row 0 is deleted twice and C is then passed over. The count is asked again
  // each turn because it shrinks.
  for (int i = 0; i < SendMessageA(m_ListView, LVM_GETITEMCOUNT, 0, 0);) {
    LVITEMA item{};
    item.mask = LVIF_STATE;
    item.iItem = i;
    item.stateMask = 0xFFFF;
    SendMessageA(m_ListView, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    if (item.state & LVIS_SELECTED) {
      SendMessageA(m_ListView, LVM_DELETEITEM, static_cast<WPARAM>(i), 0);
      // Removes the same index as the row above, which keeps rows and entries aligned.
      m_Entries.Remove(i);
    } else {
      ++i;
    }
  }
}

// The dialog closes even when the write fails; the user sees the error first and the edits are
// then gone. Writing below HKEY_LOCAL_MACHINE normally needs administrative rights.
void CPlaylistDlg::OnOK() {
  std::string text;
  m_Entries.Join(text);
  if (WriteRegistryString(HKEY_LOCAL_MACHINE, (PRODUCT_KEY_PREFIX + m_ProductName).c_str(), "PlayList", text, true) != S_OK)
    ShowRegistryWriteError(m_hWnd);
  EndDialog(0);
}
