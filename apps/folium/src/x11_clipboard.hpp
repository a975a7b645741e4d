#pragma once
// Reading a picture from the X11 clipboard. GLFW reads the clipboard as text only, so a
// picture copied in another program is asked for here, as "image/png", over a connection
// of our own.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "folium/ui/dialogs/create_images.hpp"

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

// PNG bytes as 8-bit RGBA; nothing for bytes that are not a PNG, an empty picture or one
// above the pixel limit.
std::optional<folium_ui::create_ui::ClipContent::Image> decode_clipboard_png(
    std::span<const std::uint8_t> png);

}  // namespace folium
