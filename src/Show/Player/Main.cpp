// The scene player's entry: the show on the screensaver application.
#include <windows.h>

#include <string>

#include "Show/Scene/Fernmoor.h"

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
  Fernmoor show(commandLine != nullptr ? commandLine : "");
  return show.RunAndShutDown(instance);
}

int main() {
  std::string arguments = ArgumentsOf(GetCommandLineA());
  return WinMain(GetModuleHandleA(nullptr), nullptr, arguments.data(), SW_SHOWDEFAULT);
}
