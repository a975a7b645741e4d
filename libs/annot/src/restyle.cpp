// Restyling comments (colour, opacity, width, line endings, fill, author, subject, icon)
// and reading back what the properties dialog shows.

#include <algorithm>
#include <cmath>

#include "edit_common.hpp"
#include "folium/annot/appearance.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/upkeep.hpp"

namespace folium_annot {
namespace {

using detail::valid;
using folium_cos::object::PdfString;

AnnotError invalid_style() { return AnnotError::of(AnnotError::Kind::InvalidStyle); }

// Working copy of one annotation: the setters edit dict and put it back with detail::store_dict,
// so a return before that call drops the edits. subtype is kept beside it for the checks that pick
// which keys apply.
struct Target {
  ObjRef ref;
  Dict dict;
  std::string subtype;
};

// Shared entry of the three setters. The lock is tested before the dictionary is fetched for
// change, so a locked comment is refused ahead of any other check on the requested values.
// found->second is the annotation, found->first its page.
std::expected<Target, AnnotError> unlocked_dict(Document& doc, std::size_t page, std::size_t index) {
  auto found = annot_ref(doc, page, index);
  if (!found) return std::unexpected(found.error());
  if (flags(doc, found->second) & detail::LOCKED) return std::unexpected(detail::locked_error());
  auto d = detail::dict_for_change(doc, found->second);
  if (!d) return std::unexpected(d.error());
  // Must be read before the next line moves *d into the Target.
  std::string subtype = detail::subtype_of(*d);
  return Target{found->second, std::move(*d), std::move(subtype)};
}

// Trial run: the appearance is built from the still unedited dictionary and the result thrown
// away. Calling it before an edit keeps a comment that cannot be redrawn from being changed and
// left with a picture that no longer matches.
std::expected<void, AnnotError> restylable(const Target& t) {
  if (!appearance::build(t.dict)) return std::unexpected(AnnotError::not_restylable(t.subtype));
  return {};
}

// Tests each component with detail::valid and clamps nothing; one bad component refuses the whole
// colour.
bool valid_colour(const Color& c) {
  return std::all_of(c.begin(), c.end(), [](double v) { return valid(v); });
}

// Grows /Rect of a line or polyline so that its endings fit; never shrinks it.
void ensure_ending_room(Dict& d, const std::string& subtype) {
  if (subtype != "Line" && subtype != "PolyLine") return;
  const auto endings = line_endings_of(d);
  // Without /LE, or with None at both ends, nothing sticks out past the line, so /Rect may stay as
  // it is.
  if (!endings || std::none_of(endings->begin(), endings->end(),
                               [](LineEnding e) { return e != LineEnding::None; }))
    return;
  const auto points = pair_points(d, subtype == "Line" ? "L" : "Vertices");
  if (!points) return;
  const auto b = bounds(*points);
  if (!b) return;
  const double w = border_width_of(d);
  // Margin around the points, growing with the line width: width 1 gives 3 + 6 + 0.5 + 1 = 10.5,
  // width 0 gives 7.
  const double m = 3 * std::max(w, 0.0) + 6 + 0.5 * w + 1;
  const auto r = detail::direct_nums(d, "Rect");
  if (!r || r->size() < 4) return;
  const std::array<double, 4> old{(*r)[0], (*r)[1], (*r)[2], (*r)[3]};
  // Union of the old rectangle and the padded bounds. With /Rect 100 100 200 120, a line from
  // (105, 110) to (195, 110) and width 1, it becomes 94.5 99.5 205.5 120.5. A side that already
  // lies further out keeps its value.
  const std::array<double, 4> grown{detail::lesser(old[0], (*b)[0] - m), detail::lesser(old[1], (*b)[1] - m),
                                    detail::greater(old[2], (*b)[2] + m),
                                    detail::greater(old[3], (*b)[3] + m)};
  bool changed = false;
  // NaN differs from itself, so a side that is NaN both before and after is counted as unchanged;
  // /Rect is then written only for a real difference.
  for (std::size_t i = 0; i < 4; ++i)
    if (!(grown[i] == old[i]) && !(std::isnan(grown[i]) && std::isnan(old[i]))) changed = true;
  if (changed) d.set("Rect", Object(num_array(grown)));
}

// Reads /IC by its length: 1 number is grey, 3 are RGB, 4 are CMYK. Any other length, the empty
// array included, counts as no fill.
std::optional<Color> fill_of(const Dict& d) {
  const auto v = detail::direct_nums(d, "IC");
  if (!v) return std::nullopt;
  Color c{};
  if (v->size() == 1) c = {(*v)[0], (*v)[0], (*v)[0]};
  else if (v->size() == 3) c = {(*v)[0], (*v)[1], (*v)[2]};
  else if (v->size() == 4) {
    const double k = (*v)[3];
    // Each ink is taken from white and then darkened by k: 0 0.5 1 0.2 gives 0.8 0.4 0.
    c = {(1 - (*v)[0]) * (1 - k), (1 - (*v)[1]) * (1 - k), (1 - (*v)[2]) * (1 - k)};
  } else {
    return std::nullopt;
  }
  for (double& x : c) {
    // Validity comes before the clamp, because std::clamp would pass a NaN through. One invalid
    // component drops the whole fill.
    if (!valid(x)) return std::nullopt;
    x = std::clamp(x, 0.0, 1.0);
  }
  return c;
}

}  // namespace

// An argument left at nullopt keeps that property as it is. The checks come before the first edit,
// in the order lock, restylable, numbers, line endings, and the first that fails decides the
// error. After the edits the order is fixed: widen /Rect, touch, store, redraw.
std::expected<void, AnnotError> set_style(Document& doc, std::size_t page, std::size_t index,
                                          const std::optional<Color>& color,
                                          std::optional<double> opacity,
                                          std::optional<double> width,
                                          const std::optional<std::vector<LineEnding>>& endings,
                                          const Meta& meta) {
  auto t = unlocked_dict(doc, page, index);
  if (!t) return std::unexpected(t.error());
  if (auto ok = restylable(*t); !ok) return std::unexpected(ok.error());
  if ((color && !valid_colour(*color)) || (opacity && !std::isfinite(*opacity)) ||
      (width && !std::isfinite(*width)))
    return std::unexpected(invalid_style());
  Dict& d = t->dict;
  if (endings) {
    // A line or polyline takes exactly two endings, one for each end. A FreeText takes exactly
    // one, and only when it has a callout line (/CL).
    const bool two = endings->size() == 2 && (t->subtype == "Line" || t->subtype == "PolyLine");
    const bool one = endings->size() == 1 && t->subtype == "FreeText" && d.contains("CL");
    if (!two && !one)
      return std::unexpected(AnnotError::of(AnnotError::Kind::NoLineEndings));
  }
  if (color) {
    // The colour of a FreeText is kept in its /DA string, where props reads it back, and not in
    // /C. The string is written anew with the old size kept and the font set to /Helv: red at size
    // 12 gives 1 0 0 rg /Helv 12 Tf.
    if (t->subtype == "FreeText") {
      const Array c = rgb(*color);
      const double size = appearance::parse_da(d).size;
      d.set("DA", Object(PdfString::text(n(*c[0].as_f64()) + " " + n(*c[1].as_f64()) + " " +
                                         n(*c[2].as_f64()) + " rg /Helv " + n(size) + " Tf")));
      rich_text(d);
    } else {
      d.set("C", Object(rgb(*color)));
    }
  }
  if (opacity) {
    // Full opacity is stored as no /CA at all, since PDF takes a missing one as 1. So 1.5 clamps
    // to 1 and removes the key, while 0.4 is written.
    const double o = std::clamp(*opacity, 0.0, 1.0);
    if (o < 1) d.set("CA", Object(o));
    else d.remove("CA");
  }
  if (width) {
    // Starts from the existing /BS so that its other entries, such as a dash pattern, survive; if
    // there is no direct dictionary it starts empty.
    Dict bs;
    if (const Object* old = d.get("BS"))
      if (const Dict* b = old->as_dict()) bs = *b;
    bs.set("W", Object(std::max(*width, 0.0)));
    d.set("BS", Object(std::move(bs)));
    // /Border can state a width too; with it gone, /BS is the one place that holds it.
    d.remove("Border");
  }
  if (endings) {
    // A single ending is written as a bare name, two as a pair.
    if (endings->size() == 1) d.set("LE", Object::name((*endings)[0].name()));
    else d.set("LE", Object(ending_pair((*endings)[0], (*endings)[1])));
  }
  // Has to follow the width and ending edits, because it reads both back from d.
  ensure_ending_room(d, t->subtype);
  touch(d, meta);
  // d is moved away here, and set_appearance gets only the reference, so the edits must be in the
  // document before it runs.
  detail::store_dict(doc, t->ref, std::move(d));
  return set_appearance(doc, t->ref);
}

// Here nullopt means remove the fill, unlike in set_style, where it means leave alone. The subtype
// is tested before the trial build, so a line is answered with NotFillable.
std::expected<void, AnnotError> set_fill(Document& doc, std::size_t page, std::size_t index,
                                         const std::optional<Color>& fill, const Meta& meta) {
  auto t = unlocked_dict(doc, page, index);
  if (!t) return std::unexpected(t.error());
  if (t->subtype != "Square" && t->subtype != "Circle" && t->subtype != "Polygon")
    return std::unexpected(AnnotError::of(AnnotError::Kind::NotFillable));
  if (auto ok = restylable(*t); !ok) return std::unexpected(ok.error());
  if (fill && !valid_colour(*fill)) return std::unexpected(AnnotError::of(AnnotError::Kind::InvalidFillColour));
  if (fill) t->dict.set("IC", Object(rgb(*fill)));
  else t->dict.remove("IC");
  touch(t->dict, meta);
  detail::store_dict(doc, t->ref, std::move(t->dict));
  return set_appearance(doc, t->ref);
}

// nullopt leaves an entry alone, while an empty string is written as an empty entry. There is no
// restylable check, so author and subject can be set on comments whose appearance cannot be built.
std::expected<void, AnnotError> set_info(Document& doc, std::size_t page, std::size_t index,
                                         const std::optional<std::string>& author,
                                         const std::optional<std::string>& subject,
                                         std::optional<NoteIcon> icon, const Meta& meta) {
  auto t = unlocked_dict(doc, page, index);
  if (!t) return std::unexpected(t.error());
  if (icon && t->subtype != "Text")
    return std::unexpected(AnnotError::of(AnnotError::Kind::NoIcon));
  if (author) t->dict.set("T", Object(PdfString::text(*author)));
  if (subject) t->dict.set("Subj", Object(PdfString::text(*subject)));
  if (icon) t->dict.set("Name", Object::name(icon->name()));
  touch(t->dict, meta);
  detail::store_dict(doc, t->ref, std::move(t->dict));
  // Of the three values only the icon is part of the picture, so a change of author or subject
  // skips the redraw.
  if (icon) return set_appearance(doc, t->ref);
  return {};
}

// Read-only counterpart of the setters. It gives nullopt if the entry is not found, is no
// dictionary or has no /Subtype; other missing values fall back to defaults field by field.
std::optional<Props> props(const Document& doc, std::size_t page, std::size_t index) {
  const auto found = detail::annots_at(doc, page, index);
  if (!found) return std::nullopt;
  const auto obj = doc.resolve(found->list[index]);
  const Dict* d = obj->dict_view();
  if (!d) return std::nullopt;
  const auto sub = d->name("Subtype");
  if (!sub) return std::nullopt;
  Props p;
  p.subtype = detail::subtype_of(*d);
  // Mirrors set_style: /DA for a FreeText, /C for the rest. A /C that does not hold three numbers
  // leaves the colour at its default.
  if (p.subtype == "FreeText") {
    p.color = appearance::parse_da(*d).color;
  } else if (const auto c = detail::direct_nums(*d, "C"); c && c->size() == 3) {
    p.color = Color{(*c)[0], (*c)[1], (*c)[2]};
  }
  if (const Object* ca = d->get("CA"); ca && detail::is_number(*ca)) p.opacity = *ca->as_f64();
  static constexpr std::array<std::string_view, 6> bordered = {"Ink", "Line", "Square",
                                                               "Circle", "Polygon", "PolyLine"};
  // Only these subtypes report a width. The unchecked steps through /BS and /W rest on
  // direct_border having a value just when both are there and numeric; otherwise 1 is reported,
  // the PDF default.
  if (std::find(bordered.begin(), bordered.end(), p.subtype) != bordered.end())
    p.border_width = detail::direct_border(*d).has_value()
                         ? std::optional<double>([&] {
                             const Object* w = d->get("BS")->as_dict()->get("W");
                             return *w->as_f64();
                           }())
                         : std::optional<double>(1.0);
  p.fill = fill_of(*d);
  p.fillable = p.subtype == "Square" || p.subtype == "Circle" || p.subtype == "Polygon";
  p.line_endings = line_endings_of(*d).value_or(std::vector<LineEnding>{});
  if (p.subtype == "Text") {
    const auto name = d->name("Name");
    // A missing or unknown icon name is shown as Note.
    p.icon = (name ? NoteIcon::from_name(*name) : std::nullopt).value_or(NoteIcon(NoteIcon::Note));
  }
  p.author = text_value(doc, *d, "T").value_or("");
  p.subject = text_value(doc, *d, "Subj").value_or("");
  p.modified = text_value(doc, *d, "M");
  std::uint64_t f = 0;
  if (const Object* fo = d->get("F")) {
    const auto v = doc.resolve(*fo);
    // A whole real such as 128.0 is accepted as a flag word like the integer 128. It is cast
    // through int64 first, because converting a negative double straight to an unsigned type is
    // undefined.
    if (v->kind() == Object::Kind::Integer) f = static_cast<std::uint64_t>(*v->as_int());
    else if (const auto* r = std::get_if<double>(&v->value); r && std::isfinite(*r) && std::trunc(*r) == *r)
      f = static_cast<std::uint64_t>(static_cast<std::int64_t>(*r));
  }
  p.locked = (f & detail::LOCKED) != 0;
  // The same test as restylable, so the dialog and set_style agree. The lock is not part of it: a
  // locked comment can have both locked and can_restyle set.
  p.can_restyle = appearance::build(*d).has_value();
  return p;
}

}  // namespace folium_annot
