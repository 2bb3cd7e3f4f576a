#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "winnls.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsUtf8(UINT codePage) {
  return codePage == CP_UTF8 || codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP;
}

// A single-byte code page as a table of its 256 characters, built once through iconv.
struct SingleByteTable {
  std::array<char32_t, 256> toWide{};
  std::array<bool, 256> defined{};
  std::unordered_map<char32_t, unsigned char> fromWide;
};

const SingleByteTable *TableFor(UINT codePage) {
  static std::mutex mutex;
  static std::map<UINT, std::unique_ptr<SingleByteTable>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = tables.find(codePage);
  if (found != tables.end()) return found->second.get();

  const std::string name = "CP" + std::to_string(codePage);
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    tables.emplace(codePage, nullptr);
    return nullptr;
  }
  auto table = std::make_unique<SingleByteTable>();
  bool singleByte = true;
  for (int byte = 0; byte < 256 && singleByte; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[16];
    char *inPtr = &in;
    char *outPtr = reinterpret_cast<char *>(out);
    size_t inLeft = 1, outLeft = sizeof(out);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const size_t produced = sizeof(out) - outLeft;
    if (result == static_cast<size_t>(-1) && errno == EINVAL) {
      singleByte = false;  // a lead byte of a multi-byte code page
    } else if (result == static_cast<size_t>(-1) || produced != 4) {
      // Unassigned in this code page: Windows passes such bytes through as the control character of that value.
      table->toWide[byte] = static_cast<char32_t>(byte);
      table->defined[byte] = false;
    } else {
      table->toWide[byte] = static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
      table->defined[byte] = true;
    }
  }
  iconv_close(cd);
  if (!singleByte) {
    tables.emplace(codePage, nullptr);
    return nullptr;
  }
  for (int byte = 255; byte >= 0; --byte) table->fromWide[table->toWide[byte]] = static_cast<unsigned char>(byte);
  return tables.emplace(codePage, std::move(table)).first->second.get();
}

// Decodes one UTF-8 sequence at text[0..length); returns its length, or 0 when the bytes are not well formed
// (overlong forms, surrogates and values above U+10FFFF included).
int DecodeUtf8(const unsigned char *text, int length, char32_t *out) {
  const unsigned char lead = text[0];
  if (lead < 0x80) {
    *out = lead;
    return 1;
  }
  int count;
  char32_t value;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    count = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (length < count) return 0;
  for (int i = 1; i < count; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (text[i] & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *out = value;
  return count;
}

// How many bytes of a malformed sequence to replace by one U+FFFD: the lead byte and the continuation bytes
// that follow it, as far as they could belong to it.
int MalformedLength(const unsigned char *text, int length) {
  int n = 1;
  while (n < length && n < 4 && (text[n] & 0xC0) == 0x80 && (text[0] & 0xC0) != 0x80) ++n;
  return n;
}

int EncodeUtf8(char32_t c, char *out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Appends to a destination of fixed capacity, or only counts when the capacity is 0.
template <typename T>
class Sink {
 public:
  Sink(T *buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}
  bool Put(const T *items, int count) {
    if (capacity_ != 0) {
      if (written_ + count > capacity_) return false;
      std::memcpy(buffer_ + written_, items, sizeof(T) * static_cast<size_t>(count));
    }
    written_ += count;
    return true;
  }
  int Written() const { return written_; }

 private:
  T *buffer_;
  int capacity_;
  int written_ = 0;
};

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH source, int sourceLength, LPWSTR destination,
                        int destinationLength) {
  if (!source || sourceLength == 0 || sourceLength < -1 || destinationLength < 0 ||
      (destinationLength > 0 && !destination)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const int length = sourceLength == -1 ? static_cast<int>(std::strlen(source)) + 1 : sourceLength;
  const auto *bytes = reinterpret_cast<const unsigned char *>(source);
  Sink<WCHAR> sink(destination, destinationLength);
  const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;

  if (IsUtf8(codePage)) {
    for (int i = 0; i < length;) {
      char32_t c;
      int used = DecodeUtf8(bytes + i, length - i, &c);
      if (used == 0) {
        if (strict) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        c = kReplacement;
        used = MalformedLength(bytes + i, length - i);
      }
      const WCHAR w = static_cast<WCHAR>(c);
      if (!sink.Put(&w, 1)) return Fail(ERROR_INSUFFICIENT_BUFFER);
      i += used;
    }
    return sink.Written();
  }

  const SingleByteTable *table = TableFor(codePage);
  if (!table) return Fail(ERROR_INVALID_PARAMETER);
  for (int i = 0; i < length; ++i) {
    if (strict && !table->defined[bytes[i]]) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    const WCHAR w = static_cast<WCHAR>(table->toWide[bytes[i]]);
    if (!sink.Put(&w, 1)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  return sink.Written();
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH source, int sourceLength, LPSTR destination,
                        int destinationLength, LPCCH defaultChar, LPBOOL usedDefaultChar) {
  if (!source || sourceLength == 0 || sourceLength < -1 || destinationLength < 0 ||
      (destinationLength > 0 && !destination)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const int length = sourceLength == -1 ? static_cast<int>(std::wcslen(source)) + 1 : sourceLength;
  Sink<char> sink(destination, destinationLength);

  if (IsUtf8(codePage)) {
    // As on Windows, UTF-8 has no default character.
    if (defaultChar || usedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
    const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
    for (int i = 0; i < length; ++i) {
      char32_t c = static_cast<char32_t>(source[i]);
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        if (strict) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        c = kReplacement;
      }
      char encoded[4];
      if (!sink.Put(encoded, EncodeUtf8(c, encoded))) return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    return sink.Written();
  }

  const SingleByteTable *table = TableFor(codePage);
  if (!table) return Fail(ERROR_INVALID_PARAMETER);
  const char fallback = defaultChar ? *defaultChar : '?';
  bool usedDefault = false;
  for (int i = 0; i < length; ++i) {
    auto found = table->fromWide.find(static_cast<char32_t>(source[i]));
    char out;
    if (found != table->fromWide.end()) {
      out = static_cast<char>(found->second);
    } else {
      out = fallback;
      usedDefault = true;
    }
    if (!sink.Put(&out, 1)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  return sink.Written();
}

UINT GetACP() { return CP_UTF8; }

UINT GetOEMCP() { return CP_UTF8; }
