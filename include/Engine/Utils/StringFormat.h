// printf-style formatting into an owned text.
#pragma once

#include <cstddef>
#include <string>

// The longest text StringFormat returns; a longer result comes back empty.
constexpr std::size_t STRING_FORMAT_MAX_CHARS = 4090;

// Formats like printf. A result longer than STRING_FORMAT_MAX_CHARS characters, a format error or an empty
// result gives the empty text. Zero bytes produced by "%c" stay in the text.
std::string StringFormat(const char *format, ...) __attribute__((format(printf, 1, 2)));
