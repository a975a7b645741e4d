#pragma once
// A named set of SVG icons, recoloured to one tint and one stroke width once, held in
// memory and handed to the image loader under in-memory addresses ("bytes://…"), with a
// fallback icon for names the set does not hold.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace loom_ui::icons {

// Shared, immutable icon bytes.
using Bytes = std::shared_ptr<const std::string>;

// What the image loader is given: the address and the bytes behind it.
struct ImageSource {
  std::string uri;
  Bytes bytes;
};

// One icon of the table a set is built from.
struct IconEntry {
  std::string_view name;
  std::span<const unsigned char> svg;
};

class SvgIconSet {
 public:
  // Reads each icon as UTF-8 (invalid sequences become U+FFFD), replaces every
  // "currentColor" by `tint` and, with a stroke width, every stroke-width="2" by that
  // width; a later icon of the same name replaces the earlier one.
  SvgIconSet(std::span<const IconEntry> icons, std::string_view tint,
             std::optional<std::string_view> stroke_width, std::string uri_prefix,
             std::string fallback);

  // The icon's address (always with the requested name) and its bytes: the fallback's
  // when the name is unknown, empty when the fallback is missing too.
  ImageSource source(std::string_view name) const;
  // The set's own stored name, which lives as long as the set; none when unknown.
  std::optional<std::string_view> canonical_name(std::string_view name) const;
  // The stored bytes of a name, or null; no copy.
  const Bytes* find(std::string_view name) const;
  // The stored address of a name the set holds, or null; no new text.
  const std::string* uri(std::string_view name) const;

  std::size_t size() const { return icons_.size(); }
  const std::string& uri_prefix() const { return uri_prefix_; }
  const std::string& fallback() const { return fallback_; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Stored {
    Bytes bytes;
    std::string uri;
  };
  std::unordered_map<std::string, Stored, Hash, std::equal_to<>> icons_;
  std::string uri_prefix_;
  std::string fallback_;
};

// Replaces invalid UTF-8 sequences by U+FFFD.
std::string sanitize_utf8(std::span<const unsigned char> bytes);

}  // namespace loom_ui::icons
