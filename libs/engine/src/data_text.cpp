// The text of a data file for an XFA form, decoded by its byte-order mark and its XML
// declaration.

#include "folium/engine/data_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "folium/cos/utf8.hpp"

namespace folium_engine {
namespace {

std::string lower_name(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// UTF-8 (with or without its byte-order mark) or UTF-16 with a byte-order mark.
std::optional<std::string> unicode_text(std::string_view bytes) {
  if (bytes.size() >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    const bool little = bytes[0] == '\xFF';
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto lo = static_cast<unsigned char>(bytes[i + (little ? 0 : 1)]);
      const auto hi = static_cast<unsigned char>(bytes[i + (little ? 1 : 0)]);
      char32_t unit = (hi << 8) | lo;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (i + 3 >= bytes.size()) return std::nullopt;
        const auto lo2 = static_cast<unsigned char>(bytes[i + 2 + (little ? 0 : 1)]);
        const auto hi2 = static_cast<unsigned char>(bytes[i + 2 + (little ? 1 : 0)]);
        const char32_t low = (hi2 << 8) | lo2;
        if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        return std::nullopt;
      }
      folium_cos::utf8::append_utf8(out, unit);
    }
    return out;
  }
  std::string_view body = bytes;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  if (!folium_cos::utf8::valid_utf8(body)) return std::nullopt;
  return std::string(body);
}

std::string latin1_text(std::string_view bytes) {
  std::string out;
  for (char c : bytes) folium_cos::utf8::append_utf8(out, static_cast<unsigned char>(c));
  return out;
}

// The encoding named by the XML declaration at the start of the text, in lower case.
std::optional<std::string> declared_encoding_of(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!text.starts_with("<?xml")) return std::nullopt;
  const auto end = text.find("?>");
  const std::string_view decl =
      text.substr(0, end == std::string_view::npos ? std::min<std::size_t>(text.size(), 512) : end);
  const auto at = decl.find("encoding");
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t i = at + 8;
  while (i < decl.size() && (decl[i] == ' ' || decl[i] == '=' || decl[i] == '\t')) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return std::nullopt;
  const char quote = decl[i];
  const auto close = decl.find(quote, i + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return lower_name(std::string(decl.substr(i + 1, close - i - 1)));
}

template <std::size_t N>
bool named_in(const std::string& name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::expected<std::string, Reason> xfa_data_text(std::string_view bytes) {
  static constexpr std::array<std::string_view, 7> UNICODE = {
      "utf8", "utf-8", "ascii", "utf-16", "utf-16le", "utf-16be", "us-ascii"};
  static constexpr std::array<std::string_view, 5> LATIN = {"latin1", "latin-1", "cp1252",
                                                            "iso-8859-1", "windows-1252"};
  const auto unsupported = [](const std::string& name) {
    return Reason::of(ReasonKind::DataEncoding, {{"encoding", name}});
  };
  if (auto text = unicode_text(bytes)) {
    const auto name = declared_encoding_of(*text);
    if (!name || named_in(*name, UNICODE)) return *text;
    if (named_in(*name, LATIN)) {
      if (bytes.starts_with("\xEF\xBB\xBF")) return std::unexpected(unsupported(*name));
      return latin1_text(bytes);
    }
    return std::unexpected(unsupported(*name));
  }
  const auto name = declared_encoding_of(latin1_text(bytes.substr(0, 512)));
  if (name && named_in(*name, LATIN)) return latin1_text(bytes);
  return std::unexpected(Reason::of(ReasonKind::DataNotText));
}

}  // namespace folium_engine
