// Formats by extension, the error sentences, number lists, XML escaping and text helpers.

#include <charconv>
#include <cstdint>

#include "folium/cos/ascii.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/xfdf/xfdf.hpp"
#include "src/text.hpp"

namespace folium_xfdf {

folium_feature::Args DataError::args(folium_feature::Translate translate) const {
  switch (kind()) {
    case Kind::Unreadable:
      if (xml_) return {{"reason", folium_feature::say(*xml_, translate)}};
      return {{"reason", folium_feature::data(text_)}};
    case Kind::Cos:
    case Kind::FdfUnopened:
      return {folium_feature::carried_arg(cos_, translate)};
    case Kind::FieldsTooDeep:
      return {{"limit", folium_feature::number(limit_)}};
    case Kind::XmlTooDeep:
      return {{"depth", folium_feature::number(depth_)}, {"limit", folium_feature::number(limit_)}};
    default:
      return {};
  }
}

std::optional<Format> from_extension(std::string_view extension) {
  const std::string low = folium_cos::ascii::ascii_lower(extension);
  if (low == "xfdf") return Format::Xfdf;
  if (low == "fdf") return Format::Fdf;
  if (low == "xml") return Format::Xml;
  if (low == "csv") return Format::Csv;
  if (low == "txt" || low == "tab" || low == "tsv") return Format::Text;
  if (low == "xdp") return Format::Xdp;
  return std::nullopt;
}

namespace detail {

bool is_decimal(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == s.size();
}

}  // namespace detail

namespace {

using detail::is_decimal;

// The code point at `i` and its length; an invalid byte reads as itself, length 1.
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return {b, 1};
  std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (len == 0 || b > 0xF4 || i + len > s.size()) return {0xFFFFFFFF, 1};
  char32_t cp = b & (0x3F >> (len - 1));
  for (std::size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return {0xFFFFFFFF, 1};
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t MIN[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < MIN[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFFFFFF, 1};
  return {cp, len};
}

}  // namespace

std::vector<double> csv(std::string_view text) {
  std::vector<double> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ';' && text[i] != ' ') continue;
    const auto piece = detail::trim(text.substr(start, i - start));
    start = i + 1;
    if (piece.empty() || !is_decimal(piece)) continue;
    const auto* first = piece.data() + (piece.front() == '+' ? 1 : 0);
    double v = 0;
    const auto r = std::from_chars(first, piece.data() + piece.size(), v);
    if (r.ec == std::errc() || r.ec == std::errc::result_out_of_range) out.push_back(v);
  }
  return out;
}

std::string esc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\r': out += "&#13;"; break;
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\t':
      case '\n': out += c; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

namespace detail {

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto [cp, len] = decode_at(bytes, i);
    if (cp == 0xFFFFFFFF) out += "\xEF\xBF\xBD";
    else out.append(bytes.substr(i, len));
    i += len;
  }
  return out;
}

std::string quoted(std::string_view text, std::string_view specials) {
  if (text.find_first_of(specials) == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string_view skip_boms(std::string_view text) {
  while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

std::string_view skip_space(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [cp, len] = decode_at(text, i);
    if (!folium_cos::utf8::is_white_space(cp)) break;
    i += len;
  }
  return text.substr(i);
}

std::string_view trim(std::string_view text) {
  text = skip_space(text);
  // Walk back over whole characters: find each character's start first.
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
           text.size() - start < 4)
      --start;
    const auto [cp, len] = decode_at(text, start);
    if (start + len != text.size() || !folium_cos::utf8::is_white_space(cp)) break;
    text.remove_suffix(len);
  }
  return text;
}

}  // namespace detail

}  // namespace folium_xfdf
