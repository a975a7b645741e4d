#pragma once
// Plain text laid out on new pages, for the reports the engine writes as PDF (the comment
// summary, the comparison report). The layout is a parameter so that a caller may hand the
// text to a maker of its own.

#include <expected>
#include <functional>
#include <string>

#include "folium/cos/document.hpp"
#include "folium/create/create.hpp"

namespace folium_engine {

// A layout of one text page handed to the report writer.
struct TextPageSetup {
  std::string title;
  double width = 612;
  double height = 792;
  double font_size = 11;
};

using LaidOutText = std::expected<folium_cos::document::Document, folium_create::CreateError>;
// Lays `text` out on new pages as `page` says.
using TextLayout = std::function<LaidOutText(const std::string& text, const TextPageSetup& page)>;

// The standard layout: Helvetica, with text escapes kept as written.
LaidOutText lay_out_text(const std::string& text, const TextPageSetup& page);

}  // namespace folium_engine
