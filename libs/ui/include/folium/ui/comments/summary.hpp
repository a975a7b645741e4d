#pragma once
// The comment summary: the Summarize Options dialog and the new tab holding a PDF that
// lists the active document's comments with their replies.

#include <cstdint>
#include <string>
#include <string_view>

#include "folium/ui/forward.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::comment_summary {

// The English name of a sort key (0 "Page", 1 "Author", 2 "Date", 3 "Type"); "Page" for
// any other value.
std::string_view order_name(std::uint8_t order);

// The summary tab's name for a document name: "Summary of comments on {stem}.pdf", the
// stem being the name's last path component without its last extension (a name whose
// only dot comes first stays whole).
std::string tab_name(std::string_view document_name);

}  // namespace folium_ui::comment_summary
