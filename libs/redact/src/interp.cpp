// The walk of one content level: set-up, the hidden-layer pre-pass, the distribution of
// operations over the level's streams, the dispatch on operators, and the text rules.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "level.hpp"

namespace folium_redact::interp {

using folium_cos::object::Array;
using folium_cos::object::Name;
using folium_cos::object::PdfString;

namespace {

Matrix translate(double tx, double ty) { return Matrix{1, 0, 0, 1, tx, ty}; }


// The first operand as a number, else 0.
double first_number(const Op& op) {
  if (op.operands.empty() || !is_number(op.operands[0])) return 0;
  return *op.operands[0].as_f64();
}

std::int64_t render_mode(const Op& op) {
  if (op.operands.empty() || !is_number(op.operands[0])) return 0;
  const double v = *op.operands[0].as_f64();
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// Whether a font dictionary writes vertically: a Type0 font with a -V CMap name or an
// embedded CMap of WMode 1.
bool writes_vertically(const Document& doc, const Dict& font) {
  if (font.name("Subtype") != std::optional<std::string_view>("Type0")) return false;
  const Object* encoding = font.get("Encoding");
  if (!encoding) return false;
  const auto held = doc.resolve(*encoding);
  if (const auto name = held->as_name()) return name->size() >= 2 && name->ends_with("-V");
  if (const auto* s = held->as_stream()) return s->dict.integer("WMode") == 1;
  return false;
}

}  // namespace

bool is_number(const Object& o) {
  return o.kind() == Object::Kind::Integer || o.kind() == Object::Kind::Real;
}

bool overlaps(const Rect& a, const Rect& b) {
  return std::fmax(a.x0, b.x0) < std::fmin(a.x1, b.x1) &&
         std::fmax(a.y0, b.y0) < std::fmin(a.y1, b.y1);
}

bool meets_any(std::span<const Rect> marks, const Rect& box) {
  return std::any_of(marks.begin(), marks.end(), [&](const Rect& m) { return overlaps(m, box); });
}

bool Scope::covered(std::span<const Rect> marks, const Rect& box) {
  return std::any_of(marks.begin(), marks.end(), [&](const Rect& m) {
    return box.x0 >= m.x0 - 0.01 && box.y0 >= m.y0 - 0.01 && box.x1 <= m.x1 + 0.01 &&
           box.y1 <= m.y1 + 0.01;
  });
}

bool Scope::layer_hidden(const std::vector<ObjRef>& hidden, const Document& doc,
                         const Object& property) {
  if (hidden.empty()) return false;
  const auto is_hidden = [&](ObjRef r) {
    return std::find(hidden.begin(), hidden.end(), r) != hidden.end();
  };
  if (const auto ref = property.as_ref(); ref && is_hidden(*ref)) return true;
  const auto held = doc.resolve(property);
  const Dict* d = held->dict_view();
  if (!d || d->name("Type") != std::optional<std::string_view>("OCMD")) return false;
  std::vector<ObjRef> members;
  if (const Object* ocgs = d->get("OCGs")) {
    if (const auto direct = ocgs->as_ref()) {
      const auto value = doc.resolve(*ocgs);
      if (const Array* a = value->as_array()) {
        for (const Object& e : *a)
          if (const auto r = e.as_ref()) members.push_back(*r);
      } else {
        members.push_back(*direct);
      }
    } else if (const Array* a = ocgs->as_array()) {
      for (const Object& e : *a)
        if (const auto r = e.as_ref()) members.push_back(*r);
    }
  }
  return !members.empty() && std::all_of(members.begin(), members.end(), is_hidden);
}

Dict res_dict(const Document& doc, const Dict& dict, std::string_view key) {
  const Object* value = dict.get(key);
  if (!value) return {};
  const auto held = doc.resolve(*value);
  if (const Dict* d = held->dict_view()) return *d;
  return {};
}

Object number(double v) {
  if (!std::isfinite(v)) return Object(std::int64_t{0});
  if (std::fabs(v) < 1e15 && std::trunc(v) == v) return Object(static_cast<std::int64_t>(v));
  return Object(std::round(v * 10000) / 10000);
}

Level::Level(Document& doc, Scope& scope, const Dict& resources, const Matrix& matrix)
    : doc_(doc), scope_(scope), resources_(resources) {
  fallback_ = std::make_shared<const Metrics>(Metrics::fallback());
  gs_.font = fallback_;
  gs_.ctm = matrix;
  font_res_ = res_dict(doc, resources, "Font");
  xobjects_ = res_dict(doc, resources, "XObject");
}

std::vector<Op> Level::hidden_prepass(std::vector<Op> ops) {
  const Dict properties = res_dict(doc_, resources_, "Properties");
  std::vector<bool> stack;
  std::vector<Op> kept;
  std::uint64_t counted = 0;
  for (Op& op : ops) {
    const bool current = !stack.empty() && stack.back();
    if (op.operator_ == "BDC" || op.operator_ == "BMC") {
      bool own = false;
      if (op.operator_ == "BDC" && op.operands.size() >= 2 &&
          op.operands[0].as_name() == std::optional<std::string_view>("OC")) {
        const Object& second = op.operands[1];
        if (const auto name = second.as_name()) {
          if (const Object* p = properties.get(*name))
            own = Scope::layer_hidden(scope_.hidden, doc_, *p);
        } else {
          own = Scope::layer_hidden(scope_.hidden, doc_, second);
        }
      }
      if (own && !current) ++counted;
      stack.push_back(current || own);
      if (!stack.back()) kept.push_back(std::move(op));
    } else if (op.operator_ == "EMC") {
      if (stack.empty()) {
        kept.push_back(std::move(op));
        continue;
      }
      const bool popped = stack.back();
      stack.pop_back();
      if (!popped) kept.push_back(std::move(op));
    } else if (!current) {
      kept.push_back(std::move(op));
    }
  }
  scope_.hidden_removed += counted;
  if (counted > 0) std::fill(changed_.begin(), changed_.end(), true);
  return kept;
}

Output Level::run(const std::vector<std::vector<std::uint8_t>>& streams) {
  const auto pieces = folium_content::Pieces::join(streams);
  std::vector<Op> ops = pieces.parse().ops;
  const std::size_t count = streams.size();
  changed_.assign(count, false);
  if (!scope_.hidden.empty()) ops = hidden_prepass(std::move(ops));
  // Each operation goes to the stream holding its last byte; one straddling streams marks
  // every stream it touches.
  std::vector<std::vector<Op>> per_stream(count);
  for (Op& op : ops) {
    if (count == 0) break;
    const std::size_t last_byte = op.range.end > 0 ? op.range.end - 1 : 0;
    const auto last = static_cast<std::size_t>(
        std::upper_bound(pieces.ends.begin(), pieces.ends.end(), last_byte) - pieces.ends.begin());
    const auto first = static_cast<std::size_t>(
        std::upper_bound(pieces.ends.begin(), pieces.ends.end(), op.range.start) -
        pieces.ends.begin());
    const std::size_t to = std::min(last, count - 1);
    for (std::size_t s = std::min(first, to); s < to; ++s) {
      changed_[s] = true;
      changed_[to] = true;
    }
    per_stream[to].push_back(std::move(op));
  }
  out_.streams.assign(count, std::nullopt);
  for (stream_ = 0; stream_ < count; ++stream_) {
    std::vector<Op> written;
    out_ops_ = &written;
    for (const Op& op : per_stream[stream_]) dispatch(op);
    flush_path();
    if (changed_[stream_]) out_.streams[stream_] = folium_content::serialize_ops(written);
  }
  out_ops_ = nullptr;
  return std::move(out_);
}

void Level::dispatch(const Op& op) {
  if (path_op(op)) return;
  flush_path();
  const std::string& o = op.operator_;
  if (o == "q") {
    saved_.push_back(gs_);
  } else if (o == "Q") {
    if (!saved_.empty()) {
      gs_ = std::move(saved_.back());
      saved_.pop_back();
    }
  } else if (o == "cm") {
    if (const auto n = op.nums<6>())
      gs_.ctm = Matrix{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]}.then(gs_.ctm);
  } else if (o == "BT") {
    tm_ = Matrix{};
    tlm_ = Matrix{};
  } else if (o == "Tj" || o == "TJ" || o == "'" || o == "\"") {
    show_text(op);
    return;
  } else if (o == "BI") {
    inline_image(op);
    return;
  } else if (o == "Do") {
    xobject(op);
    return;
  } else {
    text_state(op);
  }
  keep(op);
}

void Level::text_state(const Op& op) {
  const std::string& o = op.operator_;
  if (o == "Tc") {
    gs_.char_spacing = first_number(op);
  } else if (o == "Tw") {
    gs_.word_spacing = first_number(op);
  } else if (o == "TL") {
    gs_.leading = first_number(op);
  } else if (o == "Ts") {
    gs_.rise = first_number(op);
  } else if (o == "Tz") {
    gs_.scale = op.operands.empty() || !is_number(op.operands[0]) ? 1.0 : first_number(op) / 100;
  } else if (o == "Tr") {
    gs_.render = render_mode(op);
  } else if (o == "Tf") {
    set_font(op);
  } else if (o == "Td" || o == "TD") {
    if (const auto n = op.nums<2>()) {
      if (o == "TD") gs_.leading = -(*n)[1];
      tlm_ = translate((*n)[0], (*n)[1]).then(tlm_);
      tm_ = tlm_;
    }
  } else if (o == "Tm") {
    if (const auto n = op.nums<6>()) {
      tm_ = Matrix{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]};
      tlm_ = tm_;
    }
  } else if (o == "T*") {
    tlm_ = translate(0, -gs_.leading).then(tlm_);
    tm_ = tlm_;
  }
}

void Level::set_font(const Op& op) {
  if (op.operands.size() >= 2 && is_number(op.operands[1])) gs_.size = *op.operands[1].as_f64();
  if (op.operands.empty()) return;
  const auto name = op.operands[0].as_name();
  if (!name) return;
  std::optional<Dict> font;
  if (const Object* entry = font_res_.get(*name)) {
    const auto held = doc_.resolve(*entry);
    if (const Dict* d = held->dict_view()) font = *d;
  }
  gs_.vertical = font && writes_vertically(doc_, *font);
  const std::string key(*name);
  auto found = scope_.fonts.find(key);
  if (found == scope_.fonts.end()) {
    auto metrics = font ? std::make_shared<const Metrics>(Metrics::from_dict(doc_, *font)) : fallback_;
    found = scope_.fonts.emplace(key, std::move(metrics)).first;
  }
  gs_.font = found->second;
}

namespace {

// The new TJ array being written: numbers merge into a number that ends it.
struct Rewrite {
  struct Part {
    Object object;
    std::optional<double> sum;  // a number written by the rewrite
  };
  std::vector<Part> parts;

  void number(double n, const Object* original) {
    if (n == 0) return;
    if (!parts.empty() && (parts.back().sum || is_number(parts.back().object))) {
      Part& last = parts.back();
      last.sum = (last.sum ? *last.sum : *last.object.as_f64()) + n;
      return;
    }
    if (original) parts.push_back({*original, std::nullopt});
    else parts.push_back({Object(), n});
  }
  void text(std::string& run) {
    if (run.empty()) return;
    parts.push_back({Object(PdfString{std::move(run), false}), std::nullopt});
    run.clear();
  }
  Array array() const {
    Array out;
    out.reserve(parts.size());
    for (const Part& p : parts) out.push_back(p.sum ? interp::number(*p.sum) : p.object);
    return out;
  }
};

}  // namespace

void Level::show_text(const Op& op) {
  const std::string& o = op.operator_;
  if (o == "'" || o == "\"") {
    if (o == "\"") {
      if (!op.operands.empty() && is_number(op.operands[0])) gs_.word_spacing = *op.operands[0].as_f64();
      if (op.operands.size() >= 2 && is_number(op.operands[1])) gs_.char_spacing = *op.operands[1].as_f64();
    }
    tlm_ = translate(0, -gs_.leading).then(tlm_);
    tm_ = tlm_;
  }
  std::vector<const Object*> shown;
  if (o == "TJ") {
    const Array* a = op.operands.empty() ? nullptr : op.operands[0].as_array();
    if (!a) {
      keep(op);
      return;
    }
    for (const Object& e : *a) shown.push_back(&e);
  } else if (!op.operands.empty()) {
    shown.push_back(&op.operands.back());
  }
  const bool has_text = std::any_of(shown.begin(), shown.end(), [](const Object* e) {
    return e->as_string() && !e->as_string()->bytes.empty();
  });
  if (gs_.vertical && !scope_.count_only && !scope_.crop && !scope_.marks.empty() && has_text)
    out_.vertical = true;

  const Metrics& font = *gs_.font;
  const Matrix size_matrix{gs_.size * gs_.scale, 0, 0, gs_.size, 0, gs_.rise};
  Rewrite rewrite;
  std::uint64_t covered = 0;
  for (const Object* e : shown) {
    if (is_number(*e)) {
      const double n = *e->as_f64();
      tm_ = translate(-n / 1000 * gs_.size * gs_.scale, 0).then(tm_);
      rewrite.number(n, e);
      continue;
    }
    const PdfString* s = e->as_string();
    if (!s) continue;
    std::string run;
    std::size_t at = 0;
    for (const auto& code : font.codes(s->bytes)) {
      const double w = font.width(code.code);
      const Matrix trm = size_matrix.then(tm_).then(gs_.ctm);
      const Rect box = trm.bbox(Rect{0, font.descent, w, font.ascent});
      Glyph glyph{at, at + code.len, 0, false};
      const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
      if (scope_.crop) {
        if (gs_.render == 3 || gs_.render == 7) glyph.covered = true;
        else if (!(bw < 0.01 && bh < 0.01)) glyph.covered = !overlaps(box, *scope_.crop);
      } else if (bw < 0.01 || bh < 0.01) {
        const double ox = trm.e, oy = trm.f;
        glyph.covered = std::any_of(scope_.marks.begin(), scope_.marks.end(), [&](const Rect& m) {
          return m.x0 <= ox && ox <= m.x1 && m.y0 <= oy && oy <= m.y1;
        });
      } else {
        glyph.covered = std::any_of(scope_.marks.begin(), scope_.marks.end(), [&](const Rect& m) {
          const double ox = std::min(box.x1, m.x1) - std::max(box.x0, m.x0);
          const double oy = std::min(box.y1, m.y1) - std::max(box.y0, m.y0);
          return ox > std::min(0.2 * bw, 1.0) && oy > std::min(0.2 * bh, 1.0);
        });
      }
      const bool space = code.len == 1 && code.code == 32;
      glyph.advance = w * gs_.size + gs_.char_spacing + (space ? gs_.word_spacing : 0);
      tm_ = translate(glyph.advance * gs_.scale, 0).then(tm_);
      if (glyph.covered) {
        ++covered;
        rewrite.text(run);
        if (gs_.size != 0) rewrite.number(-glyph.advance * 1000 / gs_.size, nullptr);
      } else {
        run.append(s->bytes, glyph.start, glyph.end - glyph.start);
      }
      at += code.len;
    }
    rewrite.text(run);
  }
  if (covered == 0) {
    keep(op);
    return;
  }
  if (scope_.count_only) {
    out_.found += covered;
    keep(op);
    return;
  }
  scope_.tally.glyphs_removed += covered;
  mark_changed();
  if (o == "\"") {
    keep(Op::create("Tw", {number(gs_.word_spacing)}));
    keep(Op::create("Tc", {number(gs_.char_spacing)}));
  }
  if (o == "'" || o == "\"") keep(Op::create("T*", {}));
  keep(Op::create("TJ", {Object(rewrite.array())}));
}

Output process(Document& doc, Scope& scope, const std::vector<std::vector<std::uint8_t>>& streams,
               const Dict& resources, const Matrix& matrix) {
  Level level(doc, scope, resources, matrix);
  return level.run(streams);
}

}  // namespace folium_redact::interp
