#pragma once
// Small readers of object values that every part of the library needs.

#include <cstdint>
#include <optional>
#include <vector>

#include "folium/annot/annot.hpp"

namespace folium_annot::detail {

// A page and its /Annots entries, looked up for the entry at `index`: the page-tree error,
// "no such page" or "no such comment" when one of them is missing.
struct PageAnnots {
  ObjRef page;
  std::vector<Object> list;
};
inline std::expected<PageAnnots, AnnotError> annots_at(const Document& doc, std::size_t page,
                                                       std::size_t index) {
  auto pages = page_refs(doc);
  if (!pages) return std::unexpected(pages.error());
  if (page >= pages->size()) return std::unexpected(AnnotError::no_such_page(page));
  PageAnnots found{(*pages)[page], annots(doc, (*pages)[page])};
  if (index >= found.list.size()) return std::unexpected(AnnotError::no_such_comment(page, index));
  return found;
}

// One annotation dictionary met by `for_each_annot`: the document's pages, where it stands
// and its /Annots entry (a reference or the dictionary itself).
struct AnnotVisit {
  const std::vector<ObjRef>& pages;
  std::size_t page;
  std::size_t index;
  const Object& entry;
  const Dict& dict;
};
// Calls `visit` for every annotation dictionary of every page, in page and /Annots order;
// entries that are not dictionaries are passed over.
template <class Visit>
void for_each_annot(const Document& doc, Visit&& visit) {
  const auto pages = page_refs(doc);
  if (!pages) return;
  for (std::size_t p = 0; p < pages->size(); ++p) {
    const auto list = annots(doc, (*pages)[p]);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto obj = doc.resolve(list[i]);
      if (const Dict* d = obj->dict_view()) visit(AnnotVisit{*pages, p, i, list[i], *d});
    }
  }
}

inline bool is_number(const Object& o) {
  return o.kind() == Object::Kind::Integer || o.kind() == Object::Kind::Real;
}

// Every element of `arr` as a number; nothing when one of them is not a number.
inline std::optional<std::vector<double>> numbers_of(const Array& arr) {
  std::vector<double> out;
  out.reserve(arr.size());
  for (const Object& o : arr) {
    if (!is_number(o)) return std::nullopt;
    out.push_back(*o.as_f64());
  }
  return out;
}

// Puts the new annotation `made` at the end of the page's /Annots; its index there.
inline std::expected<std::size_t, AnnotError> append_annot(Document& doc, ObjRef page,
                                                            ObjRef made) {
  std::vector<Object> list = annots(doc, page);
  const std::size_t at = list.size();
  list.emplace_back(made);
  if (auto stored = set_annots(doc, page, std::move(list)); !stored)
    return std::unexpected(stored.error());
  return at;
}

// How many times a drawn motif (a wave, a cloud bump) repeats along a length: `want` as
// worked out from the length, at least once and at most 10,000 times, so that a huge or
// non-finite length can't make an appearance stream without end.
inline std::uint64_t repeat_count(double want) {
  if (want >= 10000) return 10000;
  if (want > 1) return static_cast<std::uint64_t>(want);
  return 1;
}

}  // namespace folium_annot::detail
