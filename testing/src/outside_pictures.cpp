/*
 * Encodes raw pixels as CCITT fax data or CMYK JPEG through libtiff and libjpeg, giving tests
 * input from an independent encoder. The fax path writes a one-strip TIFF to a temporary file,
 * then reads that strip back undecoded, so the caller gets the bare code without the TIFF around
 * it. The JPEG path works in memory and returns a complete JPEG stream.
 */
#include "folium/testing/outside_pictures.hpp"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace folium_testing {

// Takes rows of one bit per pixel, each padded to a whole byte, where a 1 bit is black. Gives an
// empty vector when the file cannot be opened, a row fails or rows is too short.
std::vector<std::uint8_t> fax_coded(const std::vector<std::uint8_t>& rows, std::uint32_t width,
                                    std::uint32_t height, FaxCoding coding) {
  static int serial = 0;
  const auto path = std::filesystem::temp_directory_path() /
                    ("fax-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return {};
  const bool t6 = coding == FaxCoding::T6;
  std::uint32_t options = 0;
  if (coding == FaxCoding::T4TwoD || coding == FaxCoding::T4TwoDAligned) options |= GROUP3OPT_2DENCODING;
  if (coding == FaxCoding::T4Aligned || coding == FaxCoding::T4TwoDAligned) options |= GROUP3OPT_FILLBITS;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, t6 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  // One strip holds the whole picture, so reading strip 0 later yields all of the data.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  // The options tag belongs to Group 3 only, so T6 goes without it.
  if (!t6) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, options);
  // Rounds up to whole bytes: a width of 10 gives 17 / 8 = 2.
  const std::size_t stride = (std::size_t{width} + 7) / 8;
  std::vector<std::uint8_t> row(stride);
  bool ok = rows.size() >= stride * height;
  for (std::uint32_t y = 0; ok && y < height; ++y) {
    std::copy_n(rows.begin() + static_cast<long>(y * stride), stride, row.begin());
    ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
  }
  // Closing writes out the strip and the directory, so it must come before the file is opened for
  // reading.
  TIFFClose(tif);
  std::vector<std::uint8_t> out;
  if (ok && (tif = TIFFOpen(path.c_str(), "r")) != nullptr) {
    out.resize(static_cast<std::size_t>(TIFFRawStripSize(tif, 0)));
    const tmsize_t got = TIFFReadRawStrip(tif, 0, out.data(), static_cast<tmsize_t>(out.size()));
    // Trims the buffer to what was read; an error gives -1 and so an empty result.
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    TIFFClose(tif);
  }
  std::filesystem::remove(path);
  return out;
}

// libjpeg's default error handler ends the test binary on a failure, which only a broken
// test setup gives.
std::vector<std::uint8_t> cmyk_jpeg(const std::vector<std::uint8_t>& cmyk, std::uint32_t width,
                                    std::uint32_t height, bool ycck, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  cinfo.in_color_space = JCS_CMYK;
  cinfo.input_components = 4;
  cinfo.image_width = width;
  cinfo.image_height = height;
  jpeg_set_defaults(&cinfo);
  // Must follow jpeg_set_defaults(), which picks the colour space itself and would undo this
  // choice.
  if (ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
  // Starting from null makes jpeg_mem_dest() allocate the buffer, which the caller then owns and
  // frees with free(). Pointer and size are final only after jpeg_finish_compress().
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row = const_cast<JSAMPROW>(cmyk.data() + std::size_t{width} * 4 * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace folium_testing
