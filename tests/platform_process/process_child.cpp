// A child for the process tests; what it does is its first argument:
//   exit <code>                 ends with that code
//   args <file> <argument>...   writes each argument to <file> as "[argument]" lines, ends with 0
//   where <file> <name>         writes the working folder and the environment value <name>, ends with 0
//   stay                        waits until it is killed
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  if (std::strcmp(argv[1], "exit") == 0 && argc == 3) return std::atoi(argv[2]);
  if (std::strcmp(argv[1], "args") == 0 && argc >= 3) {
    FILE *out = std::fopen(argv[2], "w");
    if (!out) return 3;
    for (int i = 3; i < argc; ++i) std::fprintf(out, "[%s]\n", argv[i]);
    std::fclose(out);
    return 0;
  }
  if (std::strcmp(argv[1], "where") == 0 && argc == 4) {
    FILE *out = std::fopen(argv[2], "w");
    if (!out) return 3;
    char folder[4096] = {};
    const char *value = std::getenv(argv[3]);
    std::fprintf(out, "%s\n%s\n", getcwd(folder, sizeof folder) ? folder : "?", value ? value : "(none)");
    std::fclose(out);
    return 0;
  }
  if (std::strcmp(argv[1], "stay") == 0) {
    for (;;) pause();
  }
  return 2;
}
