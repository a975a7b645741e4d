// Page access, number writing, the text records and the content interpreter.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "folium/cos/decimal.hpp"
#include "folium/cos/listed.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/text.hpp"
#include "folium/model/contents.hpp"
#include "text_detail.hpp"

namespace folium_edit::text {

using folium_cos::object::Array;
using folium_cos::object::Name;
using folium_cos::object::Stream;
using Kind = folium_cos::object::Object::Kind;

// ---- Pages and content ----

std::expected<folium_model::Page, EditError> page_dict(const Document& doc, std::size_t page) {
  const auto list = folium_model::page_list(doc);
  if (!list || page >= list->size()) return std::unexpected(EditError::no_page(page));
  return (*list)[page];
}

std::string pdf_num(double value) {
  // Minus zero stays "-0" here; only what a content stream cannot hold becomes 0.
  if (!std::isfinite(value)) return "0";
  return folium_cos::decimal::trimmed(value, 4);
}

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

Object rewritten_contents(Document& doc, std::span<const ContentStream> entries,
                          std::span<const std::vector<std::uint8_t>> contents) {
  Array produced;
  const std::size_t n = std::min(entries.size(), contents.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& [entry, old_bytes] = entries[i];
    if (contents[i] == old_bytes) {
      produced.push_back(entry);
      continue;
    }
    Dict dict;
    if (const Stream* stream = doc.resolve(entry)->as_stream()) dict = stream->dict;
    dict.remove("Length");
    const ObjRef ref = doc.add(Object(Stream::flate(std::move(dict), contents[i])));
    produced.push_back(Object(ObjRef{ref.num, 0}));
  }
  if (produced.size() == 1) return std::move(produced.front());
  return Object(std::move(produced));
}

// ---- Records ----

namespace {

Object number(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
    return Object(static_cast<std::int64_t>(v));
  }
  return Object(std::round(v * 10000.0) / 10000.0);
}

double operand_or(const Op& op, std::size_t i, double fallback) {
  if (i >= op.operands.size()) return fallback;
  const auto v = op.operands[i].as_f64();
  return v && (op.operands[i].kind() == Kind::Integer || op.operands[i].kind() == Kind::Real)
             ? *v
             : fallback;
}

}  // namespace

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

Pt apply(const Matrix& m, double x, double y) { return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f}; }
Pt linear(const Matrix& m, double x, double y) { return {m.a * x + m.c * y, m.b * x + m.d * y}; }
Matrix translate(double x, double y) { return Matrix{1, 0, 0, 1, x, y}; }

const std::array<std::string_view, 11> kParagraphTags = {"P",  "H",  "H1", "H2", "H3", "H4",
                                                         "H5", "H6", "LI", "TD", "TH"};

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

struct Marked {
  std::size_t runs = 0;
  std::size_t op = 0;
  std::optional<std::string> text;
};

class Interpreter {
 public:
  Interpreter(std::vector<Shown>& out, const Document& doc, const Dict& fonts, FontCache& cache,
              Carry& carry, std::vector<DoCall>* dos, bool use_actual_text)
      : out_(out), doc_(doc), fonts_(fonts), cache_(cache), carry_(carry), dos_(dos),
        use_actual_text_(use_actual_text), bt_state_(carry.ts) {}

  void run(std::span<const Op> ops) {
    for (std::size_t i = 0; i < ops.size(); ++i) step(ops[i], i);
  }

 private:
  Ts& ts() { return carry_.ts; }

  enum class Name : std::uint8_t {
    Other, q, Q, cm, g, k, rg, cs, sc, scn, BT, Tc, Tw, TL, Ts, Tz, Tr, Tf, Tm, Td, TD, TStar,
    Tj, TJ, Quote, DoubleQuote, Do, BMC, BDC, EMC
  };

  // The operator by its name, without a string comparison for each candidate: pages run to
  // hundreds of thousands of operators.
  static Name name_of(const std::string& n) {
    switch (n.size()) {
      case 1:
        switch (n[0]) {
          case 'q': return Name::q;
          case 'Q': return Name::Q;
          case 'g': return Name::g;
          case 'k': return Name::k;
          case '\'': return Name::Quote;
          case '"': return Name::DoubleQuote;
          default: return Name::Other;
        }
      case 2:
        switch (n[0]) {
          case 'T':
            switch (n[1]) {
              case 'c': return Name::Tc;
              case 'w': return Name::Tw;
              case 'L': return Name::TL;
              case 's': return Name::Ts;
              case 'z': return Name::Tz;
              case 'r': return Name::Tr;
              case 'f': return Name::Tf;
              case 'm': return Name::Tm;
              case 'd': return Name::Td;
              case 'D': return Name::TD;
              case '*': return Name::TStar;
              case 'j': return Name::Tj;
              case 'J': return Name::TJ;
              default: return Name::Other;
            }
          case 'c':
            return n[1] == 'm' ? Name::cm : n[1] == 's' ? Name::cs : Name::Other;
          case 'r': return n[1] == 'g' ? Name::rg : Name::Other;
          case 's': return n[1] == 'c' ? Name::sc : Name::Other;
          case 'B': return n[1] == 'T' ? Name::BT : Name::Other;
          case 'D': return n[1] == 'o' ? Name::Do : Name::Other;
          default: return Name::Other;
        }
      case 3:
        if (n == "scn") return Name::scn;
        if (n == "BMC") return Name::BMC;
        if (n == "BDC") return Name::BDC;
        if (n == "EMC") return Name::EMC;
        return Name::Other;
      default:
        return Name::Other;
    }
  }

  void step(const Op& op, std::size_t index) {
    switch (name_of(op.operator_)) {
      case Name::Other:
        return;
      case Name::q:
        carry_.q.push_back(ts());
        return;
      case Name::Q:
        if (!carry_.q.empty()) {
          ts() = std::move(carry_.q.back());
          carry_.q.pop_back();
        }
        return;
      case Name::cm:
        if (auto m = op.nums<6>()) ts().ctm = Matrix{(*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]}.then(ts().ctm);
        return;
      case Name::g:
      case Name::k:
      case Name::rg:
      case Name::cs:
        ts().fill_ops.assign(1, op);
        return;
      case Name::sc:
      case Name::scn:
        std::erase_if(ts().fill_ops, [](const Op& o) { return o.operator_ != "cs"; });
        ts().fill_ops.push_back(op);
        return;
      case Name::BT:
        ++text_object_;
        bt_op_ = index;
        bt_state_ = ts();
        tm_ = Matrix{};
        lm_ = Matrix{};
        return;
      case Name::Tc:
        ts().char_spacing = operand_or(op, 0, 0);
        return;
      case Name::Tw:
        ts().word_spacing = operand_or(op, 0, 0);
        return;
      case Name::TL:
        ts().leading = operand_or(op, 0, 0);
        return;
      case Name::Ts:
        ts().rise = operand_or(op, 0, 0);
        return;
      case Name::Tz:
        ts().horizontal_scale = operand_or(op, 0, 100.0) / 100.0;
        return;
      case Name::Tr:
        ts().render_mode = render_mode(op);
        return;
      case Name::Tf:
        select_font(op);
        return;
      case Name::Tm:
        if (auto m = op.nums<6>()) {
          tm_ = Matrix{(*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]};
          lm_ = tm_;
        }
        return;
      case Name::Td:
      case Name::TD:
        if (auto t = op.nums<2>()) {
          if (op.operator_[1] == 'D') ts().leading = -(*t)[1];
          next_line((*t)[0], (*t)[1]);
        }
        return;
      case Name::TStar:
        next_line(0, -ts().leading);
        return;
      case Name::Tj:
      case Name::TJ:
        show(op, index);
        return;
      case Name::Quote:
        next_line(0, -ts().leading);
        show(op, index);
        return;
      case Name::DoubleQuote:
        if (op.operands.size() >= 1 && op.operands[0].as_f64()) ts().word_spacing = *op.operands[0].as_f64();
        if (op.operands.size() >= 2 && op.operands[1].as_f64()) ts().char_spacing = *op.operands[1].as_f64();
        next_line(0, -ts().leading);
        show(op, index);
        return;
      case Name::Do:
        if (dos_ && !op.operands.empty()) {
          if (auto n = op.operands[0].as_name()) dos_->push_back(DoCall{index, std::string(*n), ts()});
        }
        return;
      case Name::BMC:
      case Name::BDC:
        begin_marked(op, index);
        return;
      case Name::EMC:
        end_marked(index);
        return;
    }
  }

  static std::int64_t render_mode(const Op& op) {
    if (op.operands.empty()) return -1;
    const Object& o = op.operands[0];
    if (o.kind() == Kind::Integer) return *o.as_int();
    if (o.kind() == Kind::Real) {
      const double v = *o.as_f64();
      if (!std::isfinite(v) || v != std::trunc(v)) return -1;
      if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
      if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(v);
    }
    return -1;
  }

  void select_font(const Op& op) {
    if (op.operands.size() >= 2) {
      const Object& s = op.operands[1];
      if (s.kind() == Kind::Integer || s.kind() == Kind::Real) ts().size = *s.as_f64();
    }
    if (op.operands.empty()) return;
    const auto name = op.operands[0].as_name();
    if (!name) return;
    std::string key(*name);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
      std::shared_ptr<const Metrics> metrics;
      std::optional<std::string> fallback;
      const Object* entry = fonts_.get(key);
      std::optional<Dict> dict = entry ? doc_.dict(*entry) : std::nullopt;
      if (dict) {
        metrics = std::make_shared<const Metrics>(Metrics::from_dict(doc_, *dict));
        const auto subtype = dict->name("Subtype");
        const auto own = dict->name("Name");
        if (subtype && *subtype == "Type3" && own && (*own == "FLHebrew" || *own == "FLJapanese")) {
          fallback = metrics->base_font;
        }
      } else {
        metrics = std::make_shared<const Metrics>(Metrics::fallback());
      }
      it = cache_.emplace(key, std::pair{std::move(metrics), std::move(fallback)}).first;
    }
    ts().font = std::pair{key, it->second.first};
    ts().fallback_name = it->second.second;
  }

  void next_line(double tx, double ty) {
    lm_ = translate(tx, ty).then(lm_);
    tm_ = lm_;
  }

  void show(const Op& op, std::size_t index) {
    if (!ts().font || op.operands.empty()) return;
    const Metrics& metrics = *ts().font->second;
    const Object& last = op.operands.back();
    std::span<const Object> elements(&last, 1);
    if (op.operator_ == "TJ") {
      const Array* array = last.as_array();
      if (!array) return;
      elements = *array;
    }
    const double fs = ts().size;
    const double hs = ts().horizontal_scale;
    std::string text;
    double total = 0;
    bool mapped = true;
    bool shown = false;
    for (const Object& element : elements) {
      if (const auto* string = element.as_string()) {
        if (!string->bytes.empty()) shown = true;
        for (const auto& code : metrics.codes(string->bytes)) {
          if (!metrics.unicode.append_text(code.code, text)) mapped = false;
          double w = metrics.width(code.code) * fs + ts().char_spacing;
          if (code.len == 1 && code.code == 32) w += ts().word_spacing;
          total += w * hs;
        }
      } else if (element.kind() == Kind::Integer || element.kind() == Kind::Real) {
        const double advance = -*element.as_f64() / 1000.0 * fs * hs;
        total += advance;
        if (advance > 0.2 * fs && (text.empty() || text.back() != ' ')) text.push_back(' ');
      }
    }
    const Matrix before = tm_;
    tm_ = translate(total, 0).then(tm_);
    if (!shown) return;

    Shown run;
    run.block = carry_.structure.empty() ? std::nullopt : carry_.structure.back();
    run.state = ts();
    run.bt_state = bt_state_;
    run.text = std::move(text);
    run.font = ts().font->first;
    run.base_font = metrics.base_font;
    run.fallback_name = ts().fallback_name;
    run.op = index;
    run.advance = total;
    run.text_matrix = before;
    run.line_matrix = lm_;
    run.bt_op = bt_op_;
    run.text_object = text_object_;
    run.bold = metrics.bold;
    run.italic = metrics.italic;
    run.indic = metrics.legacy_indic;
    run.all_mapped = mapped;

    const Matrix& ctm = ts().ctm;
    const Pt origin = apply(ctm, before.e, before.f);
    const Pt up = linear(ctm, before.c, before.d);
    const Pt dir = linear(ctm, before.a, before.b);
    const double rise = ts().rise;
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
      if (!std::isnan(p.x)) box[0] = std::min(box[0], p.x), box[2] = std::max(box[2], p.x);
      if (!std::isnan(p.y)) box[1] = std::min(box[1], p.y), box[3] = std::max(box[3], p.y);
    }
    for (double& v : box) v = std::clamp(v, -kMax, kMax);
    run.bbox = box;
    run.baseline = origin.y + up.y * rise;
    run.start = origin.x + up.x * rise;
    run.end = origin.x + dir.x * total + up.x * rise;
    const double up_len = std::hypot(up.x, up.y);
    run.size = fs * up_len > 0 ? fs * up_len : fs;
    out_.push_back(std::move(run));
  }

  void begin_marked(const Op& op, std::size_t index) {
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
    if (use_actual_text_ && op.operator_ == "BDC" && op.operands.size() >= 2) {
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

  void end_marked(std::size_t index) {
    if (!carry_.structure.empty()) carry_.structure.pop_back();
    if (marked_.empty()) return;
    Marked marked = std::move(marked_.back());
    marked_.pop_back();
    if (!marked.text || marked.runs >= out_.size()) return;
    Shown& first = out_[marked.runs];
    for (std::size_t i = marked.runs + 1; i < out_.size(); ++i) {
      first.merged_ops.push_back(out_[i].op);
      first.merged_ops.insert(first.merged_ops.end(), out_[i].merged_ops.begin(), out_[i].merged_ops.end());
      first.bbox = detail::united(first.bbox, out_[i].bbox);
    }
    first.merged_ops.push_back(marked.op);
    first.merged_ops.push_back(index);
    first.text = std::move(*marked.text);
    first.start = first.bbox[0];
    first.end = first.bbox[2];
    const Pt dir = linear(first.state.ctm, first.text_matrix.a, first.text_matrix.b);
    first.advance = (first.end - first.start) / std::max(std::fabs(dir.x), 1e-6);
    first.actual_text = true;
    first.rtl_actual = right_to_left(first.text);
    out_.resize(marked.runs + 1);
  }

  std::vector<Shown>& out_;
  const Document& doc_;
  const Dict& fonts_;
  FontCache& cache_;
  Carry& carry_;
  std::vector<DoCall>* dos_;
  bool use_actual_text_;
  Ts bt_state_;
  std::size_t bt_op_ = 0;
  std::size_t text_object_ = 0;
  Matrix tm_;
  Matrix lm_;
  std::vector<Marked> marked_;
};

}  // namespace

void interpret(std::vector<Shown>& out, const Document& doc, std::span<const Op> ops,
               const Dict& fonts, FontCache& cache, Carry& carry, std::vector<DoCall>* dos,
               bool use_actual_text) {
  Interpreter(out, doc, fonts, cache, carry, dos, use_actual_text).run(ops);
}

std::vector<Shown> shown_runs(const Document& doc, std::span<const Op> ops, const Dict& fonts,
                              bool use_actual_text) {
  std::vector<Shown> runs;
  FontCache cache;
  Carry carry;
  interpret(runs, doc, ops, fonts, cache, carry, nullptr, use_actual_text);
  return runs;
}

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
  call.matrix = matrix ? matrix->then(in_force) : in_force;
  std::optional<Dict> own;
  if (const Object* r = stream->dict.get("Resources")) {
    const auto value = doc.resolve(*r);
    if (const Dict* d = value->as_dict()) own = *d;
  }
  call.resources = own ? std::move(*own) : resources;
  call.reference = ref;
  ++entered;
  if (auto decoded = stream->decoded_within(budget); decoded && decoded->size() <= budget) {
    call.content = std::move(*decoded);
  }
  return call;
}

}  // namespace folium_edit::text
