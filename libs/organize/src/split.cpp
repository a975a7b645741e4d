// Cutting a document into page ranges, and a new document made of some of its pages.

#include <algorithm>

#include "folium/cos/utf8.hpp"
#include "folium/model/contents.hpp"
#include "folium/organize/combine.hpp"
#include "folium/organize/import.hpp"
#include "folium/organize/info.hpp"
#include "folium/organize/page_tree.hpp"
#include "folium/organize/prune.hpp"
#include "src/objects.hpp"

namespace folium_organize::import {
namespace {

using folium_cos::object::PdfString;
using prune::XKey;

// The page's content joined, or nothing when a stream of it fails to decode.
std::optional<std::vector<std::uint8_t>> page_content(const Document& doc, const Dict& page) {
  // Failure and empty content must stay distinct: prune_unused distrusts the resources on the
  // first and merely skips the second.
  auto joined = folium_model::joined_content(doc, page.get("Contents"));
  if (!joined) return std::nullopt;
  return std::move(*joined);
}

// The XObject dictionary at `key` reduced to what the pages drew, stored back.
std::expected<void, OrganizeError> reduce(Document& doc, const XKey& key,
                                          const prune::Names& used) {
  const ObjRef ref = key.ref;
  // The edits below go through pointers into this copy, so nothing reaches the document until
  // doc.set.
  Object copy = *doc.get(ref.num);
  Dict* d = copy.dict_view_mut();
  // Here ref is the XObject dictionary itself, so there is no path to follow.
  if (key.level == 0) {
    if (!d) return std::unexpected(OrganizeError::not_dictionary(ref));
    (void)prune::drop_unused(*d, used);
    doc.set(ref.num, ref.gen, std::move(copy));
    return {};
  }
  if (!d) return {};
  Dict* holder = d;
  // Level 2 means ref is a page or form with direct Resources, one step further down than level 1,
  // where ref is the resources object.
  if (key.level == 2) {
    Object* resources = d->get_mut("Resources");
    holder = resources ? resources->as_dict_mut() : nullptr;
    if (!holder) return {};
  }
  Object* x = holder->get_mut("XObject");
  Dict* xobjects = x ? x->as_dict_mut() : nullptr;
  if (!xobjects) return {};
  // With nothing dropped the object is not stored again.
  if (prune::drop_unused(*xobjects, used) == 0) return {};
  doc.set(ref.num, ref.gen, std::move(copy));
  return {};
}

// Works in two passes, since pages may share one XObject dictionary. If page 1 draws Im0 and page
// 2 draws Im1 from it, reducing it after page 1 alone would remove Im1.
std::expected<void, OrganizeError> prune_unused(Document& doc) {
  auto pages = walk(doc);
  if (!pages) return std::unexpected(pages.error());
  prune::Pruner pruner(doc);
  for (const PageEntry& page : *pages) {
    // walk has already merged the page's own values over the inherited ones, so this is the
    // Resources in effect.
    const Object* r = page.inherited.get("Resources");
    auto found = r ? prune::resources_of(doc, *r, page.reference) : std::nullopt;
    if (!found) continue;
    const auto& [resources, owner] = *found;
    const auto object = doc.get(page.reference.num);
    const Dict* pd = object->dict_view();
    if (!pd) continue;
    auto content = page_content(doc, *pd);
    if (!content)
      pruner.distrust(resources, owner);
    else if (!content->empty())
      pruner.content(*content, resources, owner, 0);
  }
  // A dictionary from which no name was drawn has no entry in used and so stays whole. Distrust
  // from a single page or form outweighs the names collected elsewhere.
  for (const auto& [key, names] : pruner.used) {
    if (pruner.distrusted.contains(key)) continue;
    if (auto ok = reduce(doc, key, names); !ok) return ok;
  }
  return {};
}

}  // namespace

// Ranges are half-open and zero-based, and together cover every page once, in order. Ten pages
// with every = 3 give cuts 3, 6, 9 and ranges 0-3, 3-6, 6-9, 9-10. Zero pages give no ranges.
std::vector<PageRange> split_ranges(std::size_t page_count, const SplitRule& rule) {
  std::vector<std::size_t> cuts;
  if (rule.kind == SplitRule::Kind::Every) {
    // A step of 0 would never advance the loop, so it is treated as 1.
    const std::size_t step = std::max<std::size_t>(rule.every, 1);
    for (std::size_t at = step; at < page_count; at += step) cuts.push_back(at);
  } else {
    // Cuts at 0 or at the end would make empty ranges, and duplicates likewise. For ten pages,
    // cuts 5, 0, 2, 5, 12 reduce to 2, 5 and give 0-2, 2-5, 5-10.
    for (const std::size_t at : rule.at)
      if (at > 0 && at < page_count) cuts.push_back(at);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  }
  std::vector<PageRange> out;
  std::size_t start = 0;
  for (const std::size_t cut : cuts) {
    if (cut <= start) continue;
    out.push_back({start, cut});
    start = cut;
  }
  if (page_count > start) out.push_back({start, page_count});
  return out;
}

// Walks the page tree for one extraction; a caller making several from the same source can walk
// once and call extract_listed_pages with the list.
std::expected<Document, OrganizeError> extract_pages(const Document& source,
                                                     std::span<const std::size_t> pages) {
  auto listed = walk(source);
  if (!listed) return std::unexpected(listed.error());
  return extract_listed_pages(source, *listed, pages);
}

std::expected<Document, OrganizeError> extract_listed_pages(const Document& source,
                                                            const PageList& source_pages,
                                                            std::span<const std::size_t> pages) {
  Document out = Document::new_empty();
  auto imported = import_listed_pages(out, source, source_pages, pages, 0, true);
  if (!imported) return std::unexpected(imported.error());
  // These entries must be set before carry, whose metadata packet reads the title from out.
  for (const char* key : {"Title", "Author", "Subject", "Keywords"}) {
    const auto text = info(source, key);
    if (!text) continue;
    const std::string_view kept = folium_cos::utf8::trim_white_space(*text);
    auto ok = kept.empty() ? set_info_entry(out, key, std::nullopt)
                           : set_info_entry(out, key, Object(PdfString::text(kept)));
    if (!ok) return std::unexpected(ok.error());
  }
  if (auto ok = pdfx::carry(out, &source, pdfx::PrintStandard::of(source),
                            std::move(imported->object_map));
      !ok)
    return std::unexpected(ok.error());
  // Pruning comes last, once the pages are in out, and works on out alone; the source is left as
  // it was.
  if (auto ok = prune_unused(out); !ok) return std::unexpected(ok.error());
  return out;
}

}  // namespace folium_organize::import
