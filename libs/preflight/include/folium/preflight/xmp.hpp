#pragma once
// The XMP metadata PDF/A asks for: reading one property out of a packet by text search (the
// packets these functions read are the ones PDF writers emit; no XML parser is needed to
// find a property), the XML entities, the document information entries a packet carries,
// PDF dates as ISO 8601, and the packet the conversion writes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// How a document information entry is written in XMP.
enum class Form : std::uint8_t { Text, Alt, Seq, Date };
struct InfoPair {
  std::string_view key;       // the document information's key
  std::string_view property;  // the XMP property, with its usual prefix
  std::string_view uri;       // the prefix's namespace
  Form form;
};
inline constexpr std::array<InfoPair, 8> kInfoPairs{{
    {"Title", "dc:title", "http://purl.org/dc/elements/1.1/", Form::Alt},
    {"Author", "dc:creator", "http://purl.org/dc/elements/1.1/", Form::Seq},
    {"Subject", "dc:description", "http://purl.org/dc/elements/1.1/", Form::Alt},
    {"Keywords", "pdf:Keywords", "http://ns.adobe.com/pdf/1.3/", Form::Text},
    {"Producer", "pdf:Producer", "http://ns.adobe.com/pdf/1.3/", Form::Text},
    {"Creator", "xmp:CreatorTool", "http://ns.adobe.com/xap/1.0/", Form::Text},
    {"CreationDate", "xmp:CreateDate", "http://ns.adobe.com/xap/1.0/", Form::Date},
    {"ModDate", "xmp:ModifyDate", "http://ns.adobe.com/xap/1.0/", Form::Date},
}};

// The text the XMP property of `pair` must read for the document information's `entry`:
// dates as ISO 8601, other texts trimmed as `value` reads them. Nothing for a date that
// cannot be read.
std::optional<std::string> expected_value(const InfoPair& pair, std::string_view entry);

// The namespaces of the properties `packet` uses that are neither among the schemas XMP
// and PDF/A predefine nor described by an extension schema of the packet, in the order of
// their declarations.
std::vector<std::string> undescribed_schemas(std::string_view packet);

// The document's own packet `existing`, kept as it is apart from what PDF/A needs: the
// identification as part `part`, conformance B, and every document information entry the
// document has written as its XMP equivalent. Nothing when the packet cannot be edited
// (no rdf:Description, a document type).
std::optional<std::string> identified(const folium_cos::document::Document& doc,
                                      std::string_view existing, unsigned part);

}  // namespace folium_preflight::xmp
