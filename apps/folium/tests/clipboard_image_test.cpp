/*
 * Checks that a picture encoded by png_from_rgba comes back from decode_clipboard_png with the
 * same size and pixels, and that bytes which are no whole PNG, or claim too many pixels, give
 * nothing. The last test needs no X server: it points DISPLAY at a number where none is expected
 * and puts the variable back afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "folium/create/images.hpp"
#include "x11_clipboard.hpp"

namespace folium {
namespace {

TEST(ClipboardImage, PngBecomesRgbaRowsTopToBottom) {
  // Red, green on the first row; blue, half-transparent white on the second.
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255,
                                          0, 0, 255, 255, 255, 255, 255, 128};
  const auto png = folium_create::png_from_rgba(rgba, 2, 2);
  ASSERT_TRUE(png) << png.error().message();
  const auto image = decode_clipboard_png(*png);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->height, 2u);
  EXPECT_EQ(image->rgba, rgba);
}

TEST(ClipboardImage, RefusesWhatIsNoPictureOrTooLarge) {
  const auto png = folium_create::png_from_rgba(std::vector<std::uint8_t>(4, 255), 1, 1);
  ASSERT_TRUE(png);
  // Twenty bytes end right after the header's width, before its height.
  std::vector<std::uint8_t> cut(png->begin(), png->begin() + 20);
  // A header that claims 70,000 x 70,000 pixels (about 18 GiB of RGBA), its checksum mended
  // so that only the size refuses it.
  std::vector<std::uint8_t> huge = *png;
  // Width and height are big-endian at 16 and 20: 00 01 11 70 is 65,536 + 4,464 = 70,000.
  for (int at : {16, 20}) {
    huge[at] = 0;
    huge[at + 1] = 1;
    huge[at + 2] = 0x11;
    huge[at + 3] = 0x70;
  }
  std::uint32_t crc = 0xFFFFFFFFu;
  // A PNG chunk's checksum covers its type and data but not its length: here bytes 12 to 28, with
  // the result stored big-endian from 29.
  for (int i = 12; i < 29; ++i) {
    crc ^= huge[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int k = 0; k < 4; ++k) huge[29 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
  const std::vector<std::vector<std::uint8_t>> refused = {
      {}, {'G', 'I', 'F', '8', '9', 'a'}, cut, huge};
  for (const auto& bytes : refused) EXPECT_FALSE(decode_clipboard_png(bytes)) << bytes.size();
}

TEST(ClipboardImage, NoDisplayMeansNoPicture) {
  const char* held = std::getenv("DISPLAY");
  const std::string kept = held ? held : "";
  setenv("DISPLAY", ":987654", 1);
  EXPECT_FALSE(x11_clipboard_png(std::chrono::milliseconds(100)));
  if (held) setenv("DISPLAY", kept.c_str(), 1);
  else unsetenv("DISPLAY");
}

}  // namespace
}  // namespace folium
