// Arbitrary bytes as tuning-file lines: the reader must neither crash nor leak, whatever it is given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/LogFile.h"

namespace {

// Loads tuning-file text into a new tree, every line of which must be accepted, and writes the tree back.
std::string Reread(const std::string &text) {
  TuningControl tree;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    if (!tree.Loader().ParseLine(std::string_view(text).substr(from, end - from))) {
      __builtin_trap();
    }
    from = end + 1;
  }
  tree.FinishLoad();
  return tree.ToText();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The reader's messages are still formatted, but the log keeps only its last few instead of growing.
  GetMainLog().SetMaxLines(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  TuningControl tuning;
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  // The input as one line, then split at line feeds into one tree, as a file load does.
  tuning.Loader().ParseLine(input);
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = input.find('\n', start);
    tuning.Loader().ParseLine(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  tuning.FinishLoad();
  // Whatever was read writes back as lines that the reader accepts again, and from then on the text stays
  // the same from one load and save to the next.
  const std::string text = tuning.ToText();
  const std::string second = Reread(text);
  if (Reread(second) != second) {
    __builtin_trap();
  }
  return 0;
}
