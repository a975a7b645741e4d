// libjpeg's own error handler ends the process: ours keeps the message and jumps back to the
// run's setjmp. The frames that call setjmp hold nothing with a destructor; what a run owns
// lives in a state object outside them. The encoder writes through a destination of our own
// rather than libjpeg's memory one, whose buffer, once grown, is no longer the one it handed
// back, so that a failed run could not tell which block to free.

#include "folium/codec/jpeg.hpp"

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace folium_codec {
namespace {

// The error manager first, so that the codec's pointer to it reaches the rest.
struct Jump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jump_back(j_common_ptr cinfo) {
  auto* jump = reinterpret_cast<Jump*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, jump->message);
  std::longjmp(jump->jump, 1);
}
void say_nothing(j_common_ptr, int) {}

jpeg_error_mgr* reporting_to(Jump& jump) {
  jpeg_error_mgr* mgr = jpeg_std_error(&jump.mgr);
  jump.mgr.error_exit = jump_back;
  jump.mgr.emit_message = say_nothing;
  return mgr;
}

CodecError jumped(const Jump& jump) {
  return CodecError{
      jump.mgr.msg_code == JERR_OUT_OF_MEMORY ? CodecErrorKind::NoMemory : CodecErrorKind::Corrupt,
      jump.message};
}

// The samples a pixel the caller's choice gives for a file of `stored` components.
int components_of(JpegSamples samples, int stored, bool cmyk) {
  if (samples == JpegSamples::Gray) return 1;
  if (samples == JpegSamples::RgbOrCmyk && cmyk) return 4;
  if (samples == JpegSamples::Stored && stored == 1) return 1;
  return 3;
}

struct DecodeState {
  jpeg_decompress_struct cinfo{};
  Jump jump{};
  JpegPicture out;
  // A refusal of ours, not the codec's: plain values, as the run's frame may hold no string.
  bool stopped = false;
  CodecErrorKind kind = CodecErrorKind::Corrupt;
  const char* why = "";
};

void stop(DecodeState& s, CodecErrorKind kind, const char* why) {
  s.stopped = true;
  s.kind = kind;
  s.why = why;
}

// libjpeg's luminance table at quality 50, in natural order, which its quality setting scales.
constexpr unsigned kLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

int estimated_quality(const JQUANT_TBL* table) {
  if (table == nullptr) return 0;
  int best = 0;
  long best_error = 0;
  for (int q = 1; q <= 100; ++q) {
    const long scale = q < 50 ? 5000 / q : 200 - 2 * q;
    long error = 0;
    for (int i = 0; i < 64; ++i) {
      const long t = std::clamp((static_cast<long>(kLuminance[i]) * scale + 50) / 100, 1L, 255L);
      error += std::labs(t - static_cast<long>(table->quantval[i]));
    }
    if (best == 0 || error <= best_error) {
      best = q;
      best_error = error;
    }
  }
  return best;
}

bool decode_run(DecodeState& s, std::span<const std::uint8_t> bytes, JpegSamples samples,
                const Limits& limits, long decoder_memory) {
  if (setjmp(s.jump.jump)) return false;
  jpeg_create_decompress(&s.cinfo);
  if (decoder_memory > 0) s.cinfo.mem->max_memory_to_use = decoder_memory;
  jpeg_mem_src(&s.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&s.cinfo, TRUE);
  const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
  const int components = components_of(samples, s.cinfo.num_components, cmyk);
  // The frame header's size, before the decoder allocates anything for the pixels.
  const std::uint64_t width = s.cinfo.image_width, height = s.cinfo.image_height;
  if (width == 0 || height == 0 ||
      (limits.max_side != 0 && (width > limits.max_side || height > limits.max_side)) ||
      width * height > limits.max_pixels ||
      width * height * static_cast<std::uint64_t>(components) > limits.max_bytes) {
    stop(s, CodecErrorKind::TooLarge, "");
    return false;
  }
  s.cinfo.out_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  s.out.quality = estimated_quality(s.cinfo.quant_tbl_ptrs[0]);
  s.out.full_chroma = true;
  for (int c = 0; c < s.cinfo.num_components; ++c)
    if (s.cinfo.comp_info[c].h_samp_factor != s.cinfo.max_h_samp_factor ||
        s.cinfo.comp_info[c].v_samp_factor != s.cinfo.max_v_samp_factor)
      s.out.full_chroma = false;
  jpeg_start_decompress(&s.cinfo);
  if (s.cinfo.output_components != components || s.cinfo.output_width != width ||
      s.cinfo.output_height != height) {
    stop(s, CodecErrorKind::Layout, "unexpected JPEG sample layout");
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
  try {
    s.out.samples.assign(stride * static_cast<std::size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    stop(s, CodecErrorKind::NoMemory, "not enough memory for the samples");
    return false;
  }
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    JSAMPROW row = s.out.samples.data() + stride * s.cinfo.output_scanline;
    // Memory input never suspends; a run that gives no row would only loop.
    if (jpeg_read_scanlines(&s.cinfo, &row, 1) != 1) {
      stop(s, CodecErrorKind::Truncated, "the JPEG data ends early");
      return false;
    }
  }
  jpeg_finish_decompress(&s.cinfo);
  s.out.width = static_cast<std::uint32_t>(width);
  s.out.height = static_cast<std::uint32_t>(height);
  s.out.components = components;
  return true;
}

// The encoder's output: a block of our own, grown by doubling.
struct Sink {
  jpeg_destination_mgr mgr{};
  unsigned char* data = nullptr;
  std::size_t size = 0;  // of the block
};

constexpr std::size_t kFirstBlock = 64 * 1024;

void sink_start(j_compress_ptr cinfo) {
  auto* sink = reinterpret_cast<Sink*>(cinfo->dest);
  sink->data = static_cast<unsigned char*>(std::malloc(kFirstBlock));
  if (sink->data == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
  sink->size = kFirstBlock;
  sink->mgr.next_output_byte = sink->data;
  sink->mgr.free_in_buffer = sink->size;
}

boolean sink_grow(j_compress_ptr cinfo) {
  auto* sink = reinterpret_cast<Sink*>(cinfo->dest);
  // The whole block is full when libjpeg asks for more.
  const std::size_t used = sink->size;
  auto* grown = static_cast<unsigned char*>(std::realloc(sink->data, used * 2));
  if (grown == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
  sink->data = grown;
  sink->size = used * 2;
  sink->mgr.next_output_byte = grown + used;
  sink->mgr.free_in_buffer = used;
  return TRUE;
}

void sink_end(j_compress_ptr) {}

struct EncodeState {
  jpeg_compress_struct cinfo{};
  Jump jump{};
  Sink sink;
};

bool encode_run(EncodeState& s, const std::uint8_t* samples, std::uint32_t width,
                std::uint32_t height, int components, const JpegWriteOptions& options) {
  if (setjmp(s.jump.jump)) return false;
  jpeg_create_compress(&s.cinfo);
  s.sink.mgr.init_destination = sink_start;
  s.sink.mgr.empty_output_buffer = sink_grow;
  s.sink.mgr.term_destination = sink_end;
  s.cinfo.dest = &s.sink.mgr;
  s.cinfo.image_width = width;
  s.cinfo.image_height = height;
  s.cinfo.input_components = components;
  s.cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&s.cinfo);
  jpeg_set_quality(&s.cinfo,
                   options.quality < 1     ? 1
                   : options.quality > 100 ? 100
                                           : options.quality,
                   TRUE);
  s.cinfo.write_JFIF_header = components == 4 ? FALSE : TRUE;
  if (options.density) {
    s.cinfo.density_unit = options.density->units;
    s.cinfo.X_density = options.density->x;
    s.cinfo.Y_density = options.density->y;
  }
  if (options.full_chroma)
    for (int c = 0; c < s.cinfo.num_components; ++c) {
      s.cinfo.comp_info[c].h_samp_factor = 1;
      s.cinfo.comp_info[c].v_samp_factor = 1;
    }
  jpeg_start_compress(&s.cinfo, TRUE);
  const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(components);
  while (s.cinfo.next_scanline < s.cinfo.image_height) {
    auto* row = const_cast<JSAMPROW>(samples + stride * s.cinfo.next_scanline);
    jpeg_write_scanlines(&s.cinfo, &row, 1);
  }
  jpeg_finish_compress(&s.cinfo);
  return true;
}

}  // namespace

std::expected<JpegPicture, CodecError> decode_jpeg(std::span<const std::uint8_t> bytes,
                                                   JpegSamples samples, const Limits& limits,
                                                   long decoder_memory) {
  DecodeState s;
  s.cinfo.err = reporting_to(s.jump);
  const bool ok = decode_run(s, bytes, samples, limits, decoder_memory);
  jpeg_destroy_decompress(&s.cinfo);
  if (s.stopped) return std::unexpected(CodecError{s.kind, s.why});
  if (!ok) return std::unexpected(jumped(s.jump));
  return std::move(s.out);
}

std::expected<std::vector<std::uint8_t>, CodecError> encode_jpeg(
    std::span<const std::uint8_t> samples, std::uint32_t width, std::uint32_t height,
    int components, const JpegWriteOptions& options) {
  if ((components != 1 && components != 3 && components != 4) || width == 0 || height == 0 || width > 65535 ||
      height > 65535 || samples.size() / width / static_cast<std::size_t>(components) < height)
    return std::unexpected(CodecError{CodecErrorKind::Layout, "the samples do not fill the image"});
  EncodeState s;
  s.cinfo.err = reporting_to(s.jump);
  const bool ok = encode_run(s, samples.data(), width, height, components, options);
  jpeg_destroy_compress(&s.cinfo);
  std::expected<std::vector<std::uint8_t>, CodecError> result;
  if (!ok) {
    result = std::unexpected(jumped(s.jump));
  } else {
    const std::size_t written = s.sink.size - s.sink.mgr.free_in_buffer;
    try {
      result = std::vector<std::uint8_t>(s.sink.data, s.sink.data + written);
    } catch (const std::bad_alloc&) {
      result =
          std::unexpected(CodecError{CodecErrorKind::NoMemory, "not enough memory for the output"});
    }
  }
  std::free(s.sink.data);
  return result;
}

}  // namespace folium_codec
