#pragma once
// What the window shell installs in the application state: its commands to the window
// and the system. Each is empty outside the program (tests set the ones they watch).

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "folium/ui/clipboard_error.hpp"

namespace folium_ui {

struct WindowHooks {
  // Sends the window its new title.
  std::function<void(const std::string&)> set_window_title;
  // Opens a web address in the browser.
  std::function<void(const std::string&)> open_url;
  // Turns the window's full screen on or off.
  std::function<void(bool)> set_full_screen;
  // Sets the window's inner size in points.
  std::function<void(float width, float height)> set_window_size;
  // Copies text to the clipboard, and the text on the clipboard now.
  std::function<void(const std::string&)> copy_text;
  std::function<std::string()> paste_text;
  // Puts a picture on the clipboard: 8-bit RGBA pixels row by row, or a picture's file
  // already written at `path` with its bytes and media type, offered as the file and as
  // the picture; why the clipboard can't take it.
  std::function<std::expected<void, ClipboardError>(std::uint32_t width, std::uint32_t height,
                                                    std::vector<std::uint8_t> rgba)>
      copy_image;
  std::function<std::expected<void, ClipboardError>(std::vector<std::uint8_t> bytes,
                                                    std::string media_type, std::string path)>
      copy_image_file;
  // The file lists later launches handed to this instance since the last frame.
  std::function<std::vector<std::vector<std::string>>()> instance_inbox;
  // The renderer's largest texture side in device pixels, as the window's graphics tell.
  std::uint32_t max_texture_side = 8192;
};

}  // namespace folium_ui
