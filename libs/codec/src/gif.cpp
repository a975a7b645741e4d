// giflib reports failures by return values: no jumps here, and the file handle is closed by
// its owner on every way out.

#include "folium/codec/gif.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace folium_codec {

namespace {

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

}  // namespace

struct GifReader::State {
  Source source;
  GifFileType* gif = nullptr;
  ~State() {
    int error = 0;
    if (gif != nullptr) DGifCloseFile(gif, &error);
  }
};

namespace {

int feed(GifFileType* gif, GifByteType* out, int wanted) {
  auto* source = static_cast<Source*>(gif->UserData);
  if (wanted <= 0) return 0;
  const std::size_t n =
      std::min(static_cast<std::size_t>(wanted), source->bytes.size() - source->at);
  if (n > 0) std::memcpy(out, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

// giflib's words for `code`; empty when it has none.
CodecError failed(int code) {
  const char* text = GifErrorString(code);
  return CodecError{CodecErrorKind::Corrupt, text != nullptr ? text : ""};
}

}  // namespace

GifReader::GifReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
GifReader::GifReader(GifReader&&) noexcept = default;
GifReader& GifReader::operator=(GifReader&&) noexcept = default;
GifReader::~GifReader() = default;

std::expected<GifReader, CodecError> GifReader::open(std::span<const std::uint8_t> bytes) {
  auto state = std::make_unique<State>();
  state->source.bytes = bytes;
  int error = 0;
  state->gif = DGifOpen(&state->source, feed, &error);
  if (state->gif == nullptr) return std::unexpected(failed(error));
  return GifReader(std::move(state));
}

int GifReader::screen_width() const { return state_->gif->SWidth; }
int GifReader::screen_height() const { return state_->gif->SHeight; }

std::expected<GifFrame, CodecError> GifReader::first_frame() {
  GifFileType* gif = state_->gif;
  GifFrame frame;
  // Only the graphic control block matters before the frame, for its transparent index.
  // Each record consumes input, so the walk ends with the bytes.
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return std::unexpected(failed(gif->Error));
    if (type == TERMINATE_RECORD_TYPE)
      return std::unexpected(CodecError{CodecErrorKind::NoPicture, {}});
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
      return std::unexpected(failed(gif->Error));
    // The block's length, then the flags (bit 0: a transparent index follows), the delay
    // and the index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
      frame.transparent = (block[1] & 1) != 0 ? block[4] : -1;
    while (block != nullptr)
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
        return std::unexpected(failed(gif->Error));
  }
  if (DGifGetImageDesc(gif) == GIF_ERROR) return std::unexpected(failed(gif->Error));
  const GifImageDesc& desc = gif->Image;
  frame.left = desc.Left;
  frame.top = desc.Top;
  frame.width = desc.Width;
  frame.height = desc.Height;
  frame.interlaced = desc.Interlace;
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  if (map != nullptr && map->Colors != nullptr && map->ColorCount > 0) {
    frame.colours.reserve(static_cast<std::size_t>(map->ColorCount));
    for (int i = 0; i < map->ColorCount; ++i)
      frame.colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  }
  return frame;
}

std::expected<void, CodecError> GifReader::read_rows(
    const GifFrame& frame, const std::function<void(int, std::span<const std::uint8_t>)>& row) {
  if (frame.width <= 0 || frame.height <= 0) return {};
  GifFileType* gif = state_->gif;
  std::vector<GifPixelType> line;
  try {
    line.resize(static_cast<std::size_t>(frame.width));
  } catch (const std::bad_alloc&) {
    return std::unexpected(CodecError{CodecErrorKind::NoMemory, {}});
  }
  const auto one = [&](int y) -> bool {
    if (DGifGetLine(gif, line.data(), frame.width) == GIF_ERROR) return false;
    row(y, line);
    return true;
  };
  if (frame.interlaced) {
    // Four passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < frame.height; y += kStep[pass])
        if (!one(y)) return std::unexpected(failed(gif->Error));
  } else {
    for (int y = 0; y < frame.height; ++y)
      if (!one(y)) return std::unexpected(failed(gif->Error));
  }
  return {};
}

}  // namespace folium_codec
