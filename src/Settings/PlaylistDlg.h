// The playlist dialog: the user's own music files, stored on OK in the settings key's value "PlayList".
#pragma once

#include <string>

#include <windows.h>

#include "Engine/Utils/PathListFile.h"
#include "ModalDialog.h"

enum PlaylistControl : int { IDC_PLAYLIST = 1053, IDC_PLAYLIST_ADD = 1054, IDC_PLAYLIST_REMOVE = 1055 };

class CPlaylistDlg : public CModalDialog {
public:
  explicit CPlaylistDlg(std::string productName);

  bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR &result) override;

  BOOL OnInitDialog();
  void OnAdd();
  void OnRemove();
  void OnOK();
  // One path, or the entries of an ".m3u" playlist, at the end of the list.
  void AddPath(const std::string &path);

  std::string m_ProductName;
  HWND m_ListView = nullptr;
  PathListFile m_Entries;

private:
  void InsertItem(const std::string &text);
};
