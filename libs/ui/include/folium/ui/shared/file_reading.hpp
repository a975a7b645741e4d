#pragma once
// Reading a whole file as the screens do, bounded and without waiting on anything but a
// regular file, and the names of files as the interface shows them. Opening documents, adding
// files to a combination, attaching, stamping and recognising all read through these.

#include <cstdint>
#include <cstring>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui {

namespace files {
// The display name of a path: its file name, or `fallback` when it has none.
std::string display_name(const std::string& path, std::string_view fallback);
// Why a file could not be read: a system call failed (its reason by its number, or words
// another reader gave, shown as data), it is not a regular file, it is larger than the
// limit, or a drop handed over neither a path nor bytes.
enum class ReadFailureKind : std::uint8_t {
  System,  // `reason`
  NotRegular,
  TooLarge,
  NothingHandedOver,
};
inline constexpr folium_feature::Templates<ReadFailureKind, 4> kReadFailureTemplates{{
    folium_feature::message_row(ReadFailureKind::System),
    {ReadFailureKind::NotRegular, "not a regular file"},
    {ReadFailureKind::TooLarge, "the file is too large"},
    {ReadFailureKind::NothingHandedOver, "nothing was handed over"},
}};
static_assert(folium_feature::in_kind_order(kReadFailureTemplates));

struct ReadFailure {
  using Kind = ReadFailureKind;
  static constexpr const auto& templates = kReadFailureTemplates;

  ReadFailure() = default;
  static ReadFailure of(Kind kind) { return ReadFailure(kind, 0, {}); }
  // A system call failed with error number `code`.
  static ReadFailure system(int code) { return ReadFailure(Kind::System, code, std::strerror(code)); }
  // A reader other than the system's gave `words` of its own.
  static ReadFailure reason(std::string words) { return ReadFailure(Kind::System, 0, std::move(words)); }

  Kind kind() const { return kind_; }
  bool too_large() const { return kind_ == Kind::TooLarge; }
  folium_feature::Args args(folium_feature::Translate translate) const {
    if (kind_ != Kind::System) return {};
    return {{"reason", i18n::system_reason(code_, text_, translate)}};
  }
  std::string message() const { return folium_feature::say(*this); }

  friend bool operator==(const ReadFailure&, const ReadFailure&) = default;

 private:
  ReadFailure(Kind kind, int code, std::string text) : kind_(kind), code_(code), text_(std::move(text)) {}

  Kind kind_ = Kind::System;
  int code_ = 0;
  std::string text_;
};
// Reads a whole regular file. Anything else (a pipe, a device, a folder) is refused
// without waiting on it; larger files than 4 GiB are refused.
std::expected<std::vector<std::uint8_t>, ReadFailure> read_regular(const std::string& path);
// Reads a whole regular file as `read_regular` does, a large one straight into mapped
// storage; the bytes are a copy that the file changing on disk never changes.
std::expected<folium_cos::bytes::Buffer, ReadFailure> read_document(const std::string& path);
// Reads a whole regular file of at most `limit` bytes, refusing anything else as
// `read_regular` does.
std::expected<std::vector<std::uint8_t>, ReadFailure> read_bounded(const std::string& path,
                                                                   std::uint64_t limit);
// The name ("file.pdf" when the path has none) and the bytes or why they could not be read.
std::pair<std::string, std::expected<std::vector<std::uint8_t>, ReadFailure>> read_named(
    const std::string& path);
// A safe file stem from what the user typed; may be empty.
std::string file_stem_from_user(std::string_view text);
// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, as a name
// from the file system is shown.
std::string valid_utf8(std::string_view text);
}  // namespace files

}  // namespace folium_ui
