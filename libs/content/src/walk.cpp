// The content walk: operator names, the state machine of one level, inline images written
// out, and the walk over levels with its form rules.

#include "folium/content/walk.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "folium/cos/document.hpp"

namespace folium_content::walk {

using folium_cos::object::Array;
using folium_cos::object::ObjRef;
using folium_cos::object::Stream;
using Kind = folium_cos::object::Object::Kind;

namespace {

struct Named {
  std::string_view name;
  Operator op;
};

// Sorted by name for the binary search.
constexpr auto kOperators = [] {
  std::array<Named, 74> a = {{
      {"\"", Operator::spaced_next_line_show}, {"'", Operator::next_line_show},
      {"B", Operator::fill_stroke}, {"B*", Operator::fill_stroke_even_odd},
      {"BDC", Operator::begin_marked_props}, {"BI", Operator::inline_image},
      {"BMC", Operator::begin_marked}, {"BT", Operator::begin_text}, {"BX", Operator::begin_compat},
      {"CS", Operator::stroke_space}, {"DP", Operator::marked_point_props}, {"Do", Operator::xobject},
      {"EMC", Operator::end_marked}, {"ET", Operator::end_text}, {"EX", Operator::end_compat},
      {"F", Operator::fill_old}, {"G", Operator::stroke_gray}, {"J", Operator::line_cap},
      {"K", Operator::stroke_cmyk}, {"M", Operator::miter_limit}, {"MP", Operator::marked_point},
      {"Q", Operator::restore}, {"RG", Operator::stroke_rgb}, {"S", Operator::stroke},
      {"SC", Operator::stroke_color}, {"SCN", Operator::stroke_color_n}, {"T*", Operator::next_line},
      {"TD", Operator::move_text_leading}, {"TJ", Operator::show_spaced}, {"TL", Operator::leading},
      {"Tc", Operator::char_spacing}, {"Td", Operator::move_text}, {"Tf", Operator::font},
      {"Tj", Operator::show}, {"Tm", Operator::text_matrix}, {"Tr", Operator::render_mode},
      {"Ts", Operator::rise}, {"Tw", Operator::word_spacing}, {"Tz", Operator::horizontal_scale},
      {"W", Operator::clip}, {"W*", Operator::clip_even_odd}, {"b", Operator::close_fill_stroke},
      {"b*", Operator::close_fill_stroke_even_odd}, {"c", Operator::curve_to}, {"cm", Operator::concat},
      {"cs", Operator::fill_space}, {"d", Operator::dash}, {"d0", Operator::glyph_width},
      {"d1", Operator::glyph_width_box}, {"f", Operator::fill}, {"f*", Operator::fill_even_odd},
      {"g", Operator::fill_gray}, {"gs", Operator::ext_gstate}, {"h", Operator::close_path},
      {"i", Operator::flatness}, {"j", Operator::line_join}, {"k", Operator::fill_cmyk},
      {"l", Operator::line_to}, {"m", Operator::move_to}, {"n", Operator::end_path},
      {"re", Operator::rectangle}, {"rg", Operator::fill_rgb}, {"ri", Operator::intent},
      {"s", Operator::close_stroke}, {"sc", Operator::fill_color}, {"scn", Operator::fill_color_n},
      {"sh", Operator::shading}, {"v", Operator::curve_v}, {"w", Operator::line_width},
      {"y", Operator::curve_y}, {"q", Operator::save}, {"EI", Operator::other}, {"ID", Operator::other},
  }};
  // The list above is not quite in byte order (q, EI and ID come last), and the binary search
  // needs exactly this ordering. The sort runs at compile time.
  std::sort(a.begin(), a.end(), [](const Named& x, const Named& y) { return x.name < y.name; });
  return a;
}();

// Guards the unchecked dereferences of as_f64 in this file.
bool is_number(const Object& o) { return o.kind() == Kind::Integer || o.kind() == Kind::Real; }

double first_number(const Op& op, double otherwise) {
  if (op.operands.empty() || !is_number(op.operands[0])) return otherwise;
  return *op.operands[0].as_f64();
}

std::int64_t render_mode(const Op& op) {
  if (op.operands.empty() || !is_number(op.operands[0])) return 0;
  const double v = *op.operands[0].as_f64();
  if (std::isnan(v)) return 0;
  // Casting a double outside the 64-bit range is undefined, so values near 2^63 (about 9.22e18)
  // saturate. Others are cut toward zero, 2.7 to 2.
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

Matrix translate(double x, double y) { return Matrix{1, 0, 0, 1, x, y}; }

// translate(dx, 0).then(m) in the very same arithmetic, less its products by one: the text
// matrix moves past every glyph this way.
Matrix advanced(const Matrix& m, double dx) {
  return Matrix{m.a + 0.0 * m.c,           m.b + 0.0 * m.d,           0.0 * m.a + m.c,
                0.0 * m.b + m.d,           dx * m.a + 0.0 * m.c + m.e, dx * m.b + 0.0 * m.d + m.f};
}

// Whether `advanced` leaves m's a b c d bit for bit as they are, as it does for every finite
// matrix once it has moved: the products by zero add only a zero of the same sign.
bool moves_origin_only(const Matrix& m) {
  const Matrix n = advanced(m, 0);
  return std::bit_cast<std::uint64_t>(n.a) == std::bit_cast<std::uint64_t>(m.a) &&
         std::bit_cast<std::uint64_t>(n.b) == std::bit_cast<std::uint64_t>(m.b) &&
         std::bit_cast<std::uint64_t>(n.c) == std::bit_cast<std::uint64_t>(m.c) &&
         std::bit_cast<std::uint64_t>(n.d) == std::bit_cast<std::uint64_t>(m.d);
}

// The dictionary a value resolves to (a stream's own), or an empty one.
Dict dict_at(const folium_cos::document::Document& doc, const Dict& in, std::string_view key) {
  const Object* value = in.get(key);
  if (!value) return {};
  return doc.dict(*value).value_or(Dict{});
}

}  // namespace

Operator operator_of(std::string_view name) {
  // Pages run to hundreds of thousands of operations: the common short names are told
  // apart by their bytes, the rest found in the sorted table.
  if (name.size() == 1) {
    switch (name[0]) {
      case 'q': return Operator::save;
      case 'Q': return Operator::restore;
      case 'm': return Operator::move_to;
      case 'l': return Operator::line_to;
      case 'c': return Operator::curve_to;
      case 'h': return Operator::close_path;
      case 'f': return Operator::fill;
      case 'S': return Operator::stroke;
      case 'n': return Operator::end_path;
      case 'g': return Operator::fill_gray;
      case 'k': return Operator::fill_cmyk;
      case '\'': return Operator::next_line_show;
      default: break;
    }
  } else if (name.size() == 2 && name[0] == 'T') {
    // This switch answers for every two-byte name that starts with T and never falls through to
    // the table, so a new one has to be added here too.
    switch (name[1]) {
      case 'j': return Operator::show;
      case 'J': return Operator::show_spaced;
      case 'f': return Operator::font;
      case 'd': return Operator::move_text;
      case 'D': return Operator::move_text_leading;
      case 'm': return Operator::text_matrix;
      case '*': return Operator::next_line;
      case 'c': return Operator::char_spacing;
      case 'w': return Operator::word_spacing;
      case 'z': return Operator::horizontal_scale;
      case 'L': return Operator::leading;
      case 'r': return Operator::render_mode;
      case 's': return Operator::rise;
      default: return Operator::other;
    }
  }
  const auto it = std::lower_bound(kOperators.begin(), kOperators.end(), name,
                                   [](const Named& n, std::string_view v) { return n.name < v; });
  // lower_bound gives the first name not less than the one sought, which may be a different name
  // or the end, hence both checks.
  return it != kOperators.end() && it->name == name ? it->op : Operator::other;
}

bool builds_path(Operator o) {
  return o == Operator::move_to || o == Operator::line_to || o == Operator::curve_to ||
         o == Operator::curve_v || o == Operator::curve_y || o == Operator::close_path ||
         o == Operator::rectangle;
}

bool sets_fill(Operator o) {
  // The same six operators that Machine::step records in its fill list; the two need to stay in
  // agreement.
  return o == Operator::fill_space || o == Operator::fill_color || o == Operator::fill_color_n ||
         o == Operator::fill_gray || o == Operator::fill_rgb || o == Operator::fill_cmyk;
}

// ---- The machine ----

Machine::Machine(FontSource& fonts, const Dict& resources, const folium_cos::document::Document& doc,
                 Matrix ctm)
    : fonts_(fonts), resources_(resources), font_dict_(dict_at(doc, resources, "Font")), doc_(doc) {
  // The font dictionary was looked up once in the initializers, so each Tf only searches it by
  // name.
  state_.ctm = ctm;
}

void Machine::next_line(double tx, double ty) {
  // The offset is measured in the current line's own coordinates. With a line matrix of scale 2 at
  // (100, 700), moving by (0, -12) gives (100, 676).
  lm_ = translate(tx, ty).then(lm_);
  tm_ = lm_;
}

void Machine::set_font(const Op& op) {
  TextState& t = state_.text;
  // The size is taken before the name is looked at, so a Tf with a bad name still changes the size
  // and keeps the earlier font.
  if (op.operands.size() >= 2 && is_number(op.operands[1])) t.size = *op.operands[1].as_f64();
  if (op.operands.empty()) return;
  const auto name = op.operands[0].as_name();
  if (!name) return;
  t.font_name = std::string(*name);
  // Cleared first so that a failed lookup ends at the fallback and not at the font set before.
  t.font = nullptr;
  if (const Object* entry = font_dict_.get(*name)) {
    if (const auto d = doc_.dict(*entry)) t.font = fonts_.font(*name, *d, entry->as_ref());
  }
  if (!t.font) t.font = fonts_.fallback();
}

Shown Machine::place(const Op& op, Operator o) const {
  // Lays out a show without changing the text state or matrices; step goes through place_into
  // directly so as to reuse one result's buffers.
  Shown out;
  place_into(op, o, out);
  return out;
}

void Machine::place_into(const Op& op, Operator o, Shown& out) const {
  // Clearing keeps the capacity, so a result passed in again and again soon stops allocating.
  // Every field is reset before the early return below.
  out.glyphs.clear();
  out.placed.clear();
  out.total = 0;
  out.any = false;
  const TextState& t = state_.text;
  // Works on a copy of the text matrix. The method is const, and step stores the final matrix from
  // out.end.
  Matrix tm = tm_;
  if (o == Operator::next_line_show || o == Operator::spaced_next_line_show)
    tm = translate(0, -t.leading).then(lm_);
  out.line = o == Operator::next_line_show || o == Operator::spaced_next_line_show ? tm : lm_;
  out.start = tm;
  out.end = tm;
  // The spacing operands of the " operator are applied to local copies here; step writes them into
  // the state afterwards.
  double word_spacing = t.word_spacing;
  double char_spacing = t.char_spacing;
  if (o == Operator::spaced_next_line_show) {
    if (!op.operands.empty() && is_number(op.operands[0])) word_spacing = *op.operands[0].as_f64();
    if (op.operands.size() >= 2 && is_number(op.operands[1])) char_spacing = *op.operands[1].as_f64();
  }
  std::span<const Object> elements;
  if (o == Operator::show_spaced) {
    const Array* a = op.operands.empty() ? nullptr : op.operands[0].as_array();
    // A TJ without an array shows nothing, and out.end already equals out.start, so the text
    // matrix stays put.
    if (!a) return;
    elements = *a;
  } else if (!op.operands.empty()) {
    // The string is the last operand, third for " and first for Tj, and is viewed as a one-element
    // list so that one loop serves all four operators.
    elements = std::span<const Object>(&op.operands.back(), 1);
  }
  std::shared_ptr<const Font> font = t.font ? t.font : fonts_.fallback();
  const double ascent = font ? font->ascent() : 0.9;
  const double descent = font ? font->descent() : -0.25;
  // Takes glyph space to text space. With size 10, scale 0.5 and rise 3, the point (1, 1) goes to
  // (5, 13).
  const Matrix size_matrix{t.size * t.scale, 0, 0, t.size, 0, t.rise};
  std::size_t bytes = 0;
  for (const Object& e : elements)
    if (const auto* s = e.as_string()) bytes += s->bytes.size();
  // One glyph per byte is the most that codes of one byte or longer can give, so the resizes below
  // need not move the buffer.
  out.glyphs.reserve(bytes);
  if (boxes_) out.placed.reserve(bytes);
  // Read once: the glyphs written below could otherwise be taken to change them.
  const double size = t.size;
  const double scale = t.scale;
  const bool boxes = boxes_;
  double total = 0;
  // Scratch buffers kept by the machine and written even from this const method, so two layouts on
  // one Machine must not run at the same time.
  std::vector<Font::Code>& codes = codes_;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Object& e = elements[i];
    if (is_number(e)) {
      // TJ numbers are thousandths of the font size, and positive ones move back: 120 at size 10
      // and scale 1 moves by -1.2.
      const double moved = -*e.as_f64() / 1000 * size * scale;
      tm = advanced(tm, moved);
      total += moved;
      continue;
    }
    const auto* s = e.as_string();
    if (!s) continue;
    // Set before the font check, so it records that there were bytes to show even when no glyphs
    // could be made from them.
    if (!s->bytes.empty()) out.any = true;
    // Even the fallback can be null. Strings then add no glyphs, while numbers still move the text
    // matrix.
    if (!font) continue;
    codes.clear();
    font->codes(s->bytes, codes);
    const std::size_t n = codes.size();
    widths_.resize(n);
    font->widths(codes, widths_.data());
    // Glyphs of earlier strings stay in front, so this string's begin at `first`.
    const std::size_t first = out.glyphs.size();
    out.glyphs.resize(first + n);
    if (boxes) out.placed.resize(first + n);
    // Taken after the resizes, which may move the storage, and so taken afresh for each string.
    Glyph* glyphs = out.glyphs.data() + first;
    Placed* placed = boxes ? out.placed.data() + first : nullptr;
    const Font::Code* code = codes.data();
    const double* width = widths_.data();
    // From here to the string's end nothing is called, so the text matrix and the total
    // stay in registers: each glyph's move is a short chain of additions.
    const auto each = [&](auto move) {
      std::size_t at = 0;
      for (std::size_t k = 0; k < n; ++k) {
        Glyph& g = glyphs[k];
        g.element = i;
        // start and end are byte offsets within this element's string, not within the operation.
        // Two-byte codes give 0 to 2, then 2 to 4.
        g.start = at;
        g.end = at + code[k].len;
        g.code = code[k].code;
        g.width = width[k];
        // The glyph's text matrix for now; made its place in user space below.
        if (boxes) placed[k].trm = tm;
        // Word spacing goes to the one-byte code 32 only; a two-byte code with the value 32 gets
        // none.
        const bool space = code[k].len == 1 && code[k].code == 32;
        // The advance leaves out the horizontal scale, which is applied in the move and the total.
        // Width 0.5 at size 12 with char spacing 1 gives 7, and a space with word spacing 2 gives
        // 9.
        g.advance = g.width * size + char_spacing + (space ? word_spacing : 0);
        move(g.advance * scale);
        total += g.advance * scale;
        at += code[k].len;
      }
    };
    // One test covers the whole string: the quick move never touches a b c d, so what holds for
    // the first glyph holds for the last.
    if (moves_origin_only(tm)) {
      // The move leaves a b c d as they are: only e and f change, in the same arithmetic.
      const double zc = 0.0 * tm.c;
      const double zd = 0.0 * tm.d;
      each([&](double dx) {
        tm.e = dx * tm.a + zc + tm.e;
        tm.f = dx * tm.b + zd + tm.f;
      });
    } else {
      each([&](double dx) { tm = advanced(tm, dx); });
    }
    // A second pass, so that the loop above stays free of calls. With boxes off `placed` is null
    // and it ends at once.
    for (std::size_t k = 0; placed && k < n; ++k) {
      Placed& p = placed[k];
      // Order matters: size and rise first, then the text matrix held in p.trm, then the CTM.
      p.trm = size_matrix.then(p.trm).then(state_.ctm);
      // The box spans the advance width and the font's ascent and descent, not the glyph's
      // outline. On rotated text it is the upright rectangle around that.
      p.box = p.trm.bbox(Rect{0, descent, width[k], ascent});
    }
  }
  out.total = total;
  out.end = tm;
}

const Shown* Machine::step(const Op& op, Operator o) {
  // A reference into state_, so it shows the restored values after a Q.
  TextState& t = state_.text;
  switch (o) {
    case Operator::save:
      // Only state_ is pushed. The text and line matrices lie outside it, so a Q does not bring
      // them back.
      if (saved_.size() < MAX_SAVES) saved_.push_back(state_);
      else ++overflow_;
      return nullptr;
    case Operator::restore:
      // A Q past the bound closes a q that saved nothing; one with nothing open is ignored.
      if (overflow_ > 0) {
        // Uncounted first because the innermost open saves are the ones that were never stored.
        --overflow_;
      } else if (!saved_.empty()) {
        state_ = std::move(saved_.back());
        saved_.pop_back();
      }
      return nullptr;
    case Operator::concat:
      // The new matrix goes in front of the CTM, so it acts on coordinates before the transforms
      // already in force. Without six numbers the CTM is left alone.
      if (const auto n = op.nums<6>())
        state_.ctm = Matrix{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]}.then(state_.ctm);
      return nullptr;
    case Operator::fill_gray:
    case Operator::fill_rgb:
    case Operator::fill_cmyk:
    case Operator::fill_space:
      // The list holds the operations that make up the current fill colour. Each of these settles
      // the colour or the space by itself, so it replaces whatever came before.
      state_.fill.assign(1, op);
      return nullptr;
    case Operator::fill_color:
    case Operator::fill_color_n:
      // A colour only has meaning in its space, so the cs stays and earlier colours go: cs, sc, sc
      // leaves the cs and the last sc.
      std::erase_if(state_.fill, [](const Op& f) { return f.operator_ != "cs"; });
      state_.fill.push_back(op);
      return nullptr;
    case Operator::begin_text:
      tm_ = Matrix{};
      lm_ = Matrix{};
      return nullptr;
    case Operator::char_spacing:
      t.char_spacing = first_number(op, 0);
      return nullptr;
    case Operator::word_spacing:
      t.word_spacing = first_number(op, 0);
      return nullptr;
    case Operator::leading:
      t.leading = first_number(op, 0);
      return nullptr;
    case Operator::rise:
      t.rise = first_number(op, 0);
      return nullptr;
    case Operator::horizontal_scale:
      // The operand is a percentage, so 50 gives 0.5 and a missing one gives 1.
      t.scale = first_number(op, 100) / 100;
      return nullptr;
    case Operator::render_mode: {
      t.render = render_mode(op);
      const Object* v = op.operands.empty() ? nullptr : &op.operands[0];
      const double d = v && is_number(*v) ? *v->as_f64() : std::nan("");
      // Tells a real mode from one that was made up or rounded: 2 and 2.0 are valid, while 2.5 is
      // stored as 2 and marked invalid, as is a missing operand. Whether the mode exists is not
      // checked.
      t.render_valid = v && (v->kind() == Kind::Integer ||
                             (std::isfinite(d) && d == std::trunc(d)));
      return nullptr;
    }
    case Operator::font:
      set_font(op);
      return nullptr;
    case Operator::move_text:
    case Operator::move_text_leading:
      if (const auto n = op.nums<2>()) {
        // TD also sets the leading to the negated offset: after 0 -14 TD it is 14, and the next T*
        // moves down by 14 again.
        if (o == Operator::move_text_leading) t.leading = -(*n)[1];
        next_line((*n)[0], (*n)[1]);
      }
      return nullptr;
    case Operator::text_matrix:
      if (const auto n = op.nums<6>()) {
        // Tm replaces both matrices and is not combined with the old ones, so later line moves
        // start from here.
        tm_ = Matrix{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]};
        lm_ = tm_;
      }
      return nullptr;
    case Operator::next_line:
      next_line(0, -t.leading);
      return nullptr;
    case Operator::show:
    case Operator::show_spaced:
    case Operator::next_line_show:
    case Operator::spaced_next_line_show: {
      // Has to come before the state changes below, because the layout works out the line move
      // itself from the old line matrix.
      place_into(op, o, shown_);
      if (o == Operator::spaced_next_line_show) {
        // Unlike the local copies used for layout, these values remain in force for later shows.
        if (!op.operands.empty() && is_number(op.operands[0])) t.word_spacing = *op.operands[0].as_f64();
        if (op.operands.size() >= 2 && is_number(op.operands[1])) t.char_spacing = *op.operands[1].as_f64();
      }
      if (o == Operator::next_line_show || o == Operator::spaced_next_line_show) next_line(0, -t.leading);
      // Must follow next_line, which sets the text matrix back to the start of the line.
      tm_ = shown_.end;
      // Points at the machine's own buffer, which the next show overwrites; a caller that wants to
      // keep it must copy it.
      return &shown_;
    }
    default:
      return nullptr;
  }
}

// ---- Inline images ----

Dict expanded(const InlineImage& image) {
  static constexpr std::pair<std::string_view, std::string_view> keys[] = {
      {"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"}, {"D", "Decode"}, {"DP", "DecodeParms"},
      {"F", "Filter"}, {"H", "Height"}, {"I", "Interpolate"}, {"IM", "ImageMask"},
      {"L", "Length"}, {"W", "Width"},
  };
  static constexpr std::pair<std::string_view, std::string_view> filters[] = {
      {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"}, {"LZW", "LZWDecode"}, {"Fl", "FlateDecode"},
      {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"},
  };
  static constexpr std::pair<std::string_view, std::string_view> spaces[] = {
      {"G", "DeviceGray"}, {"RGB", "DeviceRGB"}, {"CMYK", "DeviceCMYK"}, {"I", "Indexed"},
  };
  const auto full = [](std::span<const std::pair<std::string_view, std::string_view>> table,
                       std::string_view name) {
    for (const auto& [short_name, long_name] : table)
      if (short_name == name) return long_name;
    // Names without a short form, and those already written in full, pass through unchanged.
    return name;
  };
  const auto names = [&](std::span<const std::pair<std::string_view, std::string_view>> table,
                         const Object& value) -> Object {
    if (const auto n = value.as_name()) return Object::name(full(table, *n));
    if (const Array* a = value.as_array()) {
      Array out;
      // Goes one level deep: names directly in the array are expanded, and other elements are kept
      // as they are.
      for (const Object& e : *a) {
        const auto n = e.as_name();
        out.push_back(n ? Object::name(full(table, *n)) : e);
      }
      return Object(std::move(out));
    }
    return value;
  };
  Dict out;
  for (const auto& [key, value] : image.dict) {
    const std::string_view name = full(keys, key);
    if (name == "Filter") out.set(name, names(filters, value));
    else if (name == "ColorSpace") {
      // An indexed space's base may be abbreviated too: [/I /RGB 255 <...>].
      out.set(name, names(spaces, value));
    } else out.set(name, value);
  }
  return out;
}

// ---- Forms ----

FormAt form_of(const folium_cos::document::Document& doc, const Dict& resources, std::string_view name,
               const Matrix& ctm, std::span<const ObjRef> chain, bool decode) {
  // Three outcomes: a form, a reason for skipping, or neither when the name is missing or is not a
  // form, as with an image.
  FormAt out;
  const Dict xobjects = dict_at(doc, resources, "XObject");
  const Object* entry = xobjects.get(name);
  if (!entry) return out;
  const auto target = doc.resolve(*entry);
  const Stream* stream = target->as_stream();
  if (!stream || stream->dict.name("Subtype") != std::optional<std::string_view>("Form")) return out;
  const auto ref = entry->as_ref();
  // Only object numbers are compared, not generations. A form held directly in the dictionary has
  // no reference and cannot be recognised here, so the depth limit below is what stops it.
  if (ref && std::any_of(chain.begin(), chain.end(), [&](const ObjRef& r) { return r.num == ref->num; })) {
    out.skip = Skip::cycle;
    return out;
  }
  if (chain.size() >= MAX_FORM_DEPTH) {
    out.skip = Skip::too_deep;
    return out;
  }
  std::vector<std::uint8_t> content;
  // The walk passes false and decodes later; without decoding, the form's content stays empty.
  if (decode) {
    auto decoded = stream->decoded_within(FORM_CONTENT_LIMIT);
    if (!decoded || decoded->size() > FORM_CONTENT_LIMIT) {
      out.skip = Skip::unreadable;
      return out;
    }
    content = std::move(*decoded);
  }
  Form form;
  form.dict = stream->dict;
  form.object = target;
  form.ref = ref;
  Matrix own;
  if (const Object* m = stream->dict.get("Matrix")) {
    const auto held = doc.resolve(*m);
    if (const Array* a = held->as_array()) {
      // A matrix of the wrong length, with non-numbers or with values that are not finite is
      // ignored, and the default one is used.
      if (const auto parsed = Matrix::from_operands(*a);
          parsed && std::isfinite(parsed->a) && std::isfinite(parsed->b) && std::isfinite(parsed->c) &&
          std::isfinite(parsed->d) && std::isfinite(parsed->e) && std::isfinite(parsed->f))
        own = *parsed;
    }
  }
  // The form's own matrix comes first and takes form space into the space of the Do; the CTM then
  // applies.
  form.matrix = own.then(ctm);
  // A form without a usable Resources dictionary draws with those of the content that invoked it.
  if (const Object* r = stream->dict.get("Resources"); r && doc.dict(*r)) form.resources = *doc.dict(*r);
  else form.resources = resources;
  form.content = std::move(content);
  out.form = std::move(form);
  return out;
}

// ---- The walk ----

namespace {

// Runs each level of content through a Machine of its own and reports to the visitor, calling
// itself through xobject for forms. The form chain and the marked-content stack belong to the
// walk, so they span levels.
class Walk {
 public:
  Walk(const folium_cos::document::Document& doc, FontSource& fonts, Visitor& visitor)
      : doc_(doc), fonts_(fonts), visitor_(visitor) {}

  void level(std::span<const Op> ops, const Dict& resources, const State& start) {
    // A form starts from the state in force at its Do, its matrix in the CTM, with its own
    // q stack and text matrices.
    Machine m(fonts_, resources, doc_, start.ctm);
    m.state() = start;
    for (const Op& op : ops) {
      const Operator o = operator_of(op.operator_);
      // The visitor sees each operation before it takes effect, with the machine still in the
      // state the previous one left.
      visitor_.operation(op, o, m);
      switch (o) {
        case Operator::inline_image:
          if (op.image) visitor_.image(op, expanded(*op.image), m);
          break;
        case Operator::xobject:
          xobject(op, resources, m);
          break;
        case Operator::begin_marked:
        case Operator::begin_marked_props:
          // Sequences past the bound are only counted, without telling the visitor, so that their
          // EMC does not close an outer one.
          if (marked_.size() < MAX_MARKED) {
            Marked mk;
            if (!op.operands.empty())
              if (const auto n = op.operands[0].as_name()) mk.tag = std::string(*n);
            // Kept just as written, so a name standing for a property list is not looked up here.
            if (o == Operator::begin_marked_props && op.operands.size() >= 2) mk.properties = op.operands[1];
            marked_.push_back(std::move(mk));
            visitor_.marked(op, marked_);
          } else {
            ++marked_overflow_;
          }
          break;
        case Operator::end_marked:
          if (marked_overflow_ > 0) {
            --marked_overflow_;
          } else if (!marked_.empty()) {
            marked_.pop_back();
            visitor_.marked(op, marked_);
          }
          break;
        default:
          if (shows_text(o)) {
            // Placed once: the visitor sees the glyphs with the state the show leaves.
            visitor_.text(op, *m.step(op, o), m);
            // Skips the step after the switch, which would show the same text twice and advance
            // the matrix twice.
            continue;
          }
          break;
      }
      m.step(op, o);
    }
  }

 private:
  void xobject(const Op& op, const Dict& resources, const Machine& m) {
    if (op.operands.empty()) return;
    const auto name = op.operands[0].as_name();
    if (!name) return;
    // The chain holds the forms now open, so a form may be drawn many times in a row but not
    // inside itself.
    FormAt at = form_of(doc_, resources, *name, m.state().ctm, chain_, false);
    if (at.skip) {
      visitor_.skipped(*name, *at.skip);
      return;
    }
    // Reports the depth before entry, 0 for a form drawn by the page; entered and left report one
    // more. A visitor that declines gets neither of those.
    if (!at.form || !visitor_.enter(*name, *at.form, chain_.size(), m)) return;
    // Decoded only once the caller wants it.
    auto decoded = at.form->object->as_stream()->decoded_within(FORM_CONTENT_LIMIT);
    if (!decoded || decoded->size() > FORM_CONTENT_LIMIT) {
      visitor_.skipped(*name, Skip::unreadable);
      return;
    }
    const Parsed parsed = parse(*decoded);
    // A copy, so nothing the form changes reaches the caller's machine; only the CTM differs at
    // the start.
    State start = m.state();
    start.ctm = at.form->matrix;
    // A form without a reference still takes a place in the chain, so that it counts toward the
    // depth limit.
    chain_.push_back(at.form->ref.value_or(ObjRef{0, 0}));
    visitor_.entered(*name, chain_.size());
    level(parsed.ops, at.form->resources, start);
    visitor_.left(*name, chain_.size());
    // Popped after `left`, so the visitor gets the same depth there as in `entered`.
    chain_.pop_back();
  }

  const folium_cos::document::Document& doc_;
  FontSource& fonts_;
  Visitor& visitor_;
  std::vector<ObjRef> chain_;
  std::vector<Marked> marked_;
  std::size_t marked_overflow_ = 0;
};

}  // namespace

void walk(const folium_cos::document::Document& doc, std::span<const Op> ops, const Dict& resources,
          FontSource& fonts, Visitor& visitor, Matrix ctm) {
  // Everything but the CTM starts at its default, as at the top of a page.
  State start;
  start.ctm = ctm;
  Walk(doc, fonts, visitor).level(ops, resources, start);
}

}  // namespace folium_content::walk
