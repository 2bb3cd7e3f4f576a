// Text helpers shared by the parts of the effect-description reader.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include <tinyxml.h>
#include <windows.h>

namespace EffectReaderText {
// The longest message kept; a longer one is cut there, so its start still shows.
constexpr std::size_t MESSAGE_LIMIT = 4090;

inline bool Is(const TiXmlElement *element, const char *name) { return lstrcmpiA(element->Value(), name) == 0; }

inline std::string Attribute(const TiXmlElement *element, const char *name) {
  const char *value = element->Attribute(name);
  return value ? value : "";
}

inline std::string Upper(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

__attribute__((format(printf, 1, 2))) inline std::string Format(const char *format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (needed > 0) {
    text.resize(std::size_t(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(std::size_t(needed));
  }
  va_end(args);
  if (text.size() > MESSAGE_LIMIT) text.resize(MESSAGE_LIMIT);
  return text;
}
}  // namespace EffectReaderText
