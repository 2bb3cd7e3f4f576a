// The user's playlist as the settings program stores it: one path a line.
#pragma once

#include <string>
#include <vector>

// The lines of the text (split at line feeds) that name existing files, in order; empty lines and lines
// beginning with "#" are skipped.
std::vector<std::string> ReadPlaylist(const std::string &text);
