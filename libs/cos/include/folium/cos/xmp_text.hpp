#pragma once
// Editing an XMP packet as text: one property replaced, added or taken out of the first
// rdf:Description, the rest of the packet kept byte for byte (other schemas, extension
// schemas, the packet wrapper). The packets PDF writers emit write their properties either
// as elements or as attributes of an rdf:Description; both forms are found. And PDF dates
// as the ISO 8601 text XMP dates are written in.

#include <optional>
#include <string>
#include <string_view>

namespace folium_cos::xmp_text {

// The text of property `name` (such as "dc:title"), written as an attribute or as an element;
// of an rdf:Alt, rdf:Seq or rdf:Bag, the item in the default language ("x-default"), else the
// first. XML entities are read, white space around the text is dropped. Nothing when the
// property is missing or not closed.
std::optional<std::string> property(std::string_view packet, std::string_view name);

// The packet without property `name` (such as "xmp:ModifyDate"), in element or attribute
// form, in every rdf:Description.
std::string without_property(std::string_view packet, std::string_view name);

// The packet with property `name` holding `inner` (XML already escaped: a text or an
// rdf:Alt, rdf:Seq ...) as the first element of the first rdf:Description; any earlier
// occurrence is removed, and the prefix's namespace `uri` is declared when nothing above
// the property declares it. Nothing when the packet has no rdf:Description or declares a
// document type (an entity could change what it says).
std::optional<std::string> with_property(std::string_view packet, std::string_view name,
                                         std::string_view uri, std::string_view inner);

// A PDF date ("D:20240131120000+05'00'") as ISO 8601 ("2024-01-31T12:00:00+05:00"); missing
// fields take their first value, no range is checked. Nothing for fewer than four digits.
std::optional<std::string> iso_date(std::string_view pdf_date);

}  // namespace folium_cos::xmp_text
