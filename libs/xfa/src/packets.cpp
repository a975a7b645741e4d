// Finding the XFA entry of a document and turning its packets into one text.

#include "folium/xfa/packets.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

#include "folium/cos/catalog.hpp"
#include "folium/cos/utf8.hpp"

namespace folium_xfa::packets {

namespace {

using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::Object;

using folium_cos::utf8::valid_utf8;

// Valid text is copied byte for byte; the lossy conversion is used just for input that fails the
// check.
std::string lenient_utf8(std::string_view s) {
  return valid_utf8(s) ? std::string(s) : folium_cos::utf8::lossy_utf8(s);
}

// UTF-16 from `from`; strictly, an unpaired surrogate or an odd length gives none;
// leniently, an unpaired surrogate becomes U+FFFD and an odd last byte is dropped.
std::optional<std::string> utf16(std::span<const std::uint8_t> b, std::size_t from, bool little,
                                 bool strict) {
  if (strict && (b.size() - from) % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(b.size() - from);
  // The division rounds down, which is what drops an odd last byte in lenient mode and keeps
  // unit() within the span.
  const std::size_t units = (b.size() - from) / 2;
  auto unit = [&](std::size_t k) -> std::uint32_t {
    const std::size_t at = from + 2 * k;
    return little ? (std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8))
                  : ((std::uint32_t{b[at]} << 8) | std::uint32_t{b[at + 1]});
  };
  for (std::size_t k = 0; k < units; ++k) {
    const std::uint32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (k + 1 < units) {
        const std::uint32_t v = unit(k + 1);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          // Joins a surrogate pair into one code point: D83D and DE00 give 0x10000 + (0x3D << 10)
          // + 0x200 = 0x1F600. The extra ++k then skips the low half, which would otherwise be
          // taken as unpaired.
          folium_cos::utf8::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
          ++k;
          continue;
        }
      }
      if (strict) return std::nullopt;
      // Just the high surrogate is replaced; the unit after it is read on its own in the next
      // round.
      folium_cos::utf8::append_utf8(out, 0xFFFD);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      if (strict) return std::nullopt;
      folium_cos::utf8::append_utf8(out, 0xFFFD);
    } else {
      folium_cos::utf8::append_utf8(out, u);
    }
  }
  return out;
}

// Fallback for bytes that decode rejects, and it always yields some text. Dereferencing the utf16
// results holds because that function returns nothing only when strict.
std::string lenient(std::span<const std::uint8_t> b) {
  const std::string_view s(reinterpret_cast<const char*>(b.data()), b.size());
  if (b.size() < 2) return lenient_utf8(s);
  // Without a byte order mark, the order is told from the first character: 00 3C is "<" in
  // big-endian UTF-16 and 3C 00 is "<" in little-endian.
  if (b[0] == 0x00 && b[1] == 0x3C) return *utf16(b, 0, false, false);
  if (b[0] == 0x3C && b[1] == 0x00) return *utf16(b, 0, true, false);
  if (b[0] == 0xFE && b[1] == 0xFF) return *utf16(b, 2, false, false);
  if (b[0] == 0xFF && b[1] == 0xFE) return *utf16(b, 2, true, false);
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    return lenient_utf8(s.substr(3));
  return lenient_utf8(s);
}

// Collects the packets into one UTF-8 text. `total` counts decoded stream bytes across packets,
// not the length of `text`, and the size limit is checked against it.
struct Gather {
  const Document& store;
  std::string text;
  std::size_t total = 0;

  // Appends the text of one packet stream, with a line feed after it when `separate`.
  std::optional<XfaError> stream(const Object& element, bool separate) {
    const auto resolved = store.resolve(element);
    const auto* s = resolved->as_stream();
    // An element that is not a stream adds nothing and is not an error.
    if (!s) return std::nullopt;
    auto bytes = s->decoded_within(kMaxPacketBytes);
    if (!bytes) return XfaError::cos(bytes.error());
    // The sum sticks at the largest value instead of wrapping round, since a wrapped total would
    // slip under the limit below.
    total = bytes->size() > std::numeric_limits<std::size_t>::max() - total
                ? std::numeric_limits<std::size_t>::max()
                : total + bytes->size();
    if (total > kMaxPacketBytes)
      return XfaError::refused(XfaReason::of(XfaReasonKind::PacketsTooLarge));
    // Strict decoding comes first; a packet that fails it is still taken in, with its bad parts
    // replaced.
    if (auto strict = decode(*bytes))
      text += strict->first;
    else
      text += lenient(*bytes);
    if (separate) text.push_back('\n');
    return std::nullopt;
  }

  // Walks an array that normally alternates packet names and streams. A string is taken as a name
  // and skipped together with the stream after it, while any other element is tried as a stream
  // itself, so a missing name does not shift the pairs that follow. A name at the very end is
  // ignored.
  std::optional<XfaError> array(const folium_cos::object::Array& items) {
    std::size_t i = 0;
    while (i < items.size()) {
      const auto element = store.resolve(items[i]);
      if (element->as_string()) {
        if (i + 1 < items.size())
          if (auto e = stream(items[i + 1], true)) return e;
        i += 2;
      } else {
        if (auto e = stream(items[i], true)) return e;
        i += 1;
      }
    }
    return std::nullopt;
  }
};

}  // namespace

// Returns no packets when the document has no form dictionary or no XFA entry. Once an entry
// exists a Packets is returned unless a stream fails, but its text is filled in only if a template
// tag was found.
std::expected<std::optional<Packets>, XfaError> read_packets(const Document& store) {
  const auto catalog = folium_cos::document::catalog_view(store);
  const Object* form_entry = catalog ? catalog->get("AcroForm") : nullptr;
  if (!form_entry) return std::nullopt;
  const auto form_obj = store.resolve(*form_entry);
  const Dict* form = form_obj->dict_view();
  if (!form) return std::nullopt;
  const Object* xfa_entry = form->get("XFA");
  if (!xfa_entry) return std::nullopt;
  const auto xfa = store.resolve(*xfa_entry);

  Packets out;
  auto boolean = [&](const Dict& d) -> std::optional<bool> {
    const Object* v = d.get("NeedsRendering");
    return v ? store.resolve(*v)->as_bool() : std::nullopt;
  };
  // The catalog's flag wins even when it is false; the form's flag is consulted just when the
  // catalog holds no boolean, and false is the default.
  out.needs_rendering =
      boolean(*catalog->dict).or_else([&] { return boolean(*form); }).value_or(false);
  if (const Object* fields = form->get("Fields")) {
    const auto resolved = store.resolve(*fields);
    out.has_fields = resolved->as_array() && !resolved->as_array()->empty();
  }

  Gather gather{store, {}, 0};
  if (xfa->as_stream()) {
    // A single stream holds the whole text, so no line feed is added after it.
    if (auto e = gather.stream(*xfa, false)) return std::unexpected(*e);
  } else if (const auto* items = xfa->as_array()) {
    if (auto e = gather.array(*items)) return std::unexpected(*e);
  }
  if (gather.text.find("<template") != std::string::npos) out.text = std::move(gather.text);
  return out;
}

// Overwrites the first datasets element, tags included, with spaces. The length stays the same, so
// offsets into the rest of the text remain valid. Gives none when there is no such element or it
// has no closing tag.
std::optional<std::string> without_datasets(std::string_view text) {
  auto name_char = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
           c == ':';
  };
  for (std::size_t lt = text.find('<'); lt != std::string_view::npos; lt = text.find('<', lt + 1)) {
    std::size_t end = lt + 1;
    while (end < text.size() && name_char(text[end])) ++end;
    const std::string_view qname = text.substr(lt + 1, end - lt - 1);
    const std::size_t colon = qname.rfind(':');
    // Compares the name without its prefix, so "xfa:datasets" matches as well as "datasets".
    const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    if (local != "datasets" || end >= text.size()) continue;
    if (text[end] != '>' && text[end] != '/' && !std::isspace(static_cast<unsigned char>(text[end])))
      continue;
    // The closing tag must carry the same prefix as the opening one.
    const std::string close = "</" + std::string(qname);
    std::size_t stop = text.find(close, end);
    while (stop != std::string_view::npos) {
      const std::size_t after = stop + close.size();
      std::size_t gt = after;
      while (gt < text.size() && std::isspace(static_cast<unsigned char>(text[gt]))) ++gt;
      // Accepts space before the bracket, as in "</xfa:datasets >". A longer name that merely
      // begins the same way fails here, and the search goes on behind it.
      if (gt < text.size() && text[gt] == '>') {
        std::string out(text);
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(lt),
                  out.begin() + static_cast<std::ptrdiff_t>(gt + 1), ' ');
        return out;
      }
      stop = text.find(close, after);
    }
    // An unclosed element ends the search; later ones are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

// Strict decoding that also reports the encoding, so that encode can write changed text back in
// the same form. The byte order mark is left out of the text and recorded in the result.
std::optional<std::pair<std::string, PacketEncoding>> decode(std::span<const std::uint8_t> b) {
  using K = PacketEncoding::Kind;
  const bool even = b.size() % 2 == 0;
  auto starts = [&](std::uint8_t x, std::uint8_t y) {
    return b.size() >= 2 && b[0] == x && b[1] == y;
  };
  auto wide = [&](std::size_t from, bool little, K kind,
                  bool bom) -> std::optional<std::pair<std::string, PacketEncoding>> {
    if (!even) return std::nullopt;
    auto text = utf16(b, from, little, true);
    if (!text) return std::nullopt;
    return std::pair{std::move(*text), PacketEncoding{kind, bom}};
  };
  // The first two bytes settle the matter: input that looks like UTF-16 but is malformed gives
  // none and is not retried as UTF-8.
  if (starts(0xFE, 0xFF)) return wide(2, false, K::Utf16Be, true);
  if (starts(0xFF, 0xFE)) return wide(2, true, K::Utf16Le, true);
  if (starts(0x00, 0x3C)) return wide(0, false, K::Utf16Be, false);
  if (starts(0x3C, 0x00)) return wide(0, true, K::Utf16Le, false);
  const std::string_view s(reinterpret_cast<const char*>(b.data()), b.size());
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    if (!valid_utf8(s.substr(3))) return std::nullopt;
    return std::pair{std::string(s.substr(3)), PacketEncoding{K::Utf8, true}};
  }
  if (!valid_utf8(s)) return std::nullopt;
  return std::pair{std::string(s), PacketEncoding{K::Utf8, false}};
}

std::vector<std::uint8_t> encode(std::string_view text, PacketEncoding encoding) {
  using K = PacketEncoding::Kind;
  std::vector<std::uint8_t> out;
  if (encoding.kind == K::Utf8) {
    if (encoding.bom) out = {0xEF, 0xBB, 0xBF};
    out.insert(out.end(), text.begin(), text.end());
    return out;
  }
  const bool little = encoding.kind == K::Utf16Le;
  // Enough for valid input: a character takes at least as many UTF-8 bytes as UTF-16 units, at two
  // bytes a unit, plus two for the mark.
  out.reserve(text.size() * 2 + 2);
  auto put = [&](std::uint32_t u) {
    if (little) {
      out.push_back(static_cast<std::uint8_t>(u & 0xFF));
      out.push_back(static_cast<std::uint8_t>(u >> 8));
    } else {
      out.push_back(static_cast<std::uint8_t>(u >> 8));
      out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    }
  };
  // Going through put gives the mark the right order: FE FF for big-endian, FF FE for
  // little-endian.
  if (encoding.bom) put(0xFEFF);
  for (std::size_t i = 0; i < text.size();) {
    bool ok = true;
    // Moves i past the character it reads, which is why the loop has no step of its own.
    const char32_t c = folium_cos::utf8::next_utf8(text, i, ok);
    if (c >= 0x10000) {
      // Splits a code point above the 16-bit range, the reverse of the joining in utf16: 1F600
      // less 10000 is F600, which gives D83D and DE00.
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

}  // namespace folium_xfa::packets
