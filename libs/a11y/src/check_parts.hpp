#pragma once
// The two passes the check runs: the page-content scan with its page rules, and the
// structure-tree walk with its structure rules.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/content/walk.hpp"
#include "folium/a11y/check.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/names.hpp"
#include "folium/model/pages.hpp"

namespace folium_a11y {

using namespace folium_cos::names;
using folium_cos::document::SharedObject;

namespace content {

// Content read at this depth or less enters the forms it paints: forms nest at most 12
// levels below the page.
inline constexpr std::size_t kMaxFormDepth = folium_content::walk::MAX_FORM_DEPTH - 1;
// Forms are read again each time they are painted, so a few forms painting each other many
// times would ask for more readings than atoms in the world; a check reads at most this many
// operations and decoded bytes of forms in all, then paints no further forms.
inline constexpr std::size_t kMaxFormOps = 4'000'000;
inline constexpr std::size_t kMaxFormBytes = std::size_t{256} << 20;
// A field's full name gathers at most this many objects up its parents.
inline constexpr std::size_t kMaxParents = 64;

// What the scan of the checked pages found, shared by all of them.
struct Scan {
  std::map<std::size_t, std::size_t> untagged;  // page -> painting outside tags, when above 0
  std::map<std::size_t, std::set<ObjRef>> fonts;  // page -> fonts its text selects
  bool shows_text = false;
  bool shows_images = false;
  std::size_t form_ops = 0;    // operations of forms read so far
  std::size_t form_bytes = 0;  // decoded bytes of forms read so far
};

// The scan of one page.
struct Walk {
  const Document& doc;
  Scan& scan;
  std::size_t page = 0;
  std::vector<ObjRef> path;  // forms being read on the way down

  void content(std::span<const std::uint8_t> bytes, const Dict& resources, bool covered,
               std::size_t depth);
  // The resource sub-dictionary under `key`, resolved; empty when it is none.
  static Dict sub(const Document& doc, const Dict& resources, std::string_view key);
};

// The findings of rule 8 to 12, 17 or 18 over the checked pages; any other rule has none.
std::vector<Finding> page_rule(const Document& doc, Rule rule,
                               const folium_model::PageList& pages,
                               const std::vector<std::size_t>& checked, const Scan& scan,
                               bool tagged);

// The annotation's Rect ordered, or none when it is not four finite numbers or has no area.
std::optional<std::array<double, 4>> annotation_rect(const Document& doc, const Dict& annot);
// The entry's string as text, trimmed; none when missing, not a string or blank.
std::optional<std::string> text_of(const Document& doc, const Dict& entries,
                                   std::string_view key);
// One document-wide finding whose message is its template.
std::vector<Finding> doc_finding(std::string_view text);

// The page's content streams decoded within the check's limit, an array's joined with a
// line feed after each.
std::vector<std::uint8_t> page_bytes(const Document& doc, const Dict& page);

}  // namespace content

namespace structure {

// Tree levels walked (an element at depth 256 is read, deeper ones are not).
inline constexpr std::size_t kMaxDepth = 256;

// The catalog's StructTreeRoot when it is a dictionary or stream.
SharedObject struct_root(const Document& doc);

// For each enabled rule 19 to 31 in rule order: the findings kept (the first 200 in walk
// order) and how many elements offended.
std::vector<std::pair<Rule, std::pair<std::vector<Finding>, std::size_t>>> run(
    const Document& doc, const Options& options);

}  // namespace structure
}  // namespace folium_a11y
