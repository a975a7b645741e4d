// The building operations of a layout run: pushing items under the caps, keep-whole ranges,
// warnings kept once, unique widget names and inherited style contexts; and the drawing
// primitives every drawing step shares: text set into a box (shrunk to fit), captions and
// their room, embedded field references, borders and pictures.

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/fonts/win_ansi.hpp"
#include "folium/xfa/image.hpp"
#include "folium/xfa/layout.hpp"
#include "layout_internal.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::layout {
// Everything drawn here ends in push, which counts it and appends it to the last page. Text goes
// through draw_value_text, which has embedded names resolved, picks a scale, lays out the
// paragraphs and hands the spans to push_block; pictures and borders push their items directly.
// Styles come down the tree as copies of Ctx with each node's own settings laid over them, so a
// change does not reach the parent. Free functions at the end turn template values into widget
// borders, click actions and date formats.
std::string value_text(const model::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* r = std::get_if<model::RichText>(&v)) return r->plain();
  return {};
}

// The names a, b, a, a give 0, 0, 1, 2. The map's keys are views into the nodes' own names, so it
// must not outlive the list.
std::vector<std::size_t> same_name_indices(const std::vector<model::Node>& nodes) {
  std::vector<std::size_t> out(nodes.size(), 0);
  std::unordered_map<std::string_view, std::size_t> seen;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto& name = nodes[i].common().name;
    if (name) out[i] = seen[*name]++;
  }
  return out;
}

namespace {
bool caption_empty(const model::Value& v);

// A node's own font settings over the inherited ones.
void overlay(Style& s, const model::Font& f) {
  s.typeface = f.typeface.value_or(s.typeface);
  s.size = f.size.value_or(s.size);
  s.color = f.color.value_or(s.color);
  s.bold = f.bold.value_or(s.bold);
  s.italic = f.italic.value_or(s.italic);
  s.underline = f.underline.value_or(s.underline);
}

// A node's own paragraph settings over the inherited ones, in a context's style or in the
// settings handed to the text layout (both name them alike).
template <class Settings>
void overlay(Settings& s, const model::Para& p) {
  if (p.line_height) s.line_height = p.line_height;
  if (p.margin_left) s.margin_left = *p.margin_left;
  if (p.margin_right) s.margin_right = *p.margin_right;
  if (p.space_above) s.space_above = *p.space_above;
  if (p.space_below) s.space_below = *p.space_below;
  if (p.text_indent) s.text_indent = *p.text_indent;
  if (p.v_align) s.v_align = *p.v_align;
  if (p.h_align) s.h_align = *p.h_align;
}
}  // namespace

std::pair<double, double> extent(const Item& item) {
  struct V {
    std::pair<double, double> operator()(const items::Rect& r) const { return {r.y, r.y + r.h}; }
    std::pair<double, double> operator()(const items::Image& r) const { return {r.y, r.y + r.h}; }
    std::pair<double, double> operator()(const items::Text& t) const {
      // y is the baseline, with 0.8 of the size counted above and 0.2 below: size 10 at y 100
      // spans 92 to 102.
      return {t.y - 0.8 * t.style.size, t.y + 0.2 * t.style.size};
    }
    std::pair<double, double> operator()(const items::WidgetRef& w) const {
      return {w.widget->y, w.widget->y + w.widget->h};
    }
    std::pair<double, double> operator()(const items::Line& l) const {
      return {std::min(l.y1, l.y2), std::max(l.y1, l.y2)};
    }
  };
  return std::visit(V{}, item);
}

Ctx Ctx::child(const Ctx& parent, const model::Common& node) {
  Ctx c = parent;
  overlay(c, node.font);
  overlay(c, node.para);
  return c;
}

// Under form[0], a node named row with index 2 gets form[0].row[2]. An unnamed node adds no step,
// so its children continue the parent's path.
Ctx Ctx::with_som(const Ctx& parent, const model::Common& node, std::size_t index) {
  Ctx c = child(parent, node);
  if (node.name) {
    if (!c.som.empty()) c.som += '.';
    c.som += *node.name + "[" + std::to_string(index) + "]";
  }
  return c;
}

text::ParaSettings Ctx::para() const {
  // Passed by position, so the order must follow that of text::ParaSettings.
  return text::ParaSettings{line_height, margin_left, margin_right, space_above,
                            space_below, text_indent, v_align,     h_align};
}

TextStyle style_of(const Style& s) {
  return TextStyle{std::clamp(s.size, 1.0, 300.0), s.color, text::Family::of(s.typeface),
                   s.bold, s.italic, s.underline};
}

TextStyle Ctx::text_style() const { return style_of(*this); }

Layouter::Layouter(const model::Template& form, const data::DataNode* data_root)
    : template_(form), data(data_root) {}

Done Layouter::push(Item item) {
  if (work > kMaxWork) return std::unexpected(refusal(XfaReasonKind::LayoutTooDeep));
  // The count covers the whole run and goes up even when there is no page yet, in which case the
  // item itself is dropped. Pieces handed out by cut_block are not counted again.
  if (++item_count > kMaxItems) return std::unexpected(refusal(XfaReasonKind::LayoutTooManyObjects));
  if (!pages.empty()) pages.back().items.push_back(std::move(item));
  return {};
}

// Call it after the unit has been drawn, with the list size from before as first. The range is
// half-open and holds indices, so it is valid only while the page's list keeps its order.
void Layouter::keep_whole(std::size_t first, double y, double h) {
  if (!pages.empty() && pages.back().items.size() > first)
    keep_ranges.push_back(KeepRange{first, pages.back().items.size(), y, y + h});
}

void Layouter::warn_once(std::string_view message) {
  if (warned.insert(std::string(message)).second && warnings.size() < kMaxWarnings)
    warnings.emplace_back(message);
}

// Counting is by cleaned name: a.b and then a_b share one count and come out as a_b and a_b_2. A
// name with nothing left becomes field.
std::string Layouter::unique_name(std::string_view raw) {
  std::string cleaned;
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7F) continue;
    cleaned.push_back(c == '.' ? '_' : static_cast<char>(c));
  }
  // C1 controls are two bytes in UTF-8: C2 80 to C2 9F.
  std::string out;
  for (std::size_t i = 0; i < cleaned.size(); ++i) {
    const auto c = static_cast<unsigned char>(cleaned[i]);
    const auto n = i + 1 < cleaned.size() ? static_cast<unsigned char>(cleaned[i + 1]) : 0;
    if (c == 0xC2 && n >= 0x80 && n <= 0x9F) {
      ++i;
      continue;
    }
    out.push_back(cleaned[i]);
  }
  std::string name(text::trim(out));
  if (name.empty()) name = "field";
  const std::size_t uses = ++names[name];
  return uses == 1 ? name : name + "_" + std::to_string(uses);
}

// Page roles are looked up before field values. The page count is unknown until the run ends, so a
// mark is returned that layout() later replaces; text is therefore measured with the mark, not the
// number. A name found nowhere gives an empty string.
std::string Layouter::embed(std::string_view name) const {
  for (const auto& [id, role] : template_.page_roles) {
    if (id != name) continue;
    if (role == model::PageRole::PageCount) return std::string(kPageCountMark);
    return std::to_string(pages.size());
  }
  const auto it = values.find(std::string(name));
  return it == values.end() ? std::string() : it->second;
}

text::Resolver Layouter::resolver() const {
  // Captures this, so the resolver must not outlive the layouter.
  return [this](std::string_view name) { return embed(name); };
}

Done Layouter::push_block(const std::vector<text::Span>& spans) {
  for (const auto& s : spans) {
    if (s.style.underline) {
      const double w = text::width(s.text, s.style);
      // At size 10 the line lies 1 below the baseline and is 0.6 thick; under size 5 the thickness
      // stays at 0.3.
      const double y = s.y + 0.1 * s.style.size;
      if (auto r = push(items::Line{s.x, y, s.x + w, y, std::max(0.3, 0.06 * s.style.size),
                                    s.style.color, false});
          !r)
        return r;
    }
    // A blank span gives no text item, but its underline above is kept.
    if (!text::trim(s.text).empty()) {
      if (auto r = push(items::Text{s.text, s.style, s.x, s.y}); !r) return r;
    }
  }
  return {};
}

Done Layouter::draw_border(const model::Border& border, const model::Rect& r) {
  if (border.presence != model::Presence::Visible) return {};
  if (border.fill) {
    if (auto d = push(items::Rect{r.x, r.y, r.w, r.h, *border.fill}); !d) return d;
  }
  const model::Edge* edges[] = {&border.top, &border.right, &border.bottom, &border.left};
  for (int i = 0; i < 4; ++i) {
    const auto& e = *edges[i];
    if (e.presence != model::Presence::Visible || !(e.thickness > 0)) continue;
    const double w = std::clamp(e.thickness, 0.1, 20.0);
    // Lines are set in by half their width so the stroke stays inside r: a top edge of width 2 at
    // y 100 runs along 101 and covers 100 to 102.
    const double half = w / 2;
    items::Line line;
    switch (i) {
      case 0: line = {r.x, r.y + half, r.x + r.w, r.y + half}; break;
      case 1: line = {r.x + r.w - half, r.y, r.x + r.w - half, r.y + r.h}; break;
      case 2: line = {r.x, r.y + r.h - half, r.x + r.w, r.y + r.h - half}; break;
      default: line = {r.x + half, r.y, r.x + half, r.y + r.h}; break;
    }
    line.width = w;
    line.color = e.stroke == model::Stroke::Relief ? model::Color{0.55, 0.55, 0.55} : e.color;
    line.dashed = e.stroke == model::Stroke::Dashed || e.stroke == model::Stroke::Dotted;
    if (auto d = push(line); !d) return d;
  }
  return {};
}

Done Layouter::draw_image(const std::vector<std::uint8_t>& bytes, std::string_view content_type,
                          model::Rect r) {
  const std::uint64_t n = bytes.size();
  // The running total stops at the largest value instead of wrapping round to a small one, which
  // would slip under the cap. A picture drawn twice counts twice.
  picture_bytes = n > std::numeric_limits<std::uint64_t>::max() - picture_bytes
                      ? std::numeric_limits<std::uint64_t>::max()
                      : picture_bytes + n;
  if (picture_bytes > kMaxPictureBytes)
    return std::unexpected(refusal(XfaReasonKind::PicturesTooLarge));
  if (const auto size = image::header_size(bytes)) {
    const double pw = size->first, ph = size->second;
    if (size->first <= image::kMaxSide && size->second <= image::kMaxSide &&
        std::uint64_t{size->first} * size->second <= image::kMaxPixels && r.w > 0 && r.h > 0) {
      const double sw = r.w / pw, sh = r.h / ph;
      // The smaller scale fits both ways and keeps the proportions: 200 by 100 in a box of 100 by
      // 100 gives 100 by 50, set at the box's top left corner.
      const double s = std::isnan(sh) ? sw : std::min(sw, sh);
      r.w = s * pw;
      r.h = std::max(0.0, s * ph);
    }
  }
  return push(items::Image{std::string(content_type),
                           std::make_shared<const std::vector<std::uint8_t>>(bytes), r.x, r.y,
                           r.w, r.h});
}

Done Layouter::draw_value_text(const model::Value& value, const model::Rect& r,
                               const Style& font, const text::ParaSettings& para) {
  std::vector<model::Paragraph> paragraphs;
  if (const auto* s = std::get_if<std::string>(&value)) {
    paragraphs = text::plain(*s);
  } else if (const auto* rich = std::get_if<model::RichText>(&value)) {
    paragraphs = rich->paragraphs;
  } else {
    return {};
  }
  const TextStyle style = style_of(font);
  const auto resolve = resolver();
  double s = 1;
  // Text is shrunk only in a box at least 4 high, and an overrun of up to 1 is tolerated.
  if (r.h >= 4 && text::measure_height(paragraphs, r.w, para, style, resolve) > r.h + 1) {
    // Used when none of the steps below fits; the text may then still run past the box.
    s = 0.7;
    for (double f : {0.95, 0.9, 0.85, 0.8, 0.75}) {
      // Instead of smaller type, a larger box is tried: for 0.8, a box of 100 by 20 is measured as
      // 125 by 25, so that line breaks come out as they will after scaling.
      if (text::measure_height(paragraphs, r.w / f, para, style, resolve) <= r.h / f + 1) {
        s = f;
        break;
      }
    }
  }
  auto laid = text::layout(paragraphs, model::Rect{r.x, r.y, r.w / s, std::max(0.0, r.h / s)},
                           para, style, resolve);
  if (s < 1) {
    // Scaled back about the box's top left corner: at 0.8, a span 50 to the right of it ends up 40
    // to the right.
    for (auto& span : laid.spans) {
      span.x = r.x + (span.x - r.x) * s;
      span.y = r.y + (span.y - r.y) * s;
      span.style.size *= s;
    }
  }
  return push_block(laid.spans);
}

Style caption_font(const model::Caption& c, const Ctx& ctx) {
  Style s = ctx;
  overlay(s, c.font);
  return s;
}

text::ParaSettings caption_para(const model::Caption& c, const Ctx& ctx) {
  text::ParaSettings p = ctx.para();
  overlay(p, c.para);
  return p;
}

namespace {
bool caption_empty(const model::Value& v) {
  if (std::holds_alternative<model::NoValue>(v)) return true;
  if (const auto* s = std::get_if<std::string>(&v)) return text::trim(*s).empty();
  if (const auto* r = std::get_if<model::RichText>(&v)) {
    // An embed counts as content without being resolved, even if its value turns out blank.
    for (const auto& p : r->paragraphs)
      for (const auto& run : p.runs)
        if (run.embed || !text::trim(run.text).empty()) return false;
    return true;
  }
  return false;
}
}  // namespace

std::optional<std::pair<model::Placement, double>> Layouter::caption_reserve(
    const model::Field& field, double width, const Ctx& ctx) {
  if (!field.caption || field.ui == model::UiKind::Button) return std::nullopt;
  const auto& c = *field.caption;
  if (c.presence == model::Presence::Hidden || c.presence == model::Presence::Inactive)
    return std::nullopt;
  // An explicit reserve holds its room even for a blank caption.
  if (!c.reserve && caption_empty(c.value)) return std::nullopt;
  const auto place = c.placement == model::Placement::Inline ? model::Placement::Left : c.placement;
  if (c.reserve) return std::pair{place, *c.reserve};
  const TextStyle style = style_of(caption_font(c, ctx));
  if (place == model::Placement::Left || place == model::Placement::Right) {
    const double w = text::width(value_text(c.value), style);
    // Measured as one unwrapped line plus 2, held to 60 percent of the field: at width 100, a
    // caption of 70 gets 60. A width that is not a number sets no bound.
    return std::pair{place, std::isnan(width) ? w + 2 : std::min(w + 2, 0.6 * width)};
  }
  const auto* rich = std::get_if<model::RichText>(&c.value);
  const auto paragraphs = rich ? rich->paragraphs : text::plain(value_text(c.value));
  return std::pair{place, text::measure_height(paragraphs, width, caption_para(c, ctx), style,
                                               resolver())};
}

WidgetBorder widget_border(const std::optional<model::Border>& border, bool check_box) {
  if (!border) {
    if (check_box) return WidgetBorder{model::Color{0, 0, 0}, model::Color{1, 1, 1}, 0.5, BorderStyle::Solid};
    return WidgetBorder{std::nullopt, std::nullopt, 0, BorderStyle::None};
  }
  const auto& b = *border;
  const auto visible = [&](const model::Edge& e) {
    return b.presence == model::Presence::Visible && e.presence == model::Presence::Visible &&
           e.thickness > 0;
  };
  const bool t = visible(b.top), r = visible(b.right), bo = visible(b.bottom), l = visible(b.left);
  WidgetBorder out;
  // A bottom edge alone gives Underline, no edge gives None, and any other combination gives
  // Solid.
  if (t || r) out.style = BorderStyle::Solid;
  else if (bo) out.style = l ? BorderStyle::Solid : BorderStyle::Underline;
  else out.style = l ? BorderStyle::Solid : BorderStyle::None;
  out.width = 0.5;
  // The result has one colour and one width, so the first visible edge in the order top, right,
  // bottom, left decides both.
  for (const model::Edge* e : {&b.top, &b.right, &b.bottom, &b.left}) {
    if (!visible(*e)) continue;
    out.border_color = e->color;
    out.width = std::clamp(e->thickness, 0.1, 12.0);
    break;
  }
  if (b.presence == model::Presence::Visible && b.fill) out.background = b.fill;
  return out;
}

std::optional<Action> action_of(std::string_view s) {
  std::string_view stripped = text::trim(s);
  while (!stripped.empty() && stripped.back() == ';') stripped.remove_suffix(1);
  const bool blank = text::trim(s).empty();
  // Several statements are kept whole as a script, so that a known call among them does not
  // swallow the rest. Trailing semicolons are already gone, so a single call still passes.
  if (stripped.find(';') != std::string_view::npos || stripped.find('\n') != std::string_view::npos) {
    if (blank) return std::nullopt;
    return actions::ClickScript{std::string(s)};
  }
  const auto has = [&](std::string_view w) { return s.find(w) != std::string_view::npos; };
  if (has("resetData")) return actions::ResetForm{};
  if (has("host.print") || has("execMenuItem(\"Print\")")) return actions::Print{};
  if (has("SaveAs") || has("execMenuItem(\"Save\")")) return actions::SaveAs{};
  if (const auto at = s.find("launchURL("); at != std::string_view::npos) {
    // 10 is the length of launchURL( itself. The closing quote must be the same character as the
    // opening one, so an apostrophe inside double quotes stays in the address.
    const auto open = s.find_first_of("\"'", at + 10);
    if (open == std::string_view::npos) return std::nullopt;
    const auto close = s.find(s[open], open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return actions::Uri{std::string(s.substr(open + 1, close - open - 1))};
  }
  if (blank) return std::nullopt;
  return actions::ClickScript{std::string(s)};
}

std::string date_format(std::optional<std::string_view> picture) {
  std::string_view p = picture.value_or("");
  // Only what the first braces hold counts: date{DD.MM.YYYY} gives dd.mm.yyyy. Without a closing
  // brace the text stays whole, and the brace fails the character test below, which gives the
  // default.
  if (const auto open = p.find('{'); open != std::string_view::npos) {
    if (const auto close = p.find('}', open); close != std::string_view::npos)
      p = p.substr(open + 1, close - open - 1);
  }
  p = text::trim(p);
  if (p.empty() || p.find_first_not_of(" ,-./:DEJMY") != std::string_view::npos) return "yyyy-mm-dd";
  std::string out;
  for (char c : p) {
    // Weekday letters become d as well, so EEE, DD gives ddd, dd.
    if (c == 'E') c = 'd';
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

}  // namespace folium_xfa::layout
