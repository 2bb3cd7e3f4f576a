// The scene player's entry.
#include <windows.h>

#include <string>

#include "EmptyScene.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  CEmptyScene show(commandLine != nullptr ? commandLine : "");
  return show.RunAndShutDown(instance);
}

int main() { return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT); }
