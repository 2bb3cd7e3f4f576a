#pragma once
// Writes protobuf wire data by hand, for tests that need bytes the generated writers never produce.

#include <cstdint>
#include <cstring>
#include <string>

namespace SceneTest {

inline std::string Varint(uint64_t value) {
  std::string out;
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (value);
  return out;
}

inline std::string Key(int field, int wireType) { return Varint(static_cast<uint64_t>(field) << 3 | wireType); }

inline std::string VarintField(int field, uint64_t value) { return Key(field, 0) + Varint(value); }

inline std::string Float32(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
  return out;
}

inline std::string FloatField(int field, float value) { return Key(field, 5) + Float32(value); }

inline std::string BytesField(int field, const std::string& bytes) {
  return Key(field, 2) + Varint(bytes.size()) + bytes;
}

// A matrix of the given values, one key and float each (the unpacked form).
inline std::string UnpackedMatrix(const float* values, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += FloatField(1, values[i]);
  return out;
}

inline std::string PackedMatrix(const float* values, int count) {
  std::string run;
  for (int i = 0; i < count; ++i) run += Float32(values[i]);
  return BytesField(1, run);
}

}  // namespace SceneTest
