#pragma once
// The comment halves of the XFDF and FDF imports.

#include <expected>

#include "folium/xfdf/xfdf.hpp"

namespace folium_xfdf::detail {

// Places the annotation elements of an XFDF root's <annots>, with popups and reply links.
std::expected<void, DataError> import_xfdf_comments(Document& doc, const xml::Element& root,
                                                    Report& report);
// Places the comments of an FDF dictionary's /Annots, with reply links.
std::expected<void, DataError> import_fdf_comments(Document& doc, const Document& fdf,
                                                   const Dict& body, Report& report);

}  // namespace folium_xfdf::detail
