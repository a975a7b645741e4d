#pragma once
// The table of font faces compiled into the program from the maker's font library, with
// lookups by script for documents and for the user interface. A build without the
// library has an empty table: the interface lookups answer none or an empty list, and
// the document lookups for Arabic, Thai and Japanese take the machine's own faces.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folium_fonts::loom {

/// One face of the table: family, style, the ISO 15924 scripts it serves ("Jpan",
/// "Arab", "Thai", ...) and the complete font file (shared, never copied).
struct LoomFont {
  std::string family;
  std::string style;
  std::vector<std::string> scripts;
  std::shared_ptr<const std::vector<std::uint8_t>> data;

  /// The display name: family, one space, style.
  std::string name() const { return family + " " + style; }
  bool serves(std::string_view script) const;
};

/// Earlier name of `LoomFont`.
using Face = LoomFont;

/// The whole table in build order. Entries handed out by the lookups are light copies
/// that share the font bytes.
const std::vector<LoomFont>& faces();

/// The faces that serve Japanese: "Regular" faces first, then the others, table order
/// within each group, each once.
[[nodiscard]] std::vector<LoomFont> document_faces();
/// The faces serving `script` in documents: those of `faces_for`; while the table is the
/// build's own and empty, the machine's face for the script (folium_fonts::machine).
[[nodiscard]] std::vector<LoomFont> document_faces_for(std::string_view script);
/// The first face of `document_faces`, or none.
std::optional<LoomFont> document_japanese_font();
/// The same list as `document_faces`.
std::vector<LoomFont> document_japanese_fonts_for_style();
/// The first face serving that script in documents (Regular first), or none.
std::optional<LoomFont> document_arabic_font();
std::optional<LoomFont> document_thai_font();
std::optional<LoomFont> document_hebrew_font();
/// The faces for the user interface, ordered as `document_faces` for the script.
std::vector<LoomFont> ui_cjk_fonts();
std::vector<LoomFont> ui_chinese_fonts();
std::vector<LoomFont> ui_japanese_fonts();
std::vector<LoomFont> ui_thai_fonts();
std::vector<LoomFont> ui_arabic_fonts();
std::vector<LoomFont> ui_hebrew_fonts();
std::vector<LoomFont> ui_telugu_fonts();

/// The faces serving `script`, "Regular" first, then the others, in table order.
std::vector<LoomFont> faces_for(std::string_view script);

/// Replaces the table, for tests that exercise shaping with faces of their own. The
/// shaping faces are built again from the new table on their next use.
void install_faces_for_testing(std::vector<LoomFont> table);

/// How many times the table was replaced (shaping faces rebuild when it changes).
std::uint64_t table_generation();

}  // namespace folium_fonts::loom
