// The page operations that take pages from files or make files of pages: inserting the
// pages of chosen files, preparing and applying a replacement, extracting, splitting and
// the Rotate Pages dialog's rotation.

#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/organize/combine.hpp"
#include "folium/ui/documents/atomic_write.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/saving.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/pages/page_files.hpp"
#include "folium/ui/i18n/describe.hpp"

namespace folium_ui {

namespace {

using dialogs::SplitMode;
using folium_engine::Edit;

// The page set of a view: the selection, else the current page; ascending, once each.
std::vector<std::size_t> page_set(const canvas::DocView& view) {
  std::vector<std::size_t> pages(view.selected_pages.begin(), view.selected_pages.end());
  if (pages.empty()) pages.push_back(static_cast<std::size_t>(view.page));
  std::ranges::sort(pages);
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

std::optional<std::size_t> view_index_of(const FoliumApp& app, folium_engine::DocId doc) {
  for (std::size_t i = 0; i < app.tabs.size(); ++i)
    if (app.tabs[i]->view.doc == doc) return i;
  return std::nullopt;
}

}  // namespace

// ---- Inserting ----

void pages::insert_from_file_at(FoliumApp& app, std::optional<std::uint64_t> before) {
  const auto tab = app.active_document();
  if (!tab) {
    app.notify("Open a document first");
    return;
  }
  app.tabs[*tab]->view.insert_before = before;
  app.file_dialogs->pick_files(pickers::PickPurpose::InsertPages, true);
}

void pages::insert_files(FoliumApp& app,
                         std::vector<std::pair<std::string, folium_cos::bytes::Buffer>> files) {
  const auto tab = app.active_document();
  if (!tab) return;
  const folium_engine::DocId id = app.tabs[*tab]->view.doc;
  const folium_engine::Document* doc = app.session.get(id);
  if (doc == nullptr) return;
  const std::optional<std::uint64_t> before = std::exchange(app.tabs[*tab]->view.insert_before, {});
  std::size_t at =
      before ? static_cast<std::size_t>(*before) : page_set(app.tabs[*tab]->view).back() + 1;
  at = std::min(at, doc->info.pages.size());
  const std::size_t first = at;
  for (auto& [name, bytes] : files) {
    auto converted = app.session.convert_to_pdf(name, bytes);
    if (!converted) {
      app.notify_error(std::move(converted.error()));
      continue;
    }
    auto count = app.session.page_count_of(name, converted->bytes);
    if (!count) {
      app.notify_error(std::move(count.error()));
      continue;
    }
    Edit::ImportPages import;
    import.source_name = name;
    import.source = std::move(converted->bytes);
    import.at = at;
    if (app.apply_edit(Edit{std::move(import)}))
      at = *count > std::numeric_limits<std::size_t>::max() - at
               ? std::numeric_limits<std::size_t>::max()
               : at + *count;
  }
  const auto still = app.active_document();
  if (at > first && still && app.tabs[*still]->view.doc == id) {
    auto& view = app.tabs[*still]->view;
    view.selected_pages.clear();
    for (std::size_t p = first; p < at && p < view.page_count; ++p) view.selected_pages.push_back(p);
  }
}

// ---- Replacing ----

void pages::replace_pages_dialog(FoliumApp& app) {
  if (!app.active_document()) {
    app.notify("Open a document first");
    return;
  }
  app.file_dialogs->pick_files(pickers::PickPurpose::ReplacePages, false);
}

void pages::start_replace(FoliumApp& app, std::string name, folium_cos::bytes::Buffer bytes) {
  auto count = app.session.page_count_of(name, bytes);
  if (!count) {
    app.notify("Couldn't use {name}: {e}", {{"name", name}, {"e", i18n::describe(count.error())}});
    return;
  }
  dialogs::ReplaceDraft draft;
  if (const auto tab = app.active_document()) {
    const auto& view = app.tabs[*tab]->view;
    draft.target = view.doc;
    if (const auto* doc = app.session.get(view.doc)) draft.changes = doc->generation;
    const auto pages = page_set(view);
    draft.from = pages.front() + 1;
    draft.to = pages.back() + 1;
  }
  draft.name = std::move(name);
  draft.bytes = std::move(bytes);
  draft.count = *count;
  draft.start = 1;
  if (auto* slot = dialogs::fresh_draft<dialogs::ReplaceDraft>(app, Dialog::ReplacePages)) {
    *slot = std::move(draft);
    app.dialog = Dialog{Dialog::ReplacePages};
  }
}

bool pages::replace_with_draft(FoliumApp& app) {
  auto* slot = dialogs::draft<dialogs::ReplaceDraft>(app, Dialog::ReplacePages);
  if (slot == nullptr) return false;
  dialogs::ReplaceDraft draft = std::move(*slot);
  dialogs::drop_draft(app, Dialog::ReplacePages);
  const auto tab = view_index_of(app, draft.target);
  const folium_engine::Document* doc = app.session.get(draft.target);
  if (!tab || doc == nullptr || draft.from == 0 || draft.to < draft.from || draft.start == 0)
    return false;
  const std::uint64_t n = draft.to - draft.from + 1;
  if (n > draft.count || draft.start + n - 1 > draft.count || draft.to > doc->info.pages.size())
    return false;
  Edit::ReplacePages replace;
  for (std::uint64_t i = 0; i < n; ++i) {
    replace.pages.push_back(static_cast<std::size_t>(draft.from - 1 + i));
    replace.source_pages.push_back(static_cast<std::size_t>(draft.start - 1 + i));
  }
  replace.source_name = std::move(draft.name);
  replace.source = std::move(draft.bytes);
  // The dialog is modal, so its document is the one in front.
  if (app.active_document() != tab) app.active_tab = *tab;
  return app.apply_edit(Edit{std::move(replace)});
}

// ---- Extracting ----

void pages::open_extract_dialog(FoliumApp& app) {
  std::string name;
  if (const auto tab = app.active_document()) {
    if (const auto* doc = app.session.get(app.tabs[*tab]->view.doc))
      name = page_files::base_name(doc->name);
  }
  if (auto* draft = dialogs::draft<dialogs::ExtractDraft>(app, Dialog::Extract))
    draft->name = std::move(name);
  app.dialog = Dialog{Dialog::Extract};
}

void pages::extract_selection(FoliumApp& app) {
  if (!app.commit_form_typing()) return;
  const auto tab = app.active_document();
  if (!tab) return;
  const folium_engine::DocId id = app.tabs[*tab]->view.doc;
  const std::vector<std::size_t> pages = page_set(app.tabs[*tab]->view);
  const folium_engine::Document* doc = app.session.get(id);
  const std::string base = doc ? page_files::base_name(doc->name) : std::string();
  const auto* kept = dialogs::draft<dialogs::ExtractDraft>(app, Dialog::Extract);
  if (kept == nullptr) return;
  const auto& draft = *kept;
  std::string stem = files::file_stem_from_user(draft.name);
  const bool chosen = !stem.empty() && stem != files::file_stem_from_user(base);
  if (!chosen) stem = base;
  const bool delete_after = draft.delete_after;

  if (!draft.separate) {
    auto bytes = app.session.extract(id, pages);
    if (!bytes) {
      app.notify("Couldn't extract pages: {e}", {{"e", i18n::describe(bytes.error())}});
      return;
    }
    i18n::Text message =
        pages.size() == 1
            ? i18n::Text("Extracted 1 page")
            : i18n::Text::filled("Extracted {n} pages", {{"n", std::to_string(pages.size())}});
    app.opener->open_created(chosen ? stem + ".pdf" : base + " (extract).pdf", std::move(*bytes),
                             std::move(message));
    if (delete_after) {
      if (const auto source = view_index_of(app, id)) {
        app.active_tab = *source;
        (void)app.apply_edit(Edit{Edit::DeletePages{pages}});
      }
    }
    return;
  }

  const std::vector<std::string> names = page_files::extract_names(stem, pages, chosen);
  std::vector<closing::OutFile> out;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    auto bytes = app.session.extract(id, {pages[i]});
    if (!bytes) {
      app.notify("Couldn't extract pages: {e}", {{"e", i18n::describe(bytes.error())}});
      return;
    }
    out.push_back({names[i], std::move(*bytes)});
  }
  const std::uint64_t changes = doc ? doc->generation : 0;
  FileDialogRequest request;
  request.title = std::string(i18n::t("Choose a folder for the extracted pages"));
  (void)app.file_dialogs->ask_one(
      pickers::AskKind::PickFolder, request, std::nullopt,
      [out = std::move(out), doc = delete_after ? std::optional(id) : std::nullopt, changes, pages](
          FoliumApp& app, std::string folder) {
        pages::write_extracted(app, out, folder, doc, changes, pages);
      });
}

void pages::write_extracted(FoliumApp& app, const std::vector<closing::OutFile>& files,
                            const std::string& folder, std::optional<folium_engine::DocId> doc,
                            std::uint64_t changes, const std::vector<std::size_t>& pages) {
  for (const auto& file : files) {
    const std::string target =
        (std::filesystem::u8path(folder) / std::filesystem::u8path(file.name)).string();
    const std::span<const std::uint8_t> data =
        file.contents ? file.contents->span() : std::span<const std::uint8_t>{};
    if (auto written = editing::write_atomically(target, data); !written) {
      app.notify("Couldn't write {name}: {e}", {{"name", file.name}, {"e", written.error().text}});
      return;
    }
  }
  if (files.size() == 1)
    app.notify("Wrote 1 file to {dir}", {{"dir", folder}});
  else
    app.notify("Wrote {n} files to {dir}", {{"n", std::to_string(files.size())}, {"dir", folder}});
  if (!doc) return;
  const folium_engine::Document* now = app.session.get(*doc);
  const auto tab = app.active_document();
  if (now == nullptr || now->generation != changes || !tab || app.tabs[*tab]->view.doc != *doc) {
    app.notify(
        "The pages were extracted but not deleted, because the document changed while "
        "you were choosing a folder.");
    return;
  }
  (void)app.apply_edit(Edit{Edit::DeletePages{pages}});
}

// ---- Splitting ----

void pages::split_active(FoliumApp& app, const dialogs::SplitPlan& plan) {
  if (!app.commit_form_typing()) return;
  const auto tab = app.active_document();
  if (!tab) return;
  const folium_engine::DocId id = app.tabs[*tab]->view.doc;
  const folium_engine::Document* doc = app.session.get(id);
  const std::string base = doc ? page_files::base_name(doc->name) : std::string("document");
  using Rule = folium_organize::import::SplitRule;
  std::vector<folium_engine::BookmarkSplit> bookmarks;
  std::expected<std::vector<folium_engine::SplitPart>, folium_engine::EditError> parts;
  switch (plan.mode) {
    case SplitMode::PagesPerFile:
      parts = app.session.split(id, Rule::every_n(static_cast<std::size_t>(plan.every)));
      break;
    case SplitMode::BeforeSelected:
      parts = app.session.split(id, Rule::at_pages({plan.before.begin(), plan.before.end()}));
      break;
    case SplitMode::FileSize:
      parts = app.session.split_by_size(id, plan.max_bytes);
      break;
    case SplitMode::Bookmarks: {
      bookmarks = app.session.bookmark_splits(id);
      std::vector<std::size_t> at;
      for (const auto& b : bookmarks) at.push_back(b.page);
      parts = app.session.split(id, Rule::at_pages(std::move(at)));
      break;
    }
  }
  if (!parts) {
    app.notify("Couldn't split: {e}", {{"e", i18n::describe(parts.error())}});
    return;
  }
  std::vector<page_files::PartPages> ranges;
  for (const auto& part : *parts) ranges.push_back({part.first, part.last});
  const std::vector<std::string> names = page_files::split_names(base, ranges, bookmarks);
  std::vector<closing::OutFile> out;
  for (std::size_t i = 0; i < parts->size(); ++i)
    out.push_back({names[i], std::move((*parts)[i].bytes)});
  saving::write_files(app, std::move(out), "Choose a folder for the split files");
}

// ---- Rotating ----

void pages::rotate_with_draft(FoliumApp& app) {
  const auto tab = app.active_document();
  if (!tab) return;
  const folium_engine::Document* doc = app.session.get(app.tabs[*tab]->view.doc);
  if (doc == nullptr) return;
  const auto* kept = dialogs::draft<dialogs::RotateDraft>(app, Dialog::RotatePages);
  if (kept == nullptr) return;
  const auto& draft = *kept;
  const auto candidates =
      dialogs::rotate_candidates(draft, doc->info.pages.size(), page_set(app.tabs[*tab]->view));
  auto pages = folium_engine::filter_pages(doc->info, candidates, draft.parity, draft.orientation);
  if (pages.empty()) {
    app.notify("No pages match those choices");
    return;
  }
  (void)app.apply_edit(Edit{Edit::RotatePages{std::move(pages), draft.angle}});
}

}  // namespace folium_ui
