#pragma once
// JPEG in memory over libjpeg: decoding to 8-bit grey, RGB or CMYK within the caller's limits,
// and baseline encoding.

#include "folium/codec/codec.hpp"

namespace folium_codec {

enum class JpegSamples {
  Stored,  // grey for a one-component file, RGB for any other
  Gray,
  Rgb,
  RgbOrCmyk,  // CMYK as the file holds it for a CMYK or YCCK file, RGB for any other
};

struct JpegPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int components = 0;
  std::vector<std::uint8_t> samples;
  // The quality (1..100) whose standard tables come nearest the file's first quantisation
  // table, so that a picture written again keeps its fidelity and about its size; and
  // whether every component was stored at full resolution.
  int quality = 0;
  bool full_chroma = false;
};

// The frame header's size is held to the limits before the decoder allocates anything for
// the pixels; a file whose colours cannot be turned into `samples` is Corrupt, with
// libjpeg's words. `decoder_memory` is what the decoder may hold for itself (a progressive
// file's coefficients); 0 leaves libjpeg's default.
std::expected<JpegPicture, CodecError> decode_jpeg(std::span<const std::uint8_t> bytes,
                                                   JpegSamples samples, const Limits& limits,
                                                   long decoder_memory = 0);

// The JFIF density: units 0 (an aspect ratio only), 1 per inch, 2 per centimetre.
struct JpegDensity {
  std::uint8_t units = 0;
  std::uint16_t x = 1;
  std::uint16_t y = 1;
};

struct JpegWriteOptions {
  int quality = 90;  // 1..100
  std::optional<JpegDensity> density;
  // Every component sampled at full resolution, instead of libjpeg's halved chroma.
  bool full_chroma = false;
};

// 1 (grey), 3 (RGB) or 4 (CMYK, stored as given, with Adobe's marker) 8-bit samples a pixel,
// sides of 1 to 65535, `samples` holding at least width × height × components of them. A
// JFIF header for grey and RGB, libjpeg's standard tables.
std::expected<std::vector<std::uint8_t>, CodecError> encode_jpeg(
    std::span<const std::uint8_t> samples, std::uint32_t width, std::uint32_t height,
    int components, const JpegWriteOptions& options);

}  // namespace folium_codec
