// The marks of form filling over one page: the focused widget's frame, the new values of
// fields changed since the page image was made (painted over the stale image until the
// new one arrives), the hover frame and, when the tab asks for it, every widget tinted
// with the required ones outlined in red.

#include <algorithm>
#include <cmath>

#include "folium/ui/page_route.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "forms/ink.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/page_pointer.hpp"

namespace folium_ui::forms_ui {

namespace {

using namespace ink;
using folium_forms::FieldKind;
using namespace loom_ui::gui;

constexpr Color kValueBorder{180, 180, 180, 255};
constexpr Color kHoverBlue{16, 92, 184, 204};
constexpr Color kHighlightTint{21, 27, 46, 48};
constexpr Color kRequiredRed{227, 34, 34, 255};
constexpr Color kOptionalBlue{110, 142, 245, 255};

// A negative `by` shrinks the rectangle instead; no check stops the sides from crossing.
Rect grown(Rect r, float by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

// A change is recorded as a field name with a page index, so every visible widget of that field on
// the page counts as stale together.
bool stale(const canvas::DocView& view, const std::string& name, std::size_t page) {
  return std::ranges::any_of(view.render.changed_values, [&](const auto& p) {
    return p.first == name && p.second == page;
  });
}

// Clips to the whole content rectangle rather than using the painter of `ui` as it stands. `width`
// matters only for the unfilled form.
void circle(loom_ui::gui::Ui& ui, Vec2 c, float radius, Color color, bool filled, float width = 1) {
  auto painter = ui.painter().with_clip(ui.ctx().content_rect());
  if (filled)
    painter.circle_filled(c, radius, color, 32);
  else
    painter.circle_stroke(c, radius, color, width, 32);
}

// A stroke of `width` drawn inside the rectangle.
void stroke_inside(loom_ui::gui::Painter p, Rect r, Color c, float width, float rounding) {
  // The stroke is centred on its path, so the path moves in by half the width: for sides at 10 and
  // 50 and a width of 2, it runs at 11 and 49 and the ink covers 10 to 12 and 48 to 50.
  const float h = width / 2;
  p.rect_stroke({r.x0 + h, r.y0 + h, r.x1 - h, r.y1 - h}, c, width, rounding);
}

// The same outside it.
void stroke_outside(loom_ui::gui::Painter p, Rect r, Color c, float width, float rounding) {
  p.rect_stroke(grown(r, width / 2), c, width, rounding);
}

// Covers the widget's old picture with paper and a thin border, then draws the new value by field
// kind. Returning early is a valid result: an unticked check box, an unselected radio button or an
// emptied text field must end up as a blank box.
void repaint_value(loom_ui::gui::Ui& ui, const folium_forms::Field& field,
                   const folium_forms::Widget& widget, Rect r, float scale) {
  auto painter = ui.painter();
  painter.rect_filled(r, kPaper, 1);
  stroke_inside(painter, r, kValueBorder, 1, 1);
  auto& ctx = ui.ctx();
  const std::string text = shown_value(field);
  if (field.kind == FieldKind::CheckBox) {
    if (text.empty()) return;
    // The mark is three quarters of the box height, held between 8 and 32: a box 20 high gives 15,
    // one 100 high gives 32.
    const theme::FontId font{"proportional", std::clamp(0.75f * r.height(), 8.0f, 32.0f)};
    const Vec2 s = theme::text_size(ctx, font, text);
    theme::paint_text(ui, {(r.x0 + r.x1 - s.x) / 2, (r.y0 + r.y1 - s.y) / 2}, font, kInk, text);
    return;
  }
  if (field.kind == FieldKind::Radio) {
    // `shown_value` gives nothing for radio buttons. The choice is made here per widget, by
    // comparing the field's first value with this widget's own on state.
    const std::optional<std::string> v =
        field.value.empty() ? std::nullopt : std::optional<std::string>(field.value.front());
    if (v == widget.on_state) {
      const float radius = std::clamp(0.25f * std::min(r.width(), r.height()), 2.0f, 16.0f);
      circle(ui, {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, radius, kInk, true);
    }
    return;
  }
  if (text.empty()) return;
  // The point size comes from the unscaled widget height in page units, and `editor_pixels` then
  // applies the zoom. `fabs` allows for a rectangle whose corners are stored in either order.
  const double points = editor_points(field.da, std::fabs(widget.rect[3] - widget.rect[1]));
  const theme::FontId font{"proportional", editor_pixels(points, scale)};
  const Vec2 s = theme::text_size(ctx, font, text);
  // Left aligned unless quadding says otherwise. With a box from 100 to 200 and text 40 wide, x is
  // 103 by default, 130 for quadding 1 and 157 for quadding 2.
  float x = r.x0 + 3;
  if (field.quadding == 1) x = (r.x0 + r.x1 - s.x) / 2;
  if (field.quadding == 2) x = r.x1 - 3 - s.x;
  loom_ui::gui::Ui clipped = ui.child("value", r);
  theme::paint_text(clipped, {x, r.y0 + 1}, font, kInk, text);
}

}  // namespace

// Looks only at the first value, even for a list with several. A check box counts as ticked for
// anything except an empty value or "Off", since the name of the on state varies. Passwords become
// one bullet per counted character, so the text itself is not returned.
std::string shown_value(const folium_forms::Field& field) {
  const std::string first = field.value.empty() ? std::string() : field.value.front();
  switch (field.kind) {
    case FieldKind::CheckBox:
      return !first.empty() && first != "Off" ? "\u2714" : "";
    case FieldKind::Text:
    case FieldKind::Combo:
    case FieldKind::List:
      if ((field.flags & folium_forms::FF_PASSWORD) != 0) {
        std::string dots;
        for (std::size_t i = characters(first); i > 0; --i) dots += "\u2022";
        return dots;
      }
      return first;
    default:
      return {};
  }
}

// Works in two passes over the fields: first focus frame, changed values and hover, then the
// optional highlighting.
void field_overlays(loom_ui::gui::Ui& ui, const canvas::PageTurn& turn,
                    const std::vector<folium_render::inspect::PageInfo>& pages,
                    const canvas::DocView& view, const FormView* form, const Fields& fields) {
  if (turn.page >= pages.size() || fields.empty()) return;
  const auto& xf = turn.xform;
  // A quarter turn swaps the sides: a 600 by 800 page turned by 90 is 800 wide, and shown 1600
  // pixels wide it has scale 2. The lower limit of 1 avoids dividing by zero.
  const float shown_w = xf.rotation % 180 ? xf.size.y : xf.size.x;
  const float scale = xf.rect.width() / std::max(shown_w, 1.0f);
  const auto& input = ui.ctx().frame_input();
  std::optional<Vec2> pointer;
  if (input.mouse_known && canvas::known_point(input.mouse)) pointer = input.mouse;
  const Focus* focus = form != nullptr && form->focus ? &*form->focus : nullptr;
  const auto screen = [&](const folium_forms::Widget& w) {
    return xf.user_rect(pages, turn.page,
                        {static_cast<float>(w.rect[0]), static_cast<float>(w.rect[1]),
                         static_cast<float>(w.rect[2]), static_cast<float>(w.rect[3])});
  };
  auto painter = ui.painter();
  for (const auto& field : fields) {
    const bool read_only = (field.flags & folium_forms::FF_READ_ONLY) != 0;
    const bool changed = stale(view, field.name, turn.page);
    for (std::size_t i = 0; i < field.widgets.size(); ++i) {
      const auto& w = field.widgets[i];
      if (w.page != turn.page || w.hidden) continue;
      const Rect r = screen(w);
      // The focused widget gets only its frame in this pass. Skipping the rest keeps the repainted
      // value and the hover frame off it. The frame covers the band from 1 to 3 pixels outside the
      // widget.
      if (focus != nullptr && focus->name == field.name && focus->widget == i) {
        stroke_outside(painter, grown(r, 1), kSelectionBlue, 2, 2);
        continue;
      }
      if (changed && field.kind != FieldKind::Signature && field.kind != FieldKind::PushButton)
        repaint_value(ui, field, w, r, scale);
      if (!read_only && field.kind != FieldKind::PushButton &&
          field.kind != FieldKind::Signature && pointer && canvas::on_rect(r, *pointer))
        stroke_outside(painter, r, kHoverBlue, 1, 1);
    }
  }
  // The tint must follow the first pass, because the paper fill of a repainted value would cover
  // it.
  if (!view.highlight_fields) return;
  for (const auto& field : fields) {
    const bool required = (field.flags & folium_forms::FF_REQUIRED) != 0;
    const float width = required ? 2 : 1;
    const Color colour = required ? kRequiredRed : kOptionalBlue;
    for (const auto& w : field.widgets) {
      if (w.page != turn.page || w.hidden) continue;
      const Rect r = screen(w);
      if (field.kind == FieldKind::Radio) {
        const Vec2 c{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
        const float radius = 0.5f * std::min(r.width(), r.height());
        circle(ui, c, radius, kHighlightTint, true);
        // Half the width comes off the radius so the ring stays within the tinted disc: radius 10
        // and width 2 give a path at 9 and ink from 8 to 10.
        circle(ui, c, radius - width / 2, colour, false, width);
      } else {
        painter.rect_filled(r, kHighlightTint, 1);
        stroke_inside(painter, r, colour, width, 1);
      }
    }
  }
}

}  // namespace folium_ui::forms_ui
