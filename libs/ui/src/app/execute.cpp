// Command execution: the lookup in the command table, the enablement check with the
// message of each refusal, the page list and the fault guard; each id's action is the one
// its family registered in the application's registry (app/app.cpp).

#include <algorithm>
#include <exception>

#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/catalog.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/chrome/menus.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/documents/family.hpp"

namespace folium_ui {

namespace {

using folium_ui::commands::CommandSpec;
using Kind = folium_engine::commands::Enablement::Kind;

}  // namespace

bool document_read_only(const folium_engine::Document& doc) {
  if (!doc.editor) return true;
  const auto summary = doc.security_summary();
  return summary && !summary->full_access &&
         (summary->permissions & folium_engine::commands::kPermissionMask) !=
             folium_engine::commands::kPermissionMask;
}

namespace {

// The message of a refused command, for the kinds that depend on the document.
i18n::Text refusal(const FoliumApp& app, const CommandSpec& spec, bool home) {
  const Kind kind = spec.enablement.kind;
  if (kind == Kind::Undo) return "Nothing to undo";
  if (kind == Kind::Redo) return "Nothing to redo";
  // Pages copied wait on the window's page clipboard for a document to go into.
  if (home && spec.id == "page.paste" && pages_of(app).clip()) return i18n::Text(kPagesWaiting);
  if (home) return "Open a document first";
  switch (kind) {
    case Kind::Mark: {
      constexpr std::string_view kMarks[] = {i18n::en("header or footer"), i18n::en("watermark"),
                                             i18n::en("background")};
      const auto m = static_cast<std::size_t>(spec.enablement.stored_value());
      return i18n::Text::filled("This document has no {kind} to change",
                                {{"kind", std::string(i18n::t(kMarks[m < 3 ? m : 0]))}});
    }
    case Kind::Assemble:
    case Kind::Modify:
    case Kind::Annotate:
      return "The document's security settings don't allow this change";
    case Kind::Copy:
      return "The document's security settings don't allow copying text and images";
    case Kind::Fill:
      return "This document has no form fields you can fill in";
    case Kind::ModifyComments:
      return "This document has no comments to flatten";
    case Kind::ModifyFields:
      return "This document has no form fields to flatten";
    case Kind::Redactions:
      return "There are no redaction marks (mark text, areas or pages first)";
    case Kind::Editable:
    case Kind::Encrypted: {
      const auto tab = app.active_document();
      const auto* doc = tab ? app.session.get(app.tabs[*tab]->view.doc) : nullptr;
      if (doc != nullptr) {
        if (document_read_only(*doc))
          return i18n::Text::filled("{name} is read-only", {{"name", doc->name}});
      }
      return "This document isn't password-protected";
    }
    case Kind::Restricted:
      return "This document has no restrictions to lift";
    case Kind::CoverPage:
      return "Switch to two-page view first to show the cover page";
    default:
      return "Open a document first";
  }
}

}  // namespace

std::optional<std::size_t> FoliumApp::active_document() const {
  if (active_tab && *active_tab < tabs.size()) return active_tab;
  return std::nullopt;
}

bool FoliumApp::execute(std::string_view id) {
  // A command that may change or read the pages of a document whose page reads are still
  // being made waits for them in the queue, as the keyboard's do, so that a click in a menu
  // never makes the window wait for them. Viewing and help run at once; closing stops the
  // reads instead of waiting.
  if (const auto tab = active_document()) {
    const folium_engine::DocId target = tabs[*tab]->view.doc;
    const CommandSpec* spec = folium_ui::commands::command(id);
    const bool viewing = id.starts_with("view.") || id.starts_with("help.");
    const bool closes = id == "file.close" || id == "file.close_all";
    if (const auto* doc = session.get(target);
        doc && ((doc->reads_pending() && spec && !viewing && !closes) || waits_for_layout(*doc, id))) {
      queued_commands.push_back({std::string(id), target});
      return true;
    }
  }
  std::string cause;
  try {
    return execute_unguarded(id);
  } catch (const std::exception& e) {
    cause = e.what();
  } catch (...) {
    cause = "unknown error";
  }
  notify("That didn't work: an internal error stopped it ({m}). Your documents are unchanged.",
         {{"m", cause}});
  return true;
}

bool FoliumApp::execute_unguarded(std::string_view id) {
  const CommandSpec* spec = folium_ui::commands::command(id);
  if (spec == nullptr) return false;
  const auto tab = active_document();
  const bool home = !tab;

  // One rule with the menus and the palette; the refusal names why.
  if (!commands::can_run(*this, *spec)) {
    notify(refusal(*this, *spec, home));
    return false;
  }

  // The pages page commands act on: the selection, else the current page.
  std::vector<std::uint64_t> pages;
  if (tab) {
    pages = tabs[*tab]->view.selected_pages;
    if (pages.empty()) pages.push_back(tabs[*tab]->view.page);
  }

  const CommandRegistry& registry = command_registry(*this);
  if (registry.is_not_built(spec->id)) {
    notify("`{id}` is not built yet", {{"id", std::string(spec->id)}});
    return true;
  }
  const CommandAction* action = registry.action(spec->id);
  if (action == nullptr) return false;
  (*action)(tab ? &tabs[*tab]->view : nullptr);
  return true;
}

// ---- Running by id ----

void FoliumApp::run_command(std::string_view id) {
  const CommandSpec* spec = folium_ui::commands::command(id);
  const folium_engine::catalog::ToolItem* tool = nullptr;
  for (const auto& group : folium_engine::catalog::TOOL_GROUPS) {
    for (const auto& section : group.sections) {
      for (const auto& item : section.tools)
        if (item.command == id) {
          tool = &item;
          break;
        }
      if (tool) break;
    }
    if (tool) break;
  }
  if (spec == nullptr) {
    std::string when;
    using S = folium_engine::catalog::ToolStatus::Kind;
    if (tool == nullptr)
      when = std::string(i18n::t("is not available yet"));
    else if (tool->status.kind == S::Available)
      when = std::string(i18n::t("is available"));
    else if (tool->status.kind == S::Planned)
      when = i18n::fmt(i18n::t("ships in milestone {m}"),
                       {{"m", std::string(tool->status.milestone)}});
    else
      when = std::string(i18n::t("needs an AI provider (off by default)"));
    // Named as its row names it, not by its id.
    notify("{tool} {when}",
           {{"tool", tool ? std::string(i18n::t(tool->label)) : std::string(id)}, {"when", when}});
    return;
  }
  const Kind kind = spec->enablement.kind;
  const bool needs_document = kind != Kind::Always && kind != Kind::Undo && kind != Kind::Redo;
  if (tool != nullptr && needs_document && !active_document()) {
    if (!(folium_ui::commands::is_enabled(*spec, session, std::nullopt) &&
          kind != Kind::CoverPage)) {
      open_then_run(id);
      return;
    }
  }
  (void)execute(id);
}

namespace {

FileDialogRequest open_request(std::string title, bool multiple) {
  FileDialogRequest request;
  request.title = std::move(title);
  request.multiple = multiple;
  request.filters = {
      {"PDF", {"pdf"}},
      {"Documentos XML (*.xml)", {"xml"}},
      {std::string(i18n::t("Images and text (converted to PDF)")),
       {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx", "txt", "text"}}};
  return request;
}

}  // namespace

void FoliumApp::open_then_run(std::string_view id) {
  document_requested = true;
  const CommandSpec* spec = folium_ui::commands::command(id);
  std::string title = spec ? std::string(i18n::t(spec->label)) : std::string(id);
  constexpr std::string_view kEllipsis = "\xe2\x80\xa6";
  while (title.ends_with(kEllipsis)) title.resize(title.size() - kEllipsis.size());
  (void)file_dialogs_of(*this).ask_one(pickers::AskKind::OpenFile, open_request(std::move(title), false),
                              std::nullopt,
                              [this, command = std::string(id)](std::string path) {
                                run_on_picked(path, command);
                              });
}

void FoliumApp::run_on_picked(const std::string& path, std::string_view id) {
  const std::size_t before = tabs.size();
  opener_of(*this).open_path(path);
  if (auto& prompt = document_files_of(*this).passwords().password_prompt) {
    prompt->command = std::string(id);
    return;
  }
  if (tabs.size() > before && active_document()) (void)execute(id);
}

void FoliumApp::open_dialog() {
  document_requested = true;
  file_dialogs_of(*this).pick(std::nullopt, open_request({}, true), true);
}

}  // namespace folium_ui
