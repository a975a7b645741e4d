#pragma once
// The text of a data file imported into an XFA form: UTF-8 (with or without its byte-order
// mark), UTF-16 with a byte-order mark, or ISO-8859-1 (and its Windows variant) when its XML
// declaration names it; any other declared encoding is refused by name. An FDF file is
// recognised and passed on as bytes. A data file is outside input: only its first 256 bytes
// are read for the declaration, and its first 64 KiB for what it holds.

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "folium/engine/edit_error.hpp"

namespace folium_engine {

// The file is FDF: its bytes go to the form data import unchanged.
struct FdfFile {
  friend bool operator==(const FdfFile&, const FdfFile&) = default;
};
using DataFileText = std::variant<std::string, FdfFile>;

// The bytes most read for a declared encoding.
inline constexpr std::size_t kDeclarationBytes = 256;

// The data file's text as UTF-8, or the mark that it is FDF.
std::expected<DataFileText, Reason> decode_data_file(std::string_view bytes);

// The encoding the XML declaration at the start of `text` names, trimmed and in ASCII lower
// case; none without a declaration that ends within the first 256 bytes, or whose
// "encoding=" (no space before the sign) is missing.
std::optional<std::string> declared_encoding(std::string_view text);

// Whether the text holds XFA data (for the form's datasets) rather than ordinary form data:
// judged by the local name of its root element.
bool is_xfa_data_file(std::string_view text);

}  // namespace folium_engine
