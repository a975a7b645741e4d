// GIF reading: the screen, the first frame's placement, colours and transparent index, its
// rows put in picture order for plain and interlaced files, and hostile data refused.

#include "folium/codec/gif.hpp"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folium_codec {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes small GIFs in memory with giflib, reads them back through GifReader and compares the
// result with the values they were made from. gif_of drives the encoder, whose output lands in a
// Written by way of put, and index_at gives a pixel's colour index both for writing and for
// checking. A reader is used in one order: open, then first_frame, then read_rows with that frame.
// The later tests cut or alter such files and look for an error from one of those three steps.
struct Written {
  Bytes bytes;
};

// giflib's write callback: UserData is the pointer handed to EGifOpen. It must return n, since
// giflib takes a smaller count for a failed write.
int put(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<Written*>(gif->UserData);
  out->bytes.insert(out->bytes.end(), data, data + n);
  return n;
}

struct FrameSpec {
  int screen_w = 4, screen_h = 3;
  int left = 0, top = 0, w = 4, h = 3;
  bool interlaced = false;
  int transparent = -1;
  int colours = 4;
};

// The frame's index at (x, y).
std::uint8_t index_at(int x, int y, int colours) { return static_cast<std::uint8_t>((x + 3 * y) % colours); }

// A GIF written by giflib, its rows in the file's order (pass by pass when interlaced).
Bytes gif_of(const FrameSpec& spec) {
  Written out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, put, &error);
  EXPECT_NE(gif, nullptr);
  // The graphics control extension belongs to GIF89a, and the version has to be set before the
  // screen descriptor, which writes the signature.
  EGifSetGifVersion(gif, true);
  std::vector<GifColorType> palette;
  for (int i = 0; i < spec.colours; ++i)
    palette.push_back({static_cast<GifByteType>(i * 10), static_cast<GifByteType>(i * 20), static_cast<GifByteType>(i * 30)});
  // giflib makes a colour map only for a power of two, so `colours` must be 2, 4, 8, 16 and so on;
  // other counts give null.
  ColorMapObject* map = GifMakeMapObject(spec.colours, palette.data());
  EXPECT_EQ(EGifPutScreenDesc(gif, spec.screen_w, spec.screen_h, 8, 0, map), GIF_OK);
  if (spec.transparent >= 0) {
    // Flags with bit 0 set (a transparent index is present), two bytes of delay, then the index.
    // It must precede the image descriptor it applies to.
    const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(spec.transparent)};
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), GIF_OK);
  }
  EXPECT_EQ(EGifPutImageDesc(gif, spec.left, spec.top, spec.w, spec.h, spec.interlaced, nullptr), GIF_OK);
  std::vector<int> order;
  if (spec.interlaced) {
    // giflib writes lines in the order they come, so the passes are laid out here: from 0 and 4 by
    // 8, from 2 by 4, from 1 by 2. Three rows give 0, 2, 1, the second pass being empty.
    for (int start : {0, 4, 2, 1})
      for (int y = start; y < spec.h; y += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2) order.push_back(y);
  } else {
    for (int y = 0; y < spec.h; ++y) order.push_back(y);
  }
  for (int y : order) {
    std::vector<GifPixelType> line;
    // The content follows the row's place in the picture, not its place in the file, so a reader
    // that leaves interlaced rows in file order fails the comparison.
    for (int x = 0; x < spec.w; ++x) line.push_back(index_at(x, y, spec.colours));
    EXPECT_EQ(EGifPutLine(gif, line.data(), spec.w), GIF_OK);
  }
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  GifFreeMapObject(map);
  return out.bytes;
}

// Every row of the first frame, by its place in the frame.
std::vector<Bytes> rows_of(const Bytes& gif, folium_codec::GifFrame* frame_out = nullptr) {
  auto reader = GifReader::open(gif);
  EXPECT_TRUE(reader.has_value());
  // On failure the caller gets no rows and *frame_out stays as it was.
  if (!reader) return {};
  auto frame = reader->first_frame();
  EXPECT_TRUE(frame.has_value());
  if (!frame) return {};
  std::vector<Bytes> rows(static_cast<std::size_t>(frame->height));
  auto read = reader->read_rows(*frame, [&](int y, std::span<const std::uint8_t> line) {
    // A row still empty has not been delivered yet, so a second delivery of the same y shows here.
    EXPECT_TRUE(rows[static_cast<std::size_t>(y)].empty()) << "row " << y << " twice";
    rows[static_cast<std::size_t>(y)].assign(line.begin(), line.end());
  });
  EXPECT_TRUE(read.has_value());
  if (frame_out) *frame_out = *frame;
  return rows;
}

TEST(GifCodec, ReadsTheFirstFrameInPictureOrder) {
  struct Case { const char* what; FrameSpec spec; };
  // The spec's values run: screen width and height, left, top, frame width and height, interlaced,
  // transparent index (-1 for none), colours. "placed inside" is a 5 × 4 frame at (3, 2) on a 10 ×
  // 8 screen.
  const Case cases[] = {
      {"whole screen", {}},
      {"placed inside", {10, 8, 3, 2, 5, 4, false, -1, 4}},
      {"interlaced", {6, 19, 0, 0, 6, 19, true, -1, 8}},
      {"interlaced, fewer rows than a pass", {2, 3, 0, 0, 2, 3, true, -1, 2}},
      {"transparent index", {4, 3, 0, 0, 4, 3, false, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes gif = gif_of(c.spec);
    auto reader = GifReader::open(gif);
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ(reader->screen_width(), c.spec.screen_w);
    EXPECT_EQ(reader->screen_height(), c.spec.screen_h);
    folium_codec::GifFrame frame;
    // rows_of opens a reader of its own on the same bytes; the one above serves for the screen's
    // size.
    const auto rows = rows_of(gif, &frame);
    EXPECT_EQ(frame.left, c.spec.left);
    EXPECT_EQ(frame.top, c.spec.top);
    EXPECT_EQ(frame.width, c.spec.w);
    EXPECT_EQ(frame.height, c.spec.h);
    EXPECT_EQ(frame.interlaced, c.spec.interlaced);
    EXPECT_EQ(frame.transparent, c.spec.transparent);
    ASSERT_EQ(frame.colours.size(), static_cast<std::size_t>(c.spec.colours));
    EXPECT_EQ(frame.colours[1].red, 10);
    EXPECT_EQ(frame.colours[1].green, 20);
    EXPECT_EQ(frame.colours[1].blue, 30);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.spec.h));
    for (int y = 0; y < c.spec.h; ++y)
      for (int x = 0; x < c.spec.w; ++x)
        EXPECT_EQ(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], index_at(x, y, c.spec.colours))
            << x << "," << y;
  }
}

// One pixel, no colour table anywhere: the smallest frame a file can hold.
const Bytes kNoColours = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,
                          0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};

TEST(GifCodec, FileWithoutColoursOrFrame) {
  auto reader = GifReader::open(kNoColours);
  ASSERT_TRUE(reader.has_value());
  auto frame = reader->first_frame();
  ASSERT_TRUE(frame.has_value());
  EXPECT_TRUE(frame->colours.empty());
  EXPECT_EQ(frame->width, 1);
  // The screen and the trailer alone: no picture.
  Bytes empty(kNoColours.begin(), kNoColours.begin() + 13);
  // 13 bytes are the signature (6) and the screen descriptor (7); 0x3B ends the file. Such a file
  // opens, and the lack of a picture is reported by first_frame.
  empty.push_back(0x3B);
  auto none = GifReader::open(empty);
  ASSERT_TRUE(none.has_value());
  auto missing = none->first_frame();
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, CodecErrorKind::NoPicture);
}

TEST(GifCodec, HostileDataIsRefused) {
  const Bytes good = gif_of({16, 16, 0, 0, 16, 16, false, -1, 16});
  Bytes bad_code_size = good;
  // The LZW code size after the image descriptor (screen 13 + palette 48 + descriptor 10).
  bad_code_size[13 + 48 + 10] = 15;
  struct Case { const char* what; Bytes gif; };
  const Case cases[] = {
      {"nothing", {}},
      {"the signature alone", {'G', 'I', 'F', '8', '9', 'a'}},
      {"garbage", Bytes(64, 0xA5)},
      {"zero bytes", Bytes(64, 0)},
      {"cut in the rows", Bytes(good.begin(), good.begin() + 13 + 48 + 10 + 8)},
      {"cut before the frame", Bytes(good.begin(), good.begin() + 13 + 48 + 4)},
      {"code size 15", bad_code_size},
  };
  // Each step may be the one that refuses, so an early error ends the case as passed. Data that
  // gets through open and first_frame must fail in read_rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto reader = GifReader::open(c.gif);
    if (!reader) continue;
    auto frame = reader->first_frame();
    if (!frame) continue;
    auto rows = reader->read_rows(*frame, [](int, std::span<const std::uint8_t>) {});
    EXPECT_FALSE(rows.has_value());
  }
}

TEST(GifCodec, EveryPrefixFailsCleanly) {
  const Bytes good = gif_of({5, 7, 0, 0, 5, 7, true, 1, 4});
  // The longest prefix tried is two bytes short of the whole file.
  for (std::size_t n = 0; n + 1 < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    // Starts as true so that a refusal by open or first_frame counts as a failure too; only a
    // complete read_rows clears it.
    bool failed = true;
    if (auto reader = GifReader::open(cut)) {
      if (auto frame = reader->first_frame())
        failed = !reader->read_rows(*frame, [](int, std::span<const std::uint8_t>) {}).has_value();
    }
    // The last bytes are the end of the data blocks and the trailer, which the rows need not.
    if (n + 3 < good.size()) {
      EXPECT_TRUE(failed) << n;
    }
  }
}

}  // namespace
}  // namespace folium_codec
