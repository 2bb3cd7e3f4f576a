// The run mode: the module finds the player where it was installed, starts it and waits until it ends.
#pragma once

#include <string>
#include <vector>

// The candidates in the order they are tried: the module's own folder, the product key's AppPath, the uninstall
// entries' InstallLocation (screensaver, then the combined package), then the Program Files folder. Never the
// current directory: a player found there could be anyone's.
std::vector<std::string> PlayerCandidates(const std::string &fileName);
// The first candidate that exists, or empty text.
std::string GetPlayerPath(const std::string &fileName);
// The path up to and including its last separator ("\" or "/"); empty text when it has none.
std::string DirectoryOf(const std::string &path);
void RunPlayer();
