// The appearance streams of widgets: frames, text and choice widgets, check boxes and
// radio buttons. Every stream is PDF content text from fixed templates, numbers through
// `n`, wrapped as a Flate-compressed form XObject.

#include "folium/forms/appearance.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "folium/cos/decimal.hpp"
#include "folium/cos/utf8.hpp"
#include "src/text.hpp"

namespace folium_forms {
namespace {

using folium_cos::object::Array;
using folium_cos::object::PdfString;

// Returns a copy, which does not depend on the document's object staying alive. Anything but a
// dictionary gives an empty one, so later lookups find nothing and take their defaults.
Dict widget_dict(const Document& doc, ObjRef ref) {
  const auto obj = doc.get(ref.num);
  if (const Dict* d = obj->dict_view()) return *d;
  return {};
}

// Puts the arguments in place of "{}" from left to right. Inserted text is not searched again;
// once the arguments run out, further "{}" are copied as they stand, and surplus arguments are
// ignored.
std::string fill(std::string_view pattern, std::initializer_list<std::string> args) {
  std::string out;
  auto it = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && it != args.end()) {
      out += *it++;
      ++i;
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

}  // namespace

namespace author {

// The characters are the ZapfDingbats codes of these marks, which is how a widget's caption names
// its style.
std::optional<CheckStyle> style_of_character(char c) {
  switch (c) {
    case '4': return CheckStyle::Check;
    case 'l': return CheckStyle::Circle;
    case '8': return CheckStyle::Cross;
    case 'u': return CheckStyle::Diamond;
    case 'n': return CheckStyle::Square;
    case 'H': return CheckStyle::Star;
    default: return std::nullopt;
  }
}

// Reads the mark from the CA caption in the MK dictionary. Each step that finds nothing usable,
// including a caption that is not exactly one byte long, ends in the default: a circle for radio
// buttons, a check for other kinds.
CheckStyle of_widget(const Document& doc, const Dict& widget, FieldKind kind) {
  const CheckStyle fallback = kind == FieldKind::Radio ? CheckStyle::Circle : CheckStyle::Check;
  const auto mk = doc.dict(widget.get("MK"));
  if (!mk) return fallback;
  const auto* ca = mk->get("CA");
  if (!ca) return fallback;
  const auto ca_obj = doc.resolve(*ca);
  const auto* s = ca_obj->as_string();
  if (!s) return fallback;
  const std::string text = s->to_text();
  if (text.size() != 1) return fallback;
  return style_of_character(text[0]).value_or(fallback);
}

// The first widget speaks for the whole field. A field without widgets gets the default of its
// kind.
CheckStyle check_style(const Document& doc, const Field& field) {
  const Dict d = field.widgets.empty() ? Dict{} : widget_dict(doc, field.widgets[0].object);
  return of_widget(doc, d, field.kind);
}

}  // namespace author

namespace appearance {

std::string n(double value) { return folium_cos::short_decimal(value, 3); }

// Splits the string into tokens and looks for operators, whose operands stand before them. "/Helv
// 12 Tf 0 g" gives font Helv, size 12 and colour "0 g"; a later operator replaces an earlier one.
// The result owns its strings, so the views end with the call.
Da parse_da(std::string_view da) {
  // Every field drawn parses its DA: the tokens are views into it.
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0';
  };
  // Runs one step past the end so that the last token is closed by the same code as the others.
  for (std::size_t i = 0; i <= da.size(); ++i) {
    if (i < da.size() && !space(da[i])) continue;
    if (i > start) tokens.push_back(da.substr(start, i - start));
    start = i + 1;
  }
  Da out;
  const auto join = [&](std::size_t from, std::size_t to, std::string_view op) {
    std::string text;
    for (std::size_t k = from; k < to; ++k) {
      text += tokens[k];
      text += ' ';
    }
    text += op;
    return text;
  };
  const auto number = [&](std::size_t i) { return detail::read_decimal(tokens[i]); };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto& t = tokens[i];
    if (t == "Tf" && i >= 2) {
      // The slash goes because choose_font looks the name up as a dictionary key and the content
      // stream writes its own slash.
      std::string_view font = tokens[i - 2];
      while (font.starts_with('/')) font.remove_prefix(1);
      out.font = std::string(font);
      const auto size = number(i - 1);
      // Size 0 asks the drawing code to choose one, so a missing, unreadable or negative size
      // becomes 0. Larger sizes are capped at 300.
      out.size = size && *size >= 0 ? std::min(*size, 300.0) : 0;
    } else if (t == "g" && i >= 1 && number(i - 1)) {
      // A colour operator counts only if its operands read as numbers: one for g, three for rg,
      // four for k. Otherwise the earlier colour stands.
      out.colour = join(i - 1, i, "g");
    } else if (t == "rg" && i >= 3 && number(i - 3) && number(i - 2) && number(i - 1)) {
      out.colour = join(i - 3, i, "rg");
    } else if (t == "k" && i >= 4 && number(i - 4) && number(i - 3) && number(i - 2) &&
               number(i - 1)) {
      out.colour = join(i - 4, i, "k");
    }
  }
  return out;
}

// Lets the drawing code work upright in its own box while the matrix turns the result into the
// widget's rectangle. For 90 degrees a rectangle 100 by 20 gives a box 20 by 100, and the matrix
// sends (x, y) to (100 - y, x), so the corner (20, 100) lands on (0, 20).
FormBox form_box(const std::array<double, 4>& rect, std::int32_t rotation) {
  // A side of at least 1 keeps the box from being empty or reversed when the rectangle is.
  const double w = std::max(rect[2] - rect[0], 1.0);
  const double h = std::max(rect[3] - rect[1], 1.0);
  FormBox box;
  switch (rotation) {
    case 90: box = {true, {0, 1, -1, 0, w, 0}, h, w}; break;
    case 180: box = {true, {-1, 0, 0, -1, w, h}, w, h}; break;
    case 270: box = {true, {0, -1, 1, 0, 0, h}, h, w}; break;
    // Angles other than 90, 180 and 270 count as no rotation.
    default: box = {false, {1, 0, 0, 1, 0, 0}, w, h};
  }
  return box;
}

void set_form_box(Dict& dict, const FormBox& box) {
  dict.set("BBox", Array{Object(0.0), Object(0.0), Object(box.width), Object(box.height)});
  // An unrotated box needs no Matrix, as a form XObject defaults to the identity.
  if (box.rotated) {
    Array m;
    for (double v : box.matrix) m.push_back(Object(v));
    dict.set("Matrix", std::move(m));
  }
}

// Only a simple font is tested here; for the other two kinds Writer reports what it cannot draw.
// Tabs count as spaces, as they do when the text is measured and drawn.
bool FontText::can_encode(std::string_view text) const {
  const auto* simple = std::get_if<Simple>(&kind);
  if (!simple) return true;
  std::string t(text);
  std::replace(t.begin(), t.end(), '\t', ' ');
  return simple->metrics->encode(t).has_value();
}

// The count of numbers picks the colour space: [0.5] gives "0.5 g", [1 0 0] gives "1 0 0 rg", and
// four give k. Entries that are not numbers are skipped, and another count, such as an empty
// array, means no colour.
std::optional<std::string> color_array(const Document& doc, const Dict* mk, std::string_view key) {
  if (!mk) return std::nullopt;
  const auto* entry = mk->get(key);
  if (!entry) return std::nullopt;
  const auto arr_obj = doc.resolve(*entry);
  const auto* arr = arr_obj->as_array();
  if (!arr) return std::nullopt;
  std::vector<std::string> nums;
  for (const auto& item : *arr) {
    const auto v = doc.resolve(item);
    if (auto d = v->as_f64()) nums.push_back(n(*d));
  }
  if (nums.size() == 1) return nums[0] + " g";
  if (nums.size() == 3) return nums[0] + " " + nums[1] + " " + nums[2] + " rg";
  if (nums.size() == 4) return nums[0] + " " + nums[1] + " " + nums[2] + " " + nums[3] + " k";
  return std::nullopt;
}

// PDF uses the upper-case operator for strokes: "1 0 0 rg" becomes "1 0 0 RG". What is not one of
// the three fill operators becomes black.
std::string stroke_op(std::string_view fill_op) {
  const auto space = fill_op.rfind(' ');
  if (space == std::string_view::npos) return "0 G";
  const auto op = fill_op.substr(space + 1);
  const std::string before(fill_op.substr(0, space));
  if (op == "k") return before + " K";
  if (op == "g") return before + " G";
  if (op == "rg") return before + " RG";
  return "0 G";
}

// Returns the operators for background and border, and the border width by which the caller insets
// its content. The width is 0 when no border is drawn. The background comes first so that the
// border lies on top.
std::pair<std::string, double> frame(const Document& doc, const Dict& widget, double w, double h) {
  // Keeps the resolved object alive, since mk points into it until the colours have been read;
  // bs_obj does the same for bs.
  std::shared_ptr<const Object> mk_obj;
  const Dict* mk = nullptr;
  if (const auto* e = widget.get("MK")) {
    mk_obj = doc.resolve(*e);
    mk = mk_obj->dict_view();
  }
  std::string out;
  if (auto bg = color_array(doc, mk, "BG")) out += fill("{}\n0 0 {} {} re f\n", {*bg, n(w), n(h)});
  // The width is 1 unless BS gives another; a negative one becomes 0.
  double bw = 1;
  std::shared_ptr<const Object> bs_obj;
  const Dict* bs = nullptr;
  if (const auto* e = widget.get("BS")) {
    bs_obj = doc.resolve(*e);
    bs = bs_obj->dict_view();
    if (bs)
      if (const auto* width = bs->get("W"))
        if (auto v = doc.resolve(*width)->as_f64()) bw = std::max(*v, 0.0);
  }
  const auto bc = color_array(doc, mk, "BC");
  // Without a border colour or a positive width only the background is drawn.
  if (!bc || !(bw > 0)) return {out, 0};
  char style = 'S';
  if (bs)
    if (auto s = bs->name("S"); s && s->size() == 1) style = (*s)[0];
  const std::string stroke = stroke_op(*bc);
  if (style == 'U') {
    // An underlined border is one line along the bottom. It sits half its width up, so the whole
    // stroke falls inside the box.
    out += fill("{}\n{} w\n0 {} m {} {} l S\n", {stroke, n(bw), n(bw / 2), n(w), n(bw / 2)});
    return {out, bw};
  }
  // A stroke spreads to both sides of its path, so the rectangle is drawn in by half the width: a
  // 100 by 20 box with width 2 uses "1 1 98 18 re". The dash is reset afterwards, or what follows
  // would be dashed too.
  out += fill("{}\n{} w\n{}{} {} {} {} re S\n[] 0 d\n",
              {stroke, n(bw), style == 'D' ? std::string("[3] 0 d\n") : std::string(), n(bw / 2),
               n(bw / 2), n(w - bw), n(h - bw)});
  if (style == 'B' || style == 'I') {
    // Two filled shapes just inside the border, each one border width thick, give the raised or
    // sunken look. The first covers the left and top edges, the second the bottom and right ones;
    // a bevel is white above and grey below, an inset darker above and lighter below.
    const std::string first = style == 'B' ? "1 g" : "0.5 g";
    const std::string second = style == 'B' ? "0.5 g" : "0.75 g";
    out += first + "\n" + n(bw) + " " + n(bw) + " m " + n(bw) + " " + n(h - bw) + " l " + n(w - bw) +
           " " + n(h - bw) + " l " + n(w - 2 * bw) + " " + n(h - 2 * bw) + " l " + n(2 * bw) + " " +
           n(h - 2 * bw) + " l " + n(2 * bw) + " " + n(2 * bw) + " l f\n";
    out += second + "\n" + n(w - bw) + " " + n(h - bw) + " m " + n(w - bw) + " " + n(bw) + " l " +
           n(bw) + " " + n(bw) + " l " + n(2 * bw) + " " + n(2 * bw) + " l " + n(w - 2 * bw) + " " +
           n(2 * bw) + " l " + n(w - 2 * bw) + " " + n(h - 2 * bw) + " l f\n";
  }
  return {out, bw};
}

namespace {

// The three members belong together: resource is the name the content stream selects, object the
// entry stored under that name, and text the way to encode and measure for that font.
struct Chosen {
  FontText text;
  std::string resource;
  Object object;
};

// Each CR and each LF ends a line, so "\r\n" adds an empty one. That does no harm here, as
// choose_font only asks whether each line can be encoded. The result holds at least one line.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      out.push_back(std::move(cur));
      // A moved-from string has no guaranteed content, so it is cleared before use.
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(std::move(cur));
  return out;
}

// Takes the font that the DA names from the form's DR resources, if it can show what will be
// drawn. Otherwise, whichever step failed, the result is Helvetica in WinAnsi under the name Helv.
Chosen choose_font(const Document& doc, const Field& field, const Da& da, const std::string& text,
                   FontMetricsCache* cache) {
  if (const auto held = cache ? cache->form(doc) : acroform_in_place(doc); const Dict* form = held.dict) {
    // The resolved objects are held in shared pointers because the Dict pointers below point into
    // them.
    std::shared_ptr<const Object> dr;
    if (const auto* e = form->get("DR")) dr = doc.resolve(*e);
    const Dict* drd = dr ? dr->dict_view() : nullptr;
    std::shared_ptr<const Object> fonts;
    if (drd)
      if (const auto* e = drd->get("Font")) fonts = doc.resolve(*e);
    const Dict* fd = fonts ? fonts->dict_view() : nullptr;
    const Object* entry = fd ? fd->get(da.font) : nullptr;
    if (entry) {
      const auto font_obj = doc.resolve(*entry);
      if (const Dict* font = font_obj->dict_view()) {
        std::optional<FontText> ft;
        const auto subtype = font->name("Subtype");
        if (subtype == std::optional<std::string_view>("TrueType") ||
            subtype == std::optional<std::string_view>("Type1") ||
            subtype == std::optional<std::string_view>("MMType1")) {
          const auto base = font->name("BaseFont");
          // These two fonts hold symbols in an encoding of their own; letters written with them
          // would show as signs.
          if (base != std::optional<std::string_view>("Symbol") &&
              base != std::optional<std::string_view>("ZapfDingbats"))
            ft = FontText{FontText::Simple{
                cache ? cache->metrics(doc, *entry, font_obj, *font)
                      : std::make_shared<const folium_fonts::pdf::Metrics>(
                            folium_fonts::pdf::Metrics::from_dict(doc, *font))}};
        } else if (subtype == std::optional<std::string_view>("Type0")) {
          // A Type0 font is used only if its Encoding is a name that UnicodeCMap recognises, since
          // the text has to be turned into that CMap's codes.
          if (auto enc = font->name("Encoding"))
            if (auto cmap = folium_fonts::UnicodeCMap::from_name(*enc))
              ft = FontText{FontText::Unicode{*cmap}};
        }
        if (ft) {
          bool ok = true;
          // Tests what will really be drawn. A multiline text is tested line by line, because the
          // breaks themselves are not drawn, and a list by the display text of its options,
          // because it shows those and not the value.
          if (field.kind == FieldKind::Text && (field.flags & FF_MULTILINE)) {
            for (const auto& line : lines_of(text)) ok = ok && ft->can_encode(line);
          } else if (field.kind == FieldKind::List) {
            for (const auto& [value, shown] : field.options) ok = ok && ft->can_encode(shown);
          } else {
            ok = ft->can_encode(text);
          }
          // The entry is passed on as it stands in the resources, so a reference stays one and the
          // appearance shares the form's font.
          if (ok) return {std::move(*ft), da.font, *entry};
        }
      }
    }
  }
  return {FontText{FontText::WinAnsi{}}, "Helv", Object(folium_fonts::helvetica_font())};
}

// Measures text and collects text operators for one font. It keeps only a reference to the font,
// which must outlive the writer.
class Writer {
 public:
  Writer(const FontText& font) : font_(font) {}

  // Must treat text as draw does, or centred and right-aligned lines would be off. For a simple
  // font that means tabs become spaces before encoding; text that cannot be encoded measures 0.
  double width(std::string_view text, double size) const {
    if (std::holds_alternative<FontText::Unicode>(font_.kind)) return folium_fonts::cjk_width(text, size);
    // A font of the form's own is measured by its widths, as it is drawn.
    if (const auto* s = std::get_if<FontText::Simple>(&font_.kind)) {
      std::string t(text);
      std::replace(t.begin(), t.end(), '\t', ' ');
      double sum = 0;
      for (const auto& code : s->metrics->codes(s->metrics->encode(t).value_or("")))
        sum += s->metrics->width(code.code);
      return sum * size;
    }
    return folium_fonts::standard_text_width("Helvetica", text, size);
  }

  // Adds one line of text with its start at x, y. Tm sets the position outright, so a call does
  // not depend on the ones before it. Line breaks inside the text become spaces.
  void draw(std::string text, double x, double y) {
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    // Tested before encoding, and only until something is found, so undrawn keeps the first such
    // character over all calls.
    if (!undrawn) undrawn = first_undrawable(text);
    std::string bytes;
    if (std::holds_alternative<FontText::WinAnsi>(font_.kind)) {
      bytes = folium_fonts::win_ansi(text);
    } else if (const auto* s = std::get_if<FontText::Simple>(&font_.kind)) {
      std::string t = text;
      std::replace(t.begin(), t.end(), '\t', ' ');
      bytes = s->metrics->encode(t).value_or("");
    } else {
      bytes = std::get<FontText::Unicode>(font_.kind).cmap.encode(text);
    }
    ops += "1 0 0 1 " + n(x) + " " + n(y) + " Tm " + folium_fonts::literal(bytes) + " Tj\n";
  }

  std::string ops;
  std::optional<char32_t> undrawn;

 private:
  // The test differs by font: WinAnsi needs a byte for the character, with tabs and line breaks
  // excused; a simple font must encode it alone; a UCS-2 CMap has no code above U+FFFF. Other
  // CMaps are taken to hold everything.
  std::optional<char32_t> first_undrawable(std::string_view text) const {
    for (char32_t c : detail::chars(text)) {
      if (std::holds_alternative<FontText::WinAnsi>(font_.kind)) {
        if (c != '\t' && c != '\n' && c != '\r' && !folium_fonts::win_ansi_byte(c)) return c;
      } else if (const auto* s = std::get_if<FontText::Simple>(&font_.kind)) {
        std::string one;
        folium_cos::utf8::append_utf8(one, c == '\t' ? U' ' : c);
        if (!s->metrics->encode(one)) return c;
      } else if (std::get<FontText::Unicode>(font_.kind).cmap.kind ==
                     folium_fonts::UnicodeCMap::Kind::Ucs2 &&
                 c > 0xFFFF) {
        return c;
      }
    }
    return std::nullopt;
  }

  const FontText& font_;
};

}  // namespace

// Metrics are kept by object number, but reused only while the document still returns the same
// object for it; a replaced font is read again. Holding the object also keeps its address from
// being taken by another. A font written inline has no number and is read on each call.
std::shared_ptr<const folium_fonts::pdf::Metrics> FontMetricsCache::metrics(
    const Document& doc, const Object& entry, const folium_cos::document::SharedObject& object,
    const Dict& font) {
  const auto ref = entry.as_ref();
  if (ref)
    if (auto it = by_number_.find(ref->num); it != by_number_.end() && it->second.object == object)
      return it->second.metrics;
  ++reads_;
  auto read = std::make_shared<const folium_fonts::pdf::Metrics>(
      folium_fonts::pdf::Metrics::from_dict(doc, font));
  if (ref) by_number_[ref->num] = Held{object, read};
  return read;
}

// A mark of a slot's present state: whether it exists and which object it holds. The pointer
// serves only for comparison.
FontMetricsCache::Edited FontMetricsCache::edited(const Document& doc, std::uint32_t num) {
  const auto it = doc.slots.find(num);
  if (it == doc.slots.end()) return {};
  return {true, it->second.object.get()};
}

// Returns the kept form while the document, the number of its root and the recorded slots are
// unchanged; otherwise it reads the form anew. A document without a root records no slots, so it
// is read each time.
FormDict FontMetricsCache::form(const Document& doc) {
  const auto root = doc.root();
  if (form_ && form_doc_ == &doc && root && !form_read_.empty() &&
      form_read_.front().first == root->num &&
      std::ranges::all_of(form_read_, [&](const auto& r) { return edited(doc, r.first) == r.second; }))
    return *form_;
  ++form_reads_;
  form_ = acroform_in_place(doc);
  form_doc_ = &doc;
  form_read_.clear();
  if (root) {
    // A form written inside the catalog changes with the catalog's own slot. One behind a
    // reference can change on its own, so its slot is recorded too.
    form_read_.emplace_back(root->num, edited(doc, root->num));
    const auto cat = doc.get(root->num);
    if (const Dict* d = cat->dict_view())
      if (const auto* af = d->get("AcroForm"))
        if (const auto ref = af->as_ref()) form_read_.emplace_back(ref->num, edited(doc, ref->num));
  }
  return *form_;
}

// Turns values into a finished form XObject: format, pick the text, choose the font, draw frame
// and text, then wrap the content. Also returns the first character the font could not draw, if
// there was one. Without a cache in kept, font and form are read directly.
std::pair<Stream, std::optional<char32_t>> field_appearance_drawn(const Document& doc,
                                                                  const Field& field,
                                                                  const Widget& widget,
                                                                  const std::vector<std::string>& values,
                                                                  bool formatted,
                                                                  FontMetricsCache* kept) {
  std::vector<std::string> shown = values;
  // The display format applies to a single value of a text or combo field; lists and multiple
  // values stay as they are.
  if (formatted && (field.kind == FieldKind::Text || field.kind == FieldKind::Combo) &&
      values.size() == 1 && !field.actions.format.is_none())
    shown = {af::format_value(field.actions.format, values[0])};
  const Dict wd = widget_dict(doc, widget.object);
  const FormBox box = form_box(widget.rect, mk_rotation(doc, wd));
  const double W = box.width;
  const double H = box.height;
  std::string da_text = field.da;
  // A DA on the widget itself wins over the field's.
  if (const auto* e = wd.get("DA"))
    if (const auto resolved = doc.resolve(*e); const auto* s = resolved->as_string())
      da_text = s->to_text();
  const Da da = parse_da(da_text);

  std::string text;
  if (field.kind == FieldKind::Combo) {
    // A combo stores export values but shows display texts. The first option with the value
    // supplies its text, and a value that is not among the options is shown as typed.
    for (std::size_t i = 0; i < shown.size(); ++i) {
      std::string v = shown[i];
      for (const auto& [value, display] : field.options)
        if (value == v) {
          v = display;
          break;
        }
      if (i) text += ", ";
      text += v;
    }
  } else if (!shown.empty()) {
    text = shown[0];
  }
  // One star per character, not per byte. The change comes before the font is chosen and the text
  // drawn, so the stream holds stars only.
  if (field.kind != FieldKind::Combo && (field.flags & FF_PASSWORD))
    text = std::string(detail::char_count(text), '*');

  Chosen font = choose_font(doc, field, da, text, kept);
  auto [frame_ops, b] = frame(doc, wd, W, H);
  const double p = b + 2;
  // The widget's Q wins over the field's. 1 centres, 2 aligns right, and other values align left.
  std::int64_t q = field.quadding;
  if (const auto* e = wd.get("Q"))
    if (auto v = integer_of(*doc.resolve(*e))) q = *v;

  Writer out(font.text);
  double size = da.size;
  if (field.kind == FieldKind::List) {
    if (size == 0) size = 12;
    const double r = 1.15 * size;
    // TI is the first option in view. A negative one counts as 0, and one past the end leaves the
    // list without rows.
    std::int64_t ti = 0;
    if (const auto* e = wd.get("TI"))
      if (auto v = integer_of(*doc.resolve(*e))) ti = std::max<std::int64_t>(*v, 0);
    // Holds the bottom edge of the current row. With H 50, p 3 and size 12 a row is 13.8 high, so
    // the first starts at 33.2 and its baseline is 3 higher, at 36.2. Rows whose bottom would fall
    // below the box are left out.
    double y = H - p;
    for (std::size_t i = static_cast<std::size_t>(std::min<std::int64_t>(ti, field.options.size()));
         i < field.options.size(); ++i) {
      y -= r;
      if (y < 0) break;
      const auto& [value, display] = field.options[i];
      // Selection goes by export value while the display text is drawn. The bar joins the frame
      // operators, which come before the text, so it lies behind the words.
      if (std::find(shown.begin(), shown.end(), value) != shown.end())
        frame_ops += "0.6 0.75 0.86 rg\n" + n(b) + " " + n(y) + " " + n(W - 2 * b) + " " + n(r) +
                     " re f\n";
      out.draw(display, p, y + 0.25 * size);
    }
  } else if (field.kind == FieldKind::Text && (field.flags & FF_MULTILINE)) {
    const double A = std::max(W - 2 * p, 1.0);
    const double V = H - 2 * p;
    const folium_fonts::Measure measure = [&](std::string_view t, double s) { return out.width(t, s); };
    // Size 0 tries 12 and goes down by 0.5 until the lines fit, wrapping again each time because
    // the breaks depend on the size. With 40 of height, three lines need 41.4 at 12 but 39.675 at
    // 11.5. At 4 it stops, and lines that still do not fit are clipped.
    if (size == 0) {
      size = 12;
      while (size > 4) {
        const auto lines = folium_fonts::wrap_with(text, size, A, measure);
        if (static_cast<double>(lines.size()) * size * 1.15 <= V) break;
        size -= 0.5;
      }
    }
    const auto lines = folium_fonts::wrap_with(text, size, A, measure);
    double y = (H - p) - 0.85 * size;
    for (const auto& line : lines) {
      // From here on a line would lie wholly below the box.
      if (y < -size) break;
      const double L = out.width(line, size);
      const double x = q == 1 ? p + (A - L) * 0.5 : q == 2 ? (W - p) - L : p;
      out.draw(line, x, y);
      y -= 1.15 * size;
    }
  } else {
    const double A = std::max(W - 2 * p, 1.0);
    // A comb needs a nonzero maximum length, which divides the width below, and does not combine
    // with multiline or password fields.
    const bool comb = (field.flags & FF_COMB) && !(field.flags & FF_MULTILINE) &&
                      !(field.flags & FF_PASSWORD) && field.max_len && *field.max_len != 0;
    if (size == 0) {
      // Size 0 follows the height, between 4 and 12, and then shrinks to the width. Width grows in
      // step with size, so one division is enough: 150 wide at 12 with 100 available gives 8. Comb
      // characters have cells of their own and are not shrunk.
      size = std::clamp((H - 2 * p) / 1.15, 4.0, 12.0);
      const double w = out.width(text, size);
      if (w > A && !comb) size = std::max(size * A / w, 4.0);
    }
    // Centres the text vertically, taking it as 0.925 of the size high with 0.207 of that below
    // the baseline. For H 20 and size 12 the baseline is at 2.484 + 4.45 = 6.934.
    const double y = 0.207 * size + (H - 0.925 * size) * 0.5;
    if (comb) {
      // Cells divide the full width: 100 with a maximum of 5 gives 20 each, and the third
      // character is centred between 40 and 60. Characters beyond the maximum are not drawn.
      const double c = W / static_cast<double>(*field.max_len);
      const auto chars = detail::chars(text);
      for (std::size_t i = 0; i < chars.size() && i < *field.max_len; ++i) {
        const std::string one = detail::utf8(std::u32string(1, chars[i]));
        out.draw(one, (c - out.width(one, size)) * 0.5 + static_cast<double>(i) * c, y);
      }
    } else {
      const double L = out.width(text, size);
      const double x = q == 1 ? p + (A - L) * 0.5 : q == 2 ? W - p - L : p;
      out.draw(text, x, y);
    }
  }

  std::string content = frame_ops;
  // The Tx marks enclose the variable text, which viewers replace when the value changes, so the
  // frame stays outside them. The clip keeps text inside the border, and q and Q confine it to
  // this part.
  content += "/Tx BMC\nq\n" + n(b) + " " + n(b) + " " + n(W - 2 * b) + " " + n(H - 2 * b) +
             " re W n\nBT\n/" + font.resource + " " + n(size) + " Tf\n" + da.colour + "\n";
  content += out.ops;
  content += "ET\nQ\nEMC\n";
  Dict d;
  d.set("Type", Object::name("XObject"));
  d.set("Subtype", Object::name("Form"));
  set_form_box(d, box);
  Dict fonts;
  // The key must equal the name given to Tf above, or the viewer would not find the font.
  fonts.set(font.resource, font.object);
  Dict resources;
  resources.set("Font", std::move(fonts));
  d.set("Resources", std::move(resources));
  return {Stream::flate(std::move(d), std::string_view(content)), out.undrawn};
}

// Joins the points into a closed, filled black shape; the first starts the path and the rest are
// lines.
std::string check_mark(const std::vector<std::pair<double, double>>& points) {
  std::string out = "0 g\n";
  for (std::size_t i = 0; i < points.size(); ++i)
    out += n(points[i].first) + " " + n(points[i].second) + (i == 0 ? " m " : " l ");
  return out + "h f\n";
}

// Builds the AP dictionary for a check box or radio button. Each call adds two new streams to the
// document, one for the on state and one for Off, and the result refers to them; storing it in the
// widget is left to the caller.
Dict check_box_states(Document& doc, const Widget& widget, FieldKind kind, const std::string& on) {
  const Dict wd = widget_dict(doc, widget.object);
  const double w = std::max(widget.rect[2] - widget.rect[0], 1.0);
  const double h = std::max(widget.rect[3] - widget.rect[1], 1.0);
  const FormBox box = form_box(widget.rect, mk_rotation(doc, wd));
  const double W = box.width;
  const double H = box.height;
  const std::string framed = frame(doc, wd, W, H).first;
  // The marks scale with the shorter side, so they keep their shape in an oblong box. Rotation
  // only swaps the sides and leaves m the same.
  const double m = std::min(w, h);
  const double cx = W / 2;
  const double cy = H / 2;
  const double lw = std::max(0.1 * m, 1.0);
  std::string mark;
  switch (author::of_widget(doc, wd, kind)) {
    case author::CheckStyle::Check:
      // One stroke through three points with round caps and joins. In a 20 by 20 box it runs from
      // (4.4, 10) down to (8.4, 5.6) and up to (16, 15).
      mark = "0 G\n" + n(lw) + " w 1 J 1 j\n" + n(cx - 0.28 * m) + " " + n(cy) + " m " +
             n(cx - 0.08 * m) + " " + n(cy - 0.22 * m) + " l " + n(cx + 0.3 * m) + " " +
             n(cy + 0.25 * m) + " l S\n";
      break;
    case author::CheckStyle::Circle: {
      const double r = 0.25 * m;
      // The usual distance of the control points when four Bézier curves, one per quarter, stand
      // in for a circle.
      const double k = 0.5523 * r;
      const auto pt = [&](double x, double y) { return n(x) + " " + n(y) + " "; };
      mark = "0 g\n" + pt(cx + r, cy) + "m " + pt(cx + r, cy + k) + pt(cx + k, cy + r) +
             pt(cx, cy + r) + "c " + pt(cx - k, cy + r) + pt(cx - r, cy + k) + pt(cx - r, cy) +
             "c " + pt(cx - r, cy - k) + pt(cx - k, cy - r) + pt(cx, cy - r) + "c " +
             pt(cx + k, cy - r) + pt(cx + r, cy - k) + pt(cx + r, cy) + "c f\n";
      break;
    }
    case author::CheckStyle::Cross: {
      const double r = 0.25 * m;
      mark = "0 G\n" + n(lw) + " w 1 J\n" + n(cx - r) + " " + n(cy - r) + " m " + n(cx + r) + " " +
             n(cy + r) + " l S\n" + n(cx - r) + " " + n(cy + r) + " m " + n(cx + r) + " " +
             n(cy - r) + " l S\n";
      break;
    }
    case author::CheckStyle::Diamond: {
      const double d = 0.3 * m;
      mark = check_mark({{cx, cy + d}, {cx + d, cy}, {cx, cy - d}, {cx - d, cy}});
      break;
    }
    case author::CheckStyle::Square: {
      // Half the side, measured from the centre.
      const double s = 0.22 * m;
      mark = "0 g\n" + n(cx - s) + " " + n(cy - s) + " " + n(2 * s) + " " + n(2 * s) + " re f\n";
      break;
    }
    case author::CheckStyle::Star: {
      const double R = 0.32 * m;
      std::vector<std::pair<double, double>> pts;
      // Ten points, 36 degrees apart from the top, alternate between the outer and inner radius.
      // The factor 0.382 lines up the edges as in a regular five-pointed star.
      for (int i = 0; i < 10; ++i) {
        const double a = (90.0 + 36.0 * i) * std::numbers::pi / 180.0;
        const double radius = i % 2 == 0 ? R : 0.382 * R;
        pts.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
      }
      mark = check_mark(pts);
      break;
    }
  }
  const auto make = [&](const std::string& content) {
    Dict d;
    d.set("Type", Object::name("XObject"));
    d.set("Subtype", Object::name("Form"));
    set_form_box(d, box);
    return doc.add(Object(Stream::flate(std::move(d), std::string_view(content))));
  };
  // Both states carry the frame, so the box stays visible when it is off; only the mark differs.
  const ObjRef on_ref = make(framed + mark);
  const ObjRef off_ref = make(framed);
  Dict states;
  // The widget's AS entry chooses between these two names, so the on name has to match the value
  // used there.
  states.set(name_bytes(on), on_ref);
  states.set("Off", off_ref);
  Dict ap;
  ap.set("N", std::move(states));
  return ap;
}

}  // namespace appearance
}  // namespace folium_forms
