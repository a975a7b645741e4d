// The page operations that take pages from files or make files of pages: inserting the
// pages of chosen files, preparing and applying a replacement, extracting, splitting and
// the Rotate Pages dialog's rotation.

#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/sources.hpp"
#include "folium/organize/combine.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/pages/page_files.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/engine/creating.hpp"

namespace folium_ui {

namespace {

using dialogs::SplitMode;
using folium_engine::Edit;

}  // namespace

// ---- Inserting ----

void PageCommands::insert_from_file_at(std::optional<std::uint64_t> before) {
  canvas::DocView* view = active_view();
  if (view == nullptr) {
    notices_.notify("Open a document first");
    return;
  }
  // The position waits in the tab until the picked files arrive in insert_files. It is overwritten
  // even when empty, so a position left by an earlier pick that came to nothing can't be used for
  // this one.
  tabs_[view->doc].insert_before = before;
  dialogs_.pick_files(pickers::PickPurpose::InsertPages, true);
}

void PageCommands::insert_files(
    std::vector<std::pair<std::string, folium_cos::bytes::Buffer>> files) {
  canvas::DocView* view = active_view();
  if (view == nullptr) return;
  const folium_engine::DocId id = view->doc;
  const folium_engine::Document* doc = documents_.document(id);
  if (doc == nullptr) return;
  // Taken and cleared in one step, so the position serves a single insertion.
  const std::optional<std::uint64_t> before = std::exchange(tabs_[id].insert_before, {});
  // Without a stored position the pages go after the last listed page. back() needs listed_pages
  // to give at least one page.
  std::size_t at = before ? static_cast<std::size_t>(*before) : listed_pages(*view).back() + 1;
  // The position was stored before the files were picked, and the document may be shorter by now.
  at = std::min(at, doc->info.pages.size());
  // Marks the start of the inserted run; the pages from here up to at are selected at the end.
  const std::size_t first = at;
  const folium_engine::Session& session = documents_.session();
  // Each file is an edit of its own. One that can't be converted or counted is reported and passed
  // over, and the others still go in, which is where this differs from insert_files_at.
  for (auto& [name, bytes] : files) {
    auto converted = folium_engine::convert_to_pdf(session.new_files(), name, bytes);
    if (!converted) {
      notices_.notify_error(std::move(converted.error()));
      continue;
    }
    // Counted on the converted bytes, and before they are moved into the edit, because the count
    // decides where the next file goes.
    auto count = folium_engine::page_count_of(name, converted->bytes, session.faults);
    if (!count) {
      notices_.notify_error(std::move(count.error()));
      continue;
    }
    Edit::ImportPages import;
    import.source_name = name;
    import.source = std::move(converted->bytes);
    import.at = at;
    // The position moves on only after a successful edit, so a refused file leaves no gap. Files
    // of 3 and 2 pages inserted at 5 go in at 5 and 8 and leave at on 10. The sum stops at the
    // largest value where it would wrap.
    if (documents_.apply(Edit{std::move(import)}))
      at = *count > std::numeric_limits<std::size_t>::max() - at
               ? std::numeric_limits<std::size_t>::max()
               : at + *count;
  }
  // The view is looked up again: an edit may have replaced what the tabs hold.
  if (at > first && documents_.active() == id) {
    if (canvas::DocView* still = documents_.view(id)) {
      still->selected_pages.clear();
      // The view's own page count is a second limit, since at can have been held at the largest
      // value.
      for (std::size_t p = first; p < at && p < still->page_count; ++p)
        still->selected_pages.push_back(p);
    }
  }
}

bool PageCommands::insert_files_at(
    folium_engine::DocId id, std::vector<std::pair<std::string, folium_cos::bytes::Buffer>> files,
    std::size_t at) {
  // Puts in all the files or none. A false result covers a missing document, an empty list, a file
  // that can't be used and an edit that is not applied; in each of these cases the selection is
  // left alone.
  const folium_engine::Document* doc = documents_.document(id);
  if (doc == nullptr || files.empty()) return false;
  at = std::min(at, doc->info.pages.size());
  const std::size_t first = at;
  const folium_engine::Session& session = documents_.session();
  // Every file is made pages first, so that one that can't be leaves the document as it was.
  std::vector<Edit> edits;
  for (auto& [name, bytes] : files) {
    // Reports the reason and gives the false that the caller passes on, so both failures below end
    // the whole insertion. No edit has been applied at that point.
    const auto refused = [&](const auto& error) {
      notices_.notify("Couldn't use {name}: {e}", {{"name", name}, {"e", i18n::describe(error)}});
      return false;
    };
    auto converted = folium_engine::convert_to_pdf(session.new_files(), name, bytes);
    if (!converted) return refused(converted.error());
    auto count = folium_engine::page_count_of(name, converted->bytes, session.faults);
    if (!count) return refused(count.error());
    Edit::ImportPages import;
    import.source_name = name;
    import.source = std::move(converted->bytes);
    import.at = at;
    edits.push_back(Edit{std::move(import)});
    // Each position assumes that the files before it are already in, so the edits have to be
    // applied in the order they are listed.
    at = *count > std::numeric_limits<std::size_t>::max() - at ? std::numeric_limits<std::size_t>::max()
                                                             : at + *count;
  }
  // A single file goes in as a plain edit. Several are wrapped in one batch, so that one apply
  // covers them all.
  Edit edit = edits.size() == 1 ? std::move(edits.front())
                                : Edit{Edit::Batch{"Insert pages", std::move(edits)}};
  if (!documents_.apply(std::move(edit))) return false;
  // The view is looked up again: the edit replaced what the tabs hold.
  if (canvas::DocView* view = documents_.view(id)) {
    // Replaces the old selection, whose page indexes may no longer mean the same pages after the
    // insertion.
    view->selected_pages.clear();
    for (std::size_t p = first; p < at && p < view->page_count; ++p) view->selected_pages.push_back(p);
  }
  return true;
}

// ---- Replacing ----

void PageCommands::replace_pages_dialog() {
  // This is the first of two steps: it picks a file, and start_replace opens the dialog once the
  // contents are there.
  if (active_view() == nullptr) {
    notices_.notify("Open a document first");
    return;
  }
  dialogs_.pick_files(pickers::PickPurpose::ReplacePages, false);
}

void PageCommands::start_replace(std::string name, folium_cos::bytes::Buffer bytes) {
  // The count is read before a draft is made, so a file that can't be read ends here with a notice
  // and the dialog doesn't open.
  auto count = folium_engine::page_count_of(name, bytes, documents_.session().faults);
  if (!count) {
    notices_.notify("Couldn't use {name}: {e}",
                    {{"name", name}, {"e", i18n::describe(count.error())}});
    return;
  }
  dialogs::ReplaceDraft draft;
  if (const canvas::DocView* view = active_view()) {
    draft.target = view->doc;
    if (const auto* doc = documents_.document(view->doc)) draft.changes = doc->generation;
    // The dialog takes one unbroken range, so it gets the first and the last listed page. Indexes
    // 2, 5 and 6 become pages 3 to 7, with the pages between them included.
    const auto pages = listed_pages(*view);
    draft.from = pages.front() + 1;
    draft.to = pages.back() + 1;
  }
  draft.name = std::move(name);
  draft.bytes = std::move(bytes);
  draft.count = *count;
  draft.start = 1;
  // The dialog opens only if there is a slot for its draft, because draw_replace_pages closes
  // without one.
  if (auto* slot = drafts_.fresh<dialogs::ReplaceDraft>("ReplacePages")) {
    *slot = std::move(draft);
    dialogs_.open("ReplacePages");
  }
}

bool PageCommands::replace_with_draft() {
  auto* slot = drafts_.get<dialogs::ReplaceDraft>("ReplacePages");
  if (slot == nullptr) return false;
  // The draft is moved out and dropped before the checks, so a replacement that is turned down
  // also uses it up, the file's bytes included. Another try starts from picking the file.
  dialogs::ReplaceDraft draft = std::move(*slot);
  drafts_.drop("ReplacePages");
  const folium_engine::Document* doc = documents_.document(draft.target);
  // The dialog clamps these numbers too, but the document may have changed since. A reversed range
  // has to be refused before n is computed, or the unsigned subtraction would wrap.
  if (documents_.view(draft.target) == nullptr || doc == nullptr || draft.from == 0 ||
      draft.to < draft.from || draft.start == 0)
    return false;
  const std::uint64_t n = draft.to - draft.from + 1;
  // Both ranges must exist in full: n pages from start in the picked file, and pages up to
  // draft.to in the document.
  if (n > draft.count || draft.start + n - 1 > draft.count || draft.to > doc->info.pages.size())
    return false;
  Edit::ReplacePages replace;
  // Pairs the pages one to one and turns them zero-based. Pages 3 to 5 with start 10 pair indexes
  // 2, 3, 4 with 9, 10, 11.
  for (std::uint64_t i = 0; i < n; ++i) {
    replace.pages.push_back(static_cast<std::size_t>(draft.from - 1 + i));
    replace.source_pages.push_back(static_cast<std::size_t>(draft.start - 1 + i));
  }
  replace.source_name = std::move(draft.name);
  replace.source = std::move(draft.bytes);
  // The dialog is modal, so its document is the one in front.
  if (documents_.active() != draft.target) (void)documents_.bring_forward(draft.target);
  return documents_.apply(Edit{std::move(replace)});
}

// ---- Extracting ----

void PageCommands::open_extract_dialog() {
  std::string name;
  if (const canvas::DocView* view = active_view()) {
    if (const auto* doc = documents_.document(view->doc)) name = page_files::base_name(doc->name);
  }
  // Only the name is renewed for each opening. The two check boxes are not touched here and keep
  // what the draft holds.
  if (auto* draft = drafts_.get<dialogs::ExtractDraft>("Extract")) draft->name = std::move(name);
  dialogs_.open("Extract");
}

void PageCommands::extract_selection() {
  // Comes before the view and the snapshot are taken, so that both reflect the committed text. If
  // it fails, nothing is extracted.
  if (!documents_.commit_typing()) return;
  const canvas::DocView* view = active_view();
  if (view == nullptr) return;
  const folium_engine::DocId id = view->doc;
  const std::vector<std::size_t> pages = listed_pages(*view);
  const folium_engine::Document* doc = documents_.document(id);
  const std::string base = doc ? page_files::base_name(doc->name) : std::string();
  const auto* kept = drafts_.get<dialogs::ExtractDraft>("Extract");
  if (kept == nullptr) return;
  const auto& draft = *kept;
  // Tells a typed name from the suggested one. Both sides go through the same clean-up, so a
  // change made by the clean-up alone doesn't count as a choice. For "report.pdf", leaving
  // "report" gives "report (extract).pdf", while typing "summary" gives "summary.pdf". An emptied
  // field falls back to the document's name.
  std::string stem = files::file_stem_from_user(draft.name);
  const bool chosen = !stem.empty() && stem != files::file_stem_from_user(base);
  if (!chosen) stem = base;
  const bool delete_after = draft.delete_after;
  // All the pages are read from this one snapshot, so files made one by one in the loop below
  // still belong to the same state of the document.
  const auto snapshot = documents_.session().snapshot(id);
  if (!snapshot) {
    notices_.notify("Couldn't extract pages: {e}", {{"e", i18n::describe(snapshot.error())}});
    return;
  }

  // A single result opens as a new document and no folder is asked for; separate files are written
  // to disk instead.
  if (!draft.separate) {
    auto bytes = folium_engine::extract(*snapshot, pages);
    if (!bytes) {
      notices_.notify("Couldn't extract pages: {e}", {{"e", i18n::describe(bytes.error())}});
      return;
    }
    i18n::Text message =
        pages.size() == 1
            ? i18n::Text("Extracted 1 page")
            : i18n::Text::filled("Extracted {n} pages", {{"n", std::to_string(pages.size())}});
    documents_.open_created(chosen ? stem + ".pdf" : base + " (extract).pdf", std::move(*bytes),
                            std::move(message));
    // The new tab is in front now; the pages go from the document they came from.
    if (delete_after && documents_.bring_forward(id))
      (void)documents_.apply(Edit{Edit::DeletePages{pages}});
    return;
  }

  // The names run parallel to pages, so names[i] belongs to pages[i] in the loop below.
  const std::vector<std::string> names = page_files::extract_names(stem, pages, chosen);
  std::vector<PageFile> out;
  // Every file is built in memory before the folder is asked for, so a page that can't be
  // extracted stops the work with nothing written.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    auto bytes = folium_engine::extract(*snapshot, {pages[i]});
    if (!bytes) {
      notices_.notify("Couldn't extract pages: {e}", {{"e", i18n::describe(bytes.error())}});
      return;
    }
    out.push_back({names[i], std::move(*bytes)});
  }
  // Remembered before the folder is asked for. write_extracted compares it with the generation at
  // that time to learn whether the page indexes still hold.
  const std::uint64_t changes = doc ? doc->generation : 0;
  // The callback holds its own copies of the files and pages, as it may run after this method has
  // returned. Its doc is empty when the pages are to stay, and write_extracted then stops after
  // writing.
  pickers::DialogRequest request;
  request.title = std::string(i18n::t("Choose a folder for the extracted pages"));
  (void)dialogs_.ask_path(
      pickers::AskKind::PickFolder, request,
      [this, out = std::move(out), doc = delete_after ? std::optional(id) : std::nullopt, changes,
       pages](std::string folder) { write_extracted(out, folder, doc, changes, pages); });
}

void PageCommands::write_extracted(const std::vector<PageFile>& files, const std::string& folder,
                                   std::optional<folium_engine::DocId> doc, std::uint64_t changes,
                                   const std::vector<std::size_t>& pages) {
  // The pages are deleted only after every file has been written, so a failed write doesn't cost
  // the document its pages.
  if (!write_files_into(files, folder) || !doc) return;
  const folium_engine::Document* now = documents_.document(*doc);
  // The indexes fit the document only as it was when they were read. It must also still be in
  // front, because apply is given no document to work on. Otherwise the files stay and the user is
  // told why the pages do too.
  if (now == nullptr || now->generation != changes || documents_.active() != doc) {
    notices_.notify(
        "The pages were extracted but not deleted, because the document changed while "
        "you were choosing a folder.");
    return;
  }
  (void)documents_.apply(Edit{Edit::DeletePages{pages}});
}

// ---- Writing files of pages ----

void PageCommands::write_files(std::vector<PageFile> files, std::string title) {
  // The files are moved into the callback, which keeps them alive until a folder is picked.
  pickers::DialogRequest request;
  request.title = std::move(title);
  (void)dialogs_.ask_path(pickers::AskKind::PickFolder, request,
                          [this, files = std::move(files)](std::string folder) {
                            (void)write_files_into(files, folder);
                          });
}

bool PageCommands::write_files_into(const std::vector<PageFile>& files, const std::string& folder) {
  // Files are written in order and the first failure ends the run. Those written before it stay in
  // the folder, and false tells the caller that the set is incomplete.
  for (const auto& file : files) {
    // A name is one file inside the folder: a separator or ".." would write elsewhere.
    if (file.name.empty() || file.name == "." || file.name == ".." ||
        file.name.find('/') != std::string::npos) {
      notices_.notify("Couldn't write {name}: {e}",
                      {{"name", file.name}, {"e", std::string(i18n::t("the file name is not valid"))}});
      return false;
    }
    // Both parts are read as UTF-8, so names with letters outside ASCII don't depend on the
    // system's own encoding.
    const std::string target =
        (std::filesystem::u8path(folder) / std::filesystem::u8path(file.name)).string();
    // A file without contents is written with zero bytes and not passed over.
    const std::span<const std::uint8_t> data =
        file.contents ? file.contents->span() : std::span<const std::uint8_t>{};
    if (auto written = editing::write_atomically(target, data); !written) {
      notices_.notify("Couldn't write {name}: {e}",
                      {{"name", file.name}, {"e", i18n::describe(written.error())}});
      return false;
    }
  }
  if (files.size() == 1)
    notices_.notify("Wrote 1 file to {dir}", {{"dir", folder}});
  else
    notices_.notify("Wrote {n} files to {dir}",
                    {{"n", std::to_string(files.size())}, {"dir", folder}});
  return true;
}

// ---- Splitting ----

void PageCommands::split_active(const dialogs::SplitPlan& plan) {
  // Done before the snapshot, so that the parts are cut from the document with the committed text
  // in it.
  if (!documents_.commit_typing()) return;
  const canvas::DocView* view = active_view();
  if (view == nullptr) return;
  const folium_engine::DocId id = view->doc;
  const folium_engine::Document* doc = documents_.document(id);
  const std::string base = doc ? page_files::base_name(doc->name) : std::string("document");
  const folium_engine::Session& session = documents_.session();
  using Rule = folium_organize::import::SplitRule;
  // Filled in bookmark mode alone. In the other modes it stays empty, and split_names then names
  // the parts by their page numbers even if the document has bookmarks.
  std::vector<folium_engine::BookmarkSplit> bookmarks;
  std::expected<std::vector<folium_engine::SplitPart>, folium_engine::EditError> parts;
  const auto snapshot = session.snapshot(id);
  if (!snapshot) {
    notices_.notify("Couldn't split: {e}", {{"e", i18n::describe(snapshot.error())}});
    return;
  }
  switch (plan.mode) {
    case SplitMode::PagesPerFile:
      // The step is at least 1 when the plan comes from split_preview, which raises 0 before
      // storing it.
      parts = folium_engine::split(*snapshot, Rule::every_n(static_cast<std::size_t>(plan.every)));
      break;
    case SplitMode::BeforeSelected:
      parts =
          folium_engine::split(*snapshot, Rule::at_pages({plan.before.begin(), plan.before.end()}));
      break;
    case SplitMode::FileSize:
      parts = folium_engine::split_by_size(*snapshot, plan.max_bytes);
      break;
    case SplitMode::Bookmarks: {
      bookmarks = folium_engine::bookmark_splits(*doc);
      // Start pages count from 0, as they do in the dialog's preview, so both cut at the same
      // places.
      std::vector<std::size_t> at;
      for (const auto& b : bookmarks) at.push_back(b.page);
      parts = folium_engine::split(*snapshot, Rule::at_pages(std::move(at)));
      break;
    }
  }
  if (!parts) {
    notices_.notify("Couldn't split: {e}", {{"e", i18n::describe(parts.error())}});
    return;
  }
  std::vector<page_files::PartPages> ranges;
  // Part numbers go over unchanged. split_names reads them as counted from 1 and sets them against
  // bookmark pages counted from 0.
  for (const auto& part : *parts) ranges.push_back({part.first, part.last});
  // Gives one name for each range in the same order, which lets the loop below match names and
  // bytes by index.
  const std::vector<std::string> names = page_files::split_names(base, ranges, bookmarks);
  std::vector<PageFile> out;
  for (std::size_t i = 0; i < parts->size(); ++i)
    out.push_back({names[i], std::move((*parts)[i].bytes)});
  write_files(std::move(out), "Choose a folder for the split files");
}

// ---- Rotating ----

void PageCommands::rotate_with_draft() {
  const canvas::DocView* view = active_view();
  if (view == nullptr) return;
  const folium_engine::Document* doc = documents_.document(view->doc);
  if (doc == nullptr) return;
  const auto* kept = drafts_.get<dialogs::RotateDraft>("RotatePages");
  if (kept == nullptr) return;
  const auto& draft = *kept;
  // The pages are found in two steps: the range gives the candidates, then parity and orientation
  // thin them out. The current selection is passed along each time but is used only when the range
  // is "Selection".
  const auto candidates =
      dialogs::rotate_candidates(draft, doc->info.pages.size(), listed_pages(*view));
  auto pages = folium_engine::filter_pages(doc->info, candidates, draft.parity, draft.orientation);
  // Pages 2 to 2 with the odd filter leave nothing, for instance. The user is told so, and no edit
  // without pages is applied.
  if (pages.empty()) {
    notices_.notify("No pages match those choices");
    return;
  }
  (void)documents_.apply(Edit{Edit::RotatePages{std::move(pages), draft.angle}});
}

}  // namespace folium_ui
