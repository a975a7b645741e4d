// The text of a data file for an XFA form, decoded by its byte-order mark and its XML
// declaration.

#include "folium/engine/data_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "folium/cos/ascii.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/xfa/xfa.hpp"

namespace folium_engine {
namespace {

// UTF-8 (with or without its byte-order mark) or UTF-16 with a byte-order mark.
std::optional<std::string> unicode_text(std::string_view bytes) {
  // The UTF-16 marks are looked for first. Neither 0xFF nor 0xFE can occur in valid UTF-8, so no
  // UTF-8 text is taken for UTF-16 here.
  if (bytes.size() >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    const bool little = bytes[0] == '\xFF';
    // UTF-16 units are two bytes each, so an odd length means a truncated file.
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    // Starting at 2 leaves the byte-order mark out of the text.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      // The letter A is 41 00 in little-endian order and 00 41 in big-endian order. Either way lo
      // becomes 0x41 and hi becomes 0.
      const auto lo = static_cast<unsigned char>(bytes[i + (little ? 0 : 1)]);
      const auto hi = static_cast<unsigned char>(bytes[i + (little ? 1 : 0)]);
      char32_t unit = (hi << 8) | lo;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A high surrogate needs a complete second unit after it.
        if (i + 3 >= bytes.size()) return std::nullopt;
        const auto lo2 = static_cast<unsigned char>(bytes[i + 2 + (little ? 0 : 1)]);
        const auto hi2 = static_cast<unsigned char>(bytes[i + 2 + (little ? 1 : 0)]);
        const char32_t low = (hi2 << 8) | lo2;
        if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
        // For the pair D83D DE00 this is 0x10000 + 0xF400 + 0x200, which is U+1F600.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        // Together with the loop's own step this passes over all four bytes of the pair.
        i += 2;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // A low surrogate with no high one before it is not a character, so the whole text is
        // refused.
        return std::nullopt;
      }
      folium_cos::utf8::append_utf8(out, unit);
    }
    return out;
  }
  std::string_view body = bytes;
  // The mark does not survive into the result, so decode_data_file has to look for it in the
  // original bytes.
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  if (!folium_cos::utf8::valid_utf8(body)) return std::nullopt;
  return std::string(body);
}

// Each byte the character of its own code.
std::string latin1_text(std::string_view bytes) {
  std::string out;
  // Bytes from 0x80 up take two bytes in UTF-8. The extra eighth leaves room for some of them, and
  // the string grows if there are more.
  out.reserve(bytes.size() + bytes.size() / 8);
  // Where char is signed, the byte E9 would be negative without the cast. With it, it becomes
  // U+00E9, written as C3 A9.
  for (char c : bytes) folium_cos::utf8::append_utf8(out, static_cast<unsigned char>(c));
  return out;
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `text` from its first character that is not Unicode white space.
std::string_view skip_white_space(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t next = i;
    bool ok = true;
    // The position moves on only after a character has proved to be valid white space, so the
    // character that ends the loop stays in the result.
    if (!folium_cos::utf8::is_white_space(folium_cos::utf8::next_utf8(text, next, ok)) || !ok)
      break;
    i = next;
  }
  return text.substr(i);
}

template <std::size_t N>
bool named_in(const std::string& name, const std::array<std::string_view, N>& names) {
  // The match is exact, so the lists must be in lower case, as declared_encoding returns its
  // names.
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The name as the refusal shows it inside its quotes: quotes, backslashes and control
// characters escaped, so that a file cannot forge the rest of the sentence.
std::string escaped_name(const std::string& name) {
  const std::string q = folium_cos::utf8::quoted(name);
  return q.substr(1, q.size() - 2);
}

}  // namespace

std::optional<std::string> declared_encoding(std::string_view text) {
  if (text.size() > kDeclarationBytes) {
    // A cut at this place would split a character, so no name is reported.
    if (continuation(text[kDeclarationBytes])) return std::nullopt;
    text = text.substr(0, kDeclarationBytes);
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  text = skip_white_space(text);
  if (!text.starts_with("<?xml")) return std::nullopt;
  // The search starts after the five characters of "<?xml".
  const auto end = text.find("?>", 5);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view decl = text.substr(5, end - 5);
  static constexpr std::string_view kAttribute = "encoding=";
  const auto at = decl.find(kAttribute);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t quote_at = at + kAttribute.size();
  if (quote_at >= decl.size()) return std::nullopt;
  const char quote = decl[quote_at];
  const auto close = decl.find(quote, quote_at + 1);
  // If the closing quote is missing, the value runs to the end of the declaration.
  const std::string_view value =
      decl.substr(quote_at + 1, close == std::string_view::npos ? std::string_view::npos
                                                                : close - quote_at - 1);
  return folium_cos::ascii::ascii_lower(folium_cos::utf8::trim_white_space(value));
}

std::expected<DataFileText, Reason> decode_data_file(std::string_view bytes) {
  static constexpr std::array<std::string_view, 7> UNICODE = {
      "utf8", "utf-8", "ascii", "utf-16", "utf-16le", "utf-16be", "us-ascii"};
  static constexpr std::array<std::string_view, 5> LATIN = {"latin1", "latin-1", "cp1252",
                                                            "iso-8859-1", "windows-1252"};
  const auto unsupported = [](const std::string& name) {
    return Reason::of(ReasonKind::DataEncoding, {{"encoding", escaped_name(name)}});
  };
  // This is tested before any decoding, since an FDF file can also be valid UTF-8 and would
  // otherwise be returned as text.
  if (bytes.size() > 3 && bytes.starts_with("%FDF")) return FdfFile{};
  if (auto text = unicode_text(bytes)) {
    const auto name = declared_encoding(*text);
    // A text that declares nothing is accepted. A declared name from this list need not match how
    // the bytes were read: valid UTF-8 that calls itself utf-16 is still returned.
    if (!name || named_in(*name, UNICODE)) return std::move(*text);
    if (named_in(*name, LATIN)) {
      // A UTF-8 mark and a Latin name contradict each other, so the file is refused and not
      // guessed at.
      if (bytes.starts_with("\xEF\xBB\xBF")) return std::unexpected(unsupported(*name));
      return latin1_text(bytes);
    }
    return std::unexpected(unsupported(*name));
  }
  // Only the declaration's bytes are decoded to read it.
  const auto name = declared_encoding(latin1_text(bytes.substr(0, kDeclarationBytes)));
  // The bytes are not valid Unicode text at this point, so only a Latin name can still save them.
  // One that declares utf-8 is reported as not being text.
  if (name && named_in(*name, LATIN)) return latin1_text(bytes);
  return std::unexpected(Reason::of(ReasonKind::DataNotText));
}

bool is_xfa_data_file(std::string_view text) { return folium_xfa::is_data(text); }

}  // namespace folium_engine
