#pragma once
// What a page delete takes out of the document besides the pages: references, never the
// objects that held them (an emptied field, a bookmark without target and a link without
// destination all stay). Malformed structure is skipped; the only error is the
// not-a-dictionary error of an object that had to be rewritten.

#include <expected>
#include <span>

#include "folium/organize/page_tree.hpp"

namespace folium_organize {

// The widgets on `removed` leave the form's field tree: each leaves its parent's Kids, a
// parent emptied that way leaves its own parent in turn, and a top-level field leaves the
// form's Fields.
std::expected<void, OrganizeError> drop_widgets(Document& doc, std::span<const ObjRef> removed);

// Named destinations (the catalog's Dests and the Dests name tree) that lead to `removed`
// are dropped; then the outline items, the links on `kept` and the open action lose a
// destination (Dest, a GoTo action, OpenAction) that leads to `removed` directly or
// through a dropped name.
std::expected<void, OrganizeError> drop_destinations_to(Document& doc,
                                                        std::span<const ObjRef> removed,
                                                        const PageList& kept);

}  // namespace folium_organize
