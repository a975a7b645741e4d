// The lazy view over our object layer. Nothing but the trailer is converted up front;
// each object is loaded and converted on its first lookup and kept for the view's life,
// so reading the catalog of a large file never touches its content streams.

#include <algorithm>

#include "folium/render/structure/structure.hpp"

namespace folium_render::structure {

namespace doc = folium_cos::document;

std::expected<std::unique_ptr<LazyStructure>, StructError> LazyStructure::create(
    doc::Document document, Kept kept) {
  auto trailer = convert_dict(document.trailer, 0);
  if (!trailer) return std::unexpected(trailer.error());
  auto numbers = document.object_numbers();
  return std::unique_ptr<LazyStructure>(new LazyStructure(
      std::move(document), std::move(*trailer), std::move(numbers), std::move(kept)));
}

LazyStructure::LazyStructure(doc::Document document, Dict trailer,
                             std::vector<std::uint32_t> numbers, Kept kept)
    : document_(std::move(document)),
      kept_(std::move(kept)),
      trailer_(std::move(trailer)),
      entries_(new Entry[numbers.size()]),
      entry_count_(numbers.size()) {
  // The generation each object answers to: an edit's, else its cross-reference entry's
  // (members of object streams always have generation 0). The numbers, the edits and
  // the cross-reference table all ascend, so one merged walk finds every generation
  // instead of one tree search per object. The document does not change under the view.
  const auto& slots = document_.slots;
  const auto& xref = document_.xref();
  auto slot = slots.begin();
  auto entry = xref.begin();
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::uint32_t num = numbers[i];
    std::uint16_t gen = 0;
    while (slot != slots.end() && slot->first < num) ++slot;
    if (slot != slots.end() && slot->first == num) {
      gen = slot->second.gen;
    } else {
      while (entry != xref.end() && entry->first < num) ++entry;
      if (entry != xref.end() && entry->first == num) {
        gen = entry->second.kind == doc::XrefEntry::Kind::Compressed ? 0 : entry->second.gen;
      }
    }
    entries_[i].num = num;
    entries_[i].gen = gen;
  }
}

bool LazyStructure::encrypted() const {
  return document_.security != nullptr || trailer_.contains("Encrypt");
}

std::expected<const Object*, StructError> LazyStructure::lookup(ObjId id) const {
  Entry* begin = entries_.get();
  Entry* end = begin + entry_count_;
  Entry* entry = std::lower_bound(begin, end, id.num,
                                  [](const Entry& e, std::uint32_t n) { return e.num < n; });
  if (entry == end || entry->num != id.num) return std::unexpected(StructError::not_found(id));

  if (entry->gen != id.gen) return std::unexpected(StructError::not_found(id));

  // Marked loaded only once the attempt returns: an attempt that throws is made anew
  // on the next lookup.
  if (!entry->loaded) {
    folium_cos::document::SharedObject at_hand = kept_ ? kept_(document_, id.num) : nullptr;
    auto loaded = at_hand ? std::expected<folium_cos::document::SharedObject,
                                          folium_cos::CosError>(std::move(at_hand))
                          : document_.try_get(id.num);
    if (!loaded || !*loaded) {
      conversion_failed_ = true;
    } else if (auto converted = convert(**loaded, 0)) {
      entry->object = std::move(*converted);
    } else {
      conversion_failed_ = true;
    }
    entry->loaded = true;
  }
  if (!entry->object) return std::unexpected(StructError::not_found(id));
  return &*entry->object;
}

}  // namespace folium_render::structure
