// The redaction commands, each id beside its action: marking (a page tool, and the text
// selection at once), pages and search hits, the marks' properties, applying and clearing
// the marks; the scan behind Remove hidden information and Sanitize's confirmation; and what
// confirming the redaction dialogs does.

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/redaction/family.hpp"
#include "folium/ui/redaction/prefs.hpp"
#include "folium/ui/redaction/search.hpp"

namespace folium_ui {

std::span<const Redaction::Entry> Redaction::entries() {
  static constexpr std::array<Entry, 8> kTable{{
      {{"redact.clear", when::Redactions, "Clear redaction marks", "eraser"},
       &Redaction::clear_marks},
      {{"redact.mark", when::Modify, "Redact text and images", "rectangle-horizontal"},
       &Redaction::mark},
      {{"redact.properties", when::Document, "Redaction properties…", "settings-2"},
       &Redaction::properties},
      {{"redact.apply", when::Redactions, "Apply redactions…", "check"}, &Redaction::apply_command},
      {{"redact.pages", when::Modify, "Redact pages…", "file-x"}, &Redaction::pages_command},
      {{"redact.search", when::Modify, "Find text and redact…", "file-search"},
       &Redaction::search_command},
      {{"redact.sanitize", when::Modify, "Sanitize document…", "sparkles"},
       &Redaction::sanitize_command},
      {{"protect.remove_hidden", when::Modify, "Remove hidden information…", "eye-off"},
       &Redaction::open_remove_hidden},
  }};
  return kTable;
}

std::span<const commands::Declaration> Redaction::not_built() { return {}; }

bool Redaction::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, view);
}

void Redaction::clear_marks(canvas::DocView*) {
  (void)documents_.apply(folium_engine::Edit{folium_engine::Edit::ClearRedactionMarks{}});
}

// Marking chooses the page tool, where marks are drawn or selected; a text selection already
// made is marked at once with the tool's settings.
void Redaction::mark(canvas::DocView* view) {
  workspace_.choose_page_tool(PageTool::Redact);
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  const auto* prefs = drafts_.get<redact_ui::RedactPrefs>("RedactProps");
  if (view == nullptr || doc == nullptr || prefs == nullptr) return;
  auto selected = view->selection_quads(doc->info.pages);
  if (!selected || selected->second.empty()) return;
  std::vector<redact_ui::Quad> quads;
  for (const auto& q : selected->second)
    quads.push_back({q[0].first, q[0].second, q[1].first, q[1].second, q[2].first, q[2].second,
                     q[3].first, q[3].second});
  view->text_selection.reset();
  (void)documents_.apply(prefs->mark(static_cast<std::size_t>(selected->first), std::move(quads),
                                     std::string(prefs_.author())));
}

void Redaction::properties(canvas::DocView*) { dialogs_.open("RedactProps"); }

// Each opening starts from the current page alone, the span running from it to the end.
void Redaction::pages_command(canvas::DocView*) {
  if (const auto id = documents_.active())
    if (auto* range = drafts_.get<redact_ui::PageRange>("RedactPages")) {
      const folium_engine::Document* doc = documents_.document(*id);
      const std::size_t count = doc ? doc->info.pages.size() : 1;
      range->current_page = true;
      range->from_page = static_cast<int>(documents_.page_shown(*id)) + 1;
      range->to_page = static_cast<int>(std::max<std::size_t>(count, 1));
    }
  dialogs_.open("RedactPages");
}

// The search's settings stay from one opening to the next; only its last count goes.
void Redaction::search_command(canvas::DocView*) {
  if (auto* search = drafts_.get<redact_ui::SearchDraft>("RedactSearch")) {
    search->marked.reset();
    search->unsearchable = false;
  }
  dialogs_.open("RedactSearch");
}

Redaction::SearchTold Redaction::redact_search(const Apply& apply) {
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  const auto* prefs = drafts_.get<redact_ui::RedactPrefs>("RedactProps");
  const auto* search = drafts_.get<redact_ui::SearchDraft>("RedactSearch");
  if (doc == nullptr || prefs == nullptr || search == nullptr) return {};
  auto marks = redact_ui::search_document(doc->bytes, doc->render, doc->info.pages, *search,
                                          *prefs, std::string(prefs_.author()));
  const bool applied = marks.edit && apply(std::move(*marks.edit));
  if (applied) {
    auto words = redact_ui::search_terms(*search);
    if (!words.empty()) searched_ = Searched{*id, std::move(words), search->case_sensitive};
  }
  return {marks.count, marks.unsearchable};
}

void Redaction::mark_pages(const Apply& apply) {
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  const auto* prefs = drafts_.get<redact_ui::RedactPrefs>("RedactProps");
  const auto* range = drafts_.get<redact_ui::PageRange>("RedactPages");
  if (doc == nullptr || prefs == nullptr || range == nullptr) return;
  const auto current = static_cast<std::size_t>(documents_.page_shown(*id));
  if (auto edit = redact_ui::pages_edit(*prefs, *range, current, doc->info.pages,
                                        std::string(prefs_.author())))
    (void)apply(std::move(*edit));
}

// The scan runs here, once, so the counts shown are the document's when the dialog opened;
// only the kinds found start ticked. Without an active document nothing opens.
void Redaction::open_remove_hidden(canvas::DocView*) {
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  if (doc == nullptr) return;
  auto* scan = drafts_.fresh<dialogs::HiddenScan>("RemoveHidden");
  if (scan == nullptr) return;
  for (const auto& found : doc->hidden_info())
    scan->entries.push_back({found.kind, found.count, found.count > 0});
  dialogs_.open("RemoveHidden");
}

void Redaction::sanitize_command(canvas::DocView*) { dialogs_.open("Sanitize"); }

// The confirmation opens only over marks to apply.
void Redaction::apply_command(canvas::DocView*) {
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  if (doc == nullptr || doc->redaction_marks() == 0) {
    notices_.notify("There are no redaction marks to apply");
    return;
  }
  dialogs_.open("RedactApply");
}

void Redaction::apply_marks(const Apply& apply) {
  std::size_t count = 0;
  if (const auto id = documents_.active()) {
    if (const folium_engine::Document* doc = documents_.document(*id))
      count = doc->redaction_marks();
  }
  if (!apply(folium_engine::Edit{folium_engine::Edit::ApplyRedactions{}})) return;
  // A picture only partly under a mark is cleared where it is covered; one whose encoding
  // cannot be decoded had to go whole, which the user is told rather than left to find.
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  const std::size_t whole =
      doc != nullptr && doc->redaction_report ? doc->redaction_report->images_undecodable : 0;
  if (whole > 0)
    notices_.notify(
        "Applied the redaction marks. Pictures under them: {n} removed whole: could not be "
        "decoded. Save to remove the content from the file.",
        {{"n", std::to_string(whole)}});
  else if (count == 1)
    notices_.notify("Applied 1 redaction mark. Save to remove the content from the file.");
  else
    notices_.notify("Applied {n} redaction marks. Save to remove the content from the file.",
                    {{"n", std::to_string(count)}});
  // The words a search marked on the pages may still be in a bookmark, a comment, a field's
  // value or the document information: the user is shown where, with the way to remove them.
  if (!searched_ || doc == nullptr || !doc->editor || searched_->doc != *id) return;
  const Searched searched = std::move(*searched_);
  searched_.reset();
  auto found = folium_redact::sanitize::words_outside_pages(doc->editor->store, searched.words,
                                                            searched.case_sensitive);
  if (found.empty()) return;
  if (auto* remain = drafts_.fresh<dialogs::WordsRemain>("RedactWordsRemain")) {
    remain->found = std::move(found);
    dialogs_.open("RedactWordsRemain");
  }
}

void Redaction::open_remove_hidden_on(std::span<const folium_redact::sanitize::Finding> kinds) {
  const auto id = documents_.active();
  const folium_engine::Document* doc = id ? documents_.document(*id) : nullptr;
  if (doc == nullptr) return;
  auto* scan = drafts_.fresh<dialogs::HiddenScan>("RemoveHidden");
  if (scan == nullptr) return;
  for (const auto& found : doc->hidden_info()) {
    const bool asked = std::any_of(kinds.begin(), kinds.end(),
                                   [&](const auto& k) { return k.kind == found.kind; });
    scan->entries.push_back({found.kind, found.count, asked && found.count > 0});
  }
  dialogs_.open("RemoveHidden");
}

void Redaction::remove_hidden(std::span<const dialogs::HiddenEntry> entries, const Apply& apply) {
  folium_engine::Edit::RemoveHidden edit;
  std::size_t n = 0;
  for (const dialogs::HiddenEntry& entry : entries) {
    if (!entry.selected) continue;
    n += entry.count;
    if (entry.count != 0) edit.kinds.push_back(entry.kind);
  }
  if (!apply(folium_engine::Edit{std::move(edit)})) return;
  if (n == 1)
    notices_.notify("Removed 1 hidden item. Save to remove them from the file.");
  else
    notices_.notify("Removed {n} hidden items. Save to remove them from the file.",
                    {{"n", std::to_string(n)}});
}

void Redaction::sanitize(const Apply& apply) {
  if (apply(folium_engine::Edit{folium_engine::Edit::Sanitize{}}))
    notices_.notify("Document sanitized. Save to finish: saving rewrites the whole file.");
}

void Redaction::not_built_yet(std::string_view operation) {
  notices_.notify("`{id}` is not built yet", {{"id", operation}});
}

void Redaction::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
  for (const commands::Declaration& command : not_built()) r.not_built(command.id);
}

}  // namespace folium_ui
