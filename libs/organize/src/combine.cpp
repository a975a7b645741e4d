// The combiner that takes parts one at a time, and the grouped combine that takes them
// all at once and imports each source once.

#include <algorithm>

#include "folium/organize/combine.hpp"
#include "folium/organize/dedupe.hpp"
#include "folium/organize/import.hpp"
#include "folium/organize/page_tree.hpp"

namespace folium_organize::import {
namespace {

std::expected<std::vector<std::size_t>, OrganizeError> page_list(
    const Document& source, const std::optional<std::vector<std::size_t>>& pages) {
  auto count = page_count(source);
  if (!count) return std::unexpected(count.error());
  if (pages) {
    for (const std::size_t index : *pages)
      if (index >= *count) return std::unexpected(OrganizeError::no_such_page(index));
    return *pages;
  }
  std::vector<std::size_t> all(*count);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

// The last steps both combines share: the standard carried when every part agreed,
// twins merged, then the outline and the attachments written.
std::expected<void, OrganizeError> finish_parts(Document& combined, std::optional<Standard>& standard,
                                                bool agree, const std::vector<Mark>& marks,
                                                std::vector<NameEntry> attachments) {
  if (standard && agree) {
    const Document* source = standard->source ? &*standard->source : nullptr;
    if (auto ok = pdfx::carry(combined, source, standard->standard, std::move(standard->object_map));
        !ok)
      return std::unexpected(ok.error());
  }
  std::vector<ObjRef> every;
  for (const std::uint32_t num : combined.object_numbers())
    every.push_back({num, combined.generation(num)});
  (void)dedupe::dedupe_resources(combined, every, false);
  if (auto ok = add_outline(combined, marks); !ok) return std::unexpected(ok.error());
  return set_attachments(combined, std::move(attachments));
}

}  // namespace

Combiner::Combiner() : combined_(Document::new_empty()) {}

std::expected<void, OrganizeError> Combiner::add(
    std::string_view name, const Document& source,
    const std::optional<std::vector<std::size_t>>& pages) {
  auto list = page_list(source, pages);
  if (!list) return std::unexpected(list.error());
  auto at = page_count(combined_);
  if (!at) return std::unexpected(at.error());
  auto imported = import_pages_mapped(combined_, source, *list, *at, false);
  if (!imported) return std::unexpected(imported.error());
  renames_.insert(renames_.end(), imported->renames.begin(), imported->renames.end());
  if (!imported->pages.empty())
    marks_.push_back(
        {std::string(name), source_outline(source, imported->page_map), imported->pages.front()});
  collect_attachments(combined_, source, attachments_);
  auto standard = pdfx::PrintStandard::of(source);
  if (!standard_) {
    std::optional<Document> kept;
    if (standard.output_intents) kept = source.clone();
    standard_ = Standard{std::move(standard), std::move(kept), std::move(imported->object_map)};
  } else {
    agree_ = agree_ && standard_->standard.same_as(standard);
  }
  return {};
}

std::expected<std::pair<Document, RenameList>, OrganizeError> Combiner::finish_with_renames() && {
  if (auto ok = finish_parts(combined_, standard_, agree_, marks_, std::move(attachments_)); !ok)
    return std::unexpected(ok.error());
  return std::pair{std::move(combined_), std::move(renames_)};
}

std::expected<Document, OrganizeError> Combiner::finish() && {
  auto done = std::move(*this).finish_with_renames();
  if (!done) return std::unexpected(done.error());
  return std::move(done->first);
}

std::expected<CombineOutcome, OrganizeError> combine_grouped_with(std::span<const CombineItem> items,
                                                                  bool keep_names) {
  struct File {
    std::uint64_t key;
    std::vector<std::size_t> pages;
    std::string name;
    const Document* document;
  };
  struct Slot {
    std::size_t file, start, count;
  };
  std::vector<File> files;
  std::vector<Slot> slots;
  slots.reserve(items.size());
  for (const CombineItem& item : items) {
    auto found = std::find_if(files.begin(), files.end(),
                              [&](const File& f) { return f.key == item.key; });
    if (found == files.end()) {
      files.push_back({item.key, {}, item.name, item.document});
      found = std::prev(files.end());
    }
    auto list = page_list(*found->document, item.pages);
    if (!list) return std::unexpected(list.error());
    slots.push_back({static_cast<std::size_t>(found - files.begin()), found->pages.size(),
                     list->size()});
    found->pages.insert(found->pages.end(), list->begin(), list->end());
  }

  CombineOutcome outcome{Document::new_empty(), {}};
  Document& combined = outcome.document;
  std::vector<std::vector<ObjRef>> made(files.size());
  std::vector<Mark> marks;
  std::vector<NameEntry> attachments;
  std::optional<Standard> standard;
  bool agree = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const File& file = files[i];
    auto at = page_count(combined);
    if (!at) return std::unexpected(at.error());
    auto imported = import_pages_mapped(combined, *file.document, file.pages, *at, keep_names);
    if (!imported) return std::unexpected(imported.error());
    outcome.renames.insert(outcome.renames.end(), imported->renames.begin(),
                           imported->renames.end());
    made[i] = imported->pages;
    if (!file.pages.empty())
      marks.push_back({file.name, source_outline(*file.document, imported->page_map),
                       imported->pages.front()});
    collect_attachments(combined, *file.document, attachments);
    auto of = pdfx::PrintStandard::of(*file.document);
    if (!standard) {
      std::optional<Document> kept;
      if (of.output_intents) kept = file.document->clone();
      standard = Standard{std::move(of), std::move(kept), std::move(imported->object_map)};
    } else {
      agree = agree && standard->standard.same_as(of);
    }
  }
  PageList order;
  for (const Slot& slot : slots)
    for (std::size_t k = 0; k < slot.count; ++k)
      order.push_back({made[slot.file][slot.start + k], {}});
  if (auto ok = rebuild(combined, order); !ok) return std::unexpected(ok.error());
  if (auto ok = finish_parts(combined, standard, agree, marks, std::move(attachments)); !ok)
    return std::unexpected(ok.error());
  return outcome;
}

}  // namespace folium_organize::import
