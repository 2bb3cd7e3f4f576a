// Stands in for the player in the tests of the module's run mode: writes its working folder and its arguments,
// one a line, to the file FERNMOOR_FAKE_PLAYER_RECORD names, and ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  const char *record = std::getenv("FERNMOOR_FAKE_PLAYER_RECORD");
  if (record == nullptr) return 2;
  std::FILE *out = std::fopen(record, "w");
  if (out == nullptr) return 3;
  char folder[4096] = {};
  if (getcwd(folder, sizeof folder) == nullptr) folder[0] = '\0';
  std::fprintf(out, "%s\n", folder);
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fclose(out);
  return 0;
}
