// Any name a scene or script could pass: the disk storage opens only files inside its directory.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Engine/Storage/DiskStorage.h"

namespace {

// Built once, on the first input, and reused by every later one, so all names are tried against
// the same directory tree. The destructor removes the tree when the static is destroyed at exit.
struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/fernmoor-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    root = pattern;
    std::filesystem::create_directories(root + "/inner/sub");
    std::ofstream(root + "/Secret.txt") << "SECRET";
    std::ofstream(root + "/inner/Inner.txt") << "inner";
    std::ofstream(root + "/inner/sub/Deep.txt") << "deep";
    // Secret.txt lies one level above this directory, so a name such as ../Secret.txt would reach
    // it if the storage let names climb out.
    storage.SetDirectory(root + "/inner");
  }
  ~Fixture() { std::filesystem::remove_all(root); }

  std::string root;
  Storage::CDiskStorage storage;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static Fixture fixture;
  const std::string name(reinterpret_cast<const char *>(data), size);
  Storage::IStorageFile *file = fixture.storage.Open(name);
  if (file == nullptr) return 0;
  std::string bytes(file->GetSize(), '\0');
  if (!bytes.empty() && !file->Read(bytes.data(), static_cast<unsigned int>(bytes.size()))) std::abort();
  fixture.storage.Close(file);
  // The contents tell which file was opened. An empty result fails too, since both permitted files
  // hold text.
  if (bytes != "inner" && bytes != "deep") std::abort();
  return 0;
}
