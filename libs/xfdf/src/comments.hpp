#pragma once
// The comment halves of the XFDF and FDF imports.

#include <expected>

#include "folium/xfdf/xfdf.hpp"

namespace folium_xfdf::detail {

// The document's pages in page-tree order.
std::vector<ObjRef> page_refs(const Document& doc);
// A page's /Annots resolved to an array, else an empty list.
folium_cos::object::Array annots_of(const Document& doc, ObjRef page);
// /F as an integer (a whole real saturated), 0 for anything else.
std::int64_t flags_of(const Document& doc, const Dict& d);

// Places the annotation elements of an XFDF root's <annots>, with popups and reply links.
std::expected<void, DataError> import_xfdf_comments(Document& doc, const xml::Element& root,
                                                    Report& report);
// Places the comments of an FDF dictionary's /Annots, with reply links.
std::expected<void, DataError> import_fdf_comments(Document& doc, const Document& fdf,
                                                   const Dict& body, Report& report);

}  // namespace folium_xfdf::detail
