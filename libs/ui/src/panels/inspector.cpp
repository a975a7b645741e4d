// The inspector: its header with the tab's title, count and controls, the tab body in a
// scroll area, and the outcome of the frame carried out after drawing.

#include <algorithm>

#include "folium/ui/command_table.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/panels/attachments.hpp"
#include <set>
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/panels/panels_host.hpp"
#include "look/ascii_text.hpp"
#include "folium/sign/pdf.hpp"

namespace folium_ui::panels {
namespace gui = loom_ui::gui;
using folium_engine::Edit;
using gui::Role;

namespace {

constexpr std::array<std::string_view, 11> kTitles{
    i18n::en("Comments"),   i18n::en("Bookmarks"),
    i18n::en("Pages"),      i18n::en("Fields"),
    i18n::en("Layers"),     i18n::en("Attachments"),
    i18n::en("Signatures"), i18n::en("Accessibility Checker"),
    i18n::en("Tags"),       i18n::en("Search"),
    i18n::en("Compare")};

// Whether comments may be added and changed: an editable document without restrictions,
// or one whose permissions let annotations be modified.
bool comments_editable(const folium_engine::Document* doc) {
  if (doc == nullptr || !doc->editor) return false;
  const auto summary = doc->security_summary();
  if (!summary || summary->full_access) return true;
  constexpr std::uint32_t kAnnotate = 1u << 5;
  return (summary->permissions & kAnnotate) != 0;
}

// Whether the document's outline and pages may be changed.
bool structure_editable(const folium_engine::Document* doc) {
  if (doc == nullptr || !doc->editor) return false;
  const auto summary = doc->security_summary();
  if (!summary || summary->full_access) return true;
  constexpr std::uint32_t kModify = 1u << 3, kAssemble = 1u << 10;
  return (summary->permissions & (kModify | kAssemble)) != 0;
}

const folium_render::inspect::OutlineItem* item_at(
    const std::vector<folium_render::inspect::OutlineItem>& outline, const Path& path) {
  const std::vector<folium_render::inspect::OutlineItem>* level = &outline;
  const folium_render::inspect::OutlineItem* item = nullptr;
  for (std::size_t i : path) {
    if (i >= level->size()) return nullptr;
    item = &(*level)[i];
    level = &item->children;
  }
  return item;
}

// "New bookmark ({key})" with the command's shortcut.
std::string new_bookmark_tip() {
  std::string key;
  if (const auto* spec = folium_ui::commands::command("bookmark.add"); spec && spec->shortcut)
    key = spec->shortcut->label(false);
  return i18n::fmt(i18n::t("New bookmark ({key})"), {{"key", key}});
}

// The Pages tab's doors on the active view, for those a caller has not set: thumbnails
// asked for and drawn from the view's own cache, Shift and Ctrl clicks by the view's rule.
void install_view_hooks(PanelsHost& host) {
  PanelsView& hooks = host.inspector().view;
  const auto active = host.active_view_source();
  if (!hooks.need_thumbnail)
    hooks.need_thumbnail = [active](std::uint64_t page, bool visible) {
      if (auto* view = active()) view->need_thumbnail(page, visible);
    };
  if (!hooks.thumbnail)
    hooks.thumbnail = [active](std::uint64_t page) -> void* {
      const auto* view = active();
      if (!view) return nullptr;
      const auto held = view->render.thumbs.find(page);
      return held == view->render.thumbs.end() ? nullptr : held->second.texture;
    };
  if (!hooks.reveal)
    hooks.reveal = [active](std::uint64_t page, std::array<float, 4> rect) {
      if (auto* view = active()) view->dest_flash = canvas::DestFlash{page, rect, 0};
    };
  if (!hooks.click_page)
    hooks.click_page = [active](PagesState& pages, std::uint64_t page, bool shift, bool ctrl) {
      auto* view = active();
      if (!view) return;
      using gui::Modifier;
      view->selected_pages.assign(pages.selection.begin(), pages.selection.end());
      view->page_anchor = pages.anchor;
      view->click_page(page,
                       (shift ? static_cast<unsigned>(Modifier::Shift) : 0u) |
                           (ctrl ? static_cast<unsigned>(Modifier::Control) : 0u),
                       true);
      pages.selection = {view->selected_pages.begin(), view->selected_pages.end()};
      pages.anchor = view->page_anchor;
    };
}

}  // namespace

PagesState& InspectorState::pages_of(folium_engine::DocId id) {
  for (auto& [doc, state] : pages)
    if (doc == id) return state;
  return pages.emplace_back(id, PagesState{}).second;
}

std::string_view tab_title(std::uint8_t tab) {
  return tab < kTitles.size() ? kTitles[tab] : std::string_view();
}

std::optional<std::uint64_t> tab_count(std::uint8_t tab,
                                       const folium_render::inspect::DocInfo& info,
                                       const folium_engine::SharedSignatures& signatures,
                                       std::optional<std::uint64_t> differences) {
  switch (tab) {
    case RightPanel::Comments:
      return std::ranges::count_if(info.annotations,
                                   [](const auto& a) { return !a.in_reply_to.has_value(); });
    case RightPanel::Pages:
      return info.pages.size();
    case RightPanel::Fields:
      return info.fields.size();
    case RightPanel::Layers:
      return info.layers.size();
    case RightPanel::Attachments:
      return info.attachments.size();
    case RightPanel::Signatures:
      if (!signatures) return 0;
      return std::ranges::count_if(*signatures, [](const auto& s) { return s.is_signed; });
    case RightPanel::Compare:
      return differences;
    default:
      return std::nullopt;
  }
}

// The height of the inspector's header row.
constexpr float kInspectorHeaderRow = 30;

// What the stages of one frame of the inspector share: the document shown, its summary and
// what the user did, gathered for the frame's end.
struct InspectorFrame {
  PanelsHost& host;
  Ui& ui;
  const Tokens& tokens;
  std::uint8_t tab;
  canvas::DocView& view;
  const folium_engine::Document* doc;
  const folium_render::inspect::DocInfo& info;
  bool editable;
  bool overlay_open;
  PagesState& pages;
  Outcome out;
  // What the Fields or Signatures tab left for after the outcome is carried out.
  std::function<void()> after;

  // The header row: title, count and selection from the left, the tab's controls from
  // the right edge.
  void header(Column& col);
  // The bookmark options' menu under its header button; a chosen entry closes it.
  void bookmark_menu(const Rect& at, bool& menu_open);
  // The bookmarks' filter row; the filter folded for matching, empty without one.
  std::string filter_row(Column& col);
  // The tab's body in its scroll area.
  void body(Column& col, const std::string& folded, const std::set<Path>& matches);
};

void InspectorFrame::bookmark_menu(const Rect& at, bool& menu_open) {
  const bool has_bookmarks = !info.outline.empty();
  std::vector<std::pair<std::string, std::function<void()>>> entries;
  if (editable)
    entries.emplace_back(i18n::t("New bookmarks from structure"), [&] {
      out.bookmark = BmAction{BmAction::Kind::FromStructure, {}, {}};
    });
  if (has_bookmarks) {
    entries.emplace_back(i18n::t("Expand all bookmarks"),
                         [&] { out.expand = std::numeric_limits<std::uint64_t>::max(); });
    entries.emplace_back(i18n::t("Expand top-level bookmarks"), [&] { out.expand = 1; });
    entries.emplace_back(i18n::t("Collapse all bookmarks"), [&] { out.expand = 0; });
  }
  const Rect menu{at.x1 - 200, at.y1 + 2, at.x1, at.y1 + 2 + 8 + 28.0f * entries.size()};
  Ui popup = ui.ctx().layer_ui("bookmark-options", menu);
  popup.painter().rect_filled(menu, tokens.raised, 6);
  popup.painter().rect_stroke(menu, tokens.border, 1, 6);
  float y = menu.y0 + 4;
  for (auto& [text, act] : entries) {
    auto item = widgets::menu_item(popup, {menu.x0 + 4, y, menu.x1 - 4, y + 28}, text, {});
    if (item.clicked) {
      act();
      menu_open = false;
    }
    y += 28;
  }
}

void InspectorFrame::header(Column& col) {
  const float cy = col.y + kInspectorHeaderRow / 2;
  float x = col.x0();
  const std::string title(i18n::t(tab_title(tab)));
  const theme::FontId title_font = theme::semibold(15.5f);
  row_label(col.ui, title, title_font, tokens.text, x, cy, col.width());
  col.ui.interact("inspector-title",
                  {x, cy - 10, x + theme::text_size(ui.ctx(), title_font, title).x, cy + 10},
                  Role::Label, title, gui::Sense{false, false, false});
  x += theme::text_size(ui.ctx(), title_font, title).x + 8;
  auto small_label = [&](const char* salt, const std::string& text, const theme::FontId& font,
                         theme::Color color) {
    const float w = theme::text_size(ui.ctx(), font, text).x;
    row_label(col.ui, text, font, color, x, cy, w + 1);
    col.ui.interact(salt, {x, cy - 8, x + w, cy + 8}, Role::Label, text,
                    gui::Sense{false, false, false});
    x += w + 8;
  };
  static const folium_engine::SharedSignatures kNoSignatures;
  if (auto n = tab_count(tab, info, doc ? doc->signatures : kNoSignatures,
                         host.compare_count(view)))
    small_label("inspector-count", std::to_string(*n), theme::medium(13), tokens.text_muted);
  if (tab == RightPanel::Pages && view.selected_pages.size() > 1)
    small_label("inspector-selected",
                i18n::fmt(i18n::t("{n} pages selected"),
                          {{"n", std::to_string(view.selected_pages.size())}}),
                theme::medium(12), tokens.accent_text);
  float right = col.x0() + col.width();
  auto header_button = [&](std::string_view icon, std::string_view tip) {
    right -= 26;
    auto resp = icons::button(col.ui, {right, cy - 13}, icon, 26, false, tip);
    right -= 4;
    return resp;
  };
  if (header_button("x", i18n::t("Close")).clicked) out.close = true;
  const bool has_bookmarks = !info.outline.empty();
  if (tab == RightPanel::Bookmarks) {
    bool& menu_open = ui.ctx().memory<bool>(gui::derive_id(ui.id(), "bookmark-options-open"));
    if (editable || has_bookmarks) {
      auto options = header_button("ellipsis", i18n::t("Bookmark options"));
      if (options.clicked) menu_open = !menu_open;
      if (menu_open) bookmark_menu(options.rect, menu_open);
    }
    if (editable && header_button("bookmark-plus", new_bookmark_tip()).clicked)
      out.bookmark = BmAction{BmAction::Kind::Add, {}, {}};
  }
  if (tab == RightPanel::Comments) {
    const bool hidden = doc != nullptr && doc->render.hide_comments;
    out.command = host.comments_header(col.ui, right, cy, info, view, hidden, header_button);
  }

}

std::string InspectorFrame::filter_row(Column& col) {
  std::string& filter = ui.ctx().memory<std::string>(
      gui::derive_id(gui::derive_id(0, "bookmark_search"), view.doc.value));
  const std::string search(i18n::t("Search"));
  const theme::FontId font{"proportional", 13};
  const float lw = theme::text_size(ui.ctx(), font, search).x;
  row_label(col.ui, search, font, tokens.text, col.x0(), col.y + 13, lw + 1);
  const Rect field{col.x0() + lw + 8, col.y, col.x0() + col.width() - 26 - 8, col.y + 26};
  // No click sense: Enter and Space belong to the text, not to a button press.
  auto resp = col.ui.interact("bookmark-filter", field, Role::TextField, search,
                              gui::Sense{false, false, true}, {}, filter);
  if (widgets::primary_pressed(ui.ctx()) && resp.hovered) ui.ctx().request_focus(resp.id);
  if (resp.value_set) filter = *resp.value_set;
  if (resp.has_focus) {
    for (char32_t c : ui.ctx().frame_input().text) {
      if (c < 0x80) filter.push_back(static_cast<char>(c));
    }
    if (ui.ctx().consume_key(gui::Key::Backspace) && !filter.empty()) filter.pop_back();
  }
  col.ui.painter().rect_filled(field, tokens.field, 4);
  col.ui.painter().rect_stroke(field, resp.has_focus ? tokens.accent : tokens.border, 1, 4);
  theme::paint_text(col.ui, {field.x0 + 8, field.y0 + 5}, font, tokens.text, filter);
  if (icons::button(col.ui, {col.x0() + col.width() - 26, col.y}, "x", 26, false,
                    i18n::t("Clear"))
          .clicked)
    filter.clear();
  col.y += 26 + 6;
  return fold_query(filter);
}

void InspectorFrame::body(Column& col, const std::string& folded,
                          const std::set<Path>& matches) {
  const Rect area{col.x0(), col.y, col.x0() + col.width(), std::max(col.y, col.ui.rect().y1)};
  float& scroll = ui.ctx().memory<float>(gui::derive_id(ui.id(), "inspector-scroll"));
  // Over a list that scrolls on its own (the Tags tab's tree) the wheel is the list's.
  if (area.contains(ui.ctx().mouse()) && !panels::wheel_claimed(ui.ctx()))
    scroll -= ui.ctx().wheel_points().y;
  Column body(col.ui.child("inspector-body", area));
  body.y -= std::max(scroll, 0.0f);
  const float top = body.y;
  if (doc && doc->later_parts.pending() &&
      (tab == RightPanel::Comments || tab == RightPanel::Attachments)) {
    // The comments and attachments are read after the first page is shown; the frame loop
    // takes them in as they arrive.
    empty(body, tokens, tab == RightPanel::Comments ? "message-square-text" : "paperclip",
          tab == RightPanel::Comments ? i18n::en("Reading the comments\u2026")
                                      : i18n::en("Reading the attachments\u2026"));
  } else if (tab == RightPanel::Comments) {
    host.comments_tab(body, tokens, info, view, comments_editable(doc), &scroll, area.height(),
                      out.nav, out.edit);
  } else if (tab == RightPanel::Bookmarks) {
    OutlineCx cx{out.expand, out.nav,   out.bookmark, out.renaming,
                 matches,    view.page, editable,     !folded.empty()};
    bookmarks_body(body, tokens, info, cx, info.outline_truncated);
  } else if (tab == RightPanel::Pages) {
    pages_body(body, tokens, info, pages, host.inspector().view, editable, overlay_open, out.nav);
  } else if (tab == RightPanel::Attachments) {
    attachments_body(body, tokens, info, out.attachment);
  } else if (tab == RightPanel::Layers) {
    layers_body(body, tokens, info, out.layer);
  } else if (doc && doc->later_reads.pending() &&
             (tab == RightPanel::Fields || tab == RightPanel::Signatures)) {
    // The fields and signatures are read after the first page is shown; the frame loop takes
    // them in as they arrive.
    empty(body, tokens, tab == RightPanel::Fields ? "text-cursor-input" : "signature",
          tab == RightPanel::Fields ? i18n::en("Reading the form fields\u2026")
                                    : i18n::en("Reading the signatures\u2026"));
  } else if (tab == RightPanel::Fields) {
    after = host.fields_tab(body, tokens, info, view, out.nav, out.edit);
  } else if (tab == RightPanel::Search) {
    search_body(body, tokens, info, view);
  } else if (tab == RightPanel::Signatures) {
    after = host.signatures_tab(body, tokens, view);
  } else if (tab == RightPanel::Compare) {
    after = host.compare_tab(body, tokens, view);
  } else if (tab == RightPanel::Accessibility) {
    after = host.accessibility_tab(body, tokens, view);
  } else if (tab == RightPanel::Tags) {
    host.tags_tab(body, tokens, view, out.nav, out.edit);
  }
  scroll += std::exchange(pages.autoscroll, 0.0f);
  scroll = std::clamp(scroll, 0.0f, std::max(body.y - top - area.height(), 0.0f));

}

void right_panel(PanelsHost& host, Ui& ui) {
  const Tokens tokens = Tokens::get(ui.ctx());
  const auto tab_index = host.active_tab();
  const auto shown = host.right_panel();
  if (!tab_index || !shown) return;
  const std::uint8_t tab = static_cast<RightPanel::Value>(*shown);
  canvas::DocView* shown_view = host.tab_view(*tab_index);
  if (shown_view == nullptr) return;
  canvas::DocView& view = *shown_view;
  const folium_engine::Document* doc = host.services().documents.document(view.doc);
  static const folium_render::inspect::DocInfo kNoInfo;
  const folium_render::inspect::DocInfo& info = doc ? doc->info : kNoInfo;
  install_view_hooks(host);

  PagesState& pages = host.inspector().pages_of(view.doc);
  pages.current_page = view.page;
  pages.page_count = view.page_count;
  pages.selection = {view.selected_pages.begin(), view.selected_pages.end()};
  InspectorFrame f{host, ui,   tokens, tab, view, doc, info, structure_editable(doc),
                   host.overlay_open(), pages, Outcome{}};
  f.out.renaming = host.inspector().renaming;

  const Rect r = ui.rect();
  ui.painter().rect_filled(r, tokens.surface);
  ui.painter().rect_stroke({r.x0 + 0.5f, r.y0 + 0.5f, r.x1 - 0.5f, r.y1 - 0.5f}, tokens.border, 1);
  Column col(ui.child("inspector-frame", {r.x0 + 14, r.y0 + 12, std::max(r.x0 + 14, r.x1 - 12),
                                          std::max(r.y0 + 12, r.y1 - 8)}));
  f.header(col);
  col.y += kInspectorHeaderRow + 6;

  // The filter row, then the paths it reveals.
  const std::string folded = tab == RightPanel::Bookmarks && !info.outline.empty()
                                 ? f.filter_row(col)
                                 : std::string();
  const std::set<Path> matches =
      reveal_set(tab == RightPanel::Bookmarks ? info.outline
                                              : std::vector<folium_render::inspect::OutlineItem>{},
                 folded, f.out.renaming);
  f.body(col, folded, matches);

  // The view's own fields follow what the tab changed.
  view.page = pages.current_page;
  view.selected_pages.assign(pages.selection.begin(), pages.selection.end());
  // A deletion or move the tab queued is the view's edit, applied with the frame's edits.
  if (pages.queued_edit) {
    view.queued_edit = std::move(*std::exchange(pages.queued_edit, {}));
    ui.ctx().request_repaint();
  }
  apply_outcome(host, std::move(f.out));
  if (f.after) f.after();
}

void apply_outcome(PanelsHost& host, Outcome out) {
  const auto tab = host.active_tab();
  services::Services& services = host.services();
  // 1. Close.
  if (out.close) host.close_inspector();
  // 2. Edit, applied to the active document through the session.
  if (out.edit && tab) (void)services.documents.apply(std::move(*out.edit));
  // 4. Command.
  if (out.command) services.workspace.run_command(*out.command);
  // 9. The rename state as the tabs left it, before the bookmark action may set a new one.
  host.inspector().renaming = std::move(out.renaming);
  // 10. Bookmark action.
  if (out.bookmark) bookmark_action(host, *out.bookmark);
  // 11. Attachment request.
  if (out.attachment && tab)
    if (const canvas::DocView* view = host.tab_view(*tab))
      panels::attachment_action(services, view->doc, out.attachment->index, out.attachment->open);
  // 12. Layer toggle: the renderer takes the new choices and the pages are drawn again;
  // nothing is written to the document and no undo step is made.
  if (out.layer && tab)
    if (canvas::DocView* view = host.tab_view(*tab))
      if (host.set_layer_visible(view->doc, out.layer->index, out.layer->visible))
        view->invalidate_content();
  // 13. Navigation.
  canvas::DocView* nav_view = out.nav && tab ? host.tab_view(*tab) : nullptr;
  if (nav_view != nullptr) {
    canvas::DocView& view = *nav_view;
    const PanelsView& hooks = host.inspector().view;
    auto go = [&](std::uint64_t page) {
      if (hooks.go_to_page)
        hooks.go_to_page(page);
      else
        view.go_to_page(page);
    };
    if (const auto* p = std::get_if<NavAction::Page>(&out.nav->value)) {
      go(p->page);
    } else if (const auto* d = std::get_if<NavAction::Dest>(&out.nav->value)) {
      if (services.documents.document(view.doc) != nullptr && hooks.go_to_dest)
        hooks.go_to_dest(d->page, d->view);
      else
        go(d->page);
    } else if (const auto* rv = std::get_if<NavAction::Reveal>(&out.nav->value)) {
      go(rv->page);
      if (hooks.reveal) hooks.reveal(rv->page, rv->rect);
    }
  }
}

void bookmark_action(PanelsHost& host, const BmAction& action) {
  const auto tab = host.active_tab();
  const canvas::DocView* active = tab ? host.tab_view(*tab) : nullptr;
  if (active == nullptr) return;
  services::Services& services = host.services();
  const std::uint64_t page = active->page;
  const folium_engine::Document* doc = services.documents.document(active->doc);
  // The outline as it stands before the action's edit; each case returns once its edit
  // is made.
  const auto& outline =
      doc ? doc->info.outline : std::vector<folium_render::inspect::OutlineItem>{};
  using K = BmAction::Kind;
  // A refusal names the edit: "Add bookmark failed: …".
  auto run = [&services](Edit edit) {
    return services.documents.apply(std::move(edit), services::Documents::Refusal::Labelled);
  };
  const Path& p = action.path;
  switch (action.kind) {
    case K::Add: {
      // A name being typed when the new bookmark takes the rename over is kept, as a click
      // elsewhere keeps it. The new bookmark goes last, so the renamed one keeps its path.
      if (const auto& typing = host.inspector().renaming) {
        const auto* item = item_at(outline, typing->path);
        std::string typed(ascii::trim(typing->text));
        if (item && !typed.empty() && typed != item->title)
          (void)run(Edit::RenameBookmark{typing->path, std::move(typed)});
      }
      // The new bookmark is offered for renaming and the tab shown whatever the edit's
      // outcome, so that a refusal is read beside the panel it concerns.
      const std::size_t n = outline.size();
      (void)run(Edit::AddBookmark{{}, "Untitled", n, page});
      host.inspector().renaming = Renaming{{n}, "Untitled"};
      services.workspace.show_panel(RightPanel::Bookmarks);
      return;
    }
    case K::StartRename: {
      const auto* item = item_at(outline, p);
      host.inspector().renaming = Renaming{p, item ? item->title : std::string()};
      return;
    }
    case K::Rename:
      (void)run(Edit::RenameBookmark{p, action.title});
      return;
    case K::SetPage:
      (void)run(Edit::SetBookmarkPage{p, page});
      return;
    case K::Delete:
      (void)run(Edit::DeleteBookmark{p});
      return;
    case K::FromStructure:
      services.workspace.show_panel(RightPanel::Bookmarks);
      (void)run(Edit::BookmarksFromStructure{});
      return;
    default:
      break;
  }
  if (p.empty()) return;
  const std::size_t i = p.back();
  Path parent(p.begin(), p.end() - 1);
  Edit::MoveBookmark move{p, parent, i};
  switch (action.kind) {
    case K::MoveUp:
      move.index = i == 0 ? 0 : i - 1;
      break;
    case K::MoveDown:
      move.index = i + 1;
      break;
    case K::Indent: {
      move.new_parent.push_back(i == 0 ? 0 : i - 1);
      const auto* sibling = item_at(outline, move.new_parent);
      move.index = sibling ? sibling->children.size() : 0;
      break;
    }
    case K::Outdent:
      if (parent.empty()) return;
      move.index = parent.back() + 1;
      move.new_parent.assign(parent.begin(), parent.end() - 1);
      break;
    default:
      return;
  }
  (void)run(std::move(move));
}

}  // namespace folium_ui::panels
