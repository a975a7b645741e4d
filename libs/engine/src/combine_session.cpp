// The session's combine, split and extract operations: which files are read, how often
// and with which password and pages, and what each failure reports. They make new files
// and change no open document.

#include <algorithm>
#include <cmath>

#include "folium/cos/ascii.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/create/create.hpp"
#include "folium/engine/permissions.hpp"
#include "folium/engine/creating.hpp"
#include "folium/engine/sources.hpp"
#include "folium/organize/field_names.hpp"
#include "folium/organize/import.hpp"
#include "folium/organize/outline_list.hpp"
#include "folium/organize/page_tree.hpp"
#include "folium/print/range.hpp"
#include "new_file.hpp"

namespace folium_engine {
namespace {

using folium_organize::import::CombineItem;
using folium_organize::import::SplitRule;

// The list may be shorter than the sources: an index past its end reads as no password. With one
// password and three sources, k = 1 and k = 2 both give nullopt.
std::optional<std::string> password_at(const std::vector<std::optional<std::string>>& passwords,
                                       std::size_t k) {
  return k < passwords.size() ? passwords[k] : std::nullopt;
}

EditError organize_error(folium_organize::OrganizeError e) { return EditError::Organize{std::move(e)}; }

// Case is ignored, so "a.PDF" matches. The length test must come first: for a shorter name, size()
// - 4 would wrap around and substr would throw.
bool ends_with_pdf(std::string_view name) {
  return name.size() >= 4 && folium_cos::ascii::ascii_iequal(name.substr(name.size() - 4), ".pdf");
}

// The store a split or extraction reads: that of an editable document whose protection
// allows modifying or assembling it.
std::expected<const Store*, EditError> pages_source(const Snapshot& doc, std::string_view refused) {
  // Without a store the document cannot be edited, and the snapshot's own edit_error is passed on
  // as the reason.
  if (!doc.store) return std::unexpected(EditError::cannot_edit(doc.edit_error));
  const Store& store = *doc.store;
  if (store.security && store.security->restricted()) {
    const auto p = static_cast<std::uint32_t>(store.security->permissions());
    // Either bit is enough, so the refusal comes only when both are missing. A store without
    // restrictions never reaches this test.
    if ((p & (PERMIT_MODIFY | PERMIT_ASSEMBLE)) == 0)
      return std::unexpected(EditError::not_permitted(refused));
  }
  // The pointer is borrowed from the snapshot, so the snapshot has to outlive every use of it.
  return &store;
}

}  // namespace

// Narrows a page selection by parity and orientation. The result keeps the order of `pages` and
// any duplicates in it.
std::vector<std::size_t> filter_pages(const folium_render::inspect::DocInfo& info,
                                      const std::vector<std::size_t>& pages, PageParity parity,
                                      PageOrientation orientation) {
  std::vector<std::size_t> out;
  for (const std::size_t index : pages) {
    // An index past the last page is dropped silently, which also guards the lookup of the page
    // size below.
    if (index >= info.pages.size()) continue;
    // Parity goes by the page number a reader sees, one more than the index: index 0 is page 1, so
    // Even drops indices 0, 2 and 4.
    if (parity == PageParity::Even && index % 2 == 0) continue;
    if (parity == PageParity::Odd && index % 2 == 1) continue;
    if (orientation != PageOrientation::Any) {
      const float w = info.pages[index].size[0];
      const float h = info.pages[index].size[1];
      // A size that is not finite cannot be told as wide or tall, so the page is left out once an
      // orientation is asked for. With Any it would stay.
      if (!std::isfinite(w) || !std::isfinite(h)) continue;
      // A square page counts as not landscape.
      const bool landscape = w > h;
      if (landscape != (orientation == PageOrientation::Landscape)) continue;
    }
    out.push_back(index);
  }
  return out;
}

// Works in two passes: the first opens each distinct document once, the second makes one item per
// source that points at its store. The first failure ends the whole combine, so no partial file is
// returned.
std::expected<std::pair<Renames, Buffer>, EditError> combine_grouped_reporting(
    const NewFiles& with, const std::vector<CombineSource>& sources,
    const std::vector<std::uint64_t>& keys,
    const std::vector<std::optional<std::string>>& passwords, bool keep_names) {
  // Opened documents with the key they were read under (none: read by itself).
  std::vector<std::pair<Store, std::optional<std::uint64_t>>> opened;
  opened.reserve(sources.size());
  std::vector<std::size_t> document_of(sources.size());
  for (std::size_t k = 0; k < sources.size(); ++k) {
    // Sources beyond the end of `keys` have no key; each is opened by itself and never shared.
    const auto key = k < keys.size() ? std::optional(keys[k]) : std::nullopt;
    if (key) {
      // `key` holds a value here, so entries opened without a key cannot match it.
      const auto earlier = std::find_if(opened.begin(), opened.end(),
                                        [&](const auto& o) { return o.second == key; });
      if (earlier != opened.end()) {
        // Keys 7, 7, 9 open two documents and give document_of 0, 0, 1. The shared document was
        // opened with the first source's bytes and password; those of the later source are not
        // looked at.
        document_of[k] = static_cast<std::size_t>(earlier - opened.begin());
        continue;
      }
    }
    auto store = open_source_with(sources[k].name, sources[k].bytes, password_at(passwords, k),
                                  with.faults);
    if (!store) return std::unexpected(store.error());
    document_of[k] = opened.size();
    opened.emplace_back(std::move(*store), key);
  }
  std::vector<CombineItem> items;
  items.reserve(sources.size());
  // The store addresses are taken only now, when `opened` has stopped growing and can no longer
  // move its elements.
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const Store& store = opened[document_of[k]].first;
    CombineItem item{sources[k].name, &store, document_of[k], std::nullopt};
    const std::string_view selection =
        sources[k].pages ? folium_cos::utf8::trim_white_space(*sources[k].pages) : std::string_view();
    // A missing selection and one of white space alone are treated alike: the item's pages stay
    // unset and the page count is not needed.
    if (!selection.empty()) {
      auto count = folium_organize::page_count(store);
      if (!count) return std::unexpected(organize_error(count.error()));
      auto pages = folium_print::range::select_pages(*count, std::string(selection), {},
                                                     folium_print::PageSubset::All, false);
      if (!pages)
        return std::unexpected(EditError::Print{sources[k].name, pages.error()});
      item.pages.emplace(pages->begin(), pages->end());
    }
    items.push_back(std::move(item));
  }
  // The items point into `opened`, which therefore has to stay alive and unchanged through this
  // call.
  auto outcome = folium_organize::import::combine_grouped_with(items, keep_names);
  if (!outcome) return std::unexpected(organize_error(outcome.error()));
  auto bytes = write_new_file(outcome->document, with.date);
  if (!bytes) return std::unexpected(bytes.error());
  return std::pair{std::move(outcome->renames), std::move(*bytes)};
}

// The same combine without keeping names, for callers that need only the file: the renames are
// dropped.
std::expected<Buffer, EditError> combine_grouped(
    const NewFiles& with, const std::vector<CombineSource>& sources,
    const std::vector<std::uint64_t>& keys,
    const std::vector<std::optional<std::string>>& passwords) {
  auto done = combine_grouped_reporting(with, sources, keys, passwords, false);
  if (!done) return std::unexpected(done.error());
  return std::move(done->second);
}

// Returns one entry per source, in source order. A source that cannot be opened gets an empty
// entry instead of failing the call.
std::vector<Renames> combine_field_conflicts(
    const Faults& faults, const std::vector<CombineSource>& sources,
    const std::vector<std::optional<std::string>>& passwords) {
  std::vector<std::optional<Store>> read;
  read.reserve(sources.size());
  std::vector<const Store*> documents;
  for (std::size_t k = 0; k < sources.size(); ++k) {
    auto store = open_source_with(sources[k].name, sources[k].bytes, password_at(passwords, k), faults);
    read.push_back(store ? std::optional(std::move(*store)) : std::nullopt);
  }
  // Pointers are collected after `read` is complete, so they stay valid. Unreadable sources are
  // left out, which makes this list shorter than `sources`.
  for (const auto& store : read)
    if (store) documents.push_back(&*store);
  auto lists = folium_organize::import::combine_field_conflicts(documents);
  std::vector<Renames> out;
  out.reserve(sources.size());
  // Steps through the lists of the readable sources only. If the second of three sources is
  // unreadable, the first takes lists[0], the second stays empty and the third takes lists[1].
  std::size_t next = 0;
  for (const auto& store : read)
    out.push_back(store && next < lists.size() ? std::move(lists[next++]) : Renames{});
  return out;
}

// Gives back the given buffer itself when it counts as a PDF, and otherwise the bytes of a
// converted file.
std::expected<Buffer, EditError> as_pdf(const NewFiles& with, const std::string& name,
                                        const Buffer& bytes) {
  // A null buffer is viewed as empty text, so the kind can still be asked for.
  const std::string_view view =
      bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())
            : std::string_view();
  const auto kind = folium_create::source_kind(name, view);
  if (kind == folium_create::SourceKind::Pdf) return bytes;
  // When no kind is recognised, the name decides: a ".pdf" file is handed on unchanged instead of
  // being converted.
  if (!kind && ends_with_pdf(name)) return bytes;
  auto converted = convert_to_pdf(with, name, bytes);
  if (!converted) return std::unexpected(converted.error());
  return std::move(converted->bytes);
}

// Writes one new file per range of the rule. All parts are held in memory until the end, and a
// failure in one discards those already made.
std::expected<std::vector<SplitPart>, EditError> split(const Snapshot& doc, const SplitRule& rule) {
  auto store = pages_source(doc, "splitting the document");
  if (!store) return std::unexpected(store.error());
  // The pages are listed once for all the parts.
  auto listed = folium_organize::walk(**store);
  if (!listed) return std::unexpected(organize_error(listed.error()));
  std::vector<SplitPart> parts;
  // Ranges are zero-based and exclude their end. A range from 3 to 6 extracts indices 3, 4 and 5
  // and is reported as pages 4 to 6, hence the + 1 on the start alone.
  for (const auto& range : folium_organize::import::split_ranges(listed->size(), rule)) {
    std::vector<std::size_t> pages(range.end - range.start);
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = range.start + i;
    auto extracted = folium_organize::import::extract_listed_pages(**store, *listed, pages);
    if (!extracted) return std::unexpected(organize_error(extracted.error()));
    auto bytes = write_new_file(*extracted, doc.taken_at);
    if (!bytes) return std::unexpected(bytes.error());
    parts.push_back({range.start + 1, range.end, std::move(*bytes)});
  }
  return parts;
}

// Measures every page as a file of its own, groups the pages by the sum of those sizes and lets
// split() write the parts. The sum is an estimate: the size of a finished part is not checked
// against the limit.
std::expected<std::vector<SplitPart>, EditError> split_by_size(const Snapshot& doc,
                                                               std::uint64_t max_bytes) {
  auto store = pages_source(doc, "splitting the document");
  if (!store) return std::unexpected(store.error());
  auto listed = folium_organize::walk(**store);
  if (!listed) return std::unexpected(organize_error(listed.error()));
  std::vector<std::size_t> cuts;
  std::uint64_t sum = 0;
  for (std::size_t k = 0; k < listed->size(); ++k) {
    // Each page file is measured and let go at once, so only one is held at a time.
    std::uint64_t size = 0;
    {
      const std::size_t page[] = {k};
      auto extracted = folium_organize::import::extract_listed_pages(**store, *listed, page);
      if (!extracted) return std::unexpected(organize_error(extracted.error()));
      auto bytes = write_new_file(*extracted, doc.taken_at);
      if (!bytes) return std::unexpected(bytes.error());
      size = *bytes ? (*bytes)->size() : 0;
    }
    // The test of `sum` keeps an oversized page from causing a cut before an empty group. With a
    // limit of 100 and sizes 60, 30, 50 and 120, cuts fall at index 2 (90 + 50) and index 3 (50 +
    // 120); the last page exceeds the limit alone.
    if (sum > 0 && max_bytes < sum + size) {
      cuts.push_back(k);
      sum = 0;
    }
    sum += size;
  }
  return split(doc, SplitRule::at_pages(std::move(cuts)));
}

// Lists the places to split at, in page order with one entry per page. Bookmarks without a page
// are skipped.
std::vector<BookmarkSplit> bookmark_splits(const Document& doc) {
  std::vector<BookmarkSplit> out;
  // An editable document is asked through its editor's store; the outline in `info` serves only
  // when there is no editor.
  if (doc.editor) {
    for (auto& b : folium_organize::outline::top_level_bookmarks(doc.editor->store))
      if (b.page) out.push_back({*b.page, std::move(b.title)});
  } else {
    for (const auto& item : doc.info.outline)
      if (item.page) out.push_back({*item.page, item.title});
  }
  // Sorting brings equal pages together, which unique() needs, and its stability lets the first
  // bookmark in outline order win: (5, B), (2, A), (5, C) becomes (2, A), (5, B).
  std::stable_sort(out.begin(), out.end(),
                   [](const BookmarkSplit& a, const BookmarkSplit& b) { return a.page < b.page; });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const BookmarkSplit& a, const BookmarkSplit& b) { return a.page == b.page; }),
            out.end());
  return out;
}

// Writes the chosen pages to one new file, under the same permission test as the splits and dated
// by the snapshot.
std::expected<Buffer, EditError> extract(const Snapshot& doc, const Pages& pages) {
  auto store = pages_source(doc, "extracting pages");
  if (!store) return std::unexpected(store.error());
  auto extracted = folium_organize::import::extract_pages(**store, pages);
  if (!extracted) return std::unexpected(organize_error(extracted.error()));
  return write_new_file(*extracted, doc.taken_at);
}

}  // namespace folium_engine
