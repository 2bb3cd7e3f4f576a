// The scene player's entry.
#include <windows.h>

#include <string>

#include "EmptyScene.h"

// The show the player runs.
using PlayerShow = CEmptyScene;

namespace {

// What Windows hands WinMain: the command line after the program's name (quoted or up to the first blank).
std::string ArgumentsOf(const char *commandLine) {
  if (commandLine == nullptr) return "";
  const char *at = commandLine;
  if (*at == '"') {
    ++at;
    while (*at != '\0' && *at != '"') ++at;
    if (*at == '"') ++at;
  } else {
    while (*at != '\0' && *at != ' ' && *at != '\t') ++at;
  }
  while (*at == ' ' || *at == '\t') ++at;
  return at;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  PlayerShow show(commandLine != nullptr ? commandLine : "");
  return show.RunAndShutDown(instance);
}

int main() {
  std::string arguments = ArgumentsOf(GetCommandLineA());
  return WinMain(GetModuleHandleA(nullptr), nullptr, arguments.data(), SW_SHOWDEFAULT);
}
