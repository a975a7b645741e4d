// Tagged page content: placing the streams this program adds, the resources they use and the
// operator text they are made of.

#include "folium/edit/tagged.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "cos_names.hpp"
#include "src/fill.hpp"
#include "store.hpp"
#include "folium/cos/decimal.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_edit {


namespace {

// Adds streams to a page's Contents, labelled by an FLMark name in the stream dictionary, and
// builds the operator text and resource entries they rely on. stamp shows the order: add_resources
// puts fonts on the page, then place_tagged stores the stream and puts it in the content list.
// stream_tag reads the label back, which is how place_tagged tells labelled streams from the
// page's own. Resource names tie the two halves together: picture writes the name
// add_picture_resource registers, and opacity_state names the state add_resources stores.
constexpr std::string_view kWrap = "Wrap";

using detail::resolved_dict;

// A substring test on the operator text, not a parse: the slashed name found anywhere in it is
// enough to have the font added.
bool names_resource(std::string_view ops, std::string_view name) {
  const std::string slashed = "/" + std::string(name);
  return ops.find(slashed) != std::string_view::npos;
}

}  // namespace

std::string_view mark_name(MarkKind kind) {
  switch (kind) {
    case MarkKind::HeaderFooter:
      return "HeaderFooter";
    case MarkKind::Watermark:
      return "Watermark";
    case MarkKind::Background:
      return "Background";
  }
  return "Background";
}

// Gives the page's content as a list that can be edited and put back as an array. An array, direct
// or behind a reference, is copied; a reference to something else becomes a one-item list; a
// missing dictionary or entry gives an empty list.
std::vector<Object> contents(Document& doc, std::uint32_t page_number) {
  const auto page = doc.get(page_number);
  const Dict* d = page->dict_view();
  if (!d) return {};
  const Object* c = d->get("Contents");
  if (!c) return {};
  if (const Array* a = c->as_array()) return *a;
  if (c->as_ref()) {
    const auto target = doc.resolve(*c);
    if (const Array* a = target->as_array()) return *a;
    return {*c};
  }
  // A direct value that is not an array is stored as an object of its own first, since streams in
  // a Contents array have to be indirect. This is why the call needs a mutable document.
  return {Object(doc.add(*c))};
}

// nullopt means no dictionary or no FLMark name, and place_tagged takes such an item for the
// page's own content.
std::optional<std::string> stream_tag(const Document& doc, const Object& item) {
  const auto target = doc.resolve(item);
  const Dict* d = target->dict_view();
  if (!d) return std::nullopt;
  const auto tag = d->name("FLMark");
  if (!tag) return std::nullopt;
  return folium_cos::utf8::lossy_utf8(*tag);
}

Dict tagged(std::string_view tag) {
  Dict d;
  d.set("FLMark", Object::name(tag));
  return d;
}

std::expected<void, EditError> place_tagged(Document& doc, ObjRef page, std::string_view tag,
                                            std::string_view ops, bool behind) {
  std::vector<Object> list = contents(doc, page.num);
  const ObjRef added = doc.add(Object(Stream::flate(tagged(tag), ops)));
  // Placed behind, the stream runs first, so graphics state left over by the page cannot reach it
  // and no wrapper is needed.
  if (behind) {
    list.insert(list.begin(), Object(added));
  } else {
    bool wrapped = false;
    std::optional<std::size_t> first_own;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto t = stream_tag(doc, list[i]);
      if (!t) {
        if (!first_own) first_own = i;
      } else if (*t == kWrap) {
        wrapped = true;
      }
    }
    // The page's own streams may leave a changed matrix or clip behind, so a q goes before the
    // first unlabelled stream and a Q after the list as it stands. With [mark, own1, own2] the
    // result is [mark, q, own1, own2, Q, added]. A Wrap stream already in the list skips this
    // step, so repeated calls do not nest more pairs.
    if (!wrapped && first_own) {
      const auto raw = [](std::string_view text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
      };
      const ObjRef open = doc.add(Object(Stream::from_raw(tagged(kWrap), raw("q %Folium\n"))));
      const ObjRef close = doc.add(Object(Stream::from_raw(tagged(kWrap), raw("Q %Folium\n"))));
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(*first_own), Object(open));
      list.emplace_back(close);
    }
    list.emplace_back(added);
  }
  return detail::set_entry(doc, page, "Contents", Object(Array(std::move(list))));
}

// The dictionaries are edited as local copies and written directly into this page's entry, so a
// resource dictionary shared with another page keeps its content.
std::expected<void, EditError> add_resources(Document& doc, const folium_model::Page& page,
                                             std::optional<double> opacity,
                                             std::optional<std::string_view> ops) {
  Dict resources = resolved_dict(doc, page.dict.get("Resources"));
  Dict fonts = resolved_dict(doc, resources.get("Font"));
  fonts.set("FLHelv", Object(folium_fonts::standard_font("Helvetica")));
  if (ops && names_resource(*ops, "FLTimes"))
    fonts.set("FLTimes", Object(folium_fonts::standard_font("Times-Roman")));
  if (ops && names_resource(*ops, "FLCour"))
    fonts.set("FLCour", Object(folium_fonts::standard_font("Courier")));
  resources.set("Font", Object(std::move(fonts)));
  if (opacity) {
    Dict states = resolved_dict(doc, resources.get("ExtGState"));
    // Same clamping as opacity_state, so name and value agree at the edges: 1.7 gives 1 and
    // FLGS100, NaN gives 0 and FLGS0. CA applies to strokes and ca to fills.
    const double clamped = std::isfinite(*opacity) ? std::clamp(*opacity, 0.0, 1.0) : 0.0;
    Dict state;
    state.set("Type", Object::name("ExtGState"));
    state.set("CA", Object(clamped));
    state.set("ca", Object(clamped));
    states.set(opacity_state(*opacity), Object(std::move(state)));
    resources.set("ExtGState", Object(std::move(states)));
  }
  return detail::set_entry(doc, page.reference, "Resources", Object(std::move(resources)));
}

std::expected<void, EditError> add_picture_resource(Document& doc, ObjRef page,
                                                    const Picture& picture) {
  auto dict = detail::dict_of(doc, page);
  if (!dict) return std::unexpected(dict.error());
  Dict resources = resolved_dict(doc, dict->get("Resources"));
  Dict xobjects = resolved_dict(doc, resources.get("XObject"));
  // The object number makes the name, so different pictures get separate entries and adding one
  // twice overwrites its own.
  xobjects.set("FLPic" + std::to_string(picture.object.num), Object(picture.object));
  resources.set("XObject", Object(std::move(xobjects)));
  dict->set("Resources", Object(std::move(resources)));
  return detail::store_dict(doc, page, std::move(*dict));
}

std::string n(double value) {
  // A value that is not a number has no place in page content; 0 keeps the stream valid.
  return folium_cos::short_decimal(value, 3);
}

std::string opacity_state(double opacity) {
  const double clamped = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
  return "FLGS" + std::to_string(static_cast<int>(std::round(clamped * 100.0)));
}

std::string rgb(const std::array<double, 3>& colour) {
  const auto c = [](double v) { return n(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0); };
  return c(colour[0]) + " " + c(colour[1]) + " " + c(colour[2]) + " rg";
}

// Opens a graphics state and then a marked-content sequence; the caller closes them in reverse,
// EMC before Q.
std::string begin(MarkKind kind, std::string_view tag, const folium_content::Matrix& m) {
  return detail::fill("q\n/Artifact <</Type /Pagination /Subtype /{} /FLMark /{}>> BDC\n"
                     "{} {} {} {} {} {} cm\n",
                      {mark_name(kind), tag, n(m.a), n(m.b), n(m.c), n(m.d), n(m.e), n(m.f)});
}

// Fits the picture into a w by h area in proportion. A 200 by 100 picture in 600 by 800 at scale
// 0.5 has fit min(3, 8) = 3 and factor 1.5, so it is drawn 300 by 150 around the centre 300, 400,
// moved by x and y.
std::string picture(const Picture& pic, double w, double h, double scale, double rotation_degrees,
                    double x, double y) {
  const double nw = std::max(pic.width, 0.01);
  const double nh = std::max(pic.height, 0.01);
  double fit = w / nw;
  const double second = h / nh;
  if (!std::isnan(second)) fit = std::min(fit, second);
  const double factor = (std::isfinite(scale) && scale > 0 ? scale : 1.0) * fit;
  const double dw = nw * factor;
  const double dh = nh * factor;
  // An image fills a unit square, so its matrix carries the full drawn size; a form is drawn in
  // its own units and takes just the factor.
  const std::string inner =
      pic.image ? detail::fill("{} 0 0 {} {} {} cm", {n(dw), n(dh), n(-0.5 * dw), n(-0.5 * dh)})
                : detail::fill("{} 0 0 {} {} {} cm",
                               {n(factor), n(factor), n(-0.5 * dw), n(-0.5 * dh)});
  const double r = rotation_degrees * std::numbers::pi / 180.0;
  // The inner cm comes later and so acts on the picture first: it is scaled and centred on the
  // origin, then rotated, then moved. Swapping the two would rotate it about the wrong point.
  return detail::fill("{} {} {} {} {} {} cm\n{}\n/FLPic{} Do\n",
                      {n(std::cos(r)), n(std::sin(r)), n(-std::sin(r)), n(std::cos(r)),
                       n(0.5 * w + x), n(0.5 * h + y), inner, std::to_string(pic.object.num)});
}

// Tm sets an absolute position, so a run does not depend on the one before. The caller supplies
// BT, ET and the font.
std::string text_op(double x, double y, std::string_view text) {
  return detail::fill("1 0 0 1 {} {} Tm {} Tj\n",
                      {n(x), n(y), folium_fonts::literal(folium_fonts::win_ansi(text))});
}

std::expected<void, EditError> stamp(Document& doc, std::size_t page, std::string_view tag,
                                     std::string_view ops) {
  const auto pages = folium_model::page_list(doc);
  if (page >= pages->size()) return std::unexpected(EditError::no_page(page));
  if (auto added = add_resources(doc, (*pages)[page], std::nullopt, ops); !added) return added;
  // Storing the resources changed the page, so the list is read again instead of relying on the
  // earlier one.
  const auto again = folium_model::page_list(doc);
  if (page >= again->size()) return std::unexpected(EditError::no_page(page));
  return place_tagged(doc, (*again)[page].reference, tag, ops, false);
}

EditError undrawable(char32_t c) {
  std::string shown;
  folium_cos::utf8::append_utf8(shown, c);
  return EditError::refused(EditErrorKind::StandardFontsCannotDraw,
                            {{"character", shown}, {"code", detail::hex(static_cast<std::uint32_t>(c), 4)}});
}

// Finds the first character without a WinAnsi byte; nullopt means there is none. Tabs are passed
// over, and next_utf8 itself moves i forward.
std::optional<char32_t> first_undrawable(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    bool ok = true;
    const char32_t c = folium_cos::utf8::next_utf8(text, i, ok);
    if (c == U'\t') continue;
    if (!folium_fonts::win_ansi_byte(c)) return c;
  }
  return std::nullopt;
}

}  // namespace folium_edit
