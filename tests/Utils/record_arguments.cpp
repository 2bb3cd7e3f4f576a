// Started by the launch tests: writes its whole argument vector, one "[argument]" line each, into the FIFO named by
// its first argument, so the test blocks on the FIFO instead of waiting for time to pass.
#include <cstdio>

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  FILE *out = std::fopen(argv[1], "w");
  if (!out) return 3;
  for (int i = 0; i < argc; ++i) std::fprintf(out, "[%s]\n", argv[i]);
  std::fclose(out);
  return 0;
}
