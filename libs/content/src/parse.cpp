#include <algorithm>
#include <iterator>
#include <utility>

#include "folium/content/content.hpp"
#include "folium/cos/parser.hpp"
#include "src/syntax.hpp"

namespace folium_content {

using folium_cos::object::Name;
using folium_cos::parser::Lexer;

namespace {

// Real inline images have a dozen entries at most. Each new entry costs a scan of the
// dictionary, so an image with more than this many is hostile and is abandoned.
constexpr std::size_t MAX_IMAGE_ENTRIES = 256;

struct ImageEnd {
  std::size_t data_end;  // where the image data stops
  std::size_t resume;    // just after EI
};

// Where the data of an inline image starting at `s` ends: EI standing right at `s`, or
// the first EI with white space before it and white space, a delimiter or the end after.
std::optional<ImageEnd> end_of_image(std::span<const std::uint8_t> d, std::size_t s) {
  const std::size_t n = d.size();
  auto ends_token = [&](std::size_t q) { return q >= n || !detail::is_regular(d[q]); };
  if (s + 2 <= n && d[s] == 'E' && d[s + 1] == 'I' && ends_token(s + 2)) return ImageEnd{s, s + 2};
  for (std::size_t q = s + 3; q <= n; ++q) {
    if (d[q - 1] != 'I' || d[q - 2] != 'E') continue;
    if (!detail::is_white(d[q - 3])) continue;
    if (ends_token(q)) return ImageEnd{q - 3, q};
  }
  return std::nullopt;
}

class Parser {
 public:
  explicit Parser(std::span<const std::uint8_t> d, const std::function<void(const Op&)>* each = nullptr)
      : d_(d), lex_(d), budget_(4 * d.size() + 65536), each_(each) {}

  Parsed run() {
    const std::size_t n = d_.size();
    // Real content averages well over 16 bytes per operation; reserving for that avoids
    // moving every operation of a large page again and again as the list grows. Large
    // reservations are only address space until written.
    if (!each_) out_.ops.reserve(std::min<std::size_t>(n / 16, std::size_t{1} << 22));
    std::size_t pos = 0;
    while (true) {
      pos = skip_ws(pos);
      if (pos >= n) break;
      const std::uint8_t b = d_[pos];
      if (b == '(' || b == '+' || b == '-' || b == '.' || b == '/' || b == '<' || b == '[' ||
          (b >= '0' && b <= '9')) {
        pos = operand(pos);
      } else if (b == ')' || b == '>' || b == ']' || b == '{' || b == '}') {
        ++out_.skipped;
        ++pos;
      } else {
        std::size_t end = pos;
        while (end < n && detail::is_regular(d_[end])) ++end;
        const std::string_view tok(reinterpret_cast<const char*>(d_.data()) + pos, end - pos);
        if (tok == "null") {
          push_operand(pos, Object());
        } else if (tok == "true") {
          push_operand(pos, Object(true));
        } else if (tok == "false") {
          push_operand(pos, Object(false));
        } else if (tok == "BI") {
          end = inline_image(pos, end);
        } else if (each_) {
          // The operands change places with the last operation's, which are then let go:
          // the two buffers serve every operation.
          current_.operator_.assign(tok);
          current_.operands.swap(pending_);
          current_.range = {current_.operands.empty() ? pos : pending_start_, end};
          (*each_)(current_);
          pending_.clear();
        } else {
          Op op;
          op.operator_ = std::string(tok);
          // Copied into an exact-size vector so that the pending buffer keeps its
          // capacity: one allocation per operation instead of one per doubling.
          op.operands.reserve(pending_.size());
          std::move(pending_.begin(), pending_.end(), std::back_inserter(op.operands));
          op.range = {op.operands.empty() ? pos : pending_start_, end};
          out_.ops.push_back(std::move(op));
          pending_.clear();
        }
        pos = end;
      }
    }
    out_.skipped += pending_.size();
    pending_.clear();
    return std::move(out_);
  }

 private:
  std::size_t skip_ws(std::size_t pos) const {
    const std::size_t n = d_.size();
    while (pos < n) {
      const std::uint8_t b = d_[pos];
      if (detail::is_white(b)) {
        ++pos;
      } else if (b == '%') {
        while (pos < n && d_[pos] != '\n' && d_[pos] != '\r') ++pos;
      } else {
        break;
      }
    }
    return pos;
  }

  void push_operand(std::size_t at, Object obj) {
    if (pending_.empty()) pending_start_ = at;
    pending_.push_back(std::move(obj));
  }

  // Reads one object at `pos`. Every read that fails is charged to a budget: a hostile
  // stream of unterminated arrays would otherwise be re-read from each of its bytes, a
  // quadratic stall. Past the budget a failed read passes over all it went through.
  // `stop` is where the failure was found: the end for an unclosed array, the start of
  // the token that broke it otherwise.
  std::optional<Object> read_object(std::size_t pos, std::size_t& stop) {
    lex_.pos = pos;
    auto obj = lex_.object();
    if (obj) return std::move(*obj);
    failed_ += lex_.pos > pos ? lex_.pos - pos : 1;
    const std::size_t at =
        static_cast<std::size_t>(std::min<std::uint64_t>(obj.error().offset, d_.size()));
    stop = std::max(at, pos + 1);
    return std::nullopt;
  }
  bool over_budget() const { return failed_ > budget_; }

  std::size_t operand(std::size_t pos) {
    std::size_t stop = pos;
    if (auto obj = read_object(pos, stop)) {
      push_operand(pos, std::move(*obj));
      return lex_.pos;
    }
    // An unterminated literal string swallows the rest of the stream.
    std::size_t next = d_[pos] == '(' ? d_.size() : pos + 1;
    if (over_budget()) next = std::max(next, stop);
    out_.skipped += next - pos;
    return next;
  }

  // BI at `p`, its token ending at `after`: gives the position where parsing resumes.
  std::size_t inline_image(std::size_t p, std::size_t after) {
    const std::size_t n = d_.size();
    const std::size_t start = pending_.empty() ? p : pending_start_;
    // Operands before BI belong to nothing and are dropped without being counted.
    pending_.clear();
    InlineImage img;
    std::size_t pos = after;
    while (true) {
      pos = skip_ws(pos);
      lex_.pos = pos;
      if (pos < n && lex_.eat_keyword("ID")) {
        pos = lex_.pos;
        break;
      }
      if (pos >= n) {
        // The data ended among the entries: the image is what was read, without data.
        finish_image(std::move(img), start, n);
        return n;
      }
      const std::size_t entry = pos;
      std::size_t stop = pos;
      std::optional<Object> key = read_object(pos, stop);
      std::optional<Object> value;
      if (key && key->as_name() && img.dict.size() < MAX_IMAGE_ENTRIES)
        value = read_object(lex_.pos, stop);
      if (!value) {
        const std::size_t from = over_budget() ? std::max(entry, stop) : entry;
        const auto end = end_of_image(d_, from);
        const std::size_t resume = end ? end->resume : n;
        out_.skipped += resume - p;
        return resume;
      }
      const std::size_t next = lex_.pos;
      img.dict.set(*key->as_name(), std::move(*value));
      pos = next;
    }
    // One white-space byte separates ID from the data.
    const std::size_t data_start = std::min(pos + 1, n);
    const auto end = end_of_image(d_, data_start);
    const std::size_t data_end = end ? end->data_end : n;
    const std::size_t resume = end ? end->resume : n;
    img.data.assign(d_.begin() + static_cast<std::ptrdiff_t>(data_start),
                    d_.begin() + static_cast<std::ptrdiff_t>(data_end));
    finish_image(std::move(img), start, resume);
    return resume;
  }

  void finish_image(InlineImage img, std::size_t start, std::size_t end) {
    Op op;
    op.operator_ = "BI";
    op.image = std::move(img);
    op.range = {start, end};
    if (each_) (*each_)(op);
    else out_.ops.push_back(std::move(op));
  }

  std::span<const std::uint8_t> d_;
  Lexer lex_;
  Parsed out_;
  std::vector<Object> pending_;
  std::size_t pending_start_ = 0;
  std::size_t failed_ = 0;
  const std::size_t budget_;
  const std::function<void(const Op&)>* each_;
  Op current_;  // the operation handed to `each_`
};

}  // namespace

Parsed parse(std::span<const std::uint8_t> data) { return Parser(data).run(); }

std::size_t parse_each(std::span<const std::uint8_t> data, const std::function<void(const Op&)>& each) {
  return Parser(data, &each).run().skipped;
}

Parsed parse(std::string_view data) {
  return parse(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()),
                                             data.size()));
}

}  // namespace folium_content
