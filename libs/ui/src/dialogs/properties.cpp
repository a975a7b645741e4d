// Document Properties: the five tabs over what the program knows of the active document,
// the information texts the user may change, and the edits the drafts hold.

#include <array>
#include <cstdio>
#include <string>

#include "dialogs/parts.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/engine/commands.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/panels/panels.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::dialogs {

using folium_engine::Edit;
using i18n::fmt;
using i18n::t;

namespace {

constexpr std::uint32_t kMask = folium_engine::commands::kPermissionMask;

std::string_view trimmed(std::string_view s) {
  constexpr std::string_view kBlank = " \t\r\n\f\v";
  const auto first = s.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

// The four information texts of a draft, with their Info keys.
std::array<std::pair<const char*, const std::string*>, 4> info_texts(const InfoDraft& d) {
  return {{{i18n::en("Title"), &d.title},
           {i18n::en("Author"), &d.author},
           {i18n::en("Subject"), &d.subject},
           {i18n::en("Keywords"), &d.keywords}}};
}

// The document's security handler when it is in force.
const folium_crypt::SecurityHandler* handler(const folium_engine::Document& doc) {
  if (!doc.editor || !doc.editor->store.security) return nullptr;
  return doc.editor->store.security.get();
}

bool restricted(const folium_engine::Document& doc) {
  const auto* h = handler(doc);
  return h != nullptr && h->restricted();
}

std::uint32_t permission_bits(const folium_engine::Document& doc) {
  const auto* h = handler(doc);
  return h ? static_cast<std::uint32_t>(h->permissions()) : 0xFFFFFFFFu;
}

// Texts and initial-view controls are editable with an object store, and either no
// security handler, full rights, or the permission to change the document.
bool editable(const folium_engine::Document& doc) {
  if (!doc.editor) return false;
  return !restricted(doc) || (permission_bits(doc) & 8u) != 0;
}

std::string one_decimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

std::string size_text(std::uint64_t bytes) {
  std::string size;
  if (bytes >= 1048576)
    size = one_decimal(static_cast<double>(bytes) / 1048576.0) + " MB";
  else if (bytes >= 1024)
    size = one_decimal(static_cast<double>(bytes) / 1024.0) + " KB";
  else
    size = panels::byte_count(bytes);
  return size + " (" + panels::byte_count(bytes) + ")";
}

std::vector<std::uint32_t> revision_buttons(std::size_t revisions) {
  std::vector<std::uint32_t> out;
  for (std::size_t n = revisions; n > 1 && out.size() < 12; --n)
    out.push_back(static_cast<std::uint32_t>(n - 1));
  return out;
}

std::string font_text(const folium_render::inspect::FontInfo& font) {
  std::string value = font.subtype;
  if (font.encoding) value += " \u00b7 " + *font.encoding;
  if (font.subset)
    value += std::string(" \u00b7 ") + std::string(t("Embedded subset"));
  else if (font.embedded)
    value += std::string(" \u00b7 ") + std::string(t("Embedded"));
  else
    value += std::string(" \u00b7 ") + std::string(t("Not embedded (substituted)"));
  return value;
}

std::vector<std::pair<std::string, std::string>> permission_rows(
    const folium_engine::SecuritySummary& s) {
  const std::uint32_t p = s.permissions;
  const bool all = s.full_access;
  const auto allowed = [&](std::uint32_t bits) {
    return std::string(t(all || (p & bits) != 0 ? i18n::en("Allowed") : i18n::en("Not allowed")));
  };
  std::string printing;
  if (all || ((p & 4u) && (p & 0x800u)))
    printing = t(i18n::en("High resolution"));
  else if (p & 4u)
    printing = t("Low resolution");
  else
    printing = t("Not allowed");
  return {{i18n::en("Printing"), printing},
          {i18n::en("Changing the document"), allowed(0x8)},
          {i18n::en("Document assembly"), allowed(0x408)},
          {i18n::en("Content copying"), allowed(0x10)},
          {i18n::en("Content copying for accessibility"), allowed(0x200)},
          {i18n::en("Commenting"), allowed(0x20)},
          {i18n::en("Filling of form fields"), allowed(0x120)}};
}

std::vector<Edit> draft_changes(const FoliumApp& app) {
  const auto& host = app.dialog_host;
  if (!host.info_draft) return {};
  const auto* doc = app.session.get(host.info_draft->doc);
  if (doc == nullptr) return {};
  std::vector<Edit> edits;
  for (const auto& [key, text] : info_texts(*host.info_draft)) {
    std::string stored;
    if (doc->editor) stored = doc->info_value(key).value_or("");
    if (trimmed(stored) != trimmed(*text)) edits.push_back(Edit{Edit::SetInfo{key, *text}});
  }
  return edits;
}

namespace {

struct Grid {
  Ui& ui;
  float y;
  float value_x;
  theme::Tokens tokens;
  void row(std::string_view label, std::string value) {
    Ui r = ui.child(widgets::Salt("row", label, value).c_str(), ui.rect());
    y = property_row(r, y, value_x, tokens.text_muted, tokens.text_faint, label, std::move(value));
  }
  // A muted label in the first column; the y of the row.
  float label(std::string_view text) {
    Ui r = ui.child(widgets::Salt("label", text).c_str(), ui.rect());
    const auto l = widgets::wrapped_text(r, {ui.rect().x0, y}, t(text), body_font(ui.ctx()),
                                         tokens.text_muted, false);
    return l.rect.y1;
  }
};

void description(Grid& g, FoliumApp& app, const folium_engine::Document& doc) {
  g.row(i18n::en("File"), std::string(bidi::visual(doc.name).view()));
  auto& draft = app.dialog_host.info_draft;
  if (draft && draft->doc == doc.id && editable(doc)) {
    auto& ctx = g.ui.ctx();
    const float h = theme::text_size(ctx, body_font(ctx), "Ag").y + 12;
    std::array<std::pair<const char*, std::string*>, 4> fields{{{i18n::en("Title"), &draft->title},
                                                                {i18n::en("Author"), &draft->author},
                                                                {i18n::en("Subject"), &draft->subject},
                                                                {i18n::en("Keywords"), &draft->keywords}}};
    for (auto& [key, text] : fields) {
      (void)g.label(key);
      Ui cell = g.ui.child(widgets::Salt("info", key).c_str(), g.ui.rect());
      (void)widgets::text_field(cell, Rect{g.value_x, g.y, g.value_x + 420, g.y + h}, t(key), *text,
                                4096);
      g.y += h + 8;
    }
  } else {
    g.row(i18n::en("Title"), doc.info.title.value_or(""));
    g.row(i18n::en("Author"), doc.info.author.value_or(""));
    g.row(i18n::en("Subject"), doc.info.subject.value_or(""));
    g.row(i18n::en("Keywords"), doc.info.keywords.value_or(""));
  }
  g.row(i18n::en("Application"), doc.info.creator.value_or(""));
  g.row(i18n::en("PDF producer"), doc.info.producer.value_or(""));
}

// A row of pill buttons from the value column; returns the index clicked.
std::optional<std::size_t> button_row(Grid& g, const std::vector<std::string>& labels) {
  auto& ctx = g.ui.ctx();
  const theme::FontId font = theme::medium(12.5f);
  float x = g.value_x;
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const float w = widgets::pill_size(theme::text_size(ctx, font, labels[i]).x).x;
    Ui cell = g.ui.child(widgets::Salt("button", labels[i]).c_str(), Rect{x, g.y, x + w, g.y + 30});
    if (widgets::pill_button(cell, {x, g.y + 1}, labels[i], false).clicked) clicked = i;
    x += w + 8;
  }
  g.y += 30 + 8;
  return clicked;
}

void security(Grid& g, const folium_engine::Document& doc, DialogOutcome& outcome) {
  const auto summary = doc.security_summary();
  const bool lifted = (permission_bits(doc) & kMask) == kMask;
  if (!summary) {
    g.row(i18n::en("Security method"), std::string(t("No security")));
    g.row(i18n::en("Restrictions"), std::string(t("None \u2014 everything is allowed")));
    if (doc.editor && (handler(doc) == nullptr || !restricted(doc) || lifted)) {
      if (button_row(g, {std::string(t("Protect using password\u2026"))}))
        outcome.command = "protect.password";
    }
    return;
  }
  g.row(i18n::en("Security method"), std::string(t("Password security")));
  g.row(i18n::en("Encryption"), summary->method);
  g.row(i18n::en("Opened with"),
        std::string(t(summary->pending       ? i18n::en("\u2014 (protection is applied when you save)")
                      : summary->full_access ? i18n::en("Owner password (no restrictions apply)")
                                             : i18n::en("User password"))));
  if (doc.editor) {
    std::vector<std::string> labels;
    std::vector<const char*> commands;
    if (restricted(doc) && !lifted) {
      labels.emplace_back(t("Unlock\u2026"));
      commands.push_back("protect.unlock");
    }
    labels.emplace_back(t("Change settings\u2026"));
    commands.push_back("protect.password");
    labels.emplace_back(t("Remove security"));
    commands.push_back("protect.remove");
    if (auto c = button_row(g, labels)) outcome.command = commands[*c];
  }
  for (auto& [label, value] : permission_rows(*summary)) g.row(label, std::move(value));
}

void fonts(Grid& g, const folium_engine::Document& doc) {
  if (doc.info.fonts.empty()) {
    g.row(i18n::en("Fonts"), std::string(t("No fonts are referenced by the pages.")));
    return;
  }
  // Font names are the document's own: shown as they are, not translated.
  for (const auto& font : doc.info.fonts) {
    Ui r = g.ui.child(widgets::Salt("font", font.name, font.subtype).c_str(), g.ui.rect());
    const auto l = widgets::wrapped_text(r, {g.ui.rect().x0, g.y}, font.name, body_font(r.ctx()),
                                         g.tokens.text_muted, false);
    const auto v = widgets::wrapped_text(r, {g.value_x, g.y}, font_text(font), body_font(r.ctx()),
                                         g.tokens.text, false);
    g.y = std::max(l.rect.y1, v.rect.y1) + 6;
  }
}

std::string page_size(const FoliumApp& app, const folium_engine::Document& doc) {
  if (doc.info.pages.empty()) return {};
  const auto& size = doc.info.pages.front().size;
  struct U {
    double factor;
    const char* text;
    int decimals;
  };
  U u{1.0 / 72, "in", 2};
  switch (static_cast<units::Unit::Value>(app.units)) {
    case units::Unit::Millimetres:
      u = {25.4 / 72, "mm", 1};
      break;
    case units::Unit::Centimetres:
      u = {2.54 / 72, "cm", 2};
      break;
    case units::Unit::Points:
      u = {1, "pt", 1};
      break;
    default:
      break;
  }
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*f \u00d7 %.*f %s", u.decimals, size[0] * u.factor, u.decimals,
                size[1] * u.factor, u.text);
  return buf;
}

void advanced(Grid& g, const FoliumApp& app, const folium_engine::Document& doc,
              DialogOutcome& outcome) {
  const auto yes_no = [](bool v) { return std::string(t(v ? i18n::en("Yes") : i18n::en("No"))); };
  g.row(i18n::en("PDF version"), doc.info.version);
  g.row(i18n::en("Location"), doc.path ? std::string(bidi::visual(*doc.path).view()) : std::string());
  g.row(i18n::en("File size"), size_text(doc.info.file_size));
  g.row(i18n::en("Page size"), page_size(app, doc));
  g.row(i18n::en("Number of pages"), std::to_string(doc.info.pages.size()));
  g.row(i18n::en("Tagged PDF"), yes_no(doc.info.tagged));
  g.row(i18n::en("Form fields"), std::to_string(doc.info.fields.size()));
  g.row(i18n::en("Comments"), std::to_string(doc.info.annotations.size()));
  g.row(i18n::en("Layers"), std::to_string(doc.info.layers.size()));
  g.row(i18n::en("Attachments"), std::to_string(doc.info.attachments.size()));
  g.row(i18n::en("JavaScript"), yes_no(doc.info.javascript));
  if (doc.editor) {
    const std::size_t revisions = doc.revision_ends().size();
    if (revisions > 1) {
      const float top = g.y;
      (void)g.label(i18n::en("Revisions"));
      auto& ctx = g.ui.ctx();
      Ui count = g.ui.child("revision-count", g.ui.rect());
      const auto n = widgets::wrapped_text(count, {g.value_x, top}, std::to_string(revisions),
                                           body_font(ctx), g.tokens.text, false);
      g.y = n.rect.y1 + 4;
      const theme::FontId font = theme::medium(12.5f);
      float x = g.value_x;
      for (const std::uint32_t r : revision_buttons(revisions)) {
        const std::string label = fmt(t("View revision {n}"), {{"n", std::to_string(r)}});
        const float w = widgets::pill_size(theme::text_size(ctx, font, label).x).x;
        if (x + w > g.ui.rect().x1) {
          x = g.value_x;
          g.y += 34;
        }
        Ui cell = g.ui.child(static_cast<std::uint64_t>(r) + 1, Rect{x, g.y, x + w, g.y + 30});
        const auto b = widgets::pill_button(cell, {x, g.y + 1}, label, false);
        widgets::hover_text(cell, b, t("Open the file as it was saved then"));
        if (b.clicked) outcome.open_revision = r;
        x += w + 8;
      }
      g.y += 38;
    }
  }
  const auto notes = doc.repair_log();
  g.row(i18n::en("Repairs"), notes.empty() ? std::string(t("None")) : std::to_string(notes.size()));
  for (const auto& note : notes) {
    Ui r = g.ui.child(widgets::Salt("repair", note).c_str(), g.ui.rect());
    const auto l = widgets::wrapped_text(r, {g.value_x, g.y}, note, small_font(r.ctx()),
                                         g.tokens.text_muted, false);
    g.y = l.rect.y1 + 4;
  }
}

}  // namespace

float draw_properties(Ui& ui, FoliumApp& app, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  if (!app.dialog_host.draft_changes) app.dialog_host.draft_changes = draft_changes;
  Column col{ui, ui.rect().y0};
  col.text(t("Document Properties"), theme::semibold(18), tokens.text);
  col.space(8);
  constexpr std::array<const char*, 5> kTabs{i18n::en("Description"), i18n::en("Initial View"),
                                             i18n::en("Security"), i18n::en("Fonts"),
                                             i18n::en("Advanced")};
  const auto current = static_cast<Dialog::PropertiesPage>(outcome.dialog.page);
  float x = col.x();
  float tab_h = 0;
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    const std::string label(t(kTabs[i]));
    Ui cell = ui.child(static_cast<std::uint64_t>(i + 1), ui.rect());
    const auto r = widgets::mode_tab(cell, {x, col.y}, label, current == i);
    if (r.clicked) outcome.dialog = Dialog::properties(static_cast<Dialog::PropertiesPage>(i));
    x = r.rect.x1 + 4;
    tab_h = std::max(tab_h, r.rect.height());
  }
  col.y += tab_h + 6;
  ui.painter().line({col.x(), col.y}, {col.x() + col.width(), col.y}, tokens.border, 1);
  col.space(8);

  const auto tab = app.active_document();
  const folium_engine::Document* doc = tab ? app.session.get(app.doc_views[*tab].doc) : nullptr;
  if (doc == nullptr) return col.y - ui.rect().y0;

  Ui grid_ui = ui.child("properties-grid", ui.rect());
  // The label column: at least 140 points, 18 points before the values.
  Grid g{grid_ui, col.y, col.x() + 158, tokens};
  switch (current) {
    case Dialog::Description:
      description(g, app, *doc);
      break;
    case Dialog::InitialView:
      // The initial view is read and written by page organisation, which is not built
      // yet: the tab stays empty until then.
      break;
    case Dialog::Security:
      security(g, *doc, outcome);
      break;
    case Dialog::Fonts:
      fonts(g, *doc);
      break;
    case Dialog::Advanced:
      advanced(g, app, *doc, outcome);
      break;
  }
  return dialog_footer(ui, g.y, app, outcome) - ui.rect().y0;
}

}  // namespace folium_ui::dialogs
