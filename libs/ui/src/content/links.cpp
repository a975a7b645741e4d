// The link dialog: its drafts for a new and an existing link, the check of the web address
// typed, the body with its appearance and action sections, the edit OK applies, and its
// registration with the dialog host.

#include "folium/ui/content/links.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <span>
#include <utility>

#include "folium/engine/document.hpp"
#include "folium/engine/links.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/shared/dialog_services.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/look/swatches.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::link_ui {

using folium_annot::links::LinkAction;
using folium_annot::links::LinkStyle;
using folium_engine::Edit;
using i18n::fmt;
using i18n::t;

namespace {

// The result is a view into the caller's text, with nothing copied, so it must not outlive that
// text. Text of nothing but spaces comes back empty.
std::string_view trimmed(std::string_view s) {
  // isspace is undefined for negative values, and a plain char holding a non-ASCII byte may be
  // negative, hence the cast.
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Whether the text begins with a scheme and its colon ("mailto:", "javascript:"): letters,
// then letters, digits, "+", "-" or ".".
bool names_scheme(std::string_view s) {
  const auto colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
  });
}

LinkStyle style_of(const LinkDraft& d) {
  LinkStyle s;
  s.color = {d.color[0], d.color[1], d.color[2]};
  s.width = d.thickness;
  s.highlight = d.highlight;
  s.visible = d.visible;
  s.dashed = d.dashed;
  s.underline = d.underline;
  return s;
}

}  // namespace

// The key keeps its default, since edit_for reads it only for a link that already exists.
LinkDraft new_draft(std::size_t page, const std::array<double, 4>& rect) {
  LinkDraft d;
  d.mode = DraftMode::New;
  d.page = page;
  d.rect = rect;
  return d;
}

// A link is found by its page and annotation index together. When no link matches, the result is
// empty and open_existing shows no dialog.
std::optional<LinkDraft> existing_draft(const std::vector<folium_annot::links::LinkItem>& links,
                                        std::size_t page, std::size_t key) {
  const auto it = std::find_if(links.begin(), links.end(), [&](const auto& l) {
    return l.page_index == page && l.annot_index == key;
  });
  if (it == links.end()) return std::nullopt;
  LinkDraft d;
  d.mode = DraftMode::Existing;
  d.key = key;
  d.page = page;
  d.rect = it->rect;
  d.color = {it->style.color[0], it->style.color[1], it->style.color[2]};
  d.thickness = it->style.width;
  // The value doubles as an index into the four kHighlights names, so a larger one, say 7, is held
  // at 3.
  d.highlight = std::min<std::uint8_t>(it->style.highlight, 3);
  d.visible = it->style.visible;
  d.dashed = it->style.dashed;
  // The dialog offers a single line style, so a link that is both dashed and underlined loses the
  // underline here, in line with line_style.
  d.underline = it->style.underline && !it->style.dashed;
  if (const auto* uri = it->action.get<LinkAction::Uri>()) {
    d.url = uri->address;
  } else if (const auto* target = it->action.get<LinkAction::Page>()) {
    d.web = false;
    // The draft counts pages from 1 while the action counts from 0: index 4 becomes page 5.
    // Capping before the addition keeps the largest result at 0xffffffff, which still fits 32
    // bits.
    d.target_page = static_cast<std::uint32_t>(std::min<std::size_t>(target->index, 0xfffffffe) + 1);
  } else {
    // An action that is neither an address nor a page can't be shown in the dialog, so it is
    // flagged to stay as it is.
    d.keep_action = true;
  }
  return d;
}

std::optional<std::string> web_address(std::string_view typed) {
  const std::string_view text = trimmed(typed);
  if (text.size() < 4 || text == "https://") return std::nullopt;
  const std::string full = names_scheme(text) ? std::string(text) : "https://" + std::string(text);
  auto checked = folium_engine::links::document_url(full);
  if (!checked) return std::nullopt;
  return std::move(*checked);
}

// The address counts only while the web option is chosen. The body asks this to enable OK, and
// edit_for asks again before building the edit.
bool valid(const LinkDraft& draft) {
  return draft.keep_action || !draft.web || web_address(draft.url).has_value();
}

std::optional<Edit> edit_for(const LinkDraft& draft) {
  if (draft.mode == DraftMode::None || !valid(draft)) return std::nullopt;
  // Stays empty when the existing action is kept, so SetLink then carries a new style and no new
  // action.
  std::optional<LinkAction> action;
  if (!draft.keep_action) {
    // The address can be dereferenced because valid has just accepted the same text. In the page
    // case a target of 0 stays 0, as subtracting 1 from it would wrap to a huge page number.
    if (draft.web)
      action = LinkAction::Uri{*web_address(draft.url)};
    else
      action = LinkAction::Page{draft.target_page == 0 ? 0 : draft.target_page - 1};
  }
  if (draft.mode == DraftMode::New)
    return Edit::AddLink{draft.page, draft.rect, action.value_or(LinkAction::Uri{}),
                         style_of(draft)};
  return Edit::SetLink{draft.page, draft.key, std::nullopt, std::move(action), style_of(draft)};
}

// Gives the nearest row at or above the width, up to the last: 0.5 gives 0, 1.5 gives 1, and 5
// gives 2. The draft's own width changes only when a choice is made, so an odd width survives an
// untouched OK.
std::size_t thickness_choice(double width) {
  if (width <= 1) return 0;
  if (width <= 2) return 1;
  return 2;
}

// The numbers are positions in kLineStyles, and dashed wins if both flags are set.
std::size_t line_style(const LinkDraft& draft) {
  if (draft.dashed) return 1;
  if (draft.underline) return 2;
  return 0;
}

namespace {

constexpr float kLabelColumn = 130;
constexpr float kRowStep = 34;
constexpr float kComboWide = 200;

// One running position for both sections: each row moves y down, and the body hands the final y
// back to its column.
struct Grid {
  Ui& ui;
  float y;
  theme::Color label_color;
  float x() const { return ui.rect().x0; }
  // The label of a row; gives where its control goes.
  Vec2 row(std::string_view label) {
    theme::paint_text(ui, {x(), y + 6}, dialogs::body_font(ui.ctx()), label_color, label);
    // y is left where it was, so the caller must advance it once the control's height is known.
    return {x() + kLabelColumn, y};
  }
};

// The label arrives already translated, while the names are translated here. The list must not be
// empty, as the last name is found by subtracting 1 from its size.
void choice_row(Grid& g, std::string_view label, std::span<const std::string_view> names,
                std::size_t current, const std::function<void(std::size_t)>& choose) {
  const Vec2 at = g.row(label);
  std::vector<widgets::ComboItem> items;
  for (std::size_t i = 0; i < names.size(); ++i) items.push_back({std::string(t(names[i])), i == current});
  (void)widgets::combo(g.ui, at, kComboWide, label, t(names[std::min(current, names.size() - 1)]),
                       items, [&](std::size_t i) {
                         choose(i);
                         return true;
                       });
  g.y += kRowStep;
}

constexpr std::array<std::string_view, 2> kLinkTypes{i18n::en("Visible Rectangle"), i18n::en("Invisible Rectangle")};
// The order is the stored highlight value itself, 0 to 3, so reordering the names would change
// what a choice writes.
constexpr std::array<std::string_view, 4> kHighlights{i18n::en("None"), i18n::en("Invert"), i18n::en("Outline"), i18n::en("Inset")};
constexpr std::array<std::string_view, 3> kLineStyles{i18n::en("Solid"), i18n::en("Dashed"), i18n::en("Underline")};
// Indexed by the chosen row, so it must stay in step with the limits in thickness_choice.
constexpr std::array<double, 3> kThicknessWidths{1, 2, 3};

// "Link Appearance": the type and highlight, and while the rectangle is visible its line
// and colour.
void appearance(Grid& g, LinkDraft& d) {
  g.y = widgets::section_title(g.ui, {g.x(), g.y}, i18n::en("Link Appearance")) + 4;
  choice_row(g, t("Link Type:"), kLinkTypes, d.visible ? 0 : 1,
             [&](std::size_t i) { d.visible = i == 0; });
  choice_row(g, t("Highlight Style:"), kHighlights, d.highlight,
             [&](std::size_t i) { d.highlight = static_cast<std::uint8_t>(i); });
  // The hidden settings stay in the draft, so they return when the rectangle is made visible
  // again, and style_of still passes them on.
  if (!d.visible) return;
  choice_row(g, t("Line Thickness:"), kThicknessNames, thickness_choice(d.thickness),
             [&](std::size_t i) { d.thickness = kThicknessWidths[i]; });
  choice_row(g, t("Line Style:"), kLineStyles, line_style(d), [&](std::size_t i) {
    // Both flags are written on every choice, so at most one is left set, and "Solid" clears both.
    d.dashed = i == 1;
    d.underline = i == 2;
  });
  const Vec2 at = g.row(t("Color:"));
  Ui cell = g.ui.child("link-colour", g.ui.rect());
  const auto pick = swatches::swatch_grid(cell, at, swatches::Rgb{d.color[0], d.color[1], d.color[2]});
  if (pick.chosen) d.color = {(*pick.chosen)[0], (*pick.chosen)[1], (*pick.chosen)[2]};
  // With a low swatch grid the row still takes 28 + 6 = 34, the same as kRowStep.
  g.y += std::max(pick.size.y, 28.0f) + 6;
}

// "Link Action": the web address or the page, or the note that the action stays.
void action(Grid& g, LinkDraft& d, std::size_t page_count, const theme::Tokens& tokens) {
  g.y = widgets::section_title(g.ui, {g.x(), g.y + 8}, i18n::en("Link Action")) + 4;
  const auto font = dialogs::body_font(g.ui.ctx());
  if (d.keep_action) {
    theme::paint_text(g.ui, {g.x(), g.y + 4}, font, tokens.text,
                      t("The existing action will be preserved."));
    g.y += 26;
    return;
  }
  // Both radio buttons work on d.web, one standing for true and the other for false. Switching
  // keeps the typed address and the page number, as each has its own field.
  const float x = g.x();
  (void)widgets::radio_value(g.ui, {x, g.y}, d.web, true, t("Open a web page"));
  g.y += 28;
  {
    Ui cell = g.ui.child("link-web", Rect{x + 24, g.y, x + 24 + 360, g.y + 28});
    cell.set_enabled(d.web);
    const Rect field{x + 24, g.y, x + 24 + 360, g.y + 28};
    (void)widgets::text_field(cell, field, t("Open a web page"), d.url, 2048);
    // The hint is only painted and never enters the draft, so an empty field still counts as no
    // address.
    if (d.url.empty())
      theme::paint_text(cell, {field.x0 + 8, field.y0 + 7}, font, tokens.text_faint,
                        "https://www.example.com");
  }
  g.y += 36;
  (void)widgets::radio_value(g.ui, {x, g.y}, d.web, false, t("Go to a page view"));
  g.y += 28;
  {
    Ui cell = g.ui.child("link-page", Rect{x + 24, g.y, x + 400, g.y + 28});
    cell.set_enabled(!d.web);
    const std::string_view page = t("Page");
    theme::paint_text(cell, {x + 24, g.y + 6}, font, tokens.text, page);
    // The field starts after the measured width of the translated word, so a longer translation
    // pushes it right instead of running under it.
    const float field_x = x + 24 + widgets::text_width(g.ui.ctx(), page, font) + 8;
    // At least 1, so the range from 1 to count is never empty, and small enough to fit an int.
    const int count = static_cast<int>(std::clamp<std::size_t>(page_count, 1, 0x7fffffff));
    int value = static_cast<int>(std::clamp<std::uint32_t>(d.target_page, 1, static_cast<std::uint32_t>(count)));
    (void)widgets::number_field(cell, Rect{field_x, g.y, field_x + 80, g.y + 28}, page, value, 1,
                                count, "");
    // Written back on each drawing, so a link to page 12 in a document of 5 pages becomes page 5
    // in the draft even if the field is not touched.
    d.target_page = static_cast<std::uint32_t>(value);
    theme::paint_text(cell, {field_x + 88, g.y + 6}, font, tokens.text,
                      fmt(t("of {name}"), {{"name", std::to_string(count)}}));
  }
  g.y += 32;
}

}  // namespace

BodyFlags body(Ui& ui, LinkDraft& draft, std::size_t page_count, theme::Color message) {
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  dialogs::Column col{ui, ui.rect().y0};
  col.title(draft.mode == DraftMode::Existing ? t("Link Properties") : t("Create Link"));
  Grid grid{ui, col.y, tokens.text_muted};
  appearance(grid, draft);
  action(grid, draft, page_count, tokens);
  col.y = grid.y;
  // Checked after the sections are drawn, so OK and the message follow what was changed in this
  // same pass.
  const bool ok = valid(draft);
  if (!ok) {
    col.space(4);
    (void)col.text(t("Type the web address."), dialogs::body_font(ui.ctx()), message);
  }
  col.space(12);
  BodyFlags flags;
  if (const auto clicked = col.buttons({{t("OK"), true, 8, ok}, {t("Cancel"), false}})) {
    // Button 0 is OK. Either button closes the dialog, and the caller does the applying.
    flags.ok = *clicked == 0;
    flags.close = true;
  }
  flags.height = col.y - ui.rect().y0;
  return flags;
}

namespace {

// The draft is filled before the dialog is shown, because draw_link_props closes at once on a
// draft whose mode is None.
void show(services::Services& services, dialogs::DraftStore& drafts, LinkDraft draft) {
  auto* slot = drafts.fresh<LinkDraft>("LinkProps");
  if (slot == nullptr) return;
  *slot = std::move(draft);
  services.dialogs.show(Dialog{"LinkProps"});
}

}  // namespace

void open_new(services::Services& services, dialogs::DraftStore& drafts, std::size_t page,
              const std::array<double, 4>& rect) {
  if (!services.documents.active()) return;
  show(services, drafts, new_draft(page, rect));
}

void open_existing(services::Services& services, dialogs::DraftStore& drafts, std::size_t page,
                   std::size_t key) {
  const auto id = services.documents.active();
  const folium_engine::Document* doc = id ? services.documents.document(*id) : nullptr;
  if (doc == nullptr) return;
  if (auto draft = existing_draft(doc->links, page, key)) show(services, drafts, std::move(*draft));
}

}  // namespace folium_ui::link_ui

namespace folium_ui::dialogs {

namespace {

float draw_link_props(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome) {
  auto* draft = host.draft<link_ui::LinkDraft>("LinkProps");
  const auto id = host.services.documents.active();
  const folium_engine::Document* doc = id ? host.services.documents.document(*id) : nullptr;
  // Looked up afresh on each drawing, so the dialog closes itself once its document or draft is
  // gone.
  if (draft == nullptr || draft->mode == link_ui::DraftMode::None || doc == nullptr) {
    outcome.close = true;
    return 0;
  }
  const std::size_t count = std::max<std::size_t>(doc->info.pages.size(), 1);
  const auto flags =
      link_ui::body(ui, *draft, count, theme::Tokens::get(ui.ctx()).text_muted);
  if (flags.ok)
    outcome.then(Stage::WhileOpen, [](StepContext& c) {
      // The step captures nothing and fetches the draft again, so it holds no pointer from the
      // drawing.
      const auto* d = c.host.draft<link_ui::LinkDraft>("LinkProps");
      // Applies only if the dialog open at the start was this one.
      if (d == nullptr || !c.at_start || c.at_start->kind != DialogId{"LinkProps"}) return;
      if (auto edit = link_ui::edit_for(*d)) (void)c.host.operations.apply_edit(std::move(*edit));
    });
  if (flags.close) outcome.close = true;
  return flags.height;
}

}  // namespace

void register_link_dialogs(DialogRegistry& r) {
  // The same name keys the dialog, its draft and the request in show, so all of them must change
  // together.
  r.add("LinkProps", hosted(draw_link_props, 460));
  // Each opening starts the draft over for its link.
  r.add_draft("LinkProps", draft_of<link_ui::LinkDraft>());
}

}  // namespace folium_ui::dialogs
