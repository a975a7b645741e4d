// Command execution: the lookup in the command table, the enablement check with the
// message of each refusal, the page list, the fault guard and one action per id.

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>

#include "folium/crypt/security_handler.hpp"
#include "folium/engine/catalog.hpp"
#include "folium/engine/commands.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/chrome/menus.hpp"
#include "folium/ui/chrome/view.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/panels/panels.hpp"

namespace folium_ui {

namespace {

using folium_engine::commands::CommandSpec;
using Kind = folium_engine::commands::Enablement::Kind;

// The ids whose operation is not built yet. Each reaches the one stand-in below; an id
// leaves this list when its operation arrives.
constexpr std::string_view kNotBuilt[] = {"print.dialog"};

// The ids whose actions work on the document's content (those with an action of their
// own here excepted).
bool is_content_command(std::string_view id) {
  constexpr std::string_view kOwn[] = {"file.", "create.", "print.", "help.",
                                       "app.",  "tools.",  "view."};
  for (auto prefix : kOwn)
    if (id.starts_with(prefix)) return false;
  constexpr std::string_view kOwnIds[] = {
      "ui.dock.reset", "page.combine",         "edit.undo",          "edit.redo",
      "edit.find",     "edit.advanced_search", "edit.column_select", "edit.snapshot",
      "form.clear"};
  return std::find(std::begin(kOwnIds), std::end(kOwnIds), id) == std::end(kOwnIds);
}

void scroll_to_current(canvas::DocView& view) { view.scroll_target = view.page; }

void apply(FoliumApp& app, folium_engine::Edit edit) { (void)app.apply_edit(std::move(edit)); }

// The tab order of every page of the active document; nothing when the document is gone,
// so that no undo step is added that changes nothing.
void set_tab_order(FoliumApp& app, const canvas::DocView* view, folium_forms::TabOrder order) {
  if (!view) return;
  const folium_engine::Document* doc = app.session.get(view->doc);
  if (doc == nullptr || doc->info.pages.empty()) return;
  folium_engine::Pages pages(doc->info.pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = i;
  apply(app, folium_engine::Edit::SetTabOrder{std::move(pages), order});
}

// The pages a page command acts on: the selection in ascending order, else the current page.
folium_engine::Pages page_list(const canvas::DocView& view) {
  folium_engine::Pages pages(view.selected_pages.begin(), view.selected_pages.end());
  if (pages.empty()) pages.push_back(view.page);
  std::ranges::sort(pages);
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

void rotate(FoliumApp& app, const canvas::DocView* view, std::int64_t degrees) {
  if (view) (void)app.apply_edit(folium_engine::Edit{folium_engine::Edit::RotatePages{page_list(*view), degrees}});
}

// A blank page after the last listed page, sized like it: its displayed size, at least
// a point each way.
void insert_blank(FoliumApp& app, const canvas::DocView* view) {
  if (!view) return;
  const folium_engine::Document* doc = app.session.get(view->doc);
  if (doc == nullptr) return;
  const std::uint64_t last = page_list(*view).back();
  if (last >= doc->info.pages.size()) return;
  const auto& size = doc->info.pages[last].size;
  const auto side = [](float v) { return std::max(std::abs(static_cast<double>(v)), 1.0); };
  (void)app.apply_edit(folium_engine::Edit{folium_engine::Edit::InsertBlankPage{
      static_cast<std::size_t>(last + 1), side(size[0]), side(size[1])}});
}

// A document tab is active, its document is editable, and its security handler is in
// force and withholds one of the eight user permissions.
bool restricted(const FoliumApp& app, const canvas::DocView* view) {
  if (!view) return false;
  const folium_engine::Document* doc = app.session.get(view->doc);
  if (doc == nullptr || !doc->editor) return false;
  const auto& security = doc->editor->store.security;
  if (!security || !security->restricted()) return false;
  const auto p = static_cast<std::uint32_t>(security->permissions());
  return (p & folium_engine::commands::kPermissionMask) != folium_engine::commands::kPermissionMask;
}

// The number-pages draft takes the selected pages' span (1-based), else the current page;
// its other settings stay as they were.
void open_numbering(FoliumApp& app, const canvas::DocView* view) {
  if (view) {
    auto& draft = app.dialog_host.number_draft;
    const auto pages = page_list(*view);
    draft.from = pages.front() + 1;
    draft.to = pages.back() + 1;
  }
  app.dialog = Dialog{Dialog::NumberPages};
}

// The rotate draft takes the document's page count as its range's end and chooses the
// selection when pages are selected; its other settings stay as they were.
void open_rotate(FoliumApp& app, const canvas::DocView* view) {
  if (view) {
    auto& draft = app.dialog_host.rotate_draft;
    const folium_engine::Document* doc = app.session.get(view->doc);
    draft.to = doc ? std::max<std::uint64_t>(doc->info.pages.size(), 1) : 1;
    draft.range = view->selected_pages.empty() ? 0 : 1;
  }
  app.dialog = Dialog{Dialog::RotatePages};
}

using Action = void (*)(FoliumApp&, canvas::DocView*);

// The action arming the field tool of one "form.add." command.
template <const char* Id>
void arm_field_tool(FoliumApp& app, canvas::DocView*) {
  (void)app.start_field_tool(Id);
}
constexpr char kAddText[] = "form.add.text";
constexpr char kAddCheckbox[] = "form.add.checkbox";
constexpr char kAddRadio[] = "form.add.radio";
constexpr char kAddCombo[] = "form.add.combo";
constexpr char kAddList[] = "form.add.list";
constexpr char kAddButton[] = "form.add.button";
constexpr char kAddImage[] = "form.add.image";
constexpr char kAddDate[] = "form.add.date";
constexpr char kAddSignature[] = "form.add.signature";

const std::unordered_map<std::string_view, Action>& command_actions() {
  static const std::unordered_map<std::string_view, Action> table{
      {"edit.undo", [](FoliumApp& a, canvas::DocView*) { a.undo(); }},
      {"edit.redo", [](FoliumApp& a, canvas::DocView*) { a.redo(); }},
      {"page.organize",
       [](FoliumApp&, canvas::DocView* v) {
         if (v) v->organize_grid = !v->organize_grid;
       }},
      {"bookmark.add",
       [](FoliumApp& a, canvas::DocView*) {
         panels::bookmark_action(a, panels::BmAction{panels::BmAction::Kind::Add, {}, {}});
       }},
      {"bookmark.from_structure",
       [](FoliumApp& a, canvas::DocView*) {
         panels::bookmark_action(a,
                                 panels::BmAction{panels::BmAction::Kind::FromStructure, {}, {}});
       }},
      {"comment.list",
       [](FoliumApp& a, canvas::DocView*) { a.choose_right_panel(RightPanel::Comments); }},
      {"comment.stamp", [](FoliumApp& a, canvas::DocView*) { a.select_tool("stamp"); }},
      {"comment.summarize",
       [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog{Dialog::SummarizeComments}; }},
      {"comment.hide_all",
       [](FoliumApp& a, canvas::DocView* v) {
         if (!v) return;
         const folium_engine::Document* doc = a.session.get(v->doc);
         const bool hide = doc == nullptr || !doc->render.hide_comments;
         if (a.session.set_hide_comments(v->doc, hide)) v->invalidate_content();
       }},
      {"page.rotate", [](FoliumApp& a, canvas::DocView* v) { rotate(a, v, 90); }},
      {"page.rotate_ccw", [](FoliumApp& a, canvas::DocView* v) { rotate(a, v, -90); }},
      {"page.delete",
       [](FoliumApp& a, canvas::DocView* v) {
         if (v) (void)a.apply_edit(folium_engine::Edit{folium_engine::Edit::DeletePages{page_list(*v)}});
       }},
      {"page.insert_blank", [](FoliumApp& a, canvas::DocView* v) { insert_blank(a, v); }},
      {"page.crop",
       [](FoliumApp& a, canvas::DocView*) {
         canvas::choose_select(a);
         a.active_page_tool = PageTool::Crop;
         a.notify_tr("Drag a rectangle on a page to crop it; double-click a page for Set Page Boxes");
       }},
      {"page.number", [](FoliumApp& a, canvas::DocView* v) { open_numbering(a, v); }},
      {"page.insert", [](FoliumApp& a, canvas::DocView*) { a.insert_from_file_at(std::nullopt); }},
      {"page.replace", [](FoliumApp& a, canvas::DocView*) { a.replace_pages_dialog(); }},
      {"page.extract", [](FoliumApp& a, canvas::DocView*) { a.open_extract_dialog(); }},
      {"page.split", [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog{Dialog::Split}; }},
      {"page.rotate_dialog", [](FoliumApp& a, canvas::DocView* v) { open_rotate(a, v); }},
      {"page.boxes", [](FoliumApp& a, canvas::DocView*) { dialogs::open_page_boxes(a); }},
      {"page.duplicate",
       [](FoliumApp& a, canvas::DocView* v) {
         if (v)
           (void)a.apply_edit(
               folium_engine::Edit{folium_engine::Edit::DuplicatePages{page_list(*v)}});
       }},
      {"file.open", [](FoliumApp& a, canvas::DocView*) { a.open_dialog(); }},
      {"file.pin_folder", [](FoliumApp& a, canvas::DocView*) { a.pinned->pin_dialog(); }},
      {"create.file", [](FoliumApp& a, canvas::DocView*) { a.open_dialog(); }},
      {"create.blank", [](FoliumApp& a, canvas::DocView*) { a.create_blank(); }},
      {"create.clipboard", [](FoliumApp& a, canvas::DocView*) { a.create_from_clipboard(); }},
      {"create.images", [](FoliumApp& a, canvas::DocView*) { a.create_from_images_dialog(); }},
      {"create.multiple",
       [](FoliumApp& a, canvas::DocView*) { a.pick_files(pickers::PickPurpose::CreatePdf, true); }},
      {"create.multiple_separate",
       [](FoliumApp& a, canvas::DocView*) {
         a.pick_files(pickers::PickPurpose::ConvertToFolder, true);
       }},
      {"file.open_recent",
       [](FoliumApp& a, canvas::DocView*) {
         if (a.recent.empty()) return a.notify_tr("No recent files");
         const std::string path = a.recent.front().path;
         a.open_recent(path);
       }},
      {"file.clear_recent",
       [](FoliumApp& a, canvas::DocView*) {
         if (a.recent.empty()) return a.notify_tr("No recent files");
         a.recent.clear();
       }},
      {"ui.dock.reset",
       [](FoliumApp& a, canvas::DocView*) {
         if (auto r = docking::command(a, true, {}); !r) a.notify_error(r.error());
       }},
      {"page.combine",
       [](FoliumApp& a, canvas::DocView*) {
         a.combine->tab.open = true;
         a.combine->tab.showing = true;
         a.active_tab.reset();
       }},
      // The typing in a field is dropped first, so that it cannot be committed into the
      // cleared form afterwards.
      {"form.clear",
       [](FoliumApp& a, canvas::DocView* v) {
         if (!v) return;
         v->drop_form_focus();
         apply(a, folium_engine::Edit::ResetForm{});
       }},
      {"form.export_data", [](FoliumApp& a, canvas::DocView*) { a.export_data_dialog(false, true); }},
      {"comment.export", [](FoliumApp& a, canvas::DocView*) { a.export_data_dialog(true, false); }},
      {"form.import_data", [](FoliumApp& a, canvas::DocView*) { a.import_data_dialog(); }},
      {"comment.import", [](FoliumApp& a, canvas::DocView*) { a.import_data_dialog(); }},
      {"form.merge_data", [](FoliumApp& a, canvas::DocView*) { a.merge_data_dialog(); }},
      {"comment.flatten",
       [](FoliumApp& a, canvas::DocView*) { apply(a, folium_engine::Edit::Flatten{true, false}); }},
      {"form.flatten",
       [](FoliumApp& a, canvas::DocView*) {
         if (a.commit_form_typing()) apply(a, folium_engine::Edit::Flatten{false, true});
       }},
      {"form.tab_order.row",
       [](FoliumApp& a, canvas::DocView* v) { set_tab_order(a, v, folium_forms::TabOrder::Rows); }},
      {"form.tab_order.column",
       [](FoliumApp& a, canvas::DocView* v) {
         set_tab_order(a, v, folium_forms::TabOrder::Columns);
       }},
      {"form.tab_order.structure",
       [](FoliumApp& a, canvas::DocView* v) {
         set_tab_order(a, v, folium_forms::TabOrder::Structure);
       }},
      {"redact.clear",
       [](FoliumApp& a, canvas::DocView*) { apply(a, folium_engine::Edit::ClearRedactionMarks{}); }},
      // Marking only chooses the page tool: the marks are drawn or selected on the page.
      {"redact.mark",
       [](FoliumApp& a, canvas::DocView*) {
         canvas::choose_select(a);
         a.active_page_tool = PageTool::Redact;
       }},
      {"edit.header_footer.remove",
       [](FoliumApp& a, canvas::DocView*) {
         apply(a, folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::HeaderFooter});
       }},
      {"edit.watermark.remove",
       [](FoliumApp& a, canvas::DocView*) {
         apply(a, folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::Watermark});
       }},
      {"edit.background.remove",
       [](FoliumApp& a, canvas::DocView*) {
         apply(a, folium_engine::Edit::RemoveMarks{folium_edit::MarkKind::Background});
       }},
      {"form.fields",
       [](FoliumApp& a, canvas::DocView*) { a.choose_right_panel(RightPanel::Fields); }},
      {"form.prepare", [](FoliumApp& a, canvas::DocView*) { a.start_preparing(); }},
      // The properties of the field selected in Prepare a form.
      {"form.field.properties",
       [](FoliumApp& a, canvas::DocView* v) {
         if (!v || !v->prepare.primary) return;
         const prepare::WidgetKey key = *v->prepare.primary;
         a.field_drafts->open(key.name, key.widget);
       }},
      {"form.detect", [](FoliumApp& a, canvas::DocView*) { a.detect_fields(); }},
      {kAddText, arm_field_tool<kAddText>},
      {kAddCheckbox, arm_field_tool<kAddCheckbox>},
      {kAddRadio, arm_field_tool<kAddRadio>},
      {kAddCombo, arm_field_tool<kAddCombo>},
      {kAddList, arm_field_tool<kAddList>},
      {kAddButton, arm_field_tool<kAddButton>},
      {kAddImage, arm_field_tool<kAddImage>},
      {kAddDate, arm_field_tool<kAddDate>},
      {kAddSignature, arm_field_tool<kAddSignature>},
      {"sign.panel",
       [](FoliumApp& a, canvas::DocView*) { a.choose_right_panel(RightPanel::Signatures); }},
      {"a11y.tags", [](FoliumApp& a, canvas::DocView*) { a.choose_right_panel(RightPanel::Tags); }},
      {"view.fit_visible",
       [](FoliumApp& a, canvas::DocView*) {
         const auto tab = a.active_document();
         if (!tab) return;
         if (auto fitted = a.fit_visible(*tab); !fitted)
           a.notify_fmt("Couldn't fit the visible content: {e}", {{"e", fitted.error()}});
       }},
      {"file.save",
       [](FoliumApp& a, canvas::DocView*) {
         if (const auto tab = a.active_document()) (void)a.save_view(*tab, false);
       }},
      {"file.save_as",
       [](FoliumApp& a, canvas::DocView*) {
         if (const auto tab = a.active_document()) (void)a.save_view(*tab, true);
       }},
      {"file.close",
       [](FoliumApp& a, canvas::DocView*) {
         if (const auto tab = a.active_document()) a.request_close_tab(*tab);
       }},
      {"file.close_all", [](FoliumApp& a, canvas::DocView*) { a.close_all(); }},
      {"file.revert", [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog{Dialog::Revert}; }},
      {"protect.password",
       [](FoliumApp& a, canvas::DocView* v) {
         if (restricted(a, v)) return a.request_unlock("protect.password");
         a.dialog_host.protect_draft.reset();
         a.dialog = Dialog{Dialog::Protect};
       }},
      {"protect.remove",
       [](FoliumApp& a, canvas::DocView* v) {
         if (restricted(a, v)) return a.request_unlock("protect.remove");
         if (a.apply_edit(folium_engine::Edit{folium_engine::Edit::RemoveSecurity{}}))
           a.notify_tr("Security will be removed when you save");
       }},
      {"protect.unlock", [](FoliumApp& a, canvas::DocView*) { a.request_unlock(std::nullopt); }},
      {"protect.properties",
       [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog::properties(Dialog::Security); }},
      {"a11y.reading_options",
       [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog::properties(Dialog::Advanced); }},
      {"file.properties",
       [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog::properties(Dialog::Description); }},
      {"help.shortcuts",
       [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog{Dialog::Shortcuts}; }},
      {"help.about", [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog{Dialog::About}; }},
      {"app.preferences",
       [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog{Dialog::Preferences}; }},
      {"tools.js_console",
       [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog{Dialog::JsConsole}; }},
      // The Action Wizard keeps its choice; the opening commands drop an unfinished edit.
      {"actions.wizard",
       [](FoliumApp& a, canvas::DocView*) {
         a.action_wizard->wizard.editing.reset();
         a.dialog = Dialog{Dialog::ActionWizard};
       }},
      {"actions.distribution",
       [](FoliumApp& a, canvas::DocView*) {
         a.action_wizard->wizard.editing.reset();
         a.action_wizard->wizard.selected = "Prepare for Distribution";
         a.dialog = Dialog{Dialog::ActionWizard};
       }},
      {"actions.optimize_scans",
       [](FoliumApp& a, canvas::DocView*) {
         a.action_wizard->wizard.editing.reset();
         a.action_wizard->wizard.selected = "Optimize Scanned Documents";
         a.dialog = Dialog{Dialog::ActionWizard};
       }},
      // The scripts draft starts empty until the script editor keeps one.
      {"tools.document_js",
       [](FoliumApp& a, canvas::DocView*) {
         a.scripts->doc_draft = {};
         a.dialog = Dialog{Dialog::DocumentJs};
       }},
      {"edit.find",
       [](FoliumApp&, canvas::DocView* v) {
         if (v) v->open_find(false);
       }},
      {"edit.advanced_search",
       [](FoliumApp& a, canvas::DocView* v) {
         if (!v) return;
         v->open_find(true);
         a.choose_right_panel(RightPanel::Search);
       }},
      {"edit.column_select",
       [](FoliumApp& a, canvas::DocView*) { a.active_page_tool = PageTool::ColumnSelect; }},
      {"edit.snapshot",
       [](FoliumApp& a, canvas::DocView*) {
         a.active_page_tool = PageTool::Snapshot;
         a.notify_tr("Drag a rectangle around the area to copy");
       }},
      {"view.palette", [](FoliumApp& a, canvas::DocView*) { a.palette_open = !a.palette_open; }},
      {"view.focus_page_input",
       [](FoliumApp& a, canvas::DocView* v) {
         if (v && a.ctx) a.ctx->request_focus(chrome::page_box_id());
       }},
      {"view.layout.single",
       [](FoliumApp&, canvas::DocView* v) {
         if (!v || v->layout != canvas::PageLayout::TwoUp) return;
         v->layout = canvas::PageLayout::Single;
         scroll_to_current(*v);
       }},
      {"view.layout.two_up",
       [](FoliumApp&, canvas::DocView* v) {
         if (!v || v->layout == canvas::PageLayout::TwoUp) return;
         v->layout = canvas::PageLayout::TwoUp;
         scroll_to_current(*v);
       }},
      {"view.continuous",
       [](FoliumApp&, canvas::DocView* v) {
         if (!v) return;
         v->continuous = !v->continuous;
         scroll_to_current(*v);
       }},
      {"view.layout.cover",
       [](FoliumApp&, canvas::DocView* v) {
         if (!v) return;
         v->first_page_alone = !v->first_page_alone;
         scroll_to_current(*v);
       }},
      {"view.fit_width_scrolling",
       [](FoliumApp&, canvas::DocView* v) {
         if (!v) return;
         v->layout = canvas::PageLayout::Single;
         v->continuous = true;
         v->fit = canvas::Fit::Width;
         scroll_to_current(*v);
       }},
      {"view.fit_one_page",
       [](FoliumApp&, canvas::DocView* v) {
         if (!v) return;
         v->layout = canvas::PageLayout::Single;
         v->continuous = false;
         v->fit = canvas::Fit::Page;
         scroll_to_current(*v);
       }},
      {"view.marquee_zoom",
       [](FoliumApp& a, canvas::DocView*) { a.active_page_tool = PageTool::MarqueeZoom; }},
      {"view.full_screen",
       [](FoliumApp& a, canvas::DocView*) {
         a.full_screen = !a.full_screen;
         if (a.ctx != nullptr && a.set_full_screen) a.set_full_screen(a.full_screen);
       }},
      {"view.read_mode",
       [](FoliumApp& a, canvas::DocView*) {
         a.switch_mode(a.mode == Mode::Read ? Mode::All : Mode::Read, false);
       }},
      {"view.theme",
       [](FoliumApp& a, canvas::DocView*) {
         a.set_theme_preference(a.dark ? Theme::Light : Theme::Dark);
       }},
      {"view.theme.system",
       [](FoliumApp& a, canvas::DocView*) { a.set_theme_preference(Theme::System); }},
      {"view.theme.light",
       [](FoliumApp& a, canvas::DocView*) { a.set_theme_preference(Theme::Light); }},
      {"view.theme.dark",
       [](FoliumApp& a, canvas::DocView*) { a.set_theme_preference(Theme::Dark); }},
  };
  return table;
}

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
std::string refusal(const FoliumApp& app, const CommandSpec& spec, bool home) {
  const Kind kind = spec.enablement.kind;
  if (kind == Kind::Undo) return std::string(i18n::t("Nothing to undo"));
  if (kind == Kind::Redo) return std::string(i18n::t("Nothing to redo"));
  if (home) return std::string(i18n::t("Open a document first"));
  switch (kind) {
    case Kind::Mark: {
      constexpr std::string_view kMarks[] = {i18n::en("header or footer"), i18n::en("watermark"),
                                             i18n::en("background")};
      const auto m = static_cast<std::size_t>(spec.enablement.stored_value());
      return i18n::fmt("This document has no {kind} to change",
                       {{"kind", std::string(i18n::t(kMarks[m < 3 ? m : 0]))}});
    }
    case Kind::Assemble:
    case Kind::Modify:
    case Kind::Annotate:
      return std::string(i18n::t("The document's security settings don't allow this change"));
    case Kind::Copy:
      return std::string(
          i18n::t("The document's security settings don't allow copying text and images"));
    case Kind::Fill:
      return std::string(i18n::t("This document has no form fields you can fill in"));
    case Kind::ModifyComments:
      return std::string(i18n::t("This document has no comments to flatten"));
    case Kind::ModifyFields:
      return std::string(i18n::t("This document has no form fields to flatten"));
    case Kind::Redactions:
      return std::string(i18n::t("There are no redaction marks (mark text, areas or pages first)"));
    case Kind::Editable:
    case Kind::Encrypted: {
      const auto tab = app.active_document();
      const auto* doc = tab ? app.session.get(app.doc_views[*tab].doc) : nullptr;
      if (doc != nullptr) {
        if (document_read_only(*doc)) return i18n::fmt("{name} is read-only", {{"name", doc->name}});
      }
      return std::string(i18n::t("This document isn't password-protected"));
    }
    case Kind::Restricted:
      return std::string(i18n::t("This document has no restrictions to lift"));
    case Kind::CoverPage:
      return std::string(i18n::t("Switch to two-page view first to show the cover page"));
    default:
      return std::string(i18n::t("Open a document first"));
  }
}

// An id is not built while no action carries it out.
bool not_built(std::string_view id) {
  if (command_actions().contains(id)) return false;
  return std::find(std::begin(kNotBuilt), std::end(kNotBuilt), id) != std::end(kNotBuilt) ||
         is_content_command(id);
}

}  // namespace

namespace command_arms {
bool has_action(std::string_view id) { return command_actions().contains(id); }
bool not_built(std::string_view id) { return folium_ui::not_built(id); }
}  // namespace command_arms

std::optional<std::size_t> FoliumApp::active_document() const {
  if (active_tab && *active_tab < doc_views.size()) return active_tab;
  return std::nullopt;
}

bool FoliumApp::execute(std::string_view id) {
  std::string cause;
  try {
    return execute_unguarded(id);
  } catch (const std::exception& e) {
    cause = e.what();
  } catch (...) {
    cause = "unknown error";
  }
  notify_fmt("That didn't work: an internal error stopped it ({m}). Your documents are unchanged.",
             {{"m", cause}});
  return true;
}

bool FoliumApp::execute_unguarded(std::string_view id) {
  const CommandSpec* spec = folium_engine::commands::command(id);
  if (spec == nullptr) return false;
  const auto tab = active_document();
  const bool home = !tab;

  // One rule with the menus and the palette; the refusal names why.
  if (!commands::can_run(*this, *spec)) {
    notify_error(refusal(*this, *spec, home));
    return false;
  }

  // The pages page commands act on: the selection, else the current page.
  std::vector<std::uint64_t> pages;
  if (tab) {
    pages = doc_views[*tab].selected_pages;
    if (pages.empty()) pages.push_back(doc_views[*tab].page);
  }

  // Starting a comment or Fill & Sign tool only chooses it; placing marks is the page's.
  if (canvas::start_quick_tool(*this, spec->id)) return true;
  if (not_built(spec->id)) {
    notify_fmt("`{id}` is not built yet", {{"id", std::string(spec->id)}});
    return true;
  }
  const auto found = command_actions().find(spec->id);
  if (found == command_actions().end()) return false;
  found->second(*this, tab ? &doc_views[*tab] : nullptr);
  return true;
}

// ---- Running by id ----

void FoliumApp::run_command(std::string_view id) {
  const CommandSpec* spec = folium_engine::commands::command(id);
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
    notify_fmt("`{command}` {when}", {{"command", std::string(id)}, {"when", when}});
    return;
  }
  const Kind kind = spec->enablement.kind;
  const bool needs_document = kind != Kind::Always && kind != Kind::Undo && kind != Kind::Redo;
  if (tool != nullptr && needs_document && !active_document()) {
    if (!(folium_engine::commands::is_enabled(*spec, session, std::nullopt) &&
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
  const CommandSpec* spec = folium_engine::commands::command(id);
  std::string title = spec ? std::string(i18n::t(spec->label)) : std::string(id);
  constexpr std::string_view kEllipsis = "\xe2\x80\xa6";
  while (title.ends_with(kEllipsis)) title.resize(title.size() - kEllipsis.size());
  (void)ask_one(pickers::AskKind::OpenFile, open_request(std::move(title), false), std::nullopt,
                [command = std::string(id)](FoliumApp& app, std::string path) {
                  app.run_on_picked(path, command);
                });
}

void FoliumApp::run_on_picked(const std::string& path, std::string_view id) {
  const std::size_t before = doc_views.size();
  open_path(path);
  if (password_prompt) {
    password_prompt->command = std::string(id);
    return;
  }
  if (doc_views.size() > before && active_document()) (void)execute(id);
}

void FoliumApp::open_dialog() {
  document_requested = true;
  pick(std::nullopt, open_request({}, true), true);
}

}  // namespace folium_ui
