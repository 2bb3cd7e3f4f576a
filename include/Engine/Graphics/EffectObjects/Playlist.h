// The music playlist: one path a line, "#" lines being comments, kept when the file exists.
#pragma once

#include <string>
#include <vector>

// Appends, for each line that is neither empty nor a comment, the base directory joined directly with the line
// when that names a file, else the line itself when it names one; true when the list is not empty afterwards.
bool ParsePlaylist(std::vector<std::string> &files, const std::string &baseDirectory, const std::string &text);
