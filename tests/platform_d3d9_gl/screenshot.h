// Pictures read back from a device, written and read as PNG files.
#pragma once

#include <string>
#include <vector>

#include "../Support/ReadBack.h"
#include "d3d9.h"

namespace fernmoor::d3d9::testing {

// Writes an 8-bit RGBA PNG; false with the reason in `error` (nothing is left behind on failure).
bool WritePng(const std::string &path, const Picture &picture, std::string *error);
// Reads a PNG back as D3DCOLOR values (any colour type libpng can expand to RGBA).
bool ReadPng(const std::string &path, Picture *picture, std::string *error);

}  // namespace fernmoor::d3d9::testing
