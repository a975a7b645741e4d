// The sRGB display profile, assembled from its tags.

#include "folium/preflight/icc.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace folium_preflight::icc {

namespace {

// Most significant byte first, the order ICC profiles use for numbers: the shifts 24, 16, 8 and 0
// turn 240 into 00 00 00 F0.
void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xFF));
}

// A tag's type signature and its four reserved bytes.
std::string typed(std::string_view signature) {
  std::string out(signature);
  out.append(4, '\0');
  return out;
}

// v × 65536 rounded half away from zero, saturated; not a number gives 0.
std::int32_t s15fixed16(double v) {
  if (std::isnan(v)) return 0;
  const double scaled = std::round(v * 65536.0);
  // Converting a double outside the integer's range is undefined behaviour, so both limits are
  // tested before the cast. 40000 scales to 2621440000 and comes back as 2147483647, while 0.9642
  // becomes 63190.
  if (scaled >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (scaled <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(scaled);
}

// Rounds up to a multiple of four, the alignment of ICC tag data: 33 gives 36, and 36 stays 36.
std::size_t padded(std::size_t n) { return (n + 3) / 4 * 4; }

}  // namespace

std::string desc() {
  static constexpr std::string_view kDescription = "sRGB (Folium)";
  std::string out = typed("desc");
  // The count includes the closing zero byte, so the 13 characters are announced as 14.
  put32(out, static_cast<std::uint32_t>(kDescription.size() + 1));
  out.append(kDescription);
  out.push_back('\0');
  put32(out, 0);   // Unicode language
  put32(out, 0);   // Unicode count
  put16(out, 0);   // ScriptCode code
  out.push_back('\0');  // ScriptCode count
  out.append(67, '\0');  // Macintosh description
  return out;
}

std::string text() {
  std::string out = typed("text");
  out.append("No copyright, use freely");
  out.push_back('\0');
  return out;
}

std::string xyz(double x, double y, double z) {
  std::string out = typed("XYZ ");
  // The cast to unsigned keeps the two's complement bits, so negative values are written correctly
  // too.
  for (double v : {x, y, z}) put32(out, static_cast<std::uint32_t>(s15fixed16(v)));
  return out;
}

std::string curve() {
  constexpr int kEntries = 1024;
  std::string out = typed("curv");
  put32(out, kEntries);
  for (int j = 0; j < kEntries; ++j) {
    const double x = j / 1023.0;
    // The sRGB curve from encoded value to linear light, straight up to 0.04045 (j = 41) and a
    // power above. Entry 1 is 1/1023 / 12.92 × 65535 = 4.96, stored as 5; entry 1023 is 65535.
    const double y = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    const double entry = std::round(y * 65535.0);
    put16(out, static_cast<std::uint16_t>(entry < 0 ? 0 : entry > 65535 ? 65535 : entry));
  }
  return out;
}

std::string srgb() {
  struct Tag {
    std::string_view signature;
    std::string data;
  };
  const std::array<Tag, 7> stored{{
      {"desc", desc()},
      {"cprt", text()},
      {"wtpt", xyz(0.9642, 1.0, 0.8249)},
      {"rXYZ", xyz(0.4361, 0.2225, 0.0139)},
      {"gXYZ", xyz(0.3851, 0.7169, 0.0971)},
      {"bXYZ", xyz(0.1431, 0.0606, 0.7141)},
      {"rTRC", curve()},
  }};
  constexpr std::size_t kHeader = 128;
  constexpr std::uint32_t kTags = 9;
  // Tag data starts behind the header, the tag count and nine table entries of 12 bytes: 128 + 4 +
  // 108 = 240. As desc() is 104 bytes long, the next block starts at 344.
  std::size_t offset = kHeader + 4 + kTags * 12;
  std::array<std::size_t, 7> offsets{};
  for (std::size_t i = 0; i < stored.size(); ++i) {
    offsets[i] = offset;
    offset += padded(stored[i].data.size());
  }
  const std::size_t total = offset;

  std::string out;
  out.reserve(total);
  put32(out, static_cast<std::uint32_t>(total));
  put32(out, 0);                   // preferred CMM
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  out.append("\x02\x10\x00\x00", 4);  // version 2.1.0
  out.append("mntr");
  out.append("RGB ");
  out.append("XYZ ");
  out.append(12, '\0');  // date and time
  out.append("acsp");
  out.append(24, '\0');  // platform, flags, manufacturer, model, attributes
  put32(out, 0);         // rendering intent: perceptual
  out.append("\x00\x00\xF6\xD6\x00\x01\x00\x00\x00\x00\xD3\x2D", 12);  // D50 illuminant
  put32(out, 0);  // creator
  out.resize(kHeader, '\0');

  put32(out, kTags);
  auto entry = [&](std::string_view signature, std::size_t at, std::size_t size) {
    out.append(signature);
    put32(out, static_cast<std::uint32_t>(at));
    put32(out, static_cast<std::uint32_t>(size));
  };
  for (std::size_t i = 0; i < stored.size(); ++i)
    entry(stored[i].signature, offsets[i], stored[i].data.size());
  // All three channels share one curve, so nine tags need only seven blocks. The index 6 is the
  // place of rTRC in `stored` and has to follow it if the array changes.
  entry("gTRC", offsets[6], stored[6].data.size());
  entry("bTRC", offsets[6], stored[6].data.size());
  for (const Tag& tag : stored) {
    out.append(tag.data);
    // Pads the whole output, not the single tag. This meets the offsets computed above because the
    // data begins at 240, itself a multiple of four.
    out.resize(padded(out.size()), '\0');
  }
  return out;
}

}  // namespace folium_preflight::icc
