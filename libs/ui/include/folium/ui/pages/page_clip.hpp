#pragma once
// The window's own page clipboard: the pages last copied or cut, with the bytes of the
// document they came from as it stood then, so that they can be pasted again and again,
// into any open document, also after the source was changed or closed.

#include <cstddef>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"

namespace folium_ui {

struct PageClip {
  // The source document's name, for the paste's undo label.
  std::string source_name;
  // The copied pages, ascending, from 0.
  std::vector<std::size_t> pages;
  // The source's bytes after every edit made before the copy; shared by every paste.
  folium_cos::bytes::Buffer bytes;
  // The document the pages came from: pasting into it keeps its field names.
  folium_engine::DocId source{};
};

}  // namespace folium_ui
