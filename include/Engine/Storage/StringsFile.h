// Text tables read from the main storage as lines.
#pragma once

#include <string>
#include <vector>

// Appends the lines of the named file, split at every carriage return and every line feed, each on its own
// (so CR LF leaves an empty entry between two lines). A missing or empty file logs an error and leaves
// `lines` as it was.
void LoadStringsFile(const std::string &name, std::vector<std::string> &lines);

// The whole text of the named file, for readers that split it themselves. A missing, empty or unreadable
// file logs the same errors as LoadStringsFile and gives false, with `text` left as it was.
bool ReadStringsFile(const std::string &name, std::string &text);
