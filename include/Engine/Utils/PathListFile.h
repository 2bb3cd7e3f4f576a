// The playlist: file paths one a line, "#" lines being comments. The same text is an imported M3U file and the
// registry value through which the list reaches the player; reading keeps only paths that exist right now.
#pragma once

#include <string>
#include <vector>

class PathListFile {
public:
  // Longest line a playlist file may hold; a longer one ends the reading.
  static constexpr std::size_t MAX_LINE = 2022;

  // Reads the file in text mode and parses it against the file's own folder (the path up to its last backslash).
  // A file that cannot be opened reads as empty text. True when the list holds an entry afterwards.
  bool ReadFile(const std::string &path);
  // Appends every line of the text that names an existing file or folder: base + line first, then the line alone.
  // Empty and "#" lines are skipped. True when the list holds an entry afterwards.
  bool Parse(const std::string &baseDirectory, const std::string &text);

  void Add(const std::string &path) { m_Paths.push_back(path); }
  // An index outside the list changes nothing.
  void Remove(int index);
  unsigned int GetCount() const { return static_cast<unsigned int>(m_Paths.size()); }
  // A copy of the entry, or empty text for an index outside the list.
  std::string GetAt(int index) const;
  // Appends every entry followed by LF to the text: the form the registry value holds.
  void Join(std::string &text) const;

private:
  std::vector<std::string> m_Paths;
};
