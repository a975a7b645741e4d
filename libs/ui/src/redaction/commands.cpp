// The redaction commands, each id beside its action: marking (a page tool) and clearing the
// marks; and what confirming the redaction dialogs does. Redacting pages or search results,
// the marks' properties, and removing hidden information from the commands are not built
// yet.

#include <array>
#include <string>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/redaction/family.hpp"

namespace folium_ui {

std::span<const Redaction::Entry> Redaction::entries() {
  static constexpr std::array<Entry, 2> kTable{{
      {{"redact.clear", "Clear redaction marks", "eraser"}, &Redaction::clear_marks},
      {{"redact.mark", "Redact text and images", "rectangle-horizontal"}, &Redaction::mark},
  }};
  return kTable;
}

std::span<const commands::Declaration> Redaction::not_built() {
  static constexpr commands::Declaration kTable[] = {
      {"redact.pages", "Redact pages…", "file-x"},
      {"redact.search", "Find text and redact…", "file-search"},
      {"redact.properties", "Redaction properties…", "settings-2"},
      {"redact.apply", "Apply redactions…", "check"},
      {"redact.sanitize", "Sanitize document…", "sparkles"},
      {"protect.remove_hidden", "Remove hidden information…", "eye-off"},
  };
  return kTable;
}

bool Redaction::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, view);
}

void Redaction::clear_marks(canvas::DocView*) {
  (void)documents_.apply(folium_engine::Edit{folium_engine::Edit::ClearRedactionMarks{}});
}

// Marking only chooses the page tool: the marks are drawn or selected on the page.
void Redaction::mark(canvas::DocView*) { workspace_.choose_page_tool(PageTool::Redact); }

void Redaction::apply_marks(const Apply& apply) {
  std::size_t count = 0;
  if (const auto id = documents_.active()) {
    if (const folium_engine::Document* doc = documents_.document(*id))
      count = doc->redaction_marks();
  }
  if (!apply(folium_engine::Edit{folium_engine::Edit::ApplyRedactions{}})) return;
  if (count == 1)
    notices_.notify("Applied 1 redaction mark. Save to remove the content from the file.");
  else
    notices_.notify("Applied {n} redaction marks. Save to remove the content from the file.",
                    {{"n", std::to_string(count)}});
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
