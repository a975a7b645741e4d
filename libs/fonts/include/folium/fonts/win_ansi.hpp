#pragma once
// Helpers shared by every writer that shows its own text with the standard Type 1
// fonts in WinAnsiEncoding: encoding, the undrawable-character message and mark,
// the width of text in a standard font, wrapping, literal strings, and the predefined
// Unicode CMaps. All text arguments are UTF-8; malformed bytes count as U+FFFD.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "folium/cos/object.hpp"

namespace folium_fonts {

// The private key that records the first character an appearance could not draw.
inline constexpr std::string_view UNDRAWN_KEY = "FLUndrawn";

// The WinAnsi (code page 1252) byte of `c`, or nothing (controls, tab and line ends included).
std::optional<std::uint8_t> win_ansi_byte(char32_t c);
// True for tab or a character with a WinAnsi byte.
bool win_ansi_encodable(char32_t c);
// One byte per character: tab becomes a space, characters without a byte become "?".
std::string win_ansi(std::string_view text);
// The first character other than tab, line feed and carriage return without a WinAnsi byte.
std::optional<char32_t> first_undrawable(std::string_view text);
// The first character other than tab without a WinAnsi byte (line ends count as unwritable).
std::optional<char32_t> first_non_win_ansi(std::string_view text);

// The user message naming `c`, which could not be written in `where` (a phrase such
// as "the text (line 3)").
std::string undrawable_message(char32_t c, std::string_view where);
// The two ways that message names `c`: as written between its quotes (a control
// character, quote or backslash escaped) and as its code point's hex digits, at least four.
std::string shown_character(char32_t c);
std::string code_point_digits(char32_t c);

// The character recorded under FLUndrawn, or nothing.
std::optional<char32_t> undrawn_mark(const folium_cos::object::Dict& dict);
// Records `c` under FLUndrawn (keeping the entry's place), or removes the entry for nothing.
void set_undrawn_mark(folium_cos::object::Dict& dict, std::optional<char32_t> c);

// The font dictionary of the standard Type 1 font `base_font` in WinAnsiEncoding.
folium_cos::object::Dict standard_font(std::string_view base_font);
// The advance widths (thousandths of an em) of codes 32 to 255 of a standard Latin font
// (Helvetica and Times in their four styles) in WinAnsiEncoding; nothing for other names.
std::optional<std::span<const std::uint16_t>> standard_widths(std::string_view base_font);
// The advance widths of codes 32 to 255 of "Symbol" and "ZapfDingbats" in their own
// built-in encodings; nothing for other names.
std::optional<std::span<const std::uint16_t>> symbolic_widths(std::string_view base_font);
// `standard_font` with FirstChar 32, LastChar 255 and the Widths every viewer draws it with
// (Courier's 600 throughout), so that its readers measure it as it is drawn.
folium_cos::object::Dict measured_standard_font(std::string_view base_font);
// The font dictionary of the standard Helvetica in WinAnsiEncoding, which the writers'
// own text is shown in.
folium_cos::object::Dict helvetica_font();

// The standard Latin families a writer sets its own text in.
enum class StandardFamily : std::uint8_t { helvetica, times, courier };
// The base font of a family in a style: "Helvetica-BoldOblique", "Times-Italic", "Courier".
std::string_view standard_font_name(StandardFamily family, bool bold, bool italic);
// The width of `text` shown in the standard font `base_font` in WinAnsiEncoding, each
// character as `win_ansi` writes it, by the font's own advances: Helvetica and Times in
// their four styles, Courier's 600 throughout; any other name measures as Helvetica.
double standard_text_width(std::string_view base_font, std::string_view text, double size);
// Width with CJK characters a full em (half-width forms half an em), others as Helvetica.
double cjk_width(std::string_view text, double size);

// The lines of a text: split at line feeds, a carriage return before one dropped, no line
// after a final line feed and none in an empty text. Each views `text`.
std::vector<std::string_view> split_lines(std::string_view text);

// Measures a candidate line at a font size, in the units of the maximum width.
using Measure = std::function<double(std::string_view text, double size)>;
// Breaks `text` into lines no wider than `max_width` (paragraphs at every line feed and
// carriage return, words at single spaces, over-long words character by character).
std::vector<std::string> wrap_with(std::string_view text, double size, double max_width,
                                   const Measure& measure);
// `wrap_with` measuring in Helvetica (`standard_text_width`).
std::vector<std::string> wrap(std::string_view text, double size, double max_width);

// `bytes` written as a PDF literal string, parentheses included.
std::string literal(std::string_view bytes);

// A predefined Unicode CMap (Uni...-UCS2-H, -UTF16-H, -UTF8-H, -UTF32-H).
struct UnicodeCMap {
  enum class Kind : std::uint8_t { Ucs2, Utf16, Utf8, Utf32 };
  Kind kind = Kind::Utf16;

  // Recognises horizontal predefined Unicode CMap names such as "UniGB-UTF16-H".
  static std::optional<UnicodeCMap> from_name(std::string_view name);
  // The code bytes of `text` (tab as space; UCS-2 writes "?" above U+FFFF).
  std::string encode(std::string_view text) const;
  // The first character this kind cannot encode (only UCS-2 has any).
  std::optional<char32_t> first_unencodable(std::string_view text) const;

  friend bool operator==(const UnicodeCMap&, const UnicodeCMap&) = default;
};

}  // namespace folium_fonts
