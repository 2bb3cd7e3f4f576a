// A second process for the named-object tests: makes or opens the objects named on its command line, says
// "ready" on standard output and then does what its standard input asks until it is killed or input ends.
//   named_object_helper <mutex-name> <event-name>
// Commands (one a line): "own" takes the mutex, "release" releases it, "set" sets the event, "wait" waits for the
// event and answers "signalled"; each is answered "ok" (or the reply) on a line.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "windows.h"

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, argv[1]);
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, argv[2]);
  if (!mutex || !event) return 3;
  std::cout << "ready " << (GetLastError() == ERROR_ALREADY_EXISTS ? "existed" : "new") << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "own") {
      const DWORD r = WaitForSingleObject(mutex, INFINITE);
      std::cout << (r == WAIT_OBJECT_0 ? "ok" : "failed") << std::endl;
    } else if (line == "release") {
      std::cout << (ReleaseMutex(mutex) ? "ok" : "failed") << std::endl;
    } else if (line == "set") {
      std::cout << (SetEvent(event) ? "ok" : "failed") << std::endl;
    } else if (line == "wait") {
      const DWORD r = WaitForSingleObject(event, INFINITE);
      std::cout << (r == WAIT_OBJECT_0 ? "signalled" : "failed") << std::endl;
    }
  }
  CloseHandle(event);
  CloseHandle(mutex);
  return 0;
}
