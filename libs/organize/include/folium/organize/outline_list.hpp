#pragma once
// The outline read as a flat, depth-first list of bookmarks with their paths, titles,
// open states and target pages, a page of rows at a time. Reading never fails.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/organize/outline.hpp"

namespace folium_organize::outline {

// Destinations are followed through at most this many steps of indirection, less one.
inline constexpr std::uint8_t MAX_DEST_STEPS = 8;
inline constexpr std::size_t NO_LIMIT = std::numeric_limits<std::size_t>::max();

struct Bookmark {
  Path path;
  std::string title;
  std::optional<std::size_t> page;
  bool open = false;
  ObjRef item;
  friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

struct BookmarkListing {
  std::vector<Bookmark> items;
  std::optional<std::size_t> next;  // the skip at which more items follow
};

// The page lookups of one listing: page references to indices, and the named
// destinations, read once on the first named lookup.
struct Targets {
  std::unordered_map<ObjRef, std::size_t> pages;
  std::optional<std::map<std::string, Object>> names;

  explicit Targets(const Document& doc);
  std::optional<Object> named(const Document& doc, const std::string& name);
};

// The depth-first walk over the outline's items.
struct Visit {
  struct Frame {
    std::optional<ObjRef> current;
    std::size_t count = 0;
  };
  std::vector<Frame> stack;
  const Document* document = nullptr;
  Visited visited;
  std::size_t max_depth = 0;
  std::optional<ObjRef> pending_child;

  std::optional<ObjRef> step();
};

// The items after the first `skip`, at most `limit`, of levels 0 to `max_depth`.
BookmarkListing list(const Document& doc, std::size_t max_depth, std::size_t skip,
                     std::size_t limit);
std::vector<Bookmark> top_level_bookmarks(const Document& doc);
// The 0-based page a destination leads to; callers pass depth 0.
std::optional<std::size_t> page_of_dest(const Document& doc, Targets& targets,
                                        const Object& destination, std::uint8_t depth);

}  // namespace folium_organize::outline
