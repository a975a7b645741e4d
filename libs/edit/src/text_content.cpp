// Page access, number writing, the text records and the content interpreter.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include "folium/cos/decimal.hpp"
#include "folium/cos/listed.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/content/walk.hpp"
#include "folium/edit/text.hpp"
#include "folium/fonts/walk_font.hpp"
#include "folium/model/contents.hpp"
#include "text_detail.hpp"

namespace folium_edit::text {

using folium_cos::object::Array;
using folium_cos::object::Name;
using folium_cos::object::Stream;
using Kind = folium_cos::object::Object::Kind;

// ---- Pages and content ----

std::expected<folium_model::Page, EditError> page_dict(const Document& doc, std::size_t page) {
  // An unreadable page list is reported the same way as an index past the end. The page returned
  // is a copy, so changing it does not change the document.
  const auto list = folium_model::page_list(doc);
  if (!list || page >= list->size()) return std::unexpected(EditError::no_page(page));
  return (*list)[page];
}

std::string pdf_num(double value) {
  // Minus zero stays "-0" here; only what a content stream cannot hold becomes 0.
  if (!std::isfinite(value)) return "0";
  return folium_cos::decimal::trimmed(value, 4);
}

// Pairs the content items with their decoded bytes. An item that is not a stream, fails to decode
// or exceeds the remaining budget keeps its place with empty bytes, so that positions still match
// in rewritten_contents.
std::vector<ContentStream> content_streams(const Document& doc, const Dict& page, std::size_t budget) {
  std::vector<ContentStream> out;
  std::vector<Object> elements = folium_model::content_parts(doc, page.get("Contents"));
  // One budget for the whole page, so that many bombs cost no more than one.
  for (Object& element : elements) {
    std::vector<std::uint8_t> bytes;
    const auto target = doc.resolve(element);
    if (const Stream* stream = target->as_stream()) {
      if (auto decoded = stream->decoded_within(budget); decoded && decoded->size() <= budget) {
        bytes = std::move(*decoded);
        // With a budget of 100 and streams of 60, 50 and 30 bytes, the first leaves 40, the second
        // stays empty and costs nothing, and the third still fits.
        budget -= bytes.size();
      }
    }
    out.emplace_back(std::move(element), std::move(bytes));
  }
  return out;
}

folium_content::Pieces joined_streams(std::span<const ContentStream> streams) {
  std::vector<std::span<const std::uint8_t>> bytes;
  bytes.reserve(streams.size());
  for (const auto& s : streams) bytes.emplace_back(s.second);
  return folium_content::Pieces::join(std::span<const std::span<const std::uint8_t>>(bytes));
}

// Builds the new Contents value by position: contents[i] holds the new bytes for entries[i], so
// both lists must keep the order of content_streams.
Object rewritten_contents(Document& doc, std::span<const ContentStream> entries,
                          std::span<const std::vector<std::uint8_t>> contents) {
  Array produced;
  const std::size_t n = std::min(entries.size(), contents.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& [entry, old_bytes] = entries[i];
    // Unchanged content keeps its original entry. This also preserves a stream that could not be
    // decoded: its old bytes are empty, and empty new content compares equal.
    if (contents[i] == old_bytes) {
      produced.push_back(entry);
      continue;
    }
    Dict dict;
    // The other dictionary entries are carried over, but Length described the old data. The result
    // becomes a new object, so another page that uses the old stream is not affected.
    if (const Stream* stream = doc.resolve(entry)->as_stream()) dict = stream->dict;
    dict.remove("Length");
    const ObjRef ref = doc.add(Object(Stream::flate(std::move(dict), contents[i])));
    produced.push_back(Object(ObjRef{ref.num, 0}));
  }
  // A single item is returned bare, without an array around it; no items give an empty array.
  if (produced.size() == 1) return std::move(produced.front());
  return Object(std::move(produced));
}

// ---- Records ----

namespace {

// Whole values below 1e15 in magnitude become integers, a limit that also keeps the cast in range;
// others are rounded to four decimals. 12.0 gives 12 and 0.33333 gives 0.3333.
Object number(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
    return Object(static_cast<std::int64_t>(v));
  }
  return Object(std::round(v * 10000.0) / 10000.0);
}

}  // namespace

// The size is kept as half of the font pair, so a state without a font records no size.
TextState TextState::of(const Ts& ts) {
  TextState out;
  if (ts.font) out.font = std::pair{folium_cos::utf8::lossy_utf8(ts.font->first), ts.size};
  out.char_spacing = ts.char_spacing;
  out.word_spacing = ts.word_spacing;
  out.horizontal_scale = ts.horizontal_scale;
  out.leading = ts.leading;
  out.rise = ts.rise;
  out.render_mode = ts.render_mode;
  out.fill_ops = ts.fill_ops;
  return out;
}

// Writes the operators that set this state up again. Tz takes a percentage, so a scale of 0.5 is
// written as 50. The fill operators follow in their recorded order; the render mode is recorded
// but not written here.
std::vector<Op> TextState::ops() const {
  std::vector<Op> out;
  if (font) out.push_back(Op::create("Tf", {Object::name(font->first), number(font->second)}));
  out.push_back(Op::create("Tc", {number(char_spacing)}));
  out.push_back(Op::create("Tw", {number(word_spacing)}));
  out.push_back(Op::create("Tz", {number(horizontal_scale * 100.0)}));
  out.push_back(Op::create("TL", {number(leading)}));
  out.push_back(Op::create("Ts", {number(rise)}));
  for (const Op& op : fill_ops) out.push_back(op);
  return out;
}

// ---- The interpreter ----

namespace {

struct Pt {
  double x = 0, y = 0;
};

// Maps a point, while linear below leaves out the translation, as directions and lengths need.
Pt apply(const Matrix& m, double x, double y) { return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f}; }
Pt linear(const Matrix& m, double x, double y) { return {m.a * x + m.c * y, m.b * x + m.d * y}; }

const std::array<std::string_view, 11> kParagraphTags = {"P",  "H",  "H1", "H2", "H3", "H4",
                                                         "H5", "H6", "LI", "TD", "TH"};

// True at the first character from a right-to-left range. Arabic-Indic digits lie inside these
// ranges but are written left to right, so they are passed over first, and a text made of digits
// alone gives false.
bool right_to_left(std::string_view text) {
  std::size_t i = 0;
  bool ok = true;
  while (i < text.size()) {
    const char32_t c = folium_cos::utf8::next_utf8(text, i, ok);
    if ((c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9)) continue;
    if ((c >= 0x590 && c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF)) {
      return true;
    }
  }
  return false;
}

// An open marked-content sequence: the number of runs recorded when it opened, the index of its
// opening operator, and its ActualText if that is to be used. end_marked merges the runs from
// position runs onwards.
struct Marked {
  std::size_t runs = 0;
  std::size_t op = 0;
  std::optional<std::string> text;
};

namespace walk = folium_content::walk;
using walk::Operator;

// The metrics of the fallback face, shared by every walk: a name a page's fonts lack.
const std::shared_ptr<const folium_fonts::pdf::WalkFont>& fallback_font() {
  static const auto font = std::make_shared<const folium_fonts::pdf::WalkFont>(
      std::make_shared<const Metrics>(Metrics::fallback()), false);
  return font;
}

// The walk's text state as this library records it, and back.
std::int64_t recorded_render(const walk::TextState& t) { return t.render_valid ? t.render : -1; }

// The text of a font's codes below 256, each read from the font once: a page shows a few
// dozen codes thousands of times, and nearly every one maps to one byte of text.
class ByteTexts {
 public:
  ByteTexts() { known_.fill(kUnknown); }
  // As `Unicode::append_text`.
  bool append(const folium_fonts::pdf::Unicode& unicode, std::uint32_t code, std::string& out) {
    if (code >= known_.size()) return unicode.append_text(code, out);
    std::int16_t& known = known_[code];
    if (known == kUnknown) {
      std::string one;
      // The byte goes through unsigned char, because where char is signed a byte of 0x80 or more
      // would turn negative and collide with the marker values.
      known = !unicode.append_text(code, one) ? kNone
              : one.size() == 1              ? static_cast<unsigned char>(one.front())
                                             : kOther;
    }
    if (known >= 0) {
      out.push_back(static_cast<char>(known));
      return true;
    }
    return known == kNone ? false : unicode.append_text(code, out);
  }

 private:
  static constexpr std::int16_t kUnknown = -1;
  static constexpr std::int16_t kNone = -2;   // no text
  static constexpr std::int16_t kOther = -3;  // not one byte: read each time
  std::array<std::int16_t, 256> known_;
};

// Feeds content operators to a walk::Machine and records a Shown for the show operators that draw.
// The machine tracks graphics and text state and asks this class for fonts; this class handles
// marked content, Do calls and the records. State, the q stack and the block structure enter and
// leave through carry, so content split over several calls continues where it stopped.
class Interpreter final : private walk::FontSource {
 public:
  Interpreter(std::vector<Shown>& out, const Document& doc, const Dict& fonts, FontCache& cache,
              Carry& carry, std::vector<DoCall>* dos, bool use_actual_text)
      : out_(out), doc_(doc), cache_(cache), carry_(carry), dos_(dos),
        use_actual_text_(use_actual_text), resources_(resources_of(fonts)),
        machine_(*this, resources_, doc) {
    // Runs are measured by their advance alone: no glyph is placed on the page.
    machine_.place_glyphs(false);
    load(carry.ts, machine_.state());
    machine_.saves().clear();
    for (const Ts& saved : carry.q) load(saved, machine_.saves().emplace_back());
    // Runs shown before a BT is met report the carried state as the one their text object began
    // with.
    bt_state_ = carry.ts;
  }

  void run(std::span<const Op> ops) {
    for (std::size_t i = 0; i < ops.size(); ++i) step(ops[i], i);
    // carry_.structure is changed in place during the steps, so just the state and the q stack
    // have to be copied back.
    carry_.ts = ts();
    carry_.q.clear();
    for (const walk::State& saved : machine_.saves()) carry_.q.push_back(record(saved));
  }

 private:
  static Dict resources_of(const Dict& fonts) {
    Dict out;
    out.set("Font", Object(fonts));
    return out;
  }

  // Looks in two caches keyed by resource name: walk_fonts_ lasts as long as this object, while
  // cache_ belongs to the caller and keeps metrics between calls. A name found there is not read
  // from dict again, so a cache may be shared just between calls in which a name means the same
  // font.
  std::shared_ptr<const walk::Font> font(std::string_view name, const Dict& dict,
                                         std::optional<ObjRef>) override {
    const std::string key(name);
    if (const auto made = walk_fonts_.find(key); made != walk_fonts_.end()) return made->second;
    auto it = cache_.find(key);
    if (it == cache_.end()) {
      auto metrics = std::make_shared<const Metrics>(Metrics::from_dict(doc_, dict));
      std::optional<std::string> fallback;
      const auto subtype = dict.name("Subtype");
      const auto own = dict.name("Name");
      // A Type3 font with one of these two Name values has its base font kept beside the metrics,
      // and record passes it on as fallback_name.
      if (subtype && *subtype == "Type3" && own && (*own == "FLHebrew" || *own == "FLJapanese")) {
        fallback = metrics->base_font;
      }
      it = cache_.emplace(key, std::pair{std::move(metrics), std::move(fallback)}).first;
    }
    auto made = std::make_shared<const folium_fonts::pdf::WalkFont>(it->second.first, false);
    walk_fonts_.emplace(key, made);
    return made;
  }
  std::shared_ptr<const walk::Font> fallback() override { return fallback_font(); }

  // A recorded state into the walk's.
  void load(const Ts& from, walk::State& to) {
    to.ctm = from.ctm;
    to.fill = from.fill_ops;
    walk::TextState& t = to.text;
    t.char_spacing = from.char_spacing;
    t.word_spacing = from.word_spacing;
    t.scale = from.horizontal_scale;
    t.leading = from.leading;
    t.rise = from.rise;
    t.size = from.size;
    // A negative mode stands for an invalid one: the machine gets 0 with the flag cleared, and
    // recorded_render turns that back into -1.
    t.render = from.render_mode < 0 ? 0 : from.render_mode;
    t.render_valid = from.render_mode >= 0;
    t.font_name.clear();
    t.font = nullptr;
    if (from.font) {
      t.font_name = from.font->first;
      // Built from the recorded metrics, so a font set in an earlier call works on without a
      // lookup by name.
      t.font = std::make_shared<const folium_fonts::pdf::WalkFont>(from.font->second, false);
    }
  }

  // The walk's state as this library records it.
  Ts record(const walk::State& from) const {
    Ts out;
    out.ctm = from.ctm;
    out.fill_ops = from.fill;
    const walk::TextState& t = from.text;
    out.size = t.size;
    out.char_spacing = t.char_spacing;
    out.word_spacing = t.word_spacing;
    out.horizontal_scale = t.scale;
    out.leading = t.leading;
    out.rise = t.rise;
    out.render_mode = recorded_render(t);
    if (const auto* f = dynamic_cast<const folium_fonts::pdf::WalkFont*>(t.font.get())) {
      out.font = std::pair{t.font_name, f->shared()};
      // The name alone does not decide: a carried font may have the same name as another cache
      // entry, so the metrics must be the very same object.
      if (const auto it = cache_.find(t.font_name); it != cache_.end() && it->second.first == f->shared())
        out.fallback_name = it->second.second;
    }
    return out;
  }

  Ts ts() const { return record(machine_.state()); }

  // Sorts operators between this class and the machine. Do and marked-content operators are not
  // passed to the machine; a Do is noted with the state at that point, so a caller can walk the
  // form itself.
  void step(const Op& op, std::size_t index) {
    const Operator o = walk::operator_of(op.operator_);
    switch (o) {
      case Operator::begin_text:
        machine_.step(op, o);
        ++text_object_;
        bt_op_ = index;
        // Read after the machine's step, so this is the state as BT leaves it.
        bt_state_ = ts();
        return;
      case Operator::show:
      case Operator::show_spaced:
      case Operator::next_line_show:
      case Operator::spaced_next_line_show:
        show(op, o, index);
        return;
      case Operator::xobject:
        if (dos_ && !op.operands.empty()) {
          if (auto n = op.operands[0].as_name()) dos_->push_back(DoCall{index, std::string(*n), ts()});
        }
        return;
      case Operator::begin_marked:
      case Operator::begin_marked_props:
        begin_marked(op, o, index);
        return;
      case Operator::end_marked:
        end_marked(index);
        return;
      default:
        machine_.step(op, o);
        return;
    }
  }

  // Records one run for a show operator. The machine lays out the codes and moves the text
  // position; this method then gathers text, font data and the page box from its result.
  void show(const Op& op, Operator o, std::size_t index) {
    // A show before any font, or without operands, draws nothing and moves nothing.
    if (!machine_.state().text.font || op.operands.empty()) {
      if (o == Operator::spaced_next_line_show || o == Operator::next_line_show) {
        // The line still moves, and " still sets the spacing it names.
        if (o == Operator::spaced_next_line_show) {
          // The operand must be a number, so a malformed one leaves the spacing as it was.
          if (op.operands.size() >= 1 && op.operands[0].as_f64())
            machine_.step(Op::create("Tw", {op.operands[0]}), Operator::word_spacing);
          if (op.operands.size() >= 2 && op.operands[1].as_f64())
            machine_.step(Op::create("Tc", {op.operands[1]}), Operator::char_spacing);
        }
        machine_.step(Op::create("T*", {}), Operator::next_line);
      }
      return;
    }
    const walk::Shown& placed = *machine_.step(op, o);
    if (o == Operator::show_spaced && !op.operands.back().as_array()) return;
    // font, fallback and load hand out WalkFont objects and no other kind, which this cast depends
    // on.
    const auto& font = static_cast<const folium_fonts::pdf::WalkFont&>(*machine_.state().text.font);
    const Metrics& metrics = font.metrics();
    const Object& last = op.operands.back();
    // The other show operators take one string, which is treated as an array of one element so
    // that a single loop serves both forms.
    std::span<const Object> elements(&last, 1);
    if (o == Operator::show_spaced) elements = *last.as_array();
    const walk::TextState& t = machine_.state().text;
    const double fs = t.size;
    const double hs = t.scale;
    std::string text;
    // Most codes map to one byte of text: one allocation for the whole run, not a regrowth.
    text.reserve(placed.glyphs.size() + 8);
    bool mapped = true;
    std::size_t next = 0;
    ByteTexts& texts = byte_texts(font.shared());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const Object& element = elements[i];
      if (element.as_string()) {
        // Glyphs carry the index of the element they came from, so next moves through them once
        // while the loop visits the elements.
        for (; next < placed.glyphs.size() && placed.glyphs[next].element == i; ++next)
          if (!texts.append(metrics.unicode, placed.glyphs[next].code, text)) mapped = false;
      } else if (element.kind() == Kind::Integer || element.kind() == Kind::Real) {
        // A negative TJ number widens the gap, and beyond a fifth of the font size it counts as a
        // word space. At size 10 and scale 1, -300 moves 3 and adds a space, while -150 moves 1.5
        // and does not. Text already ending in a space gets no second one.
        const double advance = -*element.as_f64() / 1000.0 * fs * hs;
        if (advance > 0.2 * fs && (text.empty() || text.back() != ' ')) text.push_back(' ');
      }
    }
    const double total = placed.total;
    const Matrix before = placed.start;
    // The machine has already moved the text position, so leaving here without a record loses no
    // movement.
    if (!placed.any) return;

    Shown run;
    // The operator index of the innermost enclosing paragraph tag, or nullopt outside one.
    run.block = carry_.structure.empty() ? std::nullopt : carry_.structure.back();
    run.state = ts();
    run.bt_state = bt_state_;
    run.text = std::move(text);
    run.font = t.font_name;
    run.base_font = metrics.base_font;
    run.fallback_name = run.state.fallback_name;
    run.op = index;
    run.advance = total;
    run.text_matrix = before;
    run.line_matrix = placed.line;
    run.bt_op = bt_op_;
    run.text_object = text_object_;
    run.bold = metrics.bold;
    run.italic = metrics.italic;
    run.indic = metrics.legacy_indic;
    run.all_mapped = mapped;

    const Matrix& ctm = machine_.state().ctm;
    // The origin is mapped as a point, up and dir as vectors. With an identity CTM, an unscaled
    // text matrix at 100, 700, size 10, ascent 0.8, descent -0.2, no rise and an advance of 50,
    // the box is 100, 698, 150, 708. Rotated text gets the upright box around its four corners.
    const Pt origin = apply(ctm, before.e, before.f);
    const Pt up = linear(ctm, before.c, before.d);
    const Pt dir = linear(ctm, before.a, before.b);
    const double rise = t.rise;
    const double asc = metrics.ascent * fs + rise;
    const double desc = metrics.descent * fs + rise;
    const Pt corners[4] = {
        {origin.x + up.x * asc, origin.y + up.y * asc},
        {origin.x + up.x * desc, origin.y + up.y * desc},
        {origin.x + up.x * asc + dir.x * total, origin.y + up.y * asc + dir.y * total},
        {origin.x + up.x * desc + dir.x * total, origin.y + up.y * desc + dir.y * total},
    };
    constexpr double kMax = std::numeric_limits<double>::max();
    Box box{kMax, kMax, -kMax, -kMax};
    for (const Pt& p : corners) {
      // A NaN coordinate is left out of the box, and the clamp below turns infinities into the
      // largest finite values.
      if (!std::isnan(p.x)) box[0] = std::min(box[0], p.x), box[2] = std::max(box[2], p.x);
      if (!std::isnan(p.y)) box[1] = std::min(box[1], p.y), box[3] = std::max(box[3], p.y);
    }
    for (double& v : box) v = std::clamp(v, -kMax, kMax);
    run.bbox = box;
    run.baseline = origin.y + up.y * rise;
    run.start = origin.x + up.x * rise;
    run.end = origin.x + dir.x * total + up.x * rise;
    const double up_len = std::hypot(up.x, up.y);
    // The size as seen on the page: font size 1 under a text matrix scaled by 12 gives 12. A
    // product that is not positive falls back to the plain font size.
    run.size = fs * up_len > 0 ? fs * up_len : fs;
    out_.push_back(std::move(run));
  }

  // Pushes a structure entry for end_marked to pop. A tag outside kParagraphTags repeats the
  // enclosing entry, so a Span inside a P opened at operator 7 pushes 7 again and its runs still
  // belong to that paragraph.
  void begin_marked(const Op& op, Operator o, std::size_t index) {
    if (carry_.structure.size() >= MAX_MARKED_CONTENT) return;
    std::optional<std::size_t> top = carry_.structure.empty() ? std::nullopt : carry_.structure.back();
    if (!op.operands.empty()) {
      if (auto tag = op.operands[0].as_name();
          tag && std::find(kParagraphTags.begin(), kParagraphTags.end(), *tag) != kParagraphTags.end()) {
        top = index;
      }
    }
    carry_.structure.push_back(top);
    Marked marked{out_.size(), index, std::nullopt};
    if (use_actual_text_ && o == Operator::begin_marked_props && op.operands.size() >= 2) {
      // Reads a dictionary written in the operator itself; a property list given by name yields no
      // ActualText. Text over the size limit is ignored, and the runs then keep their own.
      if (const Dict* props = op.operands[1].as_dict()) {
        if (const Object* actual = props->get("ActualText")) {
          if (const auto* s = actual->as_string(); s && s->bytes.size() <= MAX_ACTUAL_TEXT) {
            marked.text = s->to_text();
          }
        }
      }
    }
    marked_.push_back(std::move(marked));
  }

  // Closes the innermost sequence. If it has ActualText and runs were recorded inside it, they
  // collapse into the first, which keeps its own state, font and matrices but takes the
  // replacement text and the joined box. The text is replaced even when there is just one run.
  void end_marked(std::size_t index) {
    if (!carry_.structure.empty()) carry_.structure.pop_back();
    // A sequence opened in an earlier call has a structure entry but nothing here, since marked_
    // is not part of carry.
    if (marked_.empty()) return;
    Marked marked = std::move(marked_.back());
    marked_.pop_back();
    if (!marked.text || marked.runs >= out_.size()) return;
    Shown& first = out_[marked.runs];
    for (std::size_t i = marked.runs + 1; i < out_.size(); ++i) {
      // A run already merged by an inner sequence brings its own list along, so nested sequences
      // lose no operator index.
      first.merged_ops.push_back(out_[i].op);
      first.merged_ops.insert(first.merged_ops.end(), out_[i].merged_ops.begin(), out_[i].merged_ops.end());
      first.bbox = detail::united(first.bbox, out_[i].bbox);
    }
    // The opening and closing operators are listed too, so a user of the run can reach the wrapper
    // as well as the shows.
    first.merged_ops.push_back(marked.op);
    first.merged_ops.push_back(index);
    first.text = std::move(*marked.text);
    first.start = first.bbox[0];
    first.end = first.bbox[2];
    const Pt dir = linear(first.state.ctm, first.text_matrix.a, first.text_matrix.b);
    // Turns the width on the page back into text units: 120 wide under a CTM scaled by 2 gives 60.
    // The floor of 1e-6 prevents a division by zero when the text runs straight up.
    first.advance = (first.end - first.start) / std::max(std::fabs(dir.x), 1e-6);
    first.actual_text = true;
    first.rtl_actual = right_to_left(first.text);
    out_.resize(marked.runs + 1);
  }

  // The cached texts hold for one font's map, so they are kept per Metrics object, and the last
  // answer is tried first. The pointer to it stays valid because unordered_map does not move its
  // elements when it grows.
  ByteTexts& byte_texts(const std::shared_ptr<const Metrics>& metrics) {
    if (last_texts_ && last_metrics_ == metrics.get()) return *last_texts_;
    auto& held = byte_texts_[metrics.get()];
    held.first = metrics;  // kept, so that no other font comes to the same address
    last_metrics_ = metrics.get();
    last_texts_ = &held.second;
    return held.second;
  }

  std::vector<Shown>& out_;
  const Document& doc_;
  FontCache& cache_;
  Carry& carry_;
  std::vector<DoCall>* dos_;
  bool use_actual_text_;
  // Has to stay declared before machine_, which is constructed from it, as members are initialised
  // in declaration order.
  Dict resources_;
  std::unordered_map<std::string, std::shared_ptr<const walk::Font>> walk_fonts_;
  walk::Machine machine_;
  Ts bt_state_;
  std::size_t bt_op_ = 0;
  std::size_t text_object_ = 0;
  std::vector<Marked> marked_;
  std::unordered_map<const Metrics*, std::pair<std::shared_ptr<const Metrics>, ByteTexts>> byte_texts_;
  const Metrics* last_metrics_ = nullptr;
  ByteTexts* last_texts_ = nullptr;
};

}  // namespace

// Appends to out and leaves earlier runs alone, since merging starts at the count present when a
// sequence opened. Operator indexes in the records count from the start of ops, so they start
// again at 0 in the next call.
void interpret(std::vector<Shown>& out, const Document& doc, std::span<const Op> ops,
               const Dict& fonts, FontCache& cache, Carry& carry, std::vector<DoCall>* dos,
               bool use_actual_text) {
  Interpreter(out, doc, fonts, cache, carry, dos, use_actual_text).run(ops);
}

// Starts with an empty cache and a default carry, so ops should be the whole content and not a
// later part of it.
std::vector<Shown> shown_runs(const Document& doc, std::span<const Op> ops, const Dict& fonts,
                              bool use_actual_text) {
  std::vector<Shown> runs;
  FontCache cache;
  Carry carry;
  interpret(runs, doc, ops, fonts, cache, carry, nullptr, use_actual_text);
  return runs;
}

// On nullopt form_call goes on with the matrix in force alone.
std::optional<Matrix> form_matrix(const Document& doc, const Object* value) {
  const auto nums = folium_cos::document::listed_numbers(doc, value);
  // A matrix is six finite numbers, no more and no fewer.
  if (!nums || nums->size() != 6 ||
      !std::all_of(nums->begin(), nums->end(), [](double v) { return std::isfinite(v); })) {
    return std::nullopt;
  }
  const std::vector<double>& m = *nums;
  return Matrix{m[0], m[1], m[2], m[3], m[4], m[5]};
}

// Prepares a form XObject for a walk of its content, or gives nullopt when name does not lead to a
// form. forms holds the enclosing forms and entered counts those opened so far; the limits on both
// bound the nesting and the total work.
std::optional<FormCall> form_call(const Document& doc, const Dict& resources, std::string_view name,
                                  const Matrix& in_force, std::span<const ObjRef> forms,
                                  std::size_t& entered, std::size_t budget) {
  if (forms.size() >= MAX_FORM_DEPTH || entered >= MAX_FORMS || resources.empty()) return std::nullopt;
  const Object* xobjects = resources.get("XObject");
  if (!xobjects) return std::nullopt;
  const auto dict = doc.dict(*xobjects);
  if (!dict) return std::nullopt;
  const Object* entry = dict->get(name);
  if (!entry) return std::nullopt;
  const auto ref = entry->as_ref();
  // A form that is already among the enclosing ones would be entered without end. The object
  // number decides, whatever the generation.
  if (ref && std::any_of(forms.begin(), forms.end(), [&](const ObjRef& r) { return r.num == ref->num; })) {
    return std::nullopt;
  }
  const auto target = doc.resolve(*entry);
  const Stream* stream = target->as_stream();
  if (!stream) return std::nullopt;
  const auto subtype = stream->dict.get("Subtype");
  if (!subtype || subtype->as_name() != std::optional<std::string_view>("Form")) return std::nullopt;
  FormCall call;
  const auto matrix = form_matrix(doc, stream->dict.get("Matrix"));
  // The form's own matrix acts first, then the one in force at the Do.
  call.matrix = matrix ? matrix->then(in_force) : in_force;
  std::optional<Dict> own;
  if (const Object* r = stream->dict.get("Resources")) {
    const auto value = doc.resolve(*r);
    if (const Dict* d = value->as_dict()) own = *d;
  }
  // A form without a resource dictionary of its own uses that of the content calling it.
  call.resources = own ? std::move(*own) : resources;
  call.reference = ref;
  // Counted before decoding, so a form that cannot be decoded within the budget still uses up part
  // of the limit; it is returned with empty content.
  ++entered;
  if (auto decoded = stream->decoded_within(budget); decoded && decoded->size() <= budget) {
    call.content = std::move(*decoded);
  }
  return call;
}

}  // namespace folium_edit::text
