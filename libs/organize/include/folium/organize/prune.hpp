#pragma once
// Finding which XObjects the content of some pages really draws, so that the XObject
// dictionaries they share can lose the entries nothing draws. Whatever cannot be seen
// completely (content that fails to decode, forms nested too deeply, Type 3 glyphs that
// draw with the same resources) keeps its dictionary whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "folium/cos/document.hpp"

namespace folium_organize::prune {

using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::ObjRef;

// Forms are followed at most this many levels below the page.
inline constexpr std::size_t MAX_FORM_DEPTH = 8;
// Content is decoded within this many bytes per stream.
inline constexpr std::size_t MAX_CONTENT_DECODED = 1073741824;

// Where an XObject dictionary (or a resource dictionary, as an owner key) lives: level 0
// the object itself, 1 its direct XObject (or Resources) entry, 2 the direct XObject of
// its direct Resources.
struct XKey {
  std::uint32_t level = 0;
  ObjRef ref;
  friend bool operator==(const XKey&, const XKey&) = default;
};

struct XKeyHash {
  std::size_t operator()(const XKey& k) const noexcept {
    return std::hash<ObjRef>{}(k.ref) * 31 + k.level;
  }
};

using Names = std::unordered_set<std::string>;

class Pruner {
 public:
  explicit Pruner(const Document& doc) : document(&doc) {}

  const Document* document;
  std::unordered_map<XKey, Names, XKeyHash> used;
  std::unordered_set<XKey, XKeyHash> distrusted;

  // Records the names `content` invokes with Do through the XObjects of `resources`,
  // following the forms it draws.
  void content(std::span<const std::uint8_t> content, const Dict& resources, XKey owner,
               std::size_t depth);
  // Keeps the XObject dictionary of `resources` whole.
  void distrust(const Dict& resources, XKey owner);
  // A copy of the XObject dictionary of `resources` and where it lives.
  std::optional<std::pair<Dict, XKey>> xobjects(const Dict& resources, XKey owner) const;
};

// The resource dictionary a Resources value names and its owner key: (0, R) for the
// object R, (1, `holder`) for a dictionary held directly by `holder`; none otherwise.
std::optional<std::pair<Dict, XKey>> resources_of(const Document& doc,
                                                  const folium_cos::object::Object& value,
                                                  ObjRef holder);

// Removes the entries of `xobjects` whose names are not in `used`; gives how many.
std::size_t drop_unused(Dict& xobjects, const Names& used);

}  // namespace folium_organize::prune
