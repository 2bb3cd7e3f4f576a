// Builds packs with an index of named, categorised entries, byte for byte, for the pack storage's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PackBuilder {
public:
  struct Item {
    std::string name;
    std::string tag;
    std::string content;
  };

  static void U16(std::string &out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
  }
  static void U32(std::string &out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  }
  static void Text(std::string &out, const std::string &text) {
    U16(out, static_cast<std::uint32_t>(text.size()));
    out += text;
  }

  // Index size, index (count, then name, tag, offset and a second word per entry), then each entry's length and
  // content in item order.
  static std::string Build(const std::vector<Item> &items) {
    std::string index;
    U16(index, static_cast<std::uint32_t>(items.size()));
    std::size_t indexSize = 2;
    for (const Item &item : items) indexSize += 2 + item.name.size() + 2 + item.tag.size() + 8;
    std::uint32_t offset = static_cast<std::uint32_t>(4 + indexSize);
    std::string entries;
    for (const Item &item : items) {
      Text(index, item.name);
      Text(index, item.tag);
      U32(index, offset);
      U32(index, 0xabcd0000u + static_cast<std::uint32_t>(entries.size()));
      U32(entries, static_cast<std::uint32_t>(item.content.size()));
      entries += item.content;
      offset = static_cast<std::uint32_t>(4 + indexSize + entries.size());
    }
    std::string pack;
    U32(pack, static_cast<std::uint32_t>(index.size()));
    return pack + index + entries;
  }
};
