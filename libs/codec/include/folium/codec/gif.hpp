#pragma once
// GIF in memory over giflib: the logical screen, the first frame's placement, colours and
// transparent index, and its rows of colour indices in picture order. What the frame is
// painted onto, and the limits on that, are the caller's.

#include <functional>
#include <memory>

#include "folium/codec/codec.hpp"

namespace folium_codec {

struct GifColour {
  std::uint8_t red = 0, green = 0, blue = 0;
};

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  // The frame's own colour table, else the screen's; empty when the file has neither.
  std::vector<GifColour> colours;
  // The index a graphic control block before the frame made transparent, or -1.
  int transparent = -1;
};

// One GIF being read; `bytes` must outlive it.
class GifReader {
 public:
  static std::expected<GifReader, CodecError> open(std::span<const std::uint8_t> bytes);

  GifReader(GifReader&&) noexcept;
  GifReader& operator=(GifReader&&) noexcept;
  ~GifReader();

  int screen_width() const;
  int screen_height() const;

  // Walks the records to the first frame: NoPicture when the file ends before one.
  std::expected<GifFrame, CodecError> first_frame();

  // Every row of `frame` (as first_frame gave it) in the order the file holds them:
  // `row(y, indices)` with y the row's place in the frame (0 to height - 1, interlaced files
  // put right) and width indices. The one line buffer is the frame's width, which the
  // caller has checked.
  std::expected<void, CodecError> read_rows(
      const GifFrame& frame, const std::function<void(int, std::span<const std::uint8_t>)>& row);

 private:
  struct State;
  explicit GifReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace folium_codec
