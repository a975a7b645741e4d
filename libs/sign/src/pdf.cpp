// Signing a document as one incremental update with its appearance, the readers of
// signature fields and PDF values the signing and listing share, and the sentences of a
// signature's details.

#include "folium/sign/pdf.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "folium/annot/annot.hpp"
#include "folium/annot/appearance.hpp"
#include "folium/cos/catalog.hpp"
#include "folium/cos/decimal.hpp"
#include "folium/cos/listed.hpp"
#include "folium/cos/names.hpp"
#include "folium/cos/text_entry.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/cos/writer.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/sign/cms.hpp"
#include "folium/sign/timestamp.hpp"

namespace folium_sign::pdf {
namespace {

// The template with its arguments filled, the texts of a list through `translate`.
std::string filled(std::string_view translated, const Detail::Args& args,
                   const std::function<std::string(std::string_view)>& translate) {
  std::string out(translated);
  const auto replace_first = [&](const std::string& with) {
    const auto at = out.find("{}");
    if (at != std::string::npos) out.replace(at, 2, with);
  };
  if (const auto* list = std::get_if<Detail::List>(&args)) {
    std::string joined;
    for (const auto text : list->texts) {
      if (!joined.empty()) joined += ", ";
      joined += translate(text);
    }
    replace_first(joined);
  } else if (const auto* one = std::get_if<Detail::One>(&args)) {
    replace_first(one->text);
  } else if (const auto* two = std::get_if<Detail::Two>(&args)) {
    const auto a = out.find("{}");
    const auto b = a == std::string::npos ? a : out.find("{}", a + 2);
    if (b == std::string::npos) return out;
    out = out.substr(0, a) + two->first + out.substr(a + 2, b - a - 2) + two->second +
          out.substr(b + 2);
  }
  return out;
}

}  // namespace

std::string in_english(std::string_view text) { return std::string(text); }

Detail Detail::of(std::string_view template_text, Args args) {
  Detail d;
  d.template_text = template_text;
  d.args = std::move(args);
  d.text = filled(template_text, d.args, in_english);
  return d;
}

Detail Detail::plain(std::string_view template_text) { return of(template_text, None{}); }

std::string Detail::said(const std::function<std::string(std::string_view)>& translate) const {
  return filled(translate(template_text), args, translate);
}

}  // namespace folium_sign::pdf

// ---- Signature fields and PDF values ----

namespace folium_sign::pdf {
namespace {

using namespace folium_cos::names;

bool boundary(std::string_view s, std::size_t i) {
  return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

}  // namespace

std::optional<Dict> Field::signature(const Dict& field, const Document& doc) {
  const Object* v = field.get("V");
  if (!v) return std::nullopt;
  const auto value = doc.resolve(*v);
  const Dict* d = value->dict_view();
  if (!d) return std::nullopt;
  return *d;
}

bool Field::has_foreign_value(const Dict& field, const Document& doc) {
  const Object* v = field.get("V");
  if (!v) return false;
  const auto value = doc.resolve(*v);
  return !value->is_null() && !value->dict_view();
}

std::vector<Field> sig_fields(const Document& doc) {
  std::vector<Field> out;
  const auto form = acroform(doc);
  if (!form) return out;
  const Object* fields_entry = form->get("Fields");
  if (!fields_entry) return out;
  const auto fields = doc.resolve(*fields_entry);
  const Array* top = fields->as_array();
  if (!top) return out;

  struct Pending {
    Object object;
    std::string parent;
    std::optional<std::string> type;
  };
  std::vector<Pending> stack;
  for (auto it = top->rbegin(); it != top->rend(); ++it) stack.push_back({*it, {}, std::nullopt});
  std::set<ObjRef> visited;
  while (!stack.empty()) {
    Pending entry = std::move(stack.back());
    stack.pop_back();
    const auto ref = entry.object.as_ref();
    if (ref && !visited.insert(*ref).second) continue;
    const auto resolved = doc.resolve(entry.object);
    const Dict* d = resolved->dict_view();
    if (!d) continue;
    const auto partial = text(doc, *d, "T");
    std::string full = entry.parent;
    if (partial) full = entry.parent.empty() ? *partial : entry.parent + "." + *partial;
    std::optional<std::string> type = entry.type;
    if (auto ft = d->name("FT")) type = std::string(*ft);
    std::vector<Pending> children;
    std::vector<Object> widget_candidates;
    if (const Object* kids_entry = d->get("Kids")) {
      const auto kids = doc.resolve(*kids_entry);
      if (const Array* list = kids->as_array()) {
        for (const Object& kid : *list) {
          const auto k = doc.resolve(kid);
          const Dict* kd = k->dict_view();
          if (kd && kd->contains("T"))
            children.push_back({kid, full, type});
          else
            widget_candidates.push_back(kid);
        }
      }
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(std::move(*it));
    if (type != "Sig" || !partial) continue;
    Field field;
    field.name = full;
    field.dict = *d;
    field.reference = ref;
    if (d->name("Subtype") == "Widget") field.widgets.emplace_back(ref, *d);
    for (const Object& kid : widget_candidates) {
      const auto k = doc.resolve(kid);
      if (const Dict* kd = k->dict_view()) field.widgets.emplace_back(kid.as_ref(), *kd);
    }
    out.push_back(std::move(field));
  }
  return out;
}

std::string fmt(double value) { return folium_cos::decimal::trimmed(value, 2); }

std::optional<std::vector<double>> nums(const Document& doc, const Dict& dict,
                                        std::string_view key) {
  return folium_cos::document::listed_numbers(doc, dict.get(key));
}

std::vector<ObjRef> refs(const Document& doc, const Object* value) {
  return folium_cos::document::listed_refs(doc, value);
}

std::optional<std::string> text(const Document& doc, const Dict& dict, std::string_view key) {
  return folium_cos::document::text_entry(doc, dict, key);
}

std::optional<std::vector<std::uint8_t>> unhex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  int pending = -1;
  for (char c : hex) {
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') continue;
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) return std::nullopt;
    if (pending < 0) {
      pending = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(pending * 16 + v));
      pending = -1;
    }
  }
  if (pending >= 0) out.push_back(static_cast<std::uint8_t>(pending * 16));
  return out;
}

std::optional<Dict> acroform(const Document& doc) {
  const auto catalog = folium_cos::document::catalog_view(doc);
  if (!catalog) return std::nullopt;
  return doc.dict(catalog->get("AcroForm"));
}

std::string_view added_annots(const Document& doc, const std::vector<ObjRef>& annots) {
  if (annots.empty()) return "comments";
  bool all_sig = true;
  bool all_widget = true;
  for (const ObjRef& r : annots) {
    const auto o = doc.get(r.num);
    const Dict* d = o->as_dict();
    const bool widget = d && d->name("Subtype") == "Widget";
    if (!widget) all_widget = false;
    if (!widget || d->name("FT") != "Sig") all_sig = false;
  }
  if (all_sig) return "signature";
  if (all_widget) return "form fill";
  return "comments";
}

std::string_view acroform_kind(const Document& newer, const Document& older,
                               const Dict& newer_acroform,
                               const std::optional<Dict>& older_acroform) {
  const Dict old = older_acroform ? *older_acroform : acroform(older).value_or(Dict{});
  const auto others = [](const Dict& d) {
    std::vector<const Dict::Pair*> out;
    for (const auto& p : d)
      if (p.first != "SigFlags" && p.first != "Fields") out.push_back(&p);
    std::ranges::stable_sort(out, [](const auto* a, const auto* b) { return a->first < b->first; });
    return out;
  };
  const auto a = others(newer_acroform);
  const auto b = others(old);
  if (a.size() != b.size()) return "form fill";
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i]->first != b[i]->first || !(a[i]->second == b[i]->second)) return "form fill";
  const auto before = refs(older, old.get("Fields"));
  const auto after = refs(newer, newer_acroform.get("Fields"));
  std::vector<ObjRef> added;
  for (const ObjRef& r : after)
    if (std::ranges::find(before, r) == before.end()) added.push_back(r);
  if (added.empty()) return "signature";
  return added_annots(newer, added) == "signature" ? "signature" : "form fill";
}

std::string display_date(std::string_view date) {
  if (date.size() > 1 && date.starts_with("D:")) date.remove_prefix(2);
  const auto piece = [&](std::size_t a, std::size_t b) -> std::string {
    if (date.size() < b || !boundary(date, a) || !boundary(date, b)) return "00";
    return std::string(date.substr(a, b - a));
  };
  std::string zone;
  if (date.size() > 14) {
    if (date[14] == 'Z')
      zone = " Z";
    else if (boundary(date, 14))
      zone = " " + std::string(date.substr(14));
  }
  return piece(0, 4) + "." + piece(4, 6) + "." + piece(6, 8) + " " + piece(8, 10) + ":" +
         piece(10, 12) + ":" + piece(12, 14) + zone;
}

}  // namespace folium_sign::pdf

// ---- The visible appearance ----

namespace folium_sign::pdf {
namespace {

constexpr std::size_t kMaxPoints = 300000;
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::uint64_t kMaxPixels = 16777216;
// The error table's templates spell these limits out.
static_assert(kMaxPoints == 300000 && kMaxSide == 8192 && kMaxPixels == 16 * 1024 * 1024);

SignError graphic_error(SignError::Kind kind, std::uint64_t n = 0, std::uint64_t m = 0) {
  return SignError::of(kind, {}, n, m);
}

// Where a graphic is drawn: its area and the margin around it.
struct Area {
  double gw = 0;
  double gh = 0;
  double m = 0;
};

struct Box {
  double left = 0;
  double bottom = 0;
  double width = 0;
  double height = 0;
};

std::expected<Box, SignError> bounds(const std::vector<folium_annot::Point>& points) {
  if (points.empty()) return std::unexpected(graphic_error(SignError::Kind::GraphicEmpty));
  double x0 = points[0][0], y0 = points[0][1], x1 = x0, y1 = y0;
  for (const auto& p : points) {
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
      return std::unexpected(graphic_error(SignError::Kind::GraphicNotANumber));
    x0 = std::min(x0, p[0]);
    y0 = std::min(y0, p[1]);
    x1 = std::max(x1, p[0]);
    y1 = std::max(y1, p[1]);
  }
  const double w = x1 - x0;
  const double h = y1 - y0;
  if (!std::isfinite(w) || !std::isfinite(h))
    return std::unexpected(graphic_error(SignError::Kind::GraphicTooLarge));
  return Box{x0, y0, w, h};
}

std::string point_text(const folium_annot::Point& p, const Box& b, double k, double ox, double oy) {
  return fmt((p[0] - b.left) * k + ox) + " " + fmt((p[1] - b.bottom) * k + oy);
}

std::expected<std::string, SignError> draw_strokes(const graphic::Strokes& g, const Area& a) {
  std::size_t count = 0;
  for (const auto& s : g.strokes) count += s.size();
  if (count > kMaxPoints)
    return std::unexpected(graphic_error(SignError::Kind::GraphicTooManyPoints, count));
  std::vector<std::vector<folium_annot::Point>> strokes;
  std::vector<std::vector<folium_annot::appearance::Segment>> segments;
  std::vector<folium_annot::Point> all;
  for (const auto& s : g.strokes) {
    std::vector<folium_annot::Point> pts;
    for (const auto& [x, y] : s) pts.push_back({x, y});
    auto segs = folium_annot::appearance::smooth_segments(pts);
    all.insert(all.end(), pts.begin(), pts.end());
    for (const auto& seg : segs) {
      all.push_back(seg.c1);
      all.push_back(seg.c2);
      all.push_back(seg.end);
    }
    strokes.push_back(std::move(pts));
    segments.push_back(std::move(segs));
  }
  auto box = bounds(all);
  if (!box) return std::unexpected(box.error());
  const double bw = std::max(box->width, 1e-9);
  const double bh = std::max(box->height, 1e-9);
  const double s0 = std::min(a.gw / bw, a.gh / bh);
  const double lw = std::min(4.0, std::max(0.3, 0.01 * s0));
  const double aw = std::max(a.gw - lw, 0.0);
  const double ah = std::max(a.gh - lw, 0.0);
  const double k = std::min(aw / bw, ah / bh);
  const double ox = (aw - box->width * k) / 2 + lw / 2 + a.m;
  const double oy = (ah - box->height * k) / 2 + lw / 2 + a.m;
  const auto pt = [&](const folium_annot::Point& p) { return point_text(p, *box, k, ox, oy); };
  std::string out = "q 0 G " + fmt(lw) + " w 1 J 1 j\n";
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    if (strokes[i].empty()) continue;
    out += pt(strokes[i][0]) + " m\n";
    if (segments[i].empty()) out += pt(strokes[i][0]) + " l\n";
    for (const auto& seg : segments[i])
      out += pt(seg.c1) + " " + pt(seg.c2) + " " + pt(seg.end) + " c\n";
    out += "S\n";
  }
  return out + "Q\n";
}

std::expected<std::string, SignError> draw_outline(const graphic::Outline& g, const Area& a) {
  std::size_t count = 0;
  bool encloses = false;
  for (const auto& o : g.outlines) {
    count += o.size();
    if (o.size() >= 3) encloses = true;
  }
  if (!encloses) return std::unexpected(graphic_error(SignError::Kind::GraphicNoOutline));
  if (count > kMaxPoints)
    return std::unexpected(graphic_error(SignError::Kind::GraphicTooManyPoints, count));
  std::vector<folium_annot::Point> all;
  for (const auto& o : g.outlines)
    if (o.size() >= 3)
      for (const auto& [x, y] : o) all.push_back({x, y});
  auto box = bounds(all);
  if (!box) return std::unexpected(box.error());
  const double bw = std::max(box->width, 1e-9);
  const double bh = std::max(box->height, 1e-9);
  const double k = std::min(a.gw / bw, a.gh / bh);
  const double ox = (a.gw - box->width * k) / 2 + a.m;
  const double oy = (a.gh - box->height * k) / 2 + a.m;
  std::string out = "q 0 g\n";
  for (const auto& o : g.outlines) {
    if (o.size() < 3) continue;
    for (std::size_t i = 0; i < o.size(); ++i)
      out += point_text({o[i].first, o[i].second}, *box, k, ox, oy) + (i == 0 ? " m\n" : " l\n");
    out += "h\n";
  }
  return out + "f*\nQ\n";
}

std::expected<std::pair<std::string, ObjRef>, SignError> draw_image(Document& doc,
                                                                    const graphic::Image& g,
                                                                    const Area& a) {
  if (g.width < 1 || g.height < 1 || g.width > kMaxSide || g.height > kMaxSide ||
      std::uint64_t{g.width} * g.height > kMaxPixels)
    return std::unexpected(graphic_error(SignError::Kind::GraphicImageTooLarge, g.width, g.height));
  const std::size_t pixels = std::size_t{g.width} * g.height;
  if (!g.rgba || g.rgba->size() != pixels * 4)
    return std::unexpected(graphic_error(SignError::Kind::GraphicPixels));
  const std::uint8_t* px = g.rgba->data();
  std::vector<std::uint8_t> rgb(pixels * 3);
  std::vector<std::uint8_t> alpha(pixels);
  bool opaque = true;
  for (std::size_t i = 0; i < pixels; ++i) {
    rgb[3 * i] = px[4 * i];
    rgb[3 * i + 1] = px[4 * i + 1];
    rgb[3 * i + 2] = px[4 * i + 2];
    alpha[i] = px[4 * i + 3];
    if (alpha[i] != 255) opaque = false;
  }
  const auto image_dict = [&](std::string_view space) {
    Dict d;
    d.set("Type", Object::name("XObject"));
    d.set("Subtype", Object::name("Image"));
    d.set("Width", static_cast<std::int64_t>(g.width));
    d.set("Height", static_cast<std::int64_t>(g.height));
    d.set("ColorSpace", Object::name(space));
    d.set("BitsPerComponent", 8);
    return d;
  };
  Dict image = image_dict("DeviceRGB");
  if (!opaque) image.set("SMask", doc.add(Object(Stream::flate(image_dict("DeviceGray"), alpha))));
  const ObjRef ref = doc.add(Object(Stream::flate(std::move(image), rgb)));
  const double k = std::min(a.gw / std::max<double>(g.width, 1e-9),
                            a.gh / std::max<double>(g.height, 1e-9));
  const double dw = g.width * k;
  const double dh = g.height * k;
  const double x = (a.gw - dw) / 2 + a.m;
  const double y = (a.gh - dh) / 2 + a.m;
  return std::pair{"q " + fmt(dw) + " 0 0 " + fmt(dh) + " " + fmt(x) + " " + fmt(y) +
                       " cm /Im1 Do Q\n",
                   ref};
}

bool shown(const std::optional<std::string>& text, bool flag) {
  return flag && text && !text->empty();
}

void text_line(std::string& out, double size, double x, double y, std::string_view line) {
  out += "/Helv " + fmt(size) + " Tf 1 0 0 1 " + fmt(x) + " " + fmt(y) + " Tm " +
         folium_fonts::literal(folium_fonts::win_ansi(line)) + " Tj\n";
}

}  // namespace

std::expected<Stream, SignError> appearance(Document& doc, const std::array<double, 4>& rect,
                                            std::string_view signer_name,
                                            const x509::Certificate& certificate,
                                            const SignOptions& options) {
  const std::string subject = certificate.subject.display();
  const double w = std::max(rect[2] - rect[0], 0.0);
  const double h = std::max(rect[3] - rect[1], 0.0);
  std::string content;
  std::optional<ObjRef> image;
  if (w > 1 && h > 1) {
    struct Shown {
      std::string_view text;
      std::string_view name;
    };
    std::vector<Shown> checked;
    if (options.show_name && !signer_name.empty()) checked.push_back({signer_name, "the signer's name"});
    if (options.show_subject && !subject.empty())
      checked.push_back({subject, "the certificate's subject"});
    if (shown(options.reason, options.show_reason)) checked.push_back({*options.reason, "the reason"});
    if (shown(options.location, options.show_location))
      checked.push_back({*options.location, "the location"});
    for (const auto& c : checked) {
      if (auto bad = folium_fonts::first_undrawable(c.text)) {
        const std::string place = std::string(c.name) + " of the visible signature";
        return std::unexpected(SignError::unsupported(
            folium_fonts::undrawable_message(*bad, place) +
            "; sign without a visible appearance, or leave " + std::string(c.name) + " out of it"));
      }
    }
    const auto label = [&](const std::string& l) { return options.show_labels ? l : std::string(); };
    std::vector<std::string> lines;
    if (options.show_name) {
      lines.push_back(label(options.labels.signed_by));
      lines.emplace_back(signer_name);
    }
    if (options.show_subject) lines.push_back(label(options.labels.subject) + subject);
    if (shown(options.reason, options.show_reason))
      lines.push_back(label(options.labels.reason) + *options.reason);
    if (shown(options.location, options.show_location))
      lines.push_back(label(options.labels.location) + *options.location);
    if (options.show_date) lines.push_back(label(options.labels.date) + display_date(options.date));
    std::erase_if(lines, [](const std::string& l) { return l.empty(); });
    const std::size_t n = lines.size();
    const double m = std::min(6.0, std::max(1.0, 0.06 * h));
    const bool has_graphic = options.graphic.has_value();
    double text_x = m;
    double text_w = std::max(w - 2 * m, 1.0);
    double graphic_w = w;
    if ((!has_graphic && options.show_name) || (has_graphic && n > 0)) {
      text_x = 0.5 * w + m;
      text_w = std::max(0.5 * w - 2 * m, 1.0);
      graphic_w = 0.5 * w;
    }
    if (has_graphic) {
      const Area area{std::max(graphic_w - 2 * m, 0.0), std::max(h - 2 * m, 0.0), m};
      if (const auto* s = std::get_if<graphic::Strokes>(&*options.graphic)) {
        auto drawn = draw_strokes(*s, area);
        if (!drawn) return std::unexpected(drawn.error());
        content += *drawn;
      } else if (const auto* o = std::get_if<graphic::Outline>(&*options.graphic)) {
        auto drawn = draw_outline(*o, area);
        if (!drawn) return std::unexpected(drawn.error());
        content += *drawn;
      } else {
        auto drawn = draw_image(doc, std::get<graphic::Image>(*options.graphic), area);
        if (!drawn) return std::unexpected(drawn.error());
        content += drawn->first;
        image = drawn->second;
      }
    }
    content += "BT\n0 g\n";
    if (!has_graphic && options.show_name) {
      const double aw = std::max(0.5 * w - 2 * m, 1.0);
      const double nw = folium_fonts::standard_text_width("Helvetica", signer_name, 1);
      const double s = std::max(4.0, std::min({aw / std::max(nw, 0.01), 0.4 * h, 36.0}));
      const auto name_lines = folium_fonts::wrap(signer_name, s, aw);
      const double k = static_cast<double>(name_lines.size());
      double y = (h + 1.1 * s * k) / 2 - 0.85 * s;
      for (const auto& l : name_lines) {
        text_line(content, s, m, y, l);
        y -= 1.1 * s;
      }
    }
    double s = std::min(h / (static_cast<double>(std::max<std::size_t>(n, 1)) * 1.15), 12.0);
    std::vector<std::string> wrapped;
    for (;;) {
      wrapped.clear();
      for (const auto& l : lines) {
        auto parts = folium_fonts::wrap(l, s, text_w);
        wrapped.insert(wrapped.end(), parts.begin(), parts.end());
      }
      if (s <= 3 || static_cast<double>(wrapped.size()) * s * 1.15 <= h - 2 * m) break;
      s *= 0.9;
    }
    double y = (h - m) - 0.9 * s;
    for (const auto& l : wrapped) {
      text_line(content, s, text_x, y, l);
      y -= 1.15 * s;
    }
    content += "ET\n";
  }
  Dict font;
  font.set("Type", Object::name("Font"));
  font.set("Subtype", Object::name("Type1"));
  font.set("BaseFont", Object::name("Helvetica"));
  font.set("Encoding", Object::name("WinAnsiEncoding"));
  Dict fonts;
  fonts.set("Helv", std::move(font));
  Dict resources;
  resources.set("Font", std::move(fonts));
  if (image) {
    Dict xobjects;
    xobjects.set("Im1", *image);
    resources.set("XObject", std::move(xobjects));
  }
  Dict d;
  d.set("Type", Object::name("XObject"));
  d.set("Subtype", Object::name("Form"));
  d.set("BBox", Array{Object(0.0), Object(0.0), Object(w), Object(h)});
  d.set("Resources", std::move(resources));
  return Stream::flate(std::move(d), content);
}

}  // namespace folium_sign::pdf

// ---- Signing ----

namespace folium_sign::pdf {
namespace {

constexpr std::string_view kByteRangePlaceholder = "0 1111111111 2222222222 3333333333";
constexpr std::uint64_t kStampTag = 0x5354414D5057454Cull;  // "STAMPWEL"

bool has_text(const std::optional<std::string>& t) {
  return t && !folium_cos::utf8::trim_white_space(*t).empty();
}

std::size_t find_once(std::span<const std::uint8_t> bytes, std::string_view needle,
                      std::size_t& count) {
  const std::string_view hay(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t at = std::string_view::npos;
  count = 0;
  for (std::size_t i = hay.find(needle); i != std::string_view::npos;
       i = hay.find(needle, i + 1)) {
    if (count++ == 0) at = i;
  }
  return at;
}

// The permission checks of an encrypted document opened without its permissions password.
std::optional<SignError> refused_by_permissions(const Document& doc, const SignOptions& options) {
  if (!doc.security || !doc.security->restricted()) return std::nullopt;
  const auto p = static_cast<std::uint32_t>(doc.security->permissions());
  if (options.field) {
    if ((p & 0x20) == 0 && (p & 0x100) == 0)
      return SignError::of(SignError::Kind::FieldSigningForbidden);
  } else if ((p & 0x08) == 0 || (p & 0x20) == 0) {
    return SignError::of(SignError::Kind::NewFieldForbidden);
  }
  if (options.certify && (p & 0x08) == 0) return SignError::of(SignError::Kind::CertifyForbidden);
  return std::nullopt;
}

Object text_string(std::string_view t) { return Object(PdfString::text(t)); }

}  // namespace

std::expected<Placeholders, SignError> locate(std::span<const std::uint8_t> written,
                                              std::size_t contents_length) {
  std::size_t count = 0;
  const std::size_t p = find_once(written, kByteRangePlaceholder, count);
  if (count != 1) return std::unexpected(SignError::of(SignError::Kind::ByteRangeMissing));
  const std::string_view hay(reinterpret_cast<const char*>(written.data()), written.size());
  std::size_t q = std::string_view::npos;
  if (p >= 3) q = hay.rfind("obj", p - 3);
  if (q == std::string_view::npos)
    return std::unexpected(SignError::of(SignError::Kind::SignatureObjectMissing));
  const std::size_t e = hay.find("endobj", p);
  if (e == std::string_view::npos)
    return std::unexpected(SignError::of(SignError::Kind::SignatureObjectUnterminated));
  const std::string placeholder = "<" + std::string(2 * contents_length, '0') + ">";
  const std::size_t start = hay.substr(q, e - q).find(placeholder);
  if (start == std::string_view::npos)
    return std::unexpected(SignError::of(SignError::Kind::ContentsMissing));
  return Placeholders{p, q + start, q + start + placeholder.size()};
}

namespace {


// One signature on its way into a copy of the document: what each stage hands on.
struct Signing {
  using Step = std::expected<void, SignError>;
  using Signed = std::expected<std::vector<std::uint8_t>, SignError>;

  Document doc;
  const pkcs12::DigitalId& id;
  const SignOptions& options;
  const TimestampTransport* timestamps;
  ObjRef root{};
  // The bytes kept for the signature's Contents.
  std::size_t length = 0;
  keys::DigestAlg alg = keys::DigestAlg::Sha256;
  std::string signer_name;
  ObjRef s{};  // the signature dictionary
  ObjRef widget{};
  std::array<double, 4> box{0, 0, 0, 0};

  // Changes the dictionary `target` in the update; a failure comes back as the signing's.
  template <class Change>
  Step update(ObjRef target, Change&& change) {
    auto done = doc.update_dict(target.num, target.gen, std::forward<Change>(change));
    if (!done) return std::unexpected(SignError(done.error()));
    return {};
  }

  Step find_root() {
    const Object* root_entry = doc.trailer.get("Root");
    if (!root_entry || !root_entry->as_ref())
      return std::unexpected(SignError::of(SignError::Kind::NoCatalog));
    root = *root_entry->as_ref();
    return {};
  }

  // The signature dictionary, with room for the signature and the byte range to come.
  void add_signature() {
    length = id.certificate.der.size() + 8192;
    for (const auto& c : id.chain) length += c.der.size();
    if (timestamps) length += 16384;
    alg = std::holds_alternative<keys::PublicKey::P384>(id.key.public_key.value) ? keys::DigestAlg::Sha384
                                                                                 : keys::DigestAlg::Sha256;
    signer_name = id.certificate.subject.display_name();

    Dict sig;
    sig.set("Type", Object::name("Sig"));
    sig.set("Filter", Object::name("Adobe.PPKLite"));
    sig.set("SubFilter", Object::name("ETSI.CAdES.detached"));
    sig.set("ByteRange", Array{Object(0), Object(1111111111), Object(2222222222), Object(3333333333)});
    sig.set("Contents", Object(PdfString{std::string(length, '\0'), true}));
    sig.set("M", Object(PdfString{options.date, false}));
    sig.set("Name", text_string(signer_name));
    if (has_text(options.reason)) sig.set("Reason", text_string(*options.reason));
    if (has_text(options.location)) sig.set("Location", text_string(*options.location));
    if (has_text(options.contact_info)) sig.set("ContactInfo", text_string(*options.contact_info));
    Dict app;
    app.set("Name", Object::name("Folium"));
    Dict build;
    build.set("App", std::move(app));
    sig.set("Prop_Build", std::move(build));
    if (options.certify) {
      Dict params;
      params.set("Type", Object::name("TransformParams"));
      params.set("P", options.certify_level == 0 ? 1 : std::min<int>(options.certify_level, 3));
      params.set("V", Object::name("1.2"));
      Dict reference;
      reference.set("Type", Object::name("SigRef"));
      reference.set("TransformMethod", Object::name("DocMDP"));
      reference.set("TransformParams", std::move(params));
      sig.set("Reference", Array{Object(std::move(reference))});
    }
    s = doc.add(std::move(sig));
  }

  Step certify() {
    if (!options.certify) return {};
    return update(root, [&](Dict& catalog) {
      Dict perms;
      perms.set("DocMDP", s);
      catalog.set("Perms", std::move(perms));
    });
  }

  // A new signature field on the chosen page, listed in its annotations and in the form.
  Step new_field(const std::vector<ObjRef>& pages) {
    if (options.page >= pages.size())
      return std::unexpected(SignError::of(SignError::Kind::NoPage, {}, options.page));
    std::set<std::string> taken;
    for (const auto& f : sig_fields(doc)) taken.insert(f.name);
    std::string name;
    if (options.new_field_name) {
      name = *options.new_field_name;
    } else {
      for (std::size_t n = 1;; ++n) {
        name = "Signature" + std::to_string(n);
        if (!taken.contains(name)) break;
      }
    }
    const ObjRef page = pages[options.page];
    if (options.rect) box = *options.rect;
    Dict field;
    field.set("Type", Object::name("Annot"));
    field.set("Subtype", Object::name("Widget"));
    field.set("FT", Object::name("Sig"));
    field.set("T", text_string(name));
    field.set("V", s);
    field.set("Rect", Array{Object(box[0]), Object(box[1]), Object(box[2]), Object(box[3])});
    field.set("P", page);
    field.set("F", 132);
    widget = doc.add(std::move(field));
    if (auto listed = list_on_page(page); !listed) return listed;
    return list_in_form();
  }

  Step list_on_page(const ObjRef& page) {
    const auto page_object = doc.get(page.num);
    const Dict page_dict = page_object->dict_view() ? *page_object->dict_view() : Dict{};
    const Object* annots = page_dict.get("Annots");
    std::optional<Array> direct;
    if (annots && annots->as_ref()) {
      const ObjRef list_ref = *annots->as_ref();
      const auto list = doc.get(list_ref.num);
      Array updated = list->as_array() ? *list->as_array() : Array{};
      updated.push_back(widget);
      doc.set(list_ref.num, list_ref.gen, Object(std::move(updated)));
    } else {
      direct = annots && annots->as_array() ? *annots->as_array() : Array{};
      direct->push_back(widget);
    }
    if (direct) return update(page, [&](Dict& d) { d.set("Annots", *direct); });
    return {};
  }

  Step list_in_form() {
    const auto catalog_object = doc.get(root.num);
    const Dict catalog = catalog_object->dict_view() ? *catalog_object->dict_view() : Dict{};
    const Object* form_entry = catalog.get("AcroForm");
    std::optional<ObjRef> form_ref;
    Dict form;
    if (form_entry && form_entry->as_ref()) {
      form_ref = form_entry->as_ref();
      const auto target = doc.get(form_ref->num);
      if (const Dict* d = target->dict_view()) form = *d;
    } else if (form_entry && form_entry->as_dict()) {
      form = *form_entry->as_dict();
    }
    Array fields;
    if (const Object* old = form.get("Fields")) {
      const auto list = doc.resolve(*old);
      if (const Array* a = list->as_array()) fields = *a;
    }
    fields.push_back(widget);
    form.set("Fields", std::move(fields));
    form.set("SigFlags", 3);
    if (!form_ref) return update(root, [&](Dict& d) { d.set("AcroForm", std::move(form)); });
    doc.set(form_ref->num, form_ref->gen, Object(std::move(form)));
    return {};
  }

  // The named empty signature field takes the signature.
  Step existing_field() {
    const auto all = sig_fields(doc);
    const auto found = std::ranges::find_if(all, [&](const Field& f) { return f.name == *options.field; });
    if (found == all.end())
      return std::unexpected(SignError::of(SignError::Kind::NoSignatureField, *options.field));
    if (Field::signature(found->dict, doc))
      return std::unexpected(SignError::of(SignError::Kind::FieldSigned, *options.field));
    if (Field::has_foreign_value(found->dict, doc))
      return std::unexpected(SignError::of(SignError::Kind::FieldNotSignature, *options.field));
    if (!found->reference) return std::unexpected(SignError::of(SignError::Kind::FieldNotIndirect));
    if (auto valued = update(*found->reference, [&](Dict& d) { d.set("V", s); }); !valued)
      return valued;
    if (found->widgets.empty())
      return std::unexpected(SignError::of(SignError::Kind::FieldNoWidget));
    const auto& [widget_ref, widget_dict] = found->widgets.front();
    widget = widget_ref.value_or(*found->reference);
    if (auto r = nums(doc, widget_dict, "Rect"); r && r->size() == 4) {
      box = {std::min((*r)[0], (*r)[2]), std::min((*r)[1], (*r)[3]), std::max((*r)[0], (*r)[2]),
             std::max((*r)[1], (*r)[3])};
    }
    auto flagged = update(root, [](Dict& d) {
      if (Object* form = d.get_mut("AcroForm"))
        if (Dict* fd = form->as_dict_mut()) fd->set("SigFlags", 3);
    });
    if (!flagged) return flagged;
    const auto catalog_object = doc.get(root.num);
    if (const Dict* catalog = catalog_object->dict_view()) {
      if (const Object* form = catalog->get("AcroForm"); form && form->as_ref()) {
        return update(*form->as_ref(), [](Dict& d) { d.set("SigFlags", 3); });
      }
    }
    return {};
  }

  Step draw() {
    auto drawn = appearance(doc, box, signer_name, id.certificate, options);
    if (!drawn) return std::unexpected(drawn.error());
    const ObjRef a = doc.add(Object(std::move(*drawn)));
    return update(widget, [&](Dict& d) {
      Dict ap;
      ap.set("N", a);
      d.set("AP", std::move(ap));
    });
  }

  // The update written with its byte range in place, and the signature over the bytes
  // around the Contents put into them.
  Signed write_signed() {
    folium_cos::writer::WriteOptions write;
    if (!options.date.empty()) write.mod_date = options.date;
    write.tag = kStampTag;
    write.object_streams = false;
    auto written = folium_cos::writer::write_incremental(doc, write);
    if (!written) return std::unexpected(SignError(written.error()));
    std::vector<std::uint8_t>& bytes = *written;

    auto at = locate(bytes, length);
    if (!at) return std::unexpected(at.error());
    const std::string range = "0 " + std::to_string(at->start) + " " + std::to_string(at->end) + " " +
                              std::to_string(bytes.size() - at->end);
    if (range.size() > kByteRangePlaceholder.size())
      return std::unexpected(SignError::of(SignError::Kind::TooLarge));
    std::string padded = range;
    padded.resize(kByteRangePlaceholder.size(), ' ');
    std::ranges::copy(padded, bytes.begin() + static_cast<std::ptrdiff_t>(at->byte_range));

    auto signature = signature_over(bytes, *at);
    if (!signature) return std::unexpected(signature.error());
    if (signature->size() > length)
      return std::unexpected(SignError::of(SignError::Kind::DoesNotFit));
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t out = at->start + 1;
    for (const std::uint8_t b : *signature) {
      bytes[out++] = static_cast<std::uint8_t>(kHex[b >> 4]);
      bytes[out++] = static_cast<std::uint8_t>(kHex[b & 15]);
    }
    return std::move(bytes);
  }

  // The CMS signature of the signed bytes, with a time-stamp token when there is a service.
  Signed signature_over(const std::vector<std::uint8_t>& bytes, const Placeholders& at) const {
    const std::span<const std::uint8_t> all(bytes);
    auto digest = keys::digest(alg, {all.subspan(0, at.start), all.subspan(at.end)});
    if (!digest) return std::unexpected(digest.error());
    auto signature = cms::build(id.key, id.certificate, id.chain, alg, *digest);
    if (!signature) return std::unexpected(signature.error());
    if (!timestamps) return signature;
    auto parsed = cms::SignedData::parse(*signature);
    if (!parsed) return std::unexpected(parsed.error());
    auto imprint = keys::digest(keys::DigestAlg::Sha256, {parsed->signer.signature});
    if (!imprint) return std::unexpected(imprint.error());
    auto query = timestamp::TimestampQuery::make(keys::DigestAlg::Sha256, std::move(*imprint));
    if (!query) return std::unexpected(query.error());
    auto request = query->encode();
    if (!request) return std::unexpected(request.error());
    auto response = timestamps->send(*request);
    if (!response) return std::unexpected(response.error());
    auto token = timestamp::parse_response(*response, *query);
    if (!token) return std::unexpected(token.error());
    auto stamped = cms::attach_timestamp_token(*signature, token->der);
    if (!stamped) return std::unexpected(stamped.error());
    return stamped;
  }
};

}  // namespace

std::expected<std::vector<std::uint8_t>, SignError> sign_inner(const Document& store,
                                                               const pkcs12::DigitalId& id,
                                                               const SignOptions& options,
                                                               const TimestampTransport* timestamps) {
  if (store.security_changed)
    return std::unexpected(SignError::of(SignError::Kind::SecurityUnsaved));
  // A signature dated outside its certificate's validity would be judged invalid by every
  // reader: it is refused before anything is written.
  if (const auto at = der::Time::from_pdf(options.date); at && !id.certificate.valid_at(*at))
    return std::unexpected(SignError::of(
        SignError::Kind::CertificateNotValid, {},
        static_cast<std::uint64_t>(id.certificate.not_before.unix_seconds()),
        static_cast<std::uint64_t>(id.certificate.not_after.unix_seconds())));
  if (auto refusal = refused_by_permissions(store, options)) return std::unexpected(*refusal);
  // A further signature would break a certification that permits no changes, so the
  // certifier's promise is kept rather than a signature written that every reader rejects.
  if (certification_level(store) == 1)
    return std::unexpected(SignError::of(SignError::Kind::CertifiedNoChanges));
  Signing signing{store.clone(), id, options, timestamps};
  if (auto done = signing.find_root(); !done) return std::unexpected(done.error());
  signing.add_signature();
  if (auto done = signing.certify(); !done) return std::unexpected(done.error());
  auto pages = folium_annot::page_refs(signing.doc);
  // The annotation layer refuses a catalog without a page tree, which is a kind of the
  // signing error's own; an object-layer failure below it is kept whole.
  if (!pages)
    return std::unexpected(pages.error().kind() == folium_annot::AnnotErrorKind::Cos
                               ? SignError(pages.error().cos)
                               : SignError::of(SignError::Kind::PageTree));
  if (auto done = options.field ? signing.existing_field() : signing.new_field(*pages); !done)
    return std::unexpected(done.error());
  if (auto done = signing.draw(); !done) return std::unexpected(done.error());
  return signing.write_signed();
}

std::expected<std::vector<std::uint8_t>, SignError> sign(const Document& store,
                                                         const pkcs12::DigitalId& id,
                                                         const SignOptions& options) {
  return sign_inner(store, id, options, nullptr);
}

}  // namespace folium_sign::pdf
