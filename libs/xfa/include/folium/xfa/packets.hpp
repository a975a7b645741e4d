#pragma once
// The XML of an XFA form as the document keeps it: the AcroForm's XFA entry (one stream,
// or packet names and streams in turn) read into one text that every reader of the
// library parses, single packets decoded and encoded again in the form they were stored
// in, and the nesting of a text measured before any reader builds a tree of it.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/xfa/error.hpp"

namespace folium_xfa {

// The deepest element nesting of `text`, found in one pass over its bytes without
// building anything: comments, CDATA sections, instructions and declarations are passed
// over, a quoted ">" does not end a tag, and an end tag never takes the depth below 0.
std::size_t xml_nesting_depth(std::string_view text);

namespace packets {

// The most decoded bytes one read takes, per stream and in all.
inline constexpr std::size_t kMaxPacketBytes = 67108864;

struct Packets {
  // Every packet's text in the order of the XFA entry, each followed by a line feed (one
  // stream: its text alone); empty when no "<template" occurs in it.
  std::string text;
  bool needs_rendering = false;  // the catalog's NeedsRendering when a boolean, else the AcroForm's
  bool has_fields = false;       // the AcroForm's Fields is a non-empty array
};

// How one packet's bytes were stored.
struct PacketEncoding {
  enum class Kind : std::uint8_t { Utf8, Utf16Le, Utf16Be };
  Kind kind = Kind::Utf8;
  bool bom = false;
  friend bool operator==(const PacketEncoding&, const PacketEncoding&) = default;
};

// The packets of the document's form; nothing when it has no XFA entry (a missing or
// malformed way to it included). Fails only on a stream that does not decode, or past
// 64 MB of packets.
std::expected<std::optional<Packets>, XfaError> read_packets(
    const folium_cos::document::Document& store);

// The packets text with the bytes of its first datasets element (any prefix, start tag to
// end tag) turned to spaces, so every other packet keeps its byte offsets; nothing when no
// whole datasets element is found.
std::optional<std::string> without_datasets(std::string_view text);

// One packet's text and the form it was stored in; nothing when the bytes are not valid in
// the encoding they announce.
std::optional<std::pair<std::string, PacketEncoding>> decode(std::span<const std::uint8_t> bytes);

// The bytes of `text` in `encoding`: the inverse of `decode`.
std::vector<std::uint8_t> encode(std::string_view text, PacketEncoding encoding);

}  // namespace packets
}  // namespace folium_xfa
