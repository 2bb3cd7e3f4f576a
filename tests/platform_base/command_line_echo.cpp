// Prints the command line as the platform gives it; started by the command-line test with arguments to quote.
#include <cstdio>

#include "windows.h"

int main() {
  std::printf("<%s>\n", GetCommandLineA());
  return 0;
}
