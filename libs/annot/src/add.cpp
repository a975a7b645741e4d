// Adding an annotation of any kind from a request: the checks of its geometry, its
// rectangle, the dictionary with the kind's own keys, an attached file, the appearance,
// a sticky note's pop-up and its place at the end of the page's /Annots.

#include <algorithm>
#include <cmath>
#include <limits>

#include "edit_common.hpp"
#include "folium/annot/appearance.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/upkeep.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/model/pages.hpp"

namespace folium_annot {
namespace {

using detail::valid;
using folium_cos::object::PdfString;

AnnotError bad(AnnotError::Kind kind) {
  return AnnotError::of(kind);
}

bool valid_point(const Point& p) { return valid(p[0]) && valid(p[1]); }

// Bounding box of points, grown by `m` on every side.
Rect grown(const std::vector<Point>& points, double m) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  Rect r{inf, inf, -inf, -inf};
  for (const Point& p : points) {
    r[0] = std::min(r[0], p[0]);
    r[1] = std::min(r[1], p[1]);
    r[2] = std::max(r[2], p[0]);
    r[3] = std::max(r[3], p[1]);
  }
  return {r[0] - m, r[1] - m, r[2] + m, r[3] + m};
}

// The bounding box of at least `least` points, every one of them valid; nothing otherwise.
std::optional<Rect> points_box(const std::vector<Point>& points, std::size_t least) {
  if (points.size() < least || !std::ranges::all_of(points, valid_point)) return std::nullopt;
  return grown(points, 0);
}

std::optional<Rect> checked_box(const Rect& rect) {
  for (double v : rect)
    if (!valid(v)) return std::nullopt;
  const Rect n = detail::normalised(rect);
  if (n[2] - n[0] < 1 || n[3] - n[1] < 1) return std::nullopt;
  return n;
}

std::optional<Rect> quads_box(const std::vector<Quad>& quads) {
  if (quads.empty()) return std::nullopt;
  std::vector<Point> corners;
  for (const Quad& q : quads)
    for (std::size_t i = 0; i < 8; i += 2) {
      if (!valid(q[i]) || !valid(q[i + 1])) return std::nullopt;
      corners.push_back({q[i], q[i + 1]});
    }
  return grown(corners, 0);
}

Array quad_array(const std::vector<Quad>& quads) {
  Array a;
  for (const Quad& q : quads)
    for (double v : q) a.emplace_back(v);
  return a;
}

Array points_array(const std::vector<Point>& points) { return detail::stroke_array(points); }

Dict border_style(double w) {
  Dict bs;
  bs.set("W", Object(w));
  bs.set("S", Object::name("S"));
  return bs;
}

double ending_room(LineEnding a, LineEnding b, double w) {
  return (a != LineEnding::None || b != LineEnding::None) ? 3 * w + 6 : 0;
}

double font_size_of(double size) {
  if (std::isfinite(size) && size > 0) return std::clamp(size, 1.0, 400.0);
  return 12;
}

std::string alnum_only(std::string_view name) {
  std::string out;
  for (char c : name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
  return out;
}

std::string trimmed(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (b < e && space(s[b])) ++b;
  while (e > b && space(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

struct Planned {
  std::string_view subtype;
  std::string subject;
  Rect rect{};
};

// The subtype, subject and rectangle of the request, or why its geometry is refused.
std::expected<Planned, AnnotError> plan(const NewAnnotation& req, double w) {
  const double m = 0.5 * w;
  struct Visitor {
    double w, m;
    std::expected<Planned, AnnotError> operator()(const shapes::Note& s) const {
      if (!valid_point(s.at)) return std::unexpected(bad(AnnotError::Kind::InvalidPosition));
      return Planned{"Text", "Sticky Note", {s.at[0], s.at[1] - 20, s.at[0] + 20, s.at[1]}};
    }
    std::expected<Planned, AnnotError> operator()(const shapes::FileAttachment& s) const {
      if (!valid_point(s.at)) return std::unexpected(bad(AnnotError::Kind::InvalidPosition));
      return Planned{"FileAttachment", "File Attachment", {s.at[0], s.at[1] - 20, s.at[0] + 20, s.at[1]}};
    }
    std::expected<Planned, AnnotError> operator()(const shapes::TextMarkup& s) const {
      const auto box = quads_box(s.quads);
      if (!box) return std::unexpected(bad(AnnotError::Kind::InvalidTextArea));
      return Planned{subtype_of(s.kind), std::string(subject_of(s.kind)), *box};
    }
    std::expected<Planned, AnnotError> operator()(const shapes::Redaction& s) const {
      const auto box = quads_box(s.quads);
      if (!box) return std::unexpected(bad(AnnotError::Kind::InvalidTextArea));
      return Planned{"Redact", "Redact", *box};
    }
    std::expected<Planned, AnnotError> box(std::string_view subtype, std::string subject,
                                           const Rect& r, AnnotError::Kind refusal) const {
      const auto b = checked_box(r);
      if (!b) return std::unexpected(bad(refusal));
      return Planned{subtype, std::move(subject), *b};
    }
    std::expected<Planned, AnnotError> operator()(const shapes::Rectangle& s) const {
      return box("Square", "Rectangle", s.rect, AnnotError::Kind::RectangleTooSmall);
    }
    std::expected<Planned, AnnotError> operator()(const shapes::Oval& s) const {
      return box("Circle", "Oval", s.rect, AnnotError::Kind::RectangleTooSmall);
    }
    std::expected<Planned, AnnotError> operator()(const shapes::FillSignMark& s) const {
      return box("Stamp", std::string(subject_of(s.kind)), s.rect, AnnotError::Kind::RectangleTooSmall);
    }
    std::expected<Planned, AnnotError> operator()(const shapes::Stamp& s) const {
      const std::string subject = s.kind.value >= 12 && s.kind.value <= 16   ? "Sign Here"
                                  : s.kind.value >= 17 && s.kind.value <= 21 ? "Dynamic stamp"
                                                                             : "Stamp";
      return box("Stamp", subject, s.rect, AnnotError::Kind::RectangleTooSmall);
    }
    std::expected<Planned, AnnotError> operator()(const shapes::TypedSignature& s) const {
      return box("Stamp", "Signature", s.rect, AnnotError::Kind::RectangleTooSmall);
    }
    std::expected<Planned, AnnotError> operator()(const shapes::TextBox& s) const {
      return box("FreeText", "Text Box", s.rect, AnnotError::Kind::RectangleTooSmall);
    }
    std::expected<Planned, AnnotError> operator()(const shapes::Typewriter& s) const {
      return box("FreeText", "Typewriter", s.rect, AnnotError::Kind::RectangleTooSmall);
    }
    std::expected<Planned, AnnotError> operator()(const shapes::Caret& s) const {
      return box("Caret", "Inserted Text", s.rect, AnnotError::Kind::InvalidCaret);
    }
    std::expected<Planned, AnnotError> operator()(const shapes::Picture& s) const {
      for (double v : s.rect)
        if (!valid(v)) return std::unexpected(bad(AnnotError::Kind::RectangleEmpty));
      const Rect n = detail::normalised(s.rect);
      if (!(n[2] - n[0] > 0) || !(n[3] - n[1] > 0)) return std::unexpected(bad(AnnotError::Kind::RectangleEmpty));
      return Planned{"Stamp", "Stamp", n};
    }
    std::expected<Planned, AnnotError> operator()(const shapes::Line& s) const {
      if (!valid_point(s.from) || !valid_point(s.to) ||
          !(std::hypot(s.to[0] - s.from[0], s.to[1] - s.from[1]) >= 1))
        return std::unexpected(bad(AnnotError::Kind::LineTooShort));
      const bool arrow = s.start == LineEnding::None && s.end == LineEnding::OpenArrow;
      return Planned{"Line", arrow ? "Arrow" : "Line",
                     grown({s.from, s.to}, m + ending_room(s.start, s.end, w) + 1)};
    }
    std::expected<Planned, AnnotError> ink(const std::vector<std::vector<Point>>& strokes,
                                           std::string subject) const {
      std::vector<Point> all;
      for (const auto& stroke : strokes) {
        for (const Point& p : stroke) {
          if (!valid_point(p)) return std::unexpected(bad(AnnotError::Kind::DrawingWithoutPoints));
          all.push_back(p);
        }
      }
      if (all.empty()) return std::unexpected(bad(AnnotError::Kind::DrawingWithoutPoints));
      for (const auto& stroke : strokes) {
        if (stroke.size() < 3) continue;
        for (const auto& seg : appearance::smooth_segments(stroke)) {
          all.push_back(seg.c1);
          all.push_back(seg.c2);
        }
      }
      return Planned{"Ink", std::move(subject), grown(all, m + 1)};
    }
    std::expected<Planned, AnnotError> operator()(const shapes::Ink& s) const {
      return ink(s.strokes, "Pencil");
    }
    std::expected<Planned, AnnotError> operator()(const shapes::DrawnSignature& s) const {
      return ink(s.strokes, "Signature");
    }
    std::expected<Planned, AnnotError> operator()(const shapes::Polygon& s) const {
      const auto fail = [] { return std::unexpected(bad(AnnotError::Kind::PolygonPoints)); };
      const auto b = points_box(s.points, 3);
      if (!b || (*b)[2] - (*b)[0] < 1 || (*b)[3] - (*b)[1] < 1) return fail();
      const double c = s.cloud ? (1.5 * w + 6) * 1.5 : 0;
      return Planned{"Polygon", s.cloud ? "Cloud" : "Polygon", grown(s.points, m + 1 + c)};
    }
    std::expected<Planned, AnnotError> operator()(const shapes::PolyLine& s) const {
      const auto fail = [] { return std::unexpected(bad(AnnotError::Kind::ConnectedLinesPoints)); };
      const auto b = points_box(s.points, 2);
      if (!b || !((*b)[2] - (*b)[0] >= 1 || (*b)[3] - (*b)[1] >= 1)) return fail();
      return Planned{"PolyLine", "Polygonal Line",
                     grown(s.points, m + 1 + ending_room(s.start, s.end, w))};
    }
    std::expected<Planned, AnnotError> operator()(const shapes::Callout& s) const {
      const auto b = checked_box(s.rect);
      if (!b || !valid_point(s.knee) || !valid_point(s.tip)) return std::unexpected(bad(AnnotError::Kind::InvalidCallout));
      const Rect line = grown({s.knee, s.tip}, m + (3 * w + 6) + 1);
      return Planned{"FreeText", "Callout",
                     {std::min((*b)[0], line[0]), std::min((*b)[1], line[1]),
                      std::max((*b)[2], line[2]), std::max((*b)[3], line[3])}};
    }
  };
  return std::visit(Visitor{w, m}, req.shape.value);
}

void text_entries(Dict& d, const NewAnnotation& req, double size, double w) {
  const Array c = rgb(req.color);
  d.set("DA", Object(PdfString::text(n(*c[0].as_f64()) + " " + n(*c[1].as_f64()) + " " +
                                     n(*c[2].as_f64()) + " rg /Helv " + n(font_size_of(size)) +
                                     " Tf")));
  d.set("Q", Object(0));
  if (req.fill) d.set("C", Object(rgb(*req.fill)));
  d.set("BS", Object(border_style(w)));
  rich_text(d);
}


// The entries each kind of shape adds to the annotation's dictionary beside the common ones.
struct ShapeEntries {
  using Step = std::expected<void, AnnotError>;

  Document& doc;
  Dict& d;
  const NewAnnotation& req;
  const Meta& meta;
  const Planned& planned;
  double w;

  Step operator()(const shapes::Note& s) const {
    d.set("C", Object(rgb(req.color)));
    d.set("Name", Object::name(s.icon.name()));
    d.set("F", Object(28));
    d.set("Open", Object(false));
    return {};
  }
  Step operator()(const shapes::TextMarkup& s) const {
    d.set("C", Object(rgb(req.color)));
    d.set("QuadPoints", Object(quad_array(s.quads)));
    return {};
  }
  Step operator()(const shapes::Rectangle&) const { return boxed(); }
  Step operator()(const shapes::Oval&) const { return boxed(); }
  Step boxed() const {
    d.set("C", Object(rgb(req.color)));
    if (req.fill) d.set("IC", Object(rgb(*req.fill)));
    d.set("BS", Object(border_style(w)));
    return {};
  }
  Step operator()(const shapes::Line& s) const {
    d.set("C", Object(rgb(req.color)));
    const std::array<double, 4> l{s.from[0], s.from[1], s.to[0], s.to[1]};
    d.set("L", Object(num_array(l)));
    if (s.start != LineEnding::None || s.end != LineEnding::None)
      d.set("LE", Object(ending_pair(s.start, s.end)));
    d.set("BS", Object(border_style(w)));
    return {};
  }
  Step operator()(const shapes::Ink& s) const { return inked(s.strokes, true); }
  Step operator()(const shapes::DrawnSignature& s) const { return inked(s.strokes, false); }
  template <class Strokes>
  Step inked(const Strokes& strokes, bool ink) const {
    d.set("C", Object(rgb(req.color)));
    Array list;
    for (const auto& stroke : strokes)
      if (!stroke.empty()) list.emplace_back(points_array(stroke));
    d.set("InkList", Object(std::move(list)));
    d.set("BS", Object(border_style(w)));
    if (!ink) d.set("FLFillSign", Object(true));
    return {};
  }
  Step operator()(const shapes::TextBox& s) const {
    text_entries(d, req, s.font_size, w);
    return {};
  }
  Step operator()(const shapes::Typewriter& s) const {
    d.set("IT", Object::name("FreeTextTypeWriter"));
    text_entries(d, req, s.font_size, w);
    d.set("FLFillSign", Object(true));
    return {};
  }
  Step operator()(const shapes::Callout& s) const {
    const Rect b = detail::normalised(s.rect);
    Point a{};
    if (s.knee[0] < b[0]) a = {b[0], (b[1] + b[3]) / 2};
    else if (s.knee[0] > b[2]) a = {b[2], (b[1] + b[3]) / 2};
    else a = {(b[0] + b[2]) / 2, s.knee[1] > b[3] ? b[3] : b[1]};
    d.set("IT", Object::name("FreeTextCallout"));
    const std::array<double, 6> cl{s.tip[0], s.tip[1], s.knee[0], s.knee[1], a[0], a[1]};
    d.set("CL", Object(num_array(cl)));
    d.set("LE", Object::name(s.ending.name()));
    const Rect& r = planned.rect;
    const std::array<double, 4> rd{b[0] - r[0], b[1] - r[1], r[2] - b[2], r[3] - b[3]};
    d.set("RD", Object(num_array(rd)));
    text_entries(d, req, s.font_size, w);
    return {};
  }
  Step operator()(const shapes::FillSignMark& s) const {
    d.set("C", Object(rgb(req.color)));
    d.set("Name", Object::name(name_of(s.kind)));
    d.set("BS", Object(border_style(w)));
    d.set("FLFillSign", Object(true));
    return {};
  }
  Step operator()(const shapes::Stamp& s) const {
    d.set("C", Object(rgb(req.color)));
    d.set("Name", Object::name(s.kind.name()));
    d.set("FLStamp", Object(true));
    if (s.by_line) d.set("FLByLine", Object(PdfString::text(*s.by_line)));
    return {};
  }
  Step operator()(const shapes::TypedSignature& s) const {
    d.set("C", Object(rgb(req.color)));
    d.set("Name", Object::name("FLTypedSignature"));
    Array outline;
    for (const auto& polygon : s.outline)
      if (polygon.size() >= 3) outline.emplace_back(points_array(polygon));
    d.set("FLOutline", Object(std::move(outline)));
    d.set("FLFillSign", Object(true));
    return {};
  }
  Step operator()(const shapes::Picture& s) const {
    d.set("Name", Object::name("FLCustom" + alnum_only(s.name)));
    d.set("FLPicture", Object(s.picture));
    d.set("FLPictureImage", Object(s.is_image));
    d.set("FLPictureSize", Object(num_array(s.size)));
    const bool signature = s.is_image && (s.name == "Signature" || s.name == "Initials");
    if (signature) {
      int rotation = 0;
      const auto model = folium_model::pages(doc);
      if (req.page < model.size()) rotation = model[req.page].rotation(doc);
      if (rotation != 0) d.set("FLPictureRotate", Object(rotation));
      d.set("FLFillSign", Object(true));
    }
    return {};
  }
  Step operator()(const shapes::Redaction& s) const {
    d.set("C", Object(rgb(req.color)));
    d.set("IC", Object(rgb(req.fill.value_or(Color{0, 0, 0}))));
    d.set("QuadPoints", Object(quad_array(s.quads)));
    if (!s.overlay_text.empty()) {
      d.set("OverlayText", Object(PdfString::text(s.overlay_text)));
      const Array c = rgb(s.text_color);
      const double size = std::isfinite(s.font_size) && s.font_size > 0 ? std::min(s.font_size, 400.0) : 0;
      d.set("DA", Object(PdfString::text(n(*c[0].as_f64()) + " " + n(*c[1].as_f64()) + " " +
                                         n(*c[2].as_f64()) + " rg /" +
                                         std::string(resource_of(s.font)) + " " + n(size) + " Tf")));
      d.set("Q", Object(std::min<int>(s.alignment, 2)));
      if (s.repeat) d.set("Repeat", Object(true));
    }
    return {};
  }
  Step operator()(const shapes::Polygon& s) const {
    d.set("C", Object(rgb(req.color)));
    if (req.fill) d.set("IC", Object(rgb(*req.fill)));
    d.set("Vertices", Object(points_array(s.points)));
    if (s.cloud) {
      d.set("IT", Object::name("PolygonCloud"));
      Dict be;
      be.set("S", Object::name("C"));
      be.set("I", Object(1));
      d.set("BE", Object(std::move(be)));
    }
    d.set("BS", Object(border_style(w)));
    return {};
  }
  Step operator()(const shapes::PolyLine& s) const {
    d.set("C", Object(rgb(req.color)));
    d.set("Vertices", Object(points_array(s.points)));
    if (s.start != LineEnding::None || s.end != LineEnding::None)
      d.set("LE", Object(ending_pair(s.start, s.end)));
    d.set("BS", Object(border_style(w)));
    return {};
  }
  Step operator()(const shapes::Caret&) const {
    d.set("C", Object(rgb(req.color)));
    d.set("Sy", Object::name("None"));
    return {};
  }
  // The file goes into the document as an embedded file stream under its own name.
  Step operator()(const shapes::FileAttachment& s) const {
    const std::string name = trimmed(s.name);
    if (name.empty()) return std::unexpected(AnnotError::of(AnnotError::Kind::AttachmentName));
    d.set("C", Object(rgb(req.color)));
    d.set("Name", Object::name(name_of(s.icon)));
    d.set("F", Object(28));
    Dict file;
    file.set("Type", Object::name("EmbeddedFile"));
    Dict params;
    params.set("Size", Object(static_cast<std::int64_t>(s.bytes().size())));
    if (meta.date) params.set("ModDate", Object(PdfString{*meta.date}));
    file.set("Params", Object(std::move(params)));
    const ObjRef stream = doc.add(Object(Stream::flate(std::move(file), s.bytes())));
    Dict spec;
    spec.set("Type", Object::name("Filespec"));
    spec.set("F", Object(PdfString::text(name)));
    spec.set("UF", Object(PdfString::text(name)));
    Dict ef;
    ef.set("F", Object(stream));
    ef.set("UF", Object(stream));
    spec.set("EF", Object(std::move(ef)));
    d.set("FS", Object(doc.add(Object(std::move(spec)))));
    if (req.contents.empty()) d.set("Contents", Object(PdfString::text(name)));
    return {};
  }
};

// A note's popup, closed, beside the note and linked from it.
std::expected<ObjRef, AnnotError> add_popup(Document& doc, const ObjRef& made, const Rect& r) {
  Dict popup;
  popup.set("Type", Object::name("Annot"));
  popup.set("Subtype", Object::name("Popup"));
  const std::array<double, 4> pr{r[2] + 10, r[3] - 120, r[2] + 210, r[3]};
  popup.set("Rect", Object(num_array(pr)));
  popup.set("Parent", Object(made));
  popup.set("Open", Object(false));
  popup.set("F", Object(28));
  const ObjRef pop = doc.add(Object(std::move(popup)));
  auto linked = doc.update_dict(made.num, made.gen, [&](Dict& note) { note.set("Popup", Object(pop)); });
  if (!linked) return std::unexpected(AnnotError::cos_error(linked.error()));
  return pop;
}

}  // namespace

std::expected<std::size_t, AnnotError> add_annotation(Document& doc, const NewAnnotation& req,
                                                      const Meta& meta) {
  auto pages = page_refs(doc);
  if (!pages) return std::unexpected(pages.error());
  if (req.page >= pages->size()) return std::unexpected(AnnotError::no_such_page(req.page));
  const ObjRef page = (*pages)[req.page];

  for (double v : req.color)
    if (!valid(v)) return std::unexpected(AnnotError::of(AnnotError::Kind::InvalidStyle));
  if (!std::isfinite(req.opacity) || !std::isfinite(req.width))
    return std::unexpected(AnnotError::of(AnnotError::Kind::InvalidStyle));
  const double w = std::max(req.width, 0.0);

  auto planned = plan(req, w);
  if (!planned) return std::unexpected(planned.error());

  Dict d = base_dict(planned->subtype, planned->rect, page, req.contents, req.author, meta);
  d.set("Subj", Object(PdfString::text(planned->subject)));
  const double opacity = std::clamp(req.opacity, 0.0, 1.0);
  if (opacity < 1) d.set("CA", Object(opacity));

  const auto& shape = req.shape.value;
  if (auto entered = std::visit(ShapeEntries{doc, d, req, meta, *planned, w}, shape); !entered)
    return std::unexpected(entered.error());

  if (planned->subtype == "Redact") {
    if (const auto u = appearance::undrawable_text(d))
      return std::unexpected(AnnotError::cannot_draw(u->words, u->character));
  }

  const ObjRef made = doc.add(Object(std::move(d)));
  if (auto drawn = draw_appearance(doc, made); !drawn) return std::unexpected(drawn.error());
  std::vector<Object> list = annots(doc, page);
  const std::size_t at = list.size();
  list.emplace_back(made);
  if (std::holds_alternative<shapes::Note>(shape)) {
    auto pop = add_popup(doc, made, planned->rect);
    if (!pop) return std::unexpected(pop.error());
    list.emplace_back(*pop);
  }
  if (auto stored = set_annots(doc, page, std::move(list)); !stored)
    return std::unexpected(stored.error());
  return at;
}

}  // namespace folium_annot
