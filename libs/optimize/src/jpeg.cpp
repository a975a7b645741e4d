// libjpeg reports errors by a long jump: the code between each setjmp and the library calls
// holds nothing with a destructor, and the output buffers are plain C allocations handed to
// a vector only after the library is done.

#include "jpeg.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace folium_optimize::jpeg {
namespace {

struct Failure {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void fail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<Failure*>(cinfo->err)->jump, 1);
}
void quiet(j_common_ptr, int) {}

// The error manager of one run: failures jump back to its setjmp, warnings are dropped.
jpeg_error_mgr* armed(Failure& err) {
  jpeg_error_mgr* mgr = jpeg_std_error(&err.mgr);
  mgr->error_exit = fail;
  mgr->emit_message = quiet;
  return mgr;
}

// Decodes into `out` (malloc'd, width × height × components bytes); false on any failure.
bool run_decode(const unsigned char* data, unsigned long size, int components, JDIMENSION width,
                JDIMENSION height, unsigned char** out) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  Failure err;
  cinfo.err = armed(err);
  *out = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(*out);
    *out = nullptr;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = MAX_DECODER_MEMORY;
  jpeg_mem_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width != width || cinfo.image_height != height) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != width || cinfo.output_height != height ||
      cinfo.output_components != components) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
  *out = static_cast<unsigned char*>(std::malloc(row * height));
  if (!*out) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW line = *out + row * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool run_encode(const unsigned char* samples, int components, JDIMENSION width, JDIMENSION height,
                int quality, unsigned char** out, unsigned long* size) {
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  Failure err;
  cinfo.err = armed(err);
  *out = nullptr;
  *size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(*out);
    *out = nullptr;
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.optimize_coding = FALSE;
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 0;
  cinfo.X_density = 1;
  cinfo.Y_density = 1;
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW line = const_cast<unsigned char*>(samples) + row * cinfo.next_scanline;
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> data, int components,
                                                std::uint32_t width, std::uint32_t height) {
  if ((components != 1 && components != 3) || width == 0 || height == 0 || data.empty())
    return std::nullopt;
  unsigned char* out = nullptr;
  if (!run_decode(data.data(), static_cast<unsigned long>(data.size()), components, width, height,
                  &out))
    return std::nullopt;
  const std::size_t n = static_cast<std::size_t>(width) * height * static_cast<std::size_t>(components);
  std::vector<std::uint8_t> pixels(out, out + n);
  std::free(out);
  return pixels;
}

std::optional<std::vector<std::uint8_t>> encode(std::span<const std::uint8_t> samples,
                                                int components, std::uint32_t width,
                                                std::uint32_t height, int quality) {
  if ((components != 1 && components != 3) || width == 0 || height == 0 || width > MAX_SIDE ||
      height > MAX_SIDE)
    return std::nullopt;
  if (samples.size() < static_cast<std::size_t>(width) * height * static_cast<std::size_t>(components))
    return std::nullopt;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (!run_encode(samples.data(), components, width, height, quality < 1 ? 1 : quality > 100 ? 100 : quality,
                  &out, &size))
    return std::nullopt;
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace folium_optimize::jpeg
