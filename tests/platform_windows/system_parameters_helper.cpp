// A second process for the system-parameter tests: ends with 1 when the user's screensaver-running flag is set,
// 0 when it is not, 2 when it cannot be read.
#include "windows.h"

int main() {
  BOOL running = FALSE;
  if (!SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) return 2;
  return running ? 1 : 0;
}
