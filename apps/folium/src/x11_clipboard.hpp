#pragma once
// Pictures on the X11 clipboard. GLFW reads and writes the clipboard as text only, so a
// picture copied in another program is asked for here, as "image/png", over a connection
// of our own; and a picture copied here is held by a window of our own on a connection of
// its own, served by a service job until another program takes the clipboard.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "folium/engine/jobs.hpp"
#include "folium/ui/clipboard_error.hpp"
#include "folium/ui/shared/image_import.hpp"

namespace folium {

// The most PNG bytes taken from the clipboard, and the most bytes of decoded pixels.
inline constexpr std::size_t kClipboardPngLimit = std::size_t{256} << 20;
inline constexpr std::uint64_t kClipboardPixelLimit = std::uint64_t{256} << 20;

// The clipboard's picture as PNG bytes; nothing without an X display, without an owner of
// the clipboard, when the owner offers no PNG, or when it does not answer within `wait`.
std::optional<std::vector<std::uint8_t>> x11_clipboard_png(std::chrono::milliseconds wait);

// Notes which window holds the clipboard right after this program put text on it: while that
// window still holds it there is no picture to ask for, and asking would wait on our own
// window, which answers only between frames.
void remember_own_clipboard_owner();

// What is put on the clipboard: a picture's bytes as `media_type`, and when `path` names
// the picture's file, that file as a file list ("text/uri-list" and
// "x-special/gnome-copied-files") and its path as text.
struct ClipboardOffer {
  std::vector<std::uint8_t> bytes;
  std::string media_type;
  std::optional<std::string> path;
};

// Takes the clipboard and offers `offer` to whoever asks until another owner takes it, a
// later offer replaces it or `jobs` shuts down, serving it as a service job; any other
// target is refused. The reason when there is no X display or the clipboard can't be
// taken. Nothing waits on the server.
std::expected<void, folium_ui::ClipboardError> x11_offer_clipboard(folium_engine::jobs::Jobs& jobs,
                                                                   ClipboardOffer offer);

// "file://" and `path` percent-encoded, as a file list names it.
std::string clipboard_file_uri(std::string_view path);

// 8-bit RGBA pixels as PNG bytes; nothing when they can't be encoded.
std::optional<std::vector<std::uint8_t>> encode_clipboard_png(std::uint32_t width,
                                                              std::uint32_t height,
                                                              std::span<const std::uint8_t> rgba);

// PNG bytes as 8-bit RGBA; nothing for bytes that are not a PNG, an empty picture or one
// above the pixel limit.
std::optional<folium_ui::create_ui::ClipContent::Image> decode_clipboard_png(
    std::span<const std::uint8_t> png);

}  // namespace folium
