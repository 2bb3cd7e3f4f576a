/*
 * Converts a Picture of packed D3DCOLOR values to a PNG file and back. Writing uses libpng's
 * low-level interface, where errors arrive as a longjmp: pixels are first reordered into byte
 * rows, then encoded into a temporary file that takes the target's name once it is closed. Reading
 * uses libpng's simplified interface, which reports errors by return value.
 */
#include "screenshot.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace fernmoor::d3d9::testing {

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};

// Replaces libpng's default warning handler, which prints to stderr. Errors keep the default
// handler and its longjmp.
void Quiet(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const std::string &path, const Picture &picture, std::string *error) {
  if (picture.width == 0 || picture.height == 0 || picture.pixels.size() != size_t{picture.width} * picture.height) {
    *error = "the picture is empty or its size does not match its pixels";
    return false;
  }
  // Written beside the target and renamed over it, so that a failed write leaves no half file.
  const std::string temporary = path + ".part";
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
  if (!file) {
    *error = "cannot open " + temporary + " for writing";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Quiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    *error = "libpng could not start";
    return false;
  }
  std::vector<png_byte> rows(size_t{picture.width} * picture.height * 4);
  // Each cast keeps the low eight bits of its shift: 0x80FFFFFF becomes the bytes FF FF FF 80.
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const D3DCOLOR c = picture.pixels[i];
    rows[i * 4 + 0] = static_cast<png_byte>(c >> 16);
    rows[i * 4 + 1] = static_cast<png_byte>(c >> 8);
    rows[i * 4 + 2] = static_cast<png_byte>(c);
    rows[i * 4 + 3] = static_cast<png_byte>(c >> 24);
  }
  std::vector<png_bytep> pointers(picture.height);
  for (UINT y = 0; y < picture.height; ++y) pointers[y] = rows.data() + size_t{y} * picture.width * 4;
  // Errors from the libpng calls below land here. The vectors are built above so that the jump
  // skips no destructor, and the file is closed before it is removed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    file.reset();
    std::remove(temporary.c_str());
    *error = "libpng failed while writing " + path;
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  // release() gives up ownership so that the file is not closed twice. Closing flushes the last
  // bytes and can fail, in which case the rename is skipped.
  if (std::fclose(file.release()) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    *error = "cannot finish writing " + path;
    return false;
  }
  return true;
}

bool ReadPng(const std::string &path, Picture *picture, std::string *error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // D3DCOLOR's byte order in memory
  Picture out;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(size_t{image.width} * image.height);
  // A stride of 0 means tightly packed rows, which matches the resize above. The caller's picture
  // is assigned only after this succeeds.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    *error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  *picture = std::move(out);
  return true;
}

}  // namespace fernmoor::d3d9::testing
