// The table of an executable's packed resources, as the fernmoor_add_resources build step lays it out: one entry
// per resource, ended by an entry whose type is null. A type or name below 0x10000 is a number (as
// MAKEINTRESOURCE makes it), otherwise an upper-case text. The data is followed by one zero byte that the size
// does not count.
#pragma once

#include <cstdint>

extern "C" {
struct FernmoorResourceEntry {
  const char *type;
  const char *name;
  const unsigned char *data;
  std::uint64_t size;
};
}
