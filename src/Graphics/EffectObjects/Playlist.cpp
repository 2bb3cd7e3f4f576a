#include "Engine/Graphics/EffectObjects/Playlist.h"

#include "Engine/Utils/PathListFile.h"

// The player reads the playlist text as the settings program does: one reader of the lines for both.
bool ParsePlaylist(std::vector<std::string> &files, const std::string &baseDirectory, const std::string &text) {
  PathListFile list;
  list.Parse(baseDirectory, text);
  for (unsigned int i = 0; i < list.GetCount(); ++i) files.push_back(list.GetAt(static_cast<int>(i)));
  return !files.empty();
}
