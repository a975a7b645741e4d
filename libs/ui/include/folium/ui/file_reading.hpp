#pragma once
// Reading a whole file as the screens do, bounded and without waiting on anything but a
// regular file, and the names of files as the interface shows them. Opening documents, adding
// files to a combination, attaching, stamping and recognising all read through these.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"

namespace folium_ui {

namespace files {
// The display name of a path: its file name, or `fallback` when it has none.
std::string display_name(const std::string& path, std::string_view fallback);
// Reads a whole regular file. Anything else (a pipe, a device, a folder) is refused
// without waiting on it: "not a regular file". Larger files than `limit` are refused.
std::expected<std::vector<std::uint8_t>, std::string> read_regular(const std::string& path);
// Why a file could not be read: larger than the limit, or the system's error text and, where
// a system call failed, its error number (0 otherwise).
struct ReadFailure {
  bool too_large = false;
  std::string text;
  int code = 0;
};
// Reads a whole regular file as `read_regular` does, a large one straight into mapped
// storage; the bytes are a copy that the file changing on disk never changes.
std::expected<folium_cos::bytes::Buffer, ReadFailure> read_document(const std::string& path);
// Reads a whole regular file of at most `limit` bytes, refusing anything else as
// `read_regular` does.
std::expected<std::vector<std::uint8_t>, ReadFailure> read_bounded(const std::string& path,
                                                                   std::uint64_t limit);
// The name ("file.pdf" when the path has none) and the bytes or the system's error text.
std::pair<std::string, std::expected<std::vector<std::uint8_t>, std::string>> read_named(
    const std::string& path);
// A safe file stem from what the user typed; may be empty.
std::string file_stem_from_user(std::string_view text);
// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, as a name
// from the file system is shown.
std::string valid_utf8(std::string_view text);
}  // namespace files

}  // namespace folium_ui
