#pragma once
// What the panels, dialogs and tools read from an open document besides the document's
// own queries (`Document`, answered by the feature libraries): the differences two
// versions show and the addresses the text holds.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "folium/annot/links.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/organize/view.hpp"

namespace folium_engine {

using InitialView = folium_organize::view::InitialView;

// A region of a page that looks different in two versions (new page's user space).
struct VisualDifference {
  std::size_t page = 0;
  std::array<double, 4> rect{};  // x0, y0, x1, y1
  friend bool operator==(const VisualDifference&, const VisualDifference&) = default;
};

// A web or mail address found in a page's text, with one rectangle per line it covers
// (left, bottom, right, top in user space).
struct FoundUrl {
  std::vector<std::array<double, 4>> rects;
  std::size_t page = 0;
  std::string address;
  friend bool operator==(const FoundUrl&, const FoundUrl&) = default;
};

// Finds the web and mail addresses in a page's characters, in text order.
using UrlFinder =
    std::function<std::vector<folium_annot::links::UrlMatch>(const std::u32string& text)>;
// The standard finder: the annotation library's.
std::vector<folium_annot::links::UrlMatch> standard_urls(const std::u32string& text);

// The web and mail addresses written in the document's text, where no link is yet, found
// by `finder`.
std::vector<FoundUrl> find_urls(const Snapshot& doc, const UrlFinder& finder = standard_urls);

}  // namespace folium_engine
