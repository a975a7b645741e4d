#pragma once
// The Shared Field Properties dialog: what several selected form fields have in common,
// each property left alone, set, or shown as Mixed, and the one properties edit per field
// that OK makes of the ticked rows. The draft names its fields and its document only, so
// it stays valid while the dialog is open; OK reads the fields again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit.hpp"
#include "folium/forms/appearance.hpp"
#include "folium/forms/author.hpp"
#include "folium/ui/forms/shared_props_error.hpp"
#include "folium/ui/i18n/text.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_engine {
struct Document;
}

namespace folium_ui::bulk_fields {

using folium_forms::author::BorderStyle;
using folium_forms::author::CheckStyle;
using folium_forms::author::Colour;
using folium_forms::author::FieldFont;

namespace detail {
inline bool same(double a, double b) { return a == b; }  // a NaN equals nothing
inline bool same(const Colour& a, const Colour& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}
inline bool same(const std::optional<Colour>& a, const std::optional<Colour>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || same(*a, *b);
}
template <class T>
bool same(const T& a, const T& b) {
  return a == b;
}
}  // namespace detail

// One shared property: the value shown and edited (the first field's to begin with),
// whether the fields disagree, and whether the user ticked the row.
template <class T>
struct Change {
  T value{};
  bool mixed = false;
  bool apply = false;

  // Nothing for no values; else the first, mixed when a later one is unequal to it.
  template <class Range>
  static std::optional<Change> from_values(const Range& values) {
    auto it = std::begin(values);
    const auto end = std::end(values);
    if (it == end) return std::nullopt;
    Change c;
    c.value = *it;
    for (++it; it != end; ++it)
      if (!detail::same(T(*it), c.value)) c.mixed = true;
    return c;
  }
};

// One field flag offered as a Yes/No row; `value` is (bit set) XOR `inverted`.
struct FlagRow {
  std::string_view label;  // English, translated when shown
  std::uint32_t bit = 0;
  bool inverted = false;
  bool value = false;
  bool mixed = false;
  bool apply = false;
};

struct Draft {
  std::vector<std::string> names;
  folium_engine::DocId doc{};
  Change<std::string> tooltip;
  Change<bool> read_only;
  Change<bool> required;
  Change<bool> locked;
  Change<double> font_size;
  Change<FieldFont> font;
  std::string font_label;  // English: what the unticked Font row shows
  Change<Colour> text_color;
  Change<std::optional<Colour>> border_color;
  Change<std::optional<Colour>> fill_color;
  Change<double> border_width;
  Change<BorderStyle> border_style;
  Change<std::int64_t> alignment;
  Change<bool> multiline;
  Change<std::size_t> max_len;
  Change<CheckStyle> check_style;
  std::vector<FlagRow> flags;
  bool all_text = false;
  bool all_choice = false;
  bool all_checks = false;
  bool has_text = false;
  std::optional<SharedPropsError> problem;
  std::uint8_t tab = 0;  // 0 General, 1 Appearance, 2 Options

  // The draft over the fields `names` of `doc`, or why there is none (English).
  static std::expected<Draft, i18n::Text> create(const folium_engine::Document& doc,
                                                 std::vector<std::string> names);
  // One "Change field properties" edit per named field that the ticked rows change, in
  // `names` order, or why none can be made.
  std::expected<std::vector<folium_engine::Edit>, SharedPropsError> edits(
      const folium_engine::Document& doc) const;
};

// The size of a default appearance string's last Tf: 0 when the word before it is no
// number, is negative or not finite, and without any Tf.
double tf_size(std::string_view da);
// "Helvetica", "Times Roman" or "Courier".
std::string_view font_name(FieldFont font);

// ---- The dialog ----

// The columns of the rows' grid and the y of the next row.
struct Grid {
  float tick_x = 0;
  float editor_x = 0;
  float mixed_x = 0;
  float y = 0;
  theme::Color muted{};
};
// Draws a row's editor at the given point (its scope is enabled only while the row is
// ticked); returns its height.
using Editor = std::function<float(loom_ui::gui::Ui&, loom_ui::gui::Vec2)>;

// One row: the tick box labelled `label` (English) bound to `apply`, the editor, and
// "Mixed" while `mixed`.
void row(loom_ui::gui::Ui& ui, Grid& grid, std::string_view label, bool& apply, bool mixed,
         const Editor& editor);
template <class T>
void row(loom_ui::gui::Ui& ui, Grid& grid, std::string_view label, Change<T>& change,
         const Editor& editor) {
  row(ui, grid, label, change.apply, change.mixed, editor);
}
// A row whose editor is the Yes/No box.
void bool_row(loom_ui::gui::Ui& ui, Grid& grid, std::string_view label, bool& value, bool mixed,
              bool& apply);
// "No color" and the swatch grid of an optional colour; returns the height.
float color(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, std::optional<Colour>& colour);

struct Answer {
  bool ok = false;
  bool cancel = false;
  float height = 0;
};
// One frame of the dialog (600 points wide), editing the draft in place.
Answer body(loom_ui::gui::Ui& ui, Draft& draft, const theme::Tokens& tokens);

}  // namespace folium_ui::bulk_fields
