// Redrawing a field after an authoring change, by its kind, and push buttons with their
// caption and icon; setting a stored image as a button's icon.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "author_util.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/values.hpp"

namespace folium_forms::author {
namespace {

using namespace detail;
using appearance::FormBox;
using appearance::n;

// The f conversion never gives an exponent, which PDF number syntax does not allow. Text longer
// than 63 characters is cut to fit the buffer.
std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// A colour of exactly three numbers in a direct array, as "r g b".
std::optional<std::string> direct_colour(const Dict* mk, std::string_view key) {
  if (!mk) return std::nullopt;
  const auto* entry = mk->get(key);
  const auto* arr = entry ? entry->as_array() : nullptr;
  if (!arr) return std::nullopt;
  // Items that give no number are skipped before the count, so three numbers plus a null still
  // pass, while a one-number grey or four-number CMYK array gives nothing and that part of the
  // frame stays unpainted.
  std::vector<double> nums;
  for (const auto& item : *arr)
    if (auto v = item.as_f64()) nums.push_back(*v);
  if (nums.size() != 3) return std::nullopt;
  return n(nums[0]) + " " + n(nums[1]) + " " + n(nums[2]);
}

Dict helv_resources() {
  Dict fonts;
  // The key has to match the /Helv that push_button selects in its text operators.
  fonts.set("Helv", folium_fonts::helvetica_font());
  Dict res;
  res.set("Font", std::move(fonts));
  return res;
}

// The icon's four /BBox numbers when it has a positive width and height.
std::optional<std::array<double, 4>> icon_box(const Document& doc, const Object& icon) {
  const auto* s = icon.as_stream();
  if (!s) return std::nullopt;
  const auto box = resolved_array(doc, s->dict.get("BBox"));
  if (!box) return std::nullopt;
  std::vector<double> nums;
  for (const auto& item : *box)
    if (item.kind() == Object::Kind::Integer || item.kind() == Object::Kind::Real)
      nums.push_back(*item.as_f64());
  // The negated comparisons also turn away NaN. Corners are not reordered, so [100 0 0 50] is
  // refused. push_button divides by the resulting width and height and relies on both being above
  // zero.
  if (nums.size() != 4 || !(nums[2] > nums[0]) || !(nums[3] > nums[1])) return std::nullopt;
  return std::array<double, 4>{nums[0], nums[1], nums[2], nums[3]};
}

// The push button's normal appearance and the first caption character it could not draw.
std::pair<Stream, std::optional<char32_t>> push_button(const Document& doc, const Widget& widget) {
  // The frame comes first in the content, so the icon and then the caption are painted on top of
  // it.
  auto [content, box] = frame_only(doc, widget);
  const double W = box.width;
  const double H = box.height;
  const Dict wd = object_dict(doc, widget.object.num);
  const Dict mk = resolved_dict(doc, wd.get("MK"));
  std::string caption;
  if (const auto* ca = mk.get("CA")) {
    const auto value = doc.resolve(*ca);
    if (const auto* s = value->as_string()) caption = s->to_text();
  }
  bool icon_only = false;
  // TP 1 means icon only. With no TP entry the caption is drawn, and over the icon if there is
  // one.
  if (const auto* tp = mk.get("TP")) icon_only = integer_of(*doc.resolve(*tp)) == 1;
  Dict res = helv_resources();
  if (const auto icon = mk.reference("I")) {
    if (const auto bb = icon_box(doc, *doc.get(icon->num))) {
      const double bw = (*bb)[2] - (*bb)[0];
      const double bh = (*bb)[3] - (*bb)[1];
      const double sx = (W - 2) / bw;
      const double sy = (H - 2) / bh;
      // The smaller ratio keeps the icon's proportions and leaves at least one unit free on each
      // side. For a 102 by 42 box and a 200 by 100 icon, sx is 0.5 and sy is 0.4, so s is 0.4 and
      // the icon becomes 80 by 40.
      double s = std::isnan(sy) ? sx : std::min(sx, sy);
      // A box under 2 units wide or high gives a negative ratio, which would mirror the icon; it
      // is shrunk to nothing instead.
      s = std::isnan(s) ? 0.0 : std::max(s, 0.0);
      // Centres the scaled icon, then takes off its own scaled origin. In the example above tx is
      // (102 - 80) / 2 = 11; had the /BBox started at x = 10, a further 4 would come off.
      const double tx = (W - bw * s) / 2 - (*bb)[0] * s;
      const double ty = (H - bh * s) / 2 - (*bb)[1] * s;
      // q and Q confine the icon's matrix, so the caption after it is placed in the box's own
      // units.
      content += "q " + fixed(s, 6) + " 0 0 " + fixed(s, 6) + " " + fixed(tx, 3) + " " + fixed(ty, 3) +
                 " cm /Icon Do Q\n";
      Dict xobjects;
      xobjects.set("Icon", *icon);
      res.set("XObject", std::move(xobjects));
    }
  }
  std::optional<char32_t> mark;
  if (!icon_only && !caption.empty()) {
    // The size follows the height within limits: a height of 20 gives 9.6, 50 gives 14 and 8 gives
    // 4.
    const double size = std::clamp((H - 4) * 0.6, 4.0, 14.0);
    // A caption wider than the box gets a negative x and sticks out equally on both sides.
    const double x = (W - folium_fonts::standard_text_width("Helvetica", caption, size)) / 2;
    const double y = (H - 0.7 * size) / 2;
    content += "BT /Helv " + fixed(size, 2) + " Tf 0 g 1 0 0 1 " + fixed(x, 3) + " " + fixed(y, 3) +
               " Tm " + folium_fonts::literal(folium_fonts::win_ansi(caption)) + " Tj ET\n";
    // Set only when the caption is really drawn, so an icon-only button reports no missing
    // character.
    mark = folium_fonts::first_undrawable(caption);
  }
  return {form_stream(box, std::move(content), std::move(res)), mark};
}

}  // namespace

std::pair<std::string, FormBox> frame_only(const Document& doc, const Widget& widget) {
  const Dict wd = object_dict(doc, widget.object.num);
  const FormBox box = appearance::form_box(widget.rect, appearance::mk_rotation(doc, wd));
  const auto* mk_entry = wd.get("MK");
  // This pointer leads into `wd`, which must stay alive until both colours are read.
  const Dict* mk = mk_entry ? mk_entry->as_dict() : nullptr;
  std::string content;
  // The fill goes before the border, which it would otherwise partly cover.
  if (auto bg = direct_colour(mk, "BG"))
    content += *bg + " rg 0 0 " + fixed(box.width, 3) + " " + fixed(box.height, 3) + " re f\n";
  // A stroke is centred on its path, so the half-unit inset keeps the 1-wide line inside the box:
  // at width 100 the path runs from 0.5 to 99.5 and the ink from 0 to 100.
  if (auto bc = direct_colour(mk, "BC"))
    content += *bc + " RG 1 w 0.5 0.5 " + fixed(box.width - 1, 3) + " " + fixed(box.height - 1, 3) +
               " re S\n";
  return {std::move(content), box};
}

Stream form_stream(const FormBox& box, std::string content, Dict resources) {
  Dict d;
  d.set("Type", Object::name("XObject"));
  d.set("Subtype", Object::name("Form"));
  appearance::set_form_box(d, box);
  d.set("Resources", std::move(resources));
  return Stream::flate(std::move(d), std::string_view(content));
}

std::expected<void, FormError> redraw_field(Document& doc, const std::string& name) {
  // `field` points into this list, so the list has to outlive the call below.
  const auto list = fields_with_adopted(doc).list;
  const Field* field = find_field(list, name);
  if (!field) return std::unexpected(FormError::no_field(name));
  return redraw_field(doc, *field);
}

// Values and widgets come from `listed`, not from a new lookup, so a caller that has changed them
// in the document needs a freshly read Field. Push button captions and icons are read from the
// document itself.
std::expected<void, FormError> redraw_field(Document& doc, const Field& listed) {
  const Field* field = &listed;
  bool undrawn = false;
  for (const auto& widget : field->widgets) {
    Dict entries;
    std::optional<char32_t> mark;
    const auto added = [&](Stream stream) {
      entries.set("N", doc.add(Object(std::move(stream))));
    };
    switch (field->kind) {
      case FieldKind::Text:
      case FieldKind::Combo:
      case FieldKind::List: {
        auto [stream, missing] =
            appearance::field_appearance_drawn(doc, *field, widget, field->value, true);
        added(std::move(stream));
        mark = missing;
        break;
      }
      case FieldKind::CheckBox:
      case FieldKind::Radio:
        // This result replaces `entries` whole, and no mark is set. A widget without an on state
        // is drawn with "Yes".
        entries = appearance::check_box_states(doc, widget, field->kind,
                                               widget.on_state.value_or("Yes"));
        break;
      case FieldKind::PushButton: {
        auto [stream, missing] = push_button(doc, widget);
        added(std::move(stream));
        mark = missing;
        break;
      }
      case FieldKind::Signature: {
        auto [content, box] = frame_only(doc, widget);
        // The frame uses only path and colour operators, so empty resources are enough.
        added(form_stream(box, std::move(content), Dict{}));
        break;
      }
    }
    const Dict ap = merged_appearance(doc, widget.object, entries);
    auto written = doc.update_dict(widget.object.num, widget.object.gen, [&](Dict& d) {
      d.set("AP", ap);
      folium_fonts::set_undrawn_mark(d, mark);
    });
    // Stops at the first failure; widgets handled before it keep their new appearance.
    if (!written) return std::unexpected(FormError(written.error()));
    undrawn = undrawn || mark.has_value();
  }
  // One widget with an undrawable character is enough, and the request is made once, after all
  // widgets are written.
  if (undrawn) return ask_viewers_to_redraw(doc);
  return {};
}

std::expected<void, FormError> set_button_icon(Document& doc, const std::string& name, ObjRef image,
                                               std::uint32_t width, std::uint32_t height) {
  const auto list = fields_with_adopted(doc).list;
  const Field* field = find_field(list, name);
  if (!field) return std::unexpected(FormError::no_field(name));
  if (field->kind != FieldKind::PushButton)
    return std::unexpected(FormError::of(FormError::Kind::NotAButton, name));
  // A zero side becomes 1, because icon_box accepts only a box with positive width and height.
  const double w = width == 0 ? 1.0 : width;
  const double h = height == 0 ? 1.0 : height;
  FormBox box;
  box.width = w;
  box.height = h;
  Dict images;
  images.set("Im0", image);
  Dict res;
  res.set("XObject", std::move(images));
  // An image fills the unit square, so the matrix stretches it to the box: 200 by 100 gives "200 0
  // 0 100 0 0 cm". All widgets of the button share this one form.
  const ObjRef icon = doc.add(Object(form_stream(
      box, "q " + n(w) + " 0 0 " + n(h) + " 0 0 cm /Im0 Do Q", std::move(res))));
  for (const auto& widget : field->widgets) {
    const Dict wd = object_dict(doc, widget.object.num);
    // Works on a resolved copy that is written into the widget directly, so an MK object shared
    // with other widgets is not altered.
    Dict mk = resolved_dict(doc, wd.get("MK"));
    mk.set("I", icon);
    // An existing TP is kept; only a widget without one becomes icon only.
    if (!mk.contains("TP")) mk.set("TP", 1);
    auto written = doc.update_dict(widget.object.num, widget.object.gen,
                                   [&](Dict& d) { d.set("MK", std::move(mk)); });
    if (!written) return std::unexpected(FormError(written.error()));
  }
  // Has to follow the loop, since push_button reads the icon reference and TP back from each
  // widget's MK.
  return redraw_field(doc, name);
}

}  // namespace folium_forms::author
