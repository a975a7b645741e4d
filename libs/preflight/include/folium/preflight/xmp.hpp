#pragma once
// The XMP metadata PDF/A asks for: reading one property out of a packet by text search (the
// packets these functions read are the ones PDF writers emit; no XML parser is needed to
// find a property), the XML entities, the document information entries a packet carries,
// PDF dates as ISO 8601, and the packet the conversion writes.

#include <optional>
#include <string>
#include <string_view>

#include "folium/cos/document.hpp"

namespace folium_preflight::xmp {

// "&", "<", ">" and the double quote as entities, in that order; the apostrophe stays.
std::string esc(std::string_view text);
// "&lt;", "&gt;", "&quot;", "&apos;" and last "&amp;" back to their characters; numeric
// references stay as they are.
std::string unescape(std::string_view text);

// The text of the document information entry `key` (Title, Author, ...): nothing when the
// trailer has no Info dictionary, the entry is missing, not a string, or empty.
std::optional<std::string> info(const folium_cos::document::Document& doc, std::string_view key);

// The value of property `name` (such as "pdfaid:part") in an XMP text: a double-quoted
// attribute, else a single-quoted one (both unescaped, not trimmed), else the element
// written without attributes, whose first rdf:li is its value when it has items (trimmed
// and unescaped either way). Nothing when none is found.
std::optional<std::string> value(std::string_view xmp, std::string_view name);

// A PDF date ("D:20240131120000+05'00'") as ISO 8601 ("2024-01-31T12:00:00+05:00"); missing
// fields take their first value, no range is checked. Nothing for fewer than four digits.
std::optional<std::string> iso_date(std::string_view pdf_date);

// The packet identifying the file as PDF/A part `part` (2 or 3), conformance B, carrying
// the document information the document has: 14 lines joined by line feeds.
std::string packet(const folium_cos::document::Document& doc, unsigned part);

}  // namespace folium_preflight::xmp
