// PNG through libpng and JPEG through libjpeg(-turbo), both from and to memory.
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jmorecfg.h would declare INT32 as long; the Windows types declare it as a 32-bit int.
#define XMD_H
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "ImageData.h"

namespace fernmoor::d3dx {

namespace {

// Both decoders describe a plain 2D picture: one face, one level, depth 1. This runs before the
// pixels are read, so out->info can already be set when a decode later fails.
void FillInfo(ImageSet *out, UINT w, UINT h, D3DFORMAT format, D3DXIMAGE_FILEFORMAT file) {
  out->info.Width = w;
  out->info.Height = h;
  out->info.Depth = 1;
  out->info.MipLevels = 1;
  out->info.Format = format;
  out->info.ResourceType = D3DRTYPE_TEXTURE;
  out->info.ImageFileFormat = file;
  out->faces = 1;
}

// ---------------------------------------------------------------------------------------------------------------------
// PNG

struct PngReader {
  const BYTE *data;
  size_t size;
  size_t at;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto *r = static_cast<PngReader *>(png_get_io_ptr(png));
  // Subtracting keeps the test free of overflow, as at is never more than size. With size 100 and
  // at 90, a request for 10 bytes is served and one for 11 ends in png_error, which does not
  // return.
  if (n > r->size - r->at) png_error(png, "truncated");
  std::memcpy(out, r->data + r->at, n);
  r->at += n;
}

void PngWrite(png_structp png, png_bytep in, png_size_t n) {
  // The io pointer is the caller's output vector, so the file grows there piece by piece and may
  // be partial if encoding fails.
  auto *v = static_cast<std::vector<BYTE> *>(png_get_io_ptr(png));
  v->insert(v->end(), in, in + n);
}

// A vector has nothing to flush, but a null callback would make libpng use its default, which
// treats the io pointer as a FILE.
void PngFlush(png_structp) {}
void PngQuiet(png_structp, png_const_charp) {}
// libpng requires that its error handler never returns. The jump lands at the setjmp in
// DecodePngInner or EncodePngInner and skips destructors on the way, so the code between must own
// nothing that needs one.
[[noreturn]] void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// What the decode of one PNG needs outside the setjmp frame, so that nothing with a destructor lives across it.
struct PngDecode {
  Surface surface;
  std::vector<png_bytep> rows;
};

HRESULT DecodePngInner(png_structp png, png_infop info, PngReader *reader, ImageSet *out, bool infoOnly,
                       PngDecode *work) {
  // setjmp gives 0 on the direct call; a later png_error comes back here with 1. This must precede
  // the other libpng calls in the function, since the jump needs a live target.
  if (setjmp(png_jmpbuf(png))) return D3DXERR_INVALIDDATA;
  png_set_read_fn(png, reader, PngRead);
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_read_info(png, info);
  const UINT w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int colourType = png_get_color_type(png, info);
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS);
  D3DFORMAT format;
  // The reported format describes the file, not the decoded surface, which is A8R8G8B8 whatever
  // the case. A palette image reports A8R8G8B8 if a tRNS chunk gives it transparency and X8R8G8B8
  // if not.
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: format = trns ? D3DFMT_A8L8 : D3DFMT_L8; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: format = D3DFMT_A8L8; break;
    case PNG_COLOR_TYPE_PALETTE: format = trns ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8; break;
    case PNG_COLOR_TYPE_RGB: format = trns ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8; break;
    default: format = D3DFMT_A8R8G8B8; break;
  }
  // Deflate shrinks at most about 1032:1; a header that claims more pixels than that is lying.
  const size_t bytes = size_t(w) * h * 4;
  if (bytes > kMaxDecodedBytes || bytes / 1100 > reader->size) return D3DXERR_INVALIDDATA;
  FillInfo(out, w, h, format, D3DXIFF_PNG);
  if (infoOnly) return D3D_OK;

  // These transforms bring the colour types to four 8-bit channels in B, G, R, A order: expand
  // turns palettes into RGB, short grey samples into 8 bits and tRNS into alpha; the next steps
  // cut 16-bit samples, spread grey over three channels and swap red with blue.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // Adds an opaque fourth byte only where the image has no alpha channel by now.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Has to follow the transforms: it makes png_get_rowbytes report the converted row. For a width
  // of 5 that must be 20 bytes, and the check stops any other layout from overrunning the surface
  // rows.
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(w) * 4) return D3DXERR_INVALIDDATA;
  work->surface = MakeSurface(D3DFMT_A8R8G8B8, w, h);
  work->rows.resize(h);
  // libpng writes straight into the surface through these pointers, so surface.bits must not be
  // resized until png_read_image is done.
  for (UINT y = 0; y < h; ++y) work->rows[y] = work->surface.bits.data() + size_t(y) * work->surface.pitch;
  png_read_image(png, work->rows.data());
  // Reads the chunks after the pixels, so a file cut off before its end marker fails too.
  png_read_end(png, nullptr);
  return D3D_OK;
}

struct PngEncode {
  std::vector<BYTE> rowData;
  std::vector<png_bytep> rows;
};

HRESULT EncodePngInner(png_structp png, png_infop info, const FloatImage &image, bool alpha, std::vector<BYTE> *out,
                       PngEncode *work) {
  if (setjmp(png_jmpbuf(png))) return E_FAIL;
  png_set_write_fn(png, out, PngWrite, PngFlush);
  png_set_IHDR(png, info, image.width, image.height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, work->rows.data());
  png_write_end(png, info);
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------------------
// JPEG

struct JpegError {
  // Must stay the first member: libjpeg hands back only a jpeg_error_mgr pointer, which the
  // callbacks cast to JpegError.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool truncated = false;
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError *>(cinfo->err)->jump, 1); }
// Warnings are quiet, but a stream that ends early is remembered: libjpeg would fill the rest with grey.
void JpegQuiet(j_common_ptr cinfo, int level) {
  auto *err = reinterpret_cast<JpegError *>(cinfo->err);
  if (level < 0 && err->base.msg_code == JWRN_JPEG_EOF) err->truncated = true;
}
void JpegNoMessage(j_common_ptr) {}

HRESULT DecodeJpegInner(jpeg_decompress_struct *cinfo, JpegError *err, const BYTE *data, size_t size, ImageSet *out,
                        bool infoOnly, Surface *surface, std::vector<BYTE> *row) {
  if (setjmp(err->jump)) return D3DXERR_INVALIDDATA;
  jpeg_mem_src(cinfo, const_cast<BYTE *>(data), static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return D3DXERR_INVALIDDATA;
  const UINT w = cinfo->image_width, h = cinfo->image_height;
  if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) return D3DXERR_INVALIDDATA;
  // Counts four bytes per output pixel. A grey 8x8 block yields 256 bytes and, at two bits, costs
  // a quarter of a byte: a ratio of 1024:1, which stays under the 1100 tested below.
  const size_t bytes = size_t(w) * h * 4;
  // A baseline scan spends at least two bits per 8x8 block and component; progressive scans have no such floor.
  if (bytes > kMaxDecodedBytes || (!cinfo->progressive_mode && bytes / 1100 > size)) return D3DXERR_INVALIDDATA;
  const bool grey = cinfo->num_components == 1;
  FillInfo(out, w, h, grey ? D3DFMT_L8 : D3DFMT_R8G8B8, D3DXIFF_JPG);
  if (infoOnly) return D3D_OK;
  cinfo->out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(cinfo);
  const UINT comps = UINT(cinfo->output_components);
  if (comps != (grey ? 1u : 3u)) return D3DXERR_INVALIDDATA;
  *surface = MakeSurface(D3DFMT_X8R8G8B8, w, h);
  row->resize(size_t(w) * comps);
  while (cinfo->output_scanline < h) {
    const UINT y = cinfo->output_scanline;
    JSAMPROW r = row->data();
    if (jpeg_read_scanlines(cinfo, &r, 1) != 1) return D3DXERR_INVALIDDATA;
    BYTE *dst = surface->bits.data() + size_t(y) * surface->pitch;
    for (UINT x = 0; x < w; ++x) {
      const BYTE *p = row->data() + size_t(x) * comps;
      // X8R8G8B8 lies in memory as B, G, R, X, while libjpeg delivers R, G, B. The pixel 10, 20,
      // 30 becomes 30, 20, 10, 255; a grey 77 becomes 77, 77, 77, 255.
      dst[4 * x] = grey ? p[0] : p[2];
      dst[4 * x + 1] = grey ? p[0] : p[1];
      dst[4 * x + 2] = p[0];
      dst[4 * x + 3] = 0xFF;
    }
  }
  // Reads on to the end marker, which can still set truncated, so the flag is tested afterwards.
  jpeg_finish_decompress(cinfo);
  return err->truncated ? D3DXERR_INVALIDDATA : D3D_OK;
}

HRESULT EncodeJpegInner(jpeg_compress_struct *cinfo, JpegError *err, const std::vector<BYTE> &rgb, UINT w, UINT h,
                        int quality, unsigned char **buffer, unsigned long *length) {
  if (setjmp(err->jump)) return E_FAIL;
  // With a null buffer and zero length, libjpeg allocates the output itself and stores its address
  // and size when compression finishes.
  jpeg_mem_dest(cinfo, buffer, length);
  cinfo->image_width = w;
  cinfo->image_height = h;
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < h) {
    JSAMPROW r = const_cast<BYTE *>(rgb.data() + size_t(cinfo->next_scanline) * w * 3);
    jpeg_write_scanlines(cinfo, &r, 1);
  }
  jpeg_finish_compress(cinfo);
  return D3D_OK;
}

}  // namespace

HRESULT DecodePng(const BYTE *data, size_t size, ImageSet *out, bool infoOnly) {
  // The length test comes first so that png_sig_cmp never reads past the data; it returns 0 on a
  // match.
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return D3DXERR_INVALIDDATA;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  if (!png) return E_OUTOFMEMORY;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return E_OUTOFMEMORY;
  }
  PngReader reader{data, size, 0};
  PngDecode work;
  const HRESULT hr = DecodePngInner(png, info, &reader, out, infoOnly, &work);
  png_destroy_read_struct(&png, &info, nullptr);
  if (FAILED(hr) || infoOnly) return hr;
  out->surfaces.clear();
  out->surfaces.push_back(std::move(work.surface));
  out->palette.clear();
  return D3D_OK;
}

HRESULT EncodePng(const FloatImage &image, bool alpha, std::vector<BYTE> *out) {
  if (image.width == 0 || image.height == 0) return D3DERR_INVALIDCALL;
  PngEncode work;
  const size_t stride = size_t(image.width) * (alpha ? 4 : 3);
  work.rowData.resize(stride * image.height);
  for (UINT y = 0; y < image.height; ++y) {
    BYTE *row = work.rowData.data() + stride * y;
    for (UINT x = 0; x < image.width; ++x) {
      const Rgba8 p = ToRgba8(image.at(x, y));
      *row++ = p.r; *row++ = p.g; *row++ = p.b;
      if (alpha) *row++ = p.a;
    }
    work.rows.push_back(work.rowData.data() + stride * y);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  if (!png) return E_OUTOFMEMORY;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return E_OUTOFMEMORY;
  }
  out->clear();
  const HRESULT hr = EncodePngInner(png, info, image, alpha, out, &work);
  png_destroy_write_struct(&png, &info);
  return hr;
}

HRESULT DecodeJpeg(const BYTE *data, size_t size, ImageSet *out, bool infoOnly) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return D3DXERR_INVALIDDATA;
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegFail;
  err.base.emit_message = JpegQuiet;
  err.base.output_message = JpegNoMessage;
  jpeg_create_decompress(&cinfo);
  Surface surface;
  std::vector<BYTE> row;
  const HRESULT hr = DecodeJpegInner(&cinfo, &err, data, size, out, infoOnly, &surface, &row);
  jpeg_destroy_decompress(&cinfo);
  if (FAILED(hr) || infoOnly) return hr;
  out->surfaces.clear();
  out->surfaces.push_back(std::move(surface));
  out->palette.clear();
  return D3D_OK;
}

HRESULT EncodeJpeg(const FloatImage &image, int quality, std::vector<BYTE> *out) {
  // 65500 is libjpeg's own limit per side, checked before the RGB buffer is allocated.
  if (image.width == 0 || image.height == 0 || image.width > 65500 || image.height > 65500) return D3DERR_INVALIDCALL;
  std::vector<BYTE> rgb(size_t(image.width) * image.height * 3);
  for (size_t i = 0; i < image.px.size(); ++i) {
    const Rgba8 p = ToRgba8(image.px[i]);
    rgb[3 * i] = p.r;
    rgb[3 * i + 1] = p.g;
    rgb[3 * i + 2] = p.b;
  }
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegFail;
  err.base.emit_message = JpegQuiet;
  err.base.output_message = JpegNoMessage;
  jpeg_create_compress(&cinfo);
  unsigned char *buffer = nullptr;
  unsigned long length = 0;
  const HRESULT hr = EncodeJpegInner(&cinfo, &err, rgb, image.width, image.height, quality, &buffer, &length);
  jpeg_destroy_compress(&cinfo);
  // The buffer belongs to the caller of jpeg_mem_dest, and jpeg_destroy_compress leaves it alone,
  // so the bytes can still be copied out here.
  if (SUCCEEDED(hr)) out->assign(buffer, buffer + length);
  std::free(buffer);
  return hr;
}

}  // namespace fernmoor::d3dx
