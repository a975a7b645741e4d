// Document Properties: the five tabs over what the program knows of the active document,
// the information texts the user may change, and the edits the drafts hold.

#include <array>
#include <cstdio>
#include <string>

#include "dialogs/parts.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialogs/properties.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/i18n/counts.hpp"
#include "look/gui_names.hpp"
#include "folium/ui/look/regional.hpp"

namespace folium_ui::dialogs {

using folium_engine::Edit;
using folium_organize::view::InitialView;
using folium_organize::view::Layout;
using folium_organize::view::Navigation;
using folium_organize::view::OpenZoom;
using i18n::fmt;
using i18n::t;

namespace {

// The permission bits that security() looks at to decide whether a restriction has been lifted;
// bits outside the mask do not count.
constexpr std::uint32_t kMask = folium_engine::commands::kPermissionMask;

// The entries of the Initial View tab's lists, by value.
constexpr std::array<const char*, 5> kNavigations{
    i18n::en("Page Only"), i18n::en("Bookmarks Panel and Page"), i18n::en("Pages Panel and Page"),
    i18n::en("Attachments Panel and Page"), i18n::en("Layers Panel and Page")};
// The closed Navigation box: the variant's name, with two of them spelled out.
constexpr std::array<const char*, 5> kNavigationNames{
    i18n::en("Page Only"), i18n::en("Bookmarks"), i18n::en("Pages Panel and Page"),
    i18n::en("Attachments"), i18n::en("Layers")};
// Indexed by the numeric value of Layout and cast back from the chosen index, so the order here
// must follow the enum.
constexpr std::array<const char*, 7> kLayouts{
    i18n::en("Default"),         i18n::en("Single Page"),
    i18n::en("Single Page Continuous"), i18n::en("Two-Up (Facing)"),
    i18n::en("Two-Up Continuous (Facing)"), i18n::en("Two-Up (Cover Page)"),
    i18n::en("Two-Up Continuous (Cover Page)")};
// Follows the numeric values of OpenZoom::Kind in the same way. A percentage has no entry, which
// is why magnification_text handles that kind before it reads the array.
constexpr std::array<const char*, 6> kMagnifications{
    i18n::en("Default"),    i18n::en("Actual Size"), i18n::en("Fit Page"),
    i18n::en("Fit Width"), i18n::en("Fit Height"),  i18n::en("Fit Visible")};

// Returns a view into the argument, so the text behind it must outlive the result. Blanks inside
// the text stay: "  a b " gives "a b", and a text of blanks gives an empty view.
std::string_view trimmed(std::string_view s) {
  constexpr std::string_view kBlank = " \t\r\n\f\v";
  const auto first = s.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

// The four information texts of a draft, with their Info keys.
std::array<std::pair<const char*, const std::string*>, 4> info_texts(const InfoDraft& d) {
  // The pointers lead into the draft and are good for as long as it lives. The same English word
  // serves as Info key and as label text.
  return {{{i18n::en("Title"), &d.title},
           {i18n::en("Author"), &d.author},
           {i18n::en("Subject"), &d.subject},
           {i18n::en("Keywords"), &d.keywords}}};
}

// The document's security handler when it is in force.
const folium_crypt::SecurityHandler* handler(const folium_engine::Document& doc) {
  // Null both without an editor and without encryption, so callers need a single test. The pointer
  // is borrowed from the document's store, which keeps ownership.
  if (!doc.editor || !doc.editor->store.security) return nullptr;
  return doc.editor->store.security.get();
}

bool restricted(const folium_engine::Document& doc) {
  const auto* h = handler(doc);
  return h != nullptr && h->restricted();
}

// With no handler every bit is set, so mask tests on an unencrypted document come out as allowed.
std::uint32_t permission_bits(const folium_engine::Document& doc) {
  const auto* h = handler(doc);
  return h ? static_cast<std::uint32_t>(h->permissions()) : 0xFFFFFFFFu;
}

// Texts and initial-view controls are editable with an object store, and either no
// security handler, full rights, or the permission to change the document.
bool editable(const folium_engine::Document& doc) {
  // The value 8 is the same bit that permission_rows lists as changing the document. Under a
  // restricted handler, permissions of 0x4 refuse editing and 0xC allow it.
  if (!doc.editor) return false;
  return !restricted(doc) || (permission_bits(doc) & 8u) != 0;
}

std::string one_decimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return folium_ui::decimals::shown(buf);
}

}  // namespace

// The rounded size is followed by the exact byte count in brackets. 1536 bytes start with 1.5 KB
// and 1048576 with 1.0 MB, while 1048575 is still below the limit and rounds to 1024.0 KB. Under
// 1024 bytes the exact count stands in both places.
std::string size_text(std::uint64_t bytes) {
  std::string size;
  if (bytes >= 1048576)
    size = one_decimal(static_cast<double>(bytes) / 1048576.0) + " MB";
  else if (bytes >= 1024)
    size = one_decimal(static_cast<double>(bytes) / 1024.0) + " KB";
  else
    size = i18n::byte_count(bytes);
  return size + " (" + i18n::byte_count(bytes) + ")";
}

// Lists the earlier revisions, newest first, and leaves out the current one: 4 revisions give 3,
// 2, 1. At most 12 are listed, so 20 revisions give 19 down to 8. With 0 or 1 revision the list is
// empty.
std::vector<std::uint32_t> revision_buttons(std::size_t revisions) {
  std::vector<std::uint32_t> out;
  for (std::size_t n = revisions; n > 1 && out.size() < 12; --n)
    out.push_back(static_cast<std::uint32_t>(n - 1));
  return out;
}

// The subset test comes before the embedded one, so a font with both marks is described by the
// more exact wording.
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

// Builds the rows in display order, with English labels and values that are already translated.
// Full access overrides the bits, so an owner sees everything as allowed whatever the stored
// permissions say.
std::vector<std::pair<std::string, std::string>> permission_rows(
    const folium_engine::SecuritySummary& s) {
  const std::uint32_t p = s.permissions;
  const bool all = s.full_access;
  const auto allowed = [&](std::uint32_t bits) {
    // One matching bit is enough when a mask holds several. Document assembly, 0x408, is allowed
    // by 0x400 or by 0x8 alone, and form filling, 0x120, by 0x100 or by the commenting bit 0x20.
    return std::string(t(all || (p & bits) != 0 ? i18n::en("Allowed") : i18n::en("Not allowed")));
  };
  std::string printing;
  // High resolution needs both bits, 0x4 and 0x800. With 0x4 alone printing is low resolution, and
  // 0x800 without 0x4 does not allow printing.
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

// Compares the drafts with the document and returns the edits that would bring it into line,
// without applying them. No draft, or a draft whose document is no longer there, gives an empty
// list.
std::vector<Edit> draft_changes(const Host& host) {
  const auto* props = host.drafts.get<PropertiesDraft>("Properties");
  if (props == nullptr) return {};
  const auto* doc = host.services.documents.document(props->info.doc);
  if (doc == nullptr) return {};
  std::vector<Edit> edits;
  for (const auto& [key, text] : info_texts(props->info)) {
    std::string stored;
    if (doc->editor) stored = doc->info_value(key).value_or("");
    // Blanks at the ends do not count as a change: "Report" against " Report " gives no edit. When
    // the texts do differ, the edit carries the text as typed, blanks included.
    if (trimmed(stored) != trimmed(*text)) edits.push_back(Edit{Edit::SetInfo{key, *text}});
  }
  const ViewDraft* view = &props->view;
  // The view draft carries a document id of its own, so it is checked separately from the
  // information texts.
  if (view->doc == doc->id) {
    // Two languages are the same when both are empty or byte-equal.
    const auto same_language = [](const std::optional<std::string>& a,
                                  const std::optional<std::string>& b) {
      return a.value_or("") == b.value_or("");
    };
    const InitialView current = doc->initial_view();
    InitialView a = current;
    InitialView b = view->view;
    // The language is compared apart and then removed from both copies. Otherwise the plain
    // comparison would see a missing language and an empty one as a change.
    const bool languages = same_language(a.lang, b.lang);
    a.lang.reset();
    b.lang.reset();
    // The edit takes the draft itself and not the copy b, whose language has just been cleared.
    if (!languages || a != b) edits.push_back(Edit{Edit::SetInitialView{view->view}});
  }
  return edits;
}

// A percentage is finished text, such as "125%". Other kinds return the English list entry, which
// the caller still has to translate.
std::string magnification_text(const OpenZoom& zoom) {
  if (zoom.kind == OpenZoom::Kind::Percent) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f%%", zoom.percent);
    return buf;
  }
  return kMagnifications[static_cast<std::size_t>(zoom.kind)];
}

// Turns typed text into the form the draft stores: "  en-US " becomes "en-US", and blank text
// becomes no language at all, so an empty string is not stored.
std::optional<std::string> stored_language(std::string_view typed) {
  const std::string_view kept = folium_cos::utf8::trim_white_space(typed);
  if (kept.empty()) return std::nullopt;
  return std::string(kept);
}

namespace {

// A writing position in two columns: labels start at the left edge of ui and values at value_x.
// Rows that finish move y down, so the order of calls is the order on screen. The Ui is held by
// reference and must outlive the grid.
struct Grid {
  Ui& ui;
  float y;
  float value_x;
  theme::Tokens tokens;
  void row(std::string_view label, std::string value) {
    // The value is part of the id as well, so rows with equal labels but different values stay
    // apart.
    Ui r = ui.child(widgets::Salt("row", label, value).c_str(), ui.rect());
    y = property_row(r, y, value_x, tokens.text_muted, tokens.text_faint, label, std::move(value));
  }
  // A muted label in the first column; the y of the row.
  float label(std::string_view text) {
    Ui r = ui.child(widgets::Salt("label", text).c_str(), ui.rect());
    const auto l = widgets::wrapped_text(r, {ui.rect().x0, y}, t(text), body_font(ui.ctx()),
                                         tokens.text_muted, false);
    // Returns the lower edge of the text and leaves y alone, so the caller can put a value beside
    // the label before moving on.
    return l.rect.y1;
  }
};

// Shows the four texts as fields when they can be changed and as plain rows otherwise. Typing goes
// into the draft and not into the document; draft_changes later finds the differences.
void description(Grid& g, Host& host, const folium_engine::Document& doc) {
  g.row(i18n::en("File"), std::string(bidi::visual(doc.name).view()));
  auto* props = host.draft<PropertiesDraft>("Properties");
  InfoDraft* draft = props ? &props->info : nullptr;
  // The id check matters because a draft may belong to another document, whose texts would
  // otherwise appear under this file's name.
  if (draft && draft->doc == doc.id && editable(doc)) {
    auto& ctx = g.ui.ctx();
    const float h = theme::text_size(ctx, body_font(ctx), "Ag").y + 12;
    // Pointers into the draft, so text_field edits it in place and nothing has to be copied back
    // after the loop.
    std::array<std::pair<const char*, std::string*>, 4> fields{{{i18n::en("Title"), &draft->title},
                                                                {i18n::en("Author"), &draft->author},
                                                                {i18n::en("Subject"), &draft->subject},
                                                                {i18n::en("Keywords"), &draft->keywords}}};
    const float line = theme::text_size(ctx, body_font(ctx), "Ag").y;
    for (auto& [key, text] : fields) {
      // The label stands level with the text in its field.
      Ui r = g.ui.child(widgets::Salt("label", key).c_str(), g.ui.rect());
      (void)widgets::wrapped_text(r, {g.ui.rect().x0, g.y + (h - line) / 2}, t(key), body_font(ctx),
                                  g.tokens.text_muted, false);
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

// The height of a control row of the Initial View tab and the Advanced tab.
constexpr float kControlRow = 30;

// A muted label in the first column, centred on a control row.
void control_label(Grid& g, std::string_view text) {
  // Leaves y where it is: the control beside the label is drawn next at the same y and then moves
  // the grid on.
  Ui r = g.ui.child(widgets::Salt("label", text).c_str(), g.ui.rect());
  auto& ctx = r.ctx();
  const float line = theme::text_size(ctx, body_font(ctx), "Ag").y;
  (void)widgets::wrapped_text(r, {g.ui.rect().x0, g.y + (kControlRow - line) / 2}, t(text),
                              body_font(ctx), g.tokens.text_muted, false);
}

// A heading alone on its row.
void heading(Grid& g, std::string_view text) {
  Ui r = g.ui.child(widgets::Salt("heading", text).c_str(), g.ui.rect());
  const auto l = widgets::wrapped_text(r, {g.ui.rect().x0, g.y + 4}, t(text), theme::semibold(12.5f),
                                       g.tokens.text, false);
  g.y = l.rect.y1 + 8;
}

// A combo box row: the label, then the list of `entries` (English) closed on `closed`.
template <class Choose>
void combo_row(Grid& g, const char* label, const std::vector<const char*>& entries,
               std::string closed, std::size_t current, Choose&& choose) {
  // The label is drawn before the box, and y moves on after both. A current index beyond the
  // entries marks none of them, while the closed text is passed separately and can still show a
  // value that the list does not offer.
  control_label(g, label);
  auto& ctx = g.ui.ctx();
  std::vector<widgets::ComboItem> items;
  // At least 220 points, so boxes with short entries line up; a longer translated entry widens its
  // own box.
  float width = 220;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    items.push_back({std::string(t(entries[i])), i == current});
    width = std::max(width, widgets::combo_width(ctx, items.back().label));
  }
  Ui cell = g.ui.child(widgets::Salt("combo", label).c_str(), g.ui.rect());
  (void)widgets::combo(cell, {g.value_x, g.y}, width, t(label), closed, items,
                       [&](std::size_t i) {
                         choose(i);
                         return true;
                       });
  g.y += kControlRow + 8;
}

// A switch in the value column bound to `flag`.
void switch_row(Grid& g, const char* label, bool& flag) {
  // The flag is changed in place. The grid's enabled state is handed on, so a switch in a scope
  // that view_draft_rows has disabled is disabled too.
  Ui cell = g.ui.child(widgets::Salt("switch", label).c_str(), g.ui.rect());
  (void)widgets::toggle(cell, {g.value_x, g.y}, g.ui.enabled(),
                        widgets::CheckBox{&flag, std::string(t(label))}, std::uint8_t{3});
  g.y += 26;
}

// Radio rows beside each other in the value column, from `x`.
template <class T>
float radio_at(Grid& g, float x, T& current, const T& value, const char* label) {
  // Returns where the next button on the line may start, 16 points after this one, and leaves y
  // for the caller to advance.
  Ui cell = g.ui.child(widgets::Salt("radio", label).c_str(), g.ui.rect());
  const auto r = widgets::radio_value(cell, {x, g.y}, current, value, t(label));
  return r.rect.x1 + 16;
}

// Rows over the view draft of `doc` (none while the draft is another document's), in a
// scope named `salt` that is greyed out when the document can't be edited.
template <class Rows>
void view_draft_rows(Grid& outer, Host& host, const folium_engine::Document& doc,
                     const char* salt, Rows&& rows) {
  // Runs the rows on a grid of its own, so the disabled state stays inside the child scope. A
  // missing draft, or one for another document, draws nothing and leaves the outer y unchanged.
  auto* props = host.draft<PropertiesDraft>("Properties");
  ViewDraft* draft = props ? &props->view : nullptr;
  if (!draft || draft->doc != doc.id) return;
  Ui scope = outer.ui.child(salt, outer.ui.rect());
  scope.set_enabled(editable(doc));
  Grid g{scope, outer.y, outer.value_x, outer.tokens};
  rows(g, draft->view);
  // The inner grid has its own copy of y. Without this line the rows that follow, such as the
  // repairs on the Advanced tab, would be drawn over these.
  outer.y = g.y;
}

void initial_view(Grid& outer, Host& host, const folium_engine::Document& doc) {
  // The controls write to the view draft. Nothing here touches the document; draft_changes turns
  // the result into a single edit.
  view_draft_rows(outer, host, doc, "initial-view", [&](Grid& g, InitialView& v) {
    heading(g, i18n::en("Layout and Magnification"));
    // The closed box takes its text from the second list of names, so Bookmarks, for example,
    // reads shorter there than in the open list.
    combo_row(g, i18n::en("Navigation tab"), {kNavigations.begin(), kNavigations.end()},
              std::string(t(kNavigationNames[static_cast<std::size_t>(v.navigation)])),
              static_cast<std::size_t>(v.navigation),
              [&](std::size_t i) { v.navigation = static_cast<Navigation>(i); });
    combo_row(g, i18n::en("Page layout"), {kLayouts.begin(), kLayouts.end()},
              std::string(t(kLayouts[static_cast<std::size_t>(v.layout)])),
              static_cast<std::size_t>(v.layout),
              [&](std::size_t i) { v.layout = static_cast<Layout>(i); });
    // A custom zoom is shown but not offered: choosing an entry replaces it for good.
    const std::string zoom_text = v.zoom.kind == OpenZoom::Kind::Percent
                                      ? magnification_text(v.zoom)
                                      : std::string(t(magnification_text(v.zoom)));
    combo_row(g, i18n::en("Magnification"), {kMagnifications.begin(), kMagnifications.end()},
              zoom_text, static_cast<std::size_t>(v.zoom.kind),
              [&](std::size_t i) { v.zoom = OpenZoom::of(static_cast<OpenZoom::Kind>(i)); });

    {
      control_label(g, i18n::en("Open to page"));
      const std::size_t pages = doc.info.pages.size();
      // The clamp keeps the upper limit at 1 or more, so a document without pages still gives the
      // number field a valid range.
      const int hi = static_cast<int>(std::clamp<std::size_t>(pages, 1, 1'000'000));
      // The draft counts pages from 0 and the field from 1. With 10 pages and a stored page of 14,
      // the field shows min(15, 10) = 10, and the draft keeps 14 until the number is changed.
      int shown = static_cast<int>(std::min<std::size_t>(v.page + 1, static_cast<std::size_t>(hi)));
      Ui cell = g.ui.child("open-page", g.ui.rect());
      const std::string label(t("Open to page"));
      if (widgets::number_field(cell, Rect{g.value_x, g.y, g.value_x + 90, g.y + kControlRow},
                                label, shown, 1, hi, "")
              .changed)
        v.page = static_cast<std::size_t>(shown - 1);
      auto& ctx = g.ui.ctx();
      const float line = theme::text_size(ctx, body_font(ctx), "Ag").y;
      Ui of = g.ui.child("open-page-of", g.ui.rect());
      (void)widgets::wrapped_text(of, {g.value_x + 100, g.y + (kControlRow - line) / 2},
                                  fmt(t("of {pages}"), {{"pages", std::to_string(pages)}}),
                                  body_font(ctx), g.tokens.text, false);
      g.y += kControlRow + 8;
    }

    heading(g, i18n::en("Window Options"));
    switch_row(g, i18n::en("Resize window to initial page"), v.fit_window);
    switch_row(g, i18n::en("Center window on screen"), v.center_window);
    switch_row(g, i18n::en("Open in Full Screen mode"), v.full_screen);
    {
      Ui show = g.ui.child("show-label", g.ui.rect());
      const auto l = widgets::wrapped_text(show, {g.value_x, g.y + 4}, t("Show:"),
                                           body_font(show.ctx()), g.tokens.text, false);
      float x = l.rect.x1 + 12;
      // Both buttons share one flag: false stands for the file name and true for the document
      // title. The first call returns the x at which the second one starts.
      x = radio_at(g, x, v.display_doc_title, false, i18n::en("File Name"));
      (void)radio_at(g, x, v.display_doc_title, true, i18n::en("Document Title"));
      g.y += 26;
    }
    heading(g, i18n::en("User Interface Options"));
    switch_row(g, i18n::en("Hide menu bar"), v.hide_menubar);
    switch_row(g, i18n::en("Hide toolbars"), v.hide_toolbar);
    switch_row(g, i18n::en("Hide window controls"), v.hide_window_ui);
  });
}

// The Advanced tab's binding and language, over the view draft.
void binding_and_language(Grid& outer, Host& host, const folium_engine::Document& doc) {
  // Edits the same view draft as the Initial View tab, so changes made on either tab end up in one
  // edit.
  view_draft_rows(outer, host, doc, "binding-language", [&](Grid& g, InitialView& v) {
    control_label(g, i18n::en("Binding"));
    {
      const float x = radio_at(g, g.value_x, v.right_to_left, false, i18n::en("Left Edge"));
      (void)radio_at(g, x, v.right_to_left, true, i18n::en("Right Edge"));
      g.y += kControlRow;
    }
    control_label(g, i18n::en("Language"));
    {
      // Redrawn from the stored language every frame, so surrounding blanks go at once.
      std::string text = v.lang.value_or("");
      Ui cell = g.ui.child("language", g.ui.rect());
      const Rect field{g.value_x, g.y, g.value_x + 200, g.y + kControlRow};
      // The draft gets the trimmed text or no language. Blanks typed alone therefore store
      // nothing, and the field is empty again on the next frame.
      if (widgets::text_field(cell, field, t("Language"), text, 64).changed)
        v.lang = stored_language(text);
      // Looks at this frame's text, so the example disappears with the first character typed.
      if (text.empty()) {
        Ui hint = g.ui.child("language-hint", g.ui.rect());
        widgets::row_text(hint, field.x0 + 8, field.y0 + kControlRow / 2, t("e.g. en-US"),
                          body_font(hint.ctx()), g.tokens.text_faint, field.width() - 16);
      }
      g.y += kControlRow + 8;
    }
  });
}

// A row of pill buttons from the value column; returns the index clicked.
std::optional<std::size_t> button_row(Grid& g, const std::vector<std::string>& labels) {
  // Stays on one line without wrapping, so it suits a few short labels. The label is also the id
  // of its button, so labels in one row must differ.
  auto& ctx = g.ui.ctx();
  const theme::FontId font = theme::medium(12.5f);
  float x = g.value_x;
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The pill's width comes from its text in this font, so the next button can be placed before
    // this one has been drawn.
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
  // True when the bits in the mask are all granted, which also holds without a handler, since
  // permission_bits then returns all ones.
  const bool lifted = (permission_bits(doc) & kMask) == kMask;
  // Without a summary the document has no security to describe, so two fixed rows are shown, with
  // the protect button when there is an editor, and the function ends there.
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
  // Pending is tested first: protection that is still to be applied has not been opened with
  // either password. Of the other two cases, full access means the owner password.
  g.row(i18n::en("Opened with"),
        std::string(t(summary->pending       ? i18n::en("\u2014 (protection is applied when you save)")
                      : summary->full_access ? i18n::en("Owner password (no restrictions apply)")
                                             : i18n::en("User password"))));
  if (doc.editor) {
    // Two lists in step: the label at an index belongs to the command at that index. Unlock is
    // optional and shifts the others, so commands must be looked up through the list and not by a
    // fixed number.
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
    // The command is just recorded in the outcome; the dialog does not run it here.
    if (auto c = button_row(g, labels)) outcome.command = commands[*c];
  }
  for (auto& [label, value] : permission_rows(*summary)) g.row(label, std::move(value));
}

void fonts(Grid& g, const folium_engine::Document& doc) {
  if (doc.later_fonts.pending()) {
    // The list is read after the open; the dialog looks again until it has arrived.
    g.row(i18n::en("Fonts"), std::string(t("Reading the fonts\u2026")));
    // Without this request the waiting text could stay on screen after the fonts had arrived,
    // until some other event caused a repaint.
    g.ui.ctx().request_repaint_after(0.1);
    return;
  }
  // Asked after the pending test, because an empty list means "no fonts" just when the reading is
  // over.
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
    // The next row starts below the taller column, since a long name or description may wrap.
    g.y = std::max(l.rect.y1, v.rect.y1) + 6;
  }
}

// Describes the first page alone, even when later pages differ; a document without pages gives an
// empty text. Sizes are in points, 72 to the inch, so 612 by 792 shows as 8.50 by 11.00 in, or as
// 215.9 by 279.4 mm.
std::string page_size(const Host& host, const folium_engine::Document& doc) {
  if (doc.info.pages.empty()) return {};
  const auto& size = doc.info.pages.front().size;
  struct U {
    double factor;
    const char* text;
    int decimals;
  };
  // Inches are the starting value and remain in force for a unit that the switch does not name.
  U u{1.0 / 72, "in", 2};
  switch (static_cast<units::Unit::Value>(host.services.prefs.preferences().units)) {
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
  // Each "%.*f" takes an int with the number of decimals before its value, which is why that field
  // is an int.
  std::snprintf(buf, sizeof buf, "%.*f \u00d7 %.*f %s", u.decimals, size[0] * u.factor, u.decimals,
                size[1] * u.factor, u.text);
  return folium_ui::decimals::shown(buf);
}

// Lists the facts about the file, then the revisions, the binding and language controls and the
// repair log. The sections share the grid's y, so each starts where the one before it ended.
void advanced(Grid& g, Host& host, const folium_engine::Document& doc,
              DialogOutcome& outcome) {
  const auto yes_no = [](bool v) { return std::string(t(v ? i18n::en("Yes") : i18n::en("No"))); };
  g.row(i18n::en("PDF version"), doc.info.version);
  g.row(i18n::en("Location"), doc.path ? std::string(bidi::visual(*doc.path).view()) : std::string());
  g.row(i18n::en("File size"), size_text(doc.info.file_size));
  g.row(i18n::en("Page size"), page_size(host, doc));
  g.row(i18n::en("Number of pages"), std::to_string(doc.info.pages.size()));
  g.row(i18n::en("Tagged PDF"), yes_no(doc.info.tagged));
  g.row(i18n::en("Form fields"), std::to_string(doc.info.fields.size()));
  g.row(i18n::en("Comments"), std::to_string(doc.info.annotations.size()));
  g.row(i18n::en("Layers"), std::to_string(doc.info.layers.size()));
  g.row(i18n::en("Attachments"), std::to_string(doc.info.attachments.size()));
  g.row(i18n::en("JavaScript"), yes_no(doc.info.javascript));
  if (doc.editor) {
    const std::size_t revisions = doc.revision_ends().size();
    // A single revision is the file as it is now, so there is nothing earlier to open and the
    // whole block is left out.
    if (revisions > 1) {
      // Remembered so that the count is drawn level with its label.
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
        if (b.clicked) {
          // The dialog closes first and the revision opens in the step after that. The number is
          // captured by value because the loop variable is gone by then, and the callback is
          // tested because it may not be set.
          outcome.close = true;
          outcome.then(Stage::AfterClose, [r](StepContext& c) {
            if (c.services.open_revision) c.services.open_revision(r);
          });
        }
        x += w + 8;
      }
      // Steps over the last line of buttons, 30 points high, and a gap of 8.
      g.y += 38;
    }
  }
  binding_and_language(g, host, doc);
  const auto notes = doc.repair_log();
  g.row(i18n::en("Repairs"), notes.empty() ? std::string(t("None")) : std::to_string(notes.size()));
  if (notes.empty()) return;
  // The notes can be many and long: they stay folded under their heading until asked for.
  auto* props = host.draft<PropertiesDraft>("Properties");
  // Without a draft there is nowhere to keep the folded state. This local gives the reference
  // below something to bind to, and a click then opens the log for that one frame.
  bool without_draft = false;
  bool& open = props ? props->repair_log_open : without_draft;
  const auto heading = widgets::ghost_button_sized(
      g.ui, {g.value_x - 8, g.y}, open ? "chevron-down" : "chevron-right", t("Repair log"), 26);
  // Toggled before the test below, so the notes appear in the frame of the click; the arrow was
  // chosen earlier and turns in the next one.
  if (heading.clicked) open = !open;
  g.y += 30;
  if (!open) return;
  for (const auto& note : notes) {
    Ui r = g.ui.child(widgets::Salt("repair", note).c_str(), g.ui.rect());
    const auto l = widgets::wrapped_text(r, {g.value_x, g.y}, note, small_font(r.ctx()),
                                         g.tokens.text_muted, false);
    g.y = l.rect.y1 + 4;
  }
}

}  // namespace

// Draws the title, the tabs, the active page and the footer, and returns the height used, measured
// from the top of ui. Commands, a tab change and closing are passed back through the outcome.
float draw_properties(Ui& ui, Host& host, DialogOutcome& outcome) {
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Column col{ui, ui.rect().y0};
  col.title(t("Document Properties"));
  constexpr std::array<const char*, 5> kTabs{i18n::en("Description"), i18n::en("Initial View"),
                                             i18n::en("Security"), i18n::en("Fonts"),
                                             i18n::en("Advanced")};
  // The page number is also the index into kTabs, so the order of the labels must match
  // PropertiesPage.
  const auto current = static_cast<PropertiesPage>(outcome.dialog.page);
  float x = col.x();
  float tab_h = 0;
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    const std::string label(t(kTabs[i]));
    Ui cell = ui.child(static_cast<std::uint64_t>(i + 1), ui.rect());
    const auto r =
        widgets::mode_tab(cell, {x, col.y}, label, static_cast<std::size_t>(current) == i);
    // The new page goes into the outcome, but current was read before the loop, so the old page is
    // drawn once more in this frame.
    if (r.clicked) outcome.dialog = Dialog{"Properties", static_cast<std::uint8_t>(i)};
    x = r.rect.x1 + 4;
    // Tabs may differ in height; the line beneath them is placed under the tallest.
    tab_h = std::max(tab_h, r.rect.height());
  }
  col.y += tab_h + 6;
  ui.painter().line({col.x(), col.y}, {col.x() + col.width(), col.y}, tokens.border, 1);
  col.space(8);

  const auto id = host.services.documents.active();
  const folium_engine::Document* doc = id ? host.services.documents.document(*id) : nullptr;
  // With no active document the dialog ends after the tabs, without a page or a footer. The code
  // below may therefore rely on doc being set.
  if (doc == nullptr) return col.y - ui.rect().y0;

  // The active tab scrolls inside at most 460 points.
  const float bottom = scroll_area(ui, "properties-scroll", col.y, 460, [&](Ui& area, float top) {
    Ui grid_ui = area.child("properties-grid", area.rect());
    // The label column: at least 140 points, 18 points before the values.
    Grid g{grid_ui, top, col.x() + 158, tokens};
    switch (current) {
      case PropertiesPage::Description:
        description(g, host, *doc);
        break;
      case PropertiesPage::InitialView:
        initial_view(g, host, *doc);
        break;
      case PropertiesPage::Security:
        security(g, *doc, outcome);
        break;
      case PropertiesPage::Fonts:
        fonts(g, *doc);
        break;
      case PropertiesPage::Advanced:
        advanced(g, host, *doc, outcome);
        break;
    }
    // Tells the scroll area how high the page really is, measured from the top it was given, which
    // may lie above the visible part.
    return g.y - top;
  });
  return dialog_footer(ui, bottom, host, outcome) - ui.rect().y0;
}

}  // namespace folium_ui::dialogs
