#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_set>

#include "folium/cos/parser.hpp"
#include "number_syntax.hpp"
#include "folium/cos/syntax.hpp"
#include "folium/cos/utf8.hpp"

namespace folium_cos::parser {

using namespace object;

namespace {

using syntax::hex_value;
using syntax::is_delimiter;
using syntax::is_digit;
using syntax::is_regular;
using syntax::is_white;

std::unexpected<CosError> fail(std::string message, std::size_t at) {
  return std::unexpected(CosError::syntax(std::move(message), at));
}

// The class of every byte value, looked up once per byte in the hot loops instead of
// comparing against each white-space and delimiter byte.
enum ByteClass : std::uint8_t { REGULAR = 0, WHITE = 1, DELIMITER = 2 };

constexpr std::array<std::uint8_t, 256> byte_classes() {
  std::array<std::uint8_t, 256> out{};
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    out[b] = is_white(byte) ? WHITE : is_delimiter(byte) ? DELIMITER : REGULAR;
  }
  return out;
}

constexpr std::array<std::uint8_t, 256> BYTE_CLASSES = byte_classes();

inline bool white_byte(std::uint8_t b) { return BYTE_CLASSES[b] == WHITE; }
inline bool regular_byte(std::uint8_t b) { return BYTE_CLASSES[b] == REGULAR; }

// The control byte a one-letter escape of a literal string stands for (\n \r \t \b \f),
// or 0 for any other byte.
char escaped_control(std::uint8_t letter) {
  static constexpr std::string_view letters = "nrtbf";
  static constexpr std::string_view controls = "\n\r\t\b\f";
  const std::size_t at = letters.find(static_cast<char>(letter));
  return at == std::string_view::npos ? '\0' : controls[at];
}

std::string hex_byte(std::uint8_t b) {
  static constexpr char HEX[] = "0123456789abcdef";
  return std::string{HEX[b >> 4], HEX[b & 0xF]};
}

}  // namespace

Lexer::Lexer(std::span<const std::uint8_t> in, std::size_t start)
    : input(in), pos(start > in.size() ? in.size() : start) {}

Lexer::Lexer(std::string_view in, std::size_t start)
    : Lexer(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(in.data()),
                                          in.size()),
            start) {}

void Lexer::skip_ws() {
  const std::size_t n = input.size();
  while (pos < n) {
    const std::uint8_t b = input[pos];
    if (white_byte(b)) {
      ++pos;
    } else if (b == '%') {
      while (pos < n && input[pos] != '\n' && input[pos] != '\r') ++pos;
    } else {
      break;
    }
  }
}

std::string_view Lexer::token() {
  const std::size_t begin = pos;
  const std::size_t n = input.size();
  while (pos < n && regular_byte(input[pos])) ++pos;
  return std::string_view(reinterpret_cast<const char*>(input.data()) + begin, pos - begin);
}

bool Lexer::eat_keyword(std::string_view keyword) {
  skip_ws();
  const std::size_t n = input.size();
  if (n - pos < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i)
    if (input[pos + i] != static_cast<std::uint8_t>(keyword[i])) return false;
  const std::size_t after = pos + keyword.size();
  if (after < n && regular_byte(input[after])) return false;
  pos = after;
  return true;
}

std::expected<Object, CosError> Lexer::object() { return object_depth(0); }

std::expected<Object, CosError> Lexer::object_depth(std::size_t depth) {
  if (depth > MAX_DEPTH) return fail("nesting too deep", pos);
  skip_ws();
  if (pos >= input.size()) return fail("unexpected end of data", pos);
  const std::uint8_t b = input[pos];
  switch (b) {
    case '(':
      ++pos;
      return literal_string();
    case '<':
      if (pos + 1 < input.size() && input[pos + 1] == '<') {
        pos += 2;
        auto d = dict_body(depth);
        if (!d) return std::unexpected(std::move(d.error()));
        return Object(std::move(*d));
      }
      ++pos;
      return hex_string();
    case '[':
      ++pos;
      return array_body(depth);
    case '/':
      ++pos;
      return Object(Name{name_body()});
    default:
      if (b == '+' || b == '-' || b == '.' || is_digit(b)) return number();
      return keyword();
  }
}

std::expected<Object, CosError> Lexer::keyword() {
  const std::size_t begin = pos;
  const std::string_view t = token();
  if (t == "true") return Object(true);
  if (t == "false") return Object(false);
  if (t == "null") return Object();
  if (!t.empty()) return fail("unexpected keyword " + utf8::quoted(t), begin);
  const std::uint8_t b = input[pos];
  ++pos;
  return fail("unexpected byte 0x" + hex_byte(b), begin);
}

std::expected<Object, CosError> Lexer::literal_string() {
  const std::size_t n = input.size();
  std::string out;
  std::size_t depth = 1;
  while (true) {
    if (pos >= n) return fail("unterminated string", n);
    const std::uint8_t b = input[pos++];
    switch (b) {
      case '(':
        ++depth;
        out.push_back('(');
        break;
      case ')':
        if (depth == 1) return Object(PdfString{std::move(out), false});
        --depth;
        out.push_back(')');
        break;
      case '\r':
        out.push_back('\n');
        if (pos < n && input[pos] == '\n') ++pos;
        break;
      case '\\': {
        if (pos >= n) return fail("unterminated string", n);
        const std::uint8_t e = input[pos++];
        if (const char control = escaped_control(e)) {
          out.push_back(control);
          break;
        }
        switch (e) {
          case '\n':
            break;
          case '\r':
            if (pos < n && input[pos] == '\n') ++pos;
            break;
          default:
            if (e >= '0' && e <= '7') {
              unsigned v = e - '0';
              for (int k = 0; k < 2 && pos < n && input[pos] >= '0' && input[pos] <= '7'; ++k)
                v = v * 8 + (input[pos++] - '0');
              out.push_back(static_cast<char>(v & 0xFF));
            } else {
              // (, ) and \ give themselves; so does any unknown escape.
              out.push_back(static_cast<char>(e));
            }
        }
        break;
      }
      default:
        out.push_back(static_cast<char>(b));
    }
  }
}

std::expected<Object, CosError> Lexer::hex_string() {
  const std::size_t n = input.size();
  std::string out;
  int high = -1;
  while (true) {
    if (pos >= n) return fail("unterminated hex string", n);
    const std::uint8_t b = input[pos++];
    if (is_white(b)) continue;
    if (b == '>') break;
    const int v = hex_value(b);
    if (v < 0) return fail("invalid hex digit", pos);
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>((high << 4) | v));
      high = -1;
    }
  }
  if (high >= 0) out.push_back(static_cast<char>(high << 4));
  return Object(PdfString{std::move(out), true});
}

std::string Lexer::name_body() {
  const std::size_t n = input.size();
  // The run up to the first escape (usually the whole name) is copied at once.
  const std::size_t begin = pos;
  while (pos < n && regular_byte(input[pos]) && input[pos] != '#') ++pos;
  std::string out(reinterpret_cast<const char*>(input.data()) + begin, pos - begin);
  while (pos < n && regular_byte(input[pos])) {
    const std::uint8_t b = input[pos];
    if (b == '#' && pos + 2 < n) {
      const int h = hex_value(input[pos + 1]);
      const int l = hex_value(input[pos + 2]);
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>((h << 4) | l));
        pos += 3;
        continue;
      }
    }
    out.push_back(static_cast<char>(b));
    ++pos;
  }
  return out;
}

namespace {

// The value of a token of 1 to 18 plain digits (always within 64 bits), or -1 when the
// regular bytes at `at` are anything else.
std::int64_t plain_digits(std::span<const std::uint8_t> input, std::size_t at, std::size_t& end) {
  constexpr std::size_t MAX_PLAIN = 18;
  const std::size_t n = input.size();
  std::size_t p = at;
  std::int64_t v = 0;
  while (p < n && p - at < MAX_PLAIN && is_digit(input[p])) {
    v = v * 10 + (input[p] - '0');
    ++p;
  }
  if (p == at || (p < n && regular_byte(input[p]))) return -1;
  end = p;
  return v;
}

// `Lexer::skip_ws`, with the run of plain white space (nearly always all there is between
// two tokens) stepped over here.
inline void skip_white(Lexer& lx) {
  const std::size_t n = lx.input.size();
  std::size_t p = lx.pos;
  while (p < n && white_byte(lx.input[p])) ++p;
  lx.pos = p;
  if (p < n && lx.input[p] == '%') lx.skip_ws();
}

// `Lexer::eat_keyword("R")`.
inline bool eat_r(Lexer& lx) {
  skip_white(lx);
  const std::size_t n = lx.input.size();
  if (lx.pos >= n || lx.input[lx.pos] != 'R') return false;
  if (lx.pos + 1 < n && regular_byte(lx.input[lx.pos + 1])) return false;
  ++lx.pos;
  return true;
}

// A non-negative integer just read, ending at the lexer's position: the object number of
// "N G R" when a generation and R follow, else the integer itself.
void unsigned_or_reference(Lexer& lx, std::int64_t v, Object& out) {
  const std::size_t after = lx.pos;
  skip_white(lx);
  const std::size_t n = lx.input.size();
  if (lx.pos < n && is_digit(lx.input[lx.pos])) {
    // The generation token: the run of regular bytes, which must all be digits.
    const std::size_t begin = lx.pos;
    bool all_digits = true;
    while (lx.pos < n && regular_byte(lx.input[lx.pos])) {
      all_digits = all_digits && is_digit(lx.input[lx.pos]);
      ++lx.pos;
    }
    const std::string_view g(reinterpret_cast<const char*>(lx.input.data()) + begin,
                             lx.pos - begin);
    if (all_digits && eat_r(lx) && v <= 0xFFFFFFFFLL) {
      // A generation too large for 32 bits reads as 0; one that fits is capped.
      const auto big = detail::parse_u64_digits(g);
      std::uint64_t gen = (big && *big <= 0xFFFFFFFFULL) ? *big : 0;
      if (gen > 0xFFFF) gen = 0xFFFF;
      out.value.emplace<ObjRef>(
          ObjRef{static_cast<std::uint32_t>(v), static_cast<std::uint16_t>(gen)});
      return;
    }
  }
  lx.pos = after;
  out.value.emplace<std::int64_t>(v);
}

// Reads the commonest values, a name or a plain non-negative integer (or the reference
// it starts), straight into `out` at `depth`, without the general object path. False,
// consuming nothing, for anything else; the general path then reads it.
bool simple_value_into(Lexer& lx, std::size_t depth, Object& out) {
  if (depth > MAX_DEPTH || lx.pos >= lx.input.size()) return false;
  const std::uint8_t b = lx.input[lx.pos];
  if (b == '/') {
    ++lx.pos;
    out.value.emplace<Name>(Name{lx.name_body()});
    return true;
  }
  if (!is_digit(b)) return false;
  std::size_t end = 0;
  const std::int64_t v = plain_digits(lx.input, lx.pos, end);
  if (v < 0) return false;
  lx.pos = end;
  unsigned_or_reference(lx, v, out);
  return true;
}

}  // namespace

std::expected<Object, CosError> Lexer::array_body(std::size_t depth) {
  // Most arrays are rectangles, matrices and short lists: room for four up front saves
  // the first few regrowths.
  Array items;
  items.reserve(4);
  while (true) {
    skip_ws();
    if (pos >= input.size()) return fail("unterminated array", input.size());
    if (input[pos] == ']') {
      ++pos;
      // An array grown by doubling holds up to as much room again as it uses, for as long as
      // the object is kept: a long one (the root's /Kids of a long document lists every page)
      // moves into an array of its size.
      constexpr std::size_t SLACK_KEPT = 256;
      if (items.capacity() - items.size() > SLACK_KEPT) items.shrink_to_fit();
      return Object(std::move(items));
    }
    if (simple_value_into(*this, depth + 1, items.emplace_back())) continue;
    items.pop_back();
    const std::size_t before = pos;
    auto item = object_depth(depth + 1);
    if (item) {
      items.push_back(std::move(*item));
    } else if (pos == before) {
      // Only the nesting limit fails without consuming anything: step over the byte so
      // that a too-deep array is read through rather than refused.
      ++pos;
    } else {
      return item;
    }
  }
}

namespace {

// The pairs of the dictionaries being read on this thread, one list per dictionary open at
// the time (nested ones included). A dictionary is read into its list and then moved out at
// its exact size: one allocation of the right size per dictionary, and the cache keeps no
// slack. The lists are kept between reads; one grown past the limit is given back.
constexpr std::size_t KEPT_PAIRS = 1024;
thread_local std::vector<std::unique_ptr<std::vector<Dict::Pair>>> t_pair_lists;
thread_local std::size_t t_pair_lists_used = 0;

class PairList {
 public:
  PairList() {
    if (t_pair_lists_used == t_pair_lists.size())
      t_pair_lists.push_back(std::make_unique<std::vector<Dict::Pair>>());
    list_ = t_pair_lists[t_pair_lists_used].get();
    ++t_pair_lists_used;
  }
  PairList(const PairList&) = delete;
  PairList& operator=(const PairList&) = delete;
  ~PairList() {
    if (list_->capacity() > KEPT_PAIRS) {
      std::vector<Dict::Pair>().swap(*list_);
    } else {
      list_->clear();
    }
    --t_pair_lists_used;
  }
  std::vector<Dict::Pair>& operator*() { return *list_; }

 private:
  std::vector<Dict::Pair>* list_ = nullptr;
};

// Whether the bytes at the lexer's position close a dictionary (">>").
bool at_dict_close(const Lexer& lx) {
  return lx.pos + 1 < lx.input.size() && lx.input[lx.pos] == '>' && lx.input[lx.pos + 1] == '>';
}

// Steps over white space to what comes next in a dictionary's body: true when ">>" ends it
// (taken), false at a key or a stray byte, a fault when the input ends first.
std::expected<bool, CosError> dict_closes(Lexer& lx) {
  lx.skip_ws();
  if (lx.pos >= lx.input.size()) return fail("unterminated dictionary", lx.input.size());
  if (!at_dict_close(lx)) return false;
  lx.pos += 2;
  return true;
}

}  // namespace

std::expected<Dict, CosError> Lexer::dict_body(std::size_t depth) {
  PairList list;
  std::vector<Dict::Pair>& pairs = *list;
  // Storing through Dict::set scans every pair, which turns a hostile dictionary with
  // hundreds of thousands of keys into a quadratic stall. Past a small size the keys
  // seen so far are also kept in a hash set, so a new key is appended without the scan;
  // the order and the last-value-wins rule stay those of Dict::set.
  constexpr std::size_t INDEX_FROM = 32;
  std::unordered_set<std::string> seen;
  auto existing = [&](std::string_view key) -> Object* {
    for (auto& [k, v] : pairs)
      if (k == key) return &v;
    return nullptr;
  };
  // The value slot for `key`: the existing pair's, or a new pair's at the end. The
  // caller fills it, which is Dict::set's last-value-wins rule.
  auto slot = [&](std::string key) -> Object& {
    if (pairs.size() < INDEX_FROM) {
      if (Object* found = existing(key)) return *found;
      pairs.emplace_back(std::move(key), Object());
      if (pairs.size() == INDEX_FROM)
        for (const auto& [k, v] : pairs) seen.insert(k);
      return pairs.back().second;
    }
    if (seen.insert(key).second) {
      pairs.emplace_back(std::move(key), Object());
      return pairs.back().second;
    }
    return *existing(key);
  };
  while (true) {
    const auto closed = dict_closes(*this);
    if (!closed) return std::unexpected(closed.error());
    if (*closed) {
      Dict d;
      d.pairs_.reserve(pairs.size());
      for (auto& p : pairs) d.pairs_.push_back(std::move(p));
      return d;
    }
    if (input[pos] == '/') {
      ++pos;
      std::string key = name_body();
      skip_ws();
      if (at_dict_close(*this)) {
        // A key without a value before the end reads as null.
        slot(std::move(key)) = Object();
        continue;
      }
      // Reading a value never touches this dictionary's list (a nested one reads into a
      // list of its own), so the slot stays valid; a value that fails fails the whole
      // dictionary.
      Object& target = slot(std::move(key));
      if (simple_value_into(*this, depth + 1, target)) continue;
      auto value = object_depth(depth + 1);
      if (!value) return std::unexpected(std::move(value.error()));
      target = std::move(*value);
      continue;
    }
    // Stray bytes where a key belongs are read as an object and dropped.
    const std::size_t before = pos;
    (void)object_depth(depth + 1);
    if (pos == before) ++pos;
  }
}

std::expected<void, CosError> Lexer::skip_depth(std::size_t depth) {
  skipped_deepest_ = std::max(skipped_deepest_, depth);
  if (depth > MAX_DEPTH) return fail("nesting too deep", pos);
  skip_ws();
  if (pos >= input.size()) return fail("unexpected end of data", pos);
  const auto done = [](const std::expected<Object, CosError>& read) -> std::expected<void, CosError> {
    if (!read) return std::unexpected(read.error());
    return {};
  };
  switch (input[pos]) {
    case '<':
      if (pos + 1 < input.size() && input[pos + 1] == '<') {
        pos += 2;
        return skip_dict_body(depth);
      }
      break;
    case '[':
      ++pos;
      return skip_array_body(depth);
    default:
      break;
  }
  // Strings, names, numbers and keywords are small and allocate little: they are read as
  // the whole reading reads them, so that both stop at the same byte and fail alike.
  auto read = object_depth(depth);
  if (references_ != nullptr && read)
    if (const auto ref = read->as_ref()) *references_ = std::max(*references_, ref->num);
  return done(read);
}

namespace {

// The references of one object at `at`, read by byte classes alone, for the plain syntax
// nearly every object is written in: numbers, names, strings, true, false, null, references,
// and arrays and dictionaries of those, closed where they open. Each reference is the one
// the general reading finds (plain digits, a generation of digits and R, white space and
// comments between). On success `at` is past the object and `highest` raised by the
// references in it; anything else (a token the general reading judges, a stray or unmatched
// closer, nesting past the limit, or a look at the end of the data, even past the object's
// last byte) gives false with nothing changed, and the general reading decides. So a
// success over bytes cut short anywhere is the very success over the whole.
bool plain_references(std::span<const std::uint8_t> in, std::size_t& at, std::uint32_t& highest) {
  const std::size_t n = in.size();
  std::size_t p = at;
  std::uint32_t most = highest;
  // The open containers, innermost last: true for a dictionary.
  std::array<bool, MAX_DEPTH + 1> open{};
  std::size_t depth = 0;
  const auto white = [&](std::size_t q) {
    while (q < n) {
      if (white_byte(in[q])) {
        ++q;
      } else if (in[q] == '%') {
        while (q < n && in[q] != '\n' && in[q] != '\r') ++q;
      } else {
        break;
      }
    }
    return q;
  };
  // The end of the token at `q`, or `n` when the data ends in it.
  const auto token_end = [&](std::size_t q) {
    while (q < n && regular_byte(in[q])) ++q;
    return q;
  };
  while (true) {
    p = white(p);
    if (p >= n) return false;
    const std::uint8_t b = in[p];
    if (b == '<' && p + 1 < n && in[p + 1] == '<') {
      if (depth == MAX_DEPTH) return false;
      open[depth++] = true;
      p += 2;
      continue;
    }
    if (b == '[') {
      if (depth == MAX_DEPTH) return false;
      open[depth++] = false;
      ++p;
      continue;
    }
    if (b == '>' || b == ']') {
      const bool dict = b == '>';
      if (depth == 0 || open[depth - 1] != dict) return false;
      if (dict && (p + 1 >= n || in[p + 1] != '>')) return false;
      p += dict ? 2 : 1;
      --depth;
    } else if (b == '(') {
      std::size_t nested = 1;
      for (++p; nested > 0; ++p) {
        if (p >= n) return false;
        if (in[p] == '\\') {
          ++p;
        } else if (in[p] == '(') {
          ++nested;
        } else if (in[p] == ')') {
          --nested;
        }
      }
    } else if (b == '<') {
      for (++p;; ++p) {
        if (p >= n) return false;
        if (in[p] == '>') break;
        if (!white_byte(in[p]) && hex_value(in[p]) < 0) return false;
      }
      ++p;
    } else if (b == '/') {
      p = token_end(p + 1);
    } else if (is_digit(b)) {
      std::size_t end = 0;
      const std::int64_t v = plain_digits(in, p, end);
      if (v >= 0 && end >= n) return false;
      if (v < 0) {
        // A real number is no reference; longer digit runs and other forms are judged by
        // the general reading.
        const std::size_t t = token_end(p);
        for (std::size_t q = p; q < t; ++q)
          if (!is_digit(in[q]) && in[q] != '.') return false;
        p = t;
      } else {
        p = end;
        // "N G R": the generation's run must be all digits, R a token of its own.
        const std::size_t q = white(p);
        if (q >= n) return false;
        if (is_digit(in[q])) {
          const std::size_t g = token_end(q);
          bool digits = true;
          for (std::size_t k = q; k < g; ++k) digits = digits && is_digit(in[k]);
          const std::size_t r = white(g);
          if (r + 1 >= n) return false;
          if (digits && in[r] == 'R' && !regular_byte(in[r + 1]) && v <= 0xFFFFFFFFLL) {
            most = std::max(most, static_cast<std::uint32_t>(v));
            p = r + 1;
          }
        }
      }
    } else if (b == '-' || b == '.') {
      const std::size_t t = token_end(p);
      bool digit = false;
      for (std::size_t q = p + 1; q < t; ++q) {
        if (!is_digit(in[q]) && in[q] != '.') return false;
        digit = digit || is_digit(in[q]);
      }
      if (!digit && !is_digit(b)) return false;
      p = t;
    } else {
      const std::size_t t = token_end(p);
      const std::string_view word(reinterpret_cast<const char*>(in.data()) + p, t - p);
      if (word != "true" && word != "false" && word != "null") return false;
      p = t;
    }
    if (p >= n) return false;
    if (depth == 0) {
      at = p;
      highest = most;
      return true;
    }
  }
}

}  // namespace

bool Lexer::skip_plain_noting_references(std::uint32_t& highest) {
  return plain_references(input, pos, highest);
}

std::expected<void, CosError> Lexer::skip_noting_references(std::uint32_t& highest) {
  if (plain_references(input, pos, highest)) return {};
  references_ = &highest;
  auto skipped = skip_depth(0);
  references_ = nullptr;
  return skipped;
}

std::expected<void, CosError> Lexer::skip_array_body(std::size_t depth) {
  while (true) {
    skip_ws();
    if (pos >= input.size()) return fail("unterminated array", input.size());
    if (input[pos] == ']') {
      ++pos;
      return {};
    }
    const std::size_t before = pos;
    auto item = skip_depth(depth + 1);
    if (item) continue;
    // As `array_body`: only the nesting limit fails without consuming anything.
    if (pos != before) return item;
    ++pos;
  }
}

std::expected<void, CosError> Lexer::skip_dict_body(std::size_t depth) {
  while (true) {
    const auto closed = dict_closes(*this);
    if (!closed) return std::unexpected(closed.error());
    if (*closed) return {};
    if (input[pos] == '/') {
      ++pos;
      (void)name_body();
      skip_ws();
      if (at_dict_close(*this)) continue;
      auto value = skip_depth(depth + 1);
      if (!value) return value;
      continue;
    }
    const std::size_t before = pos;
    (void)skip_depth(depth + 1);
    if (pos == before) ++pos;
  }
}

namespace {

// The value of the `i`-th key asked for: where it was met before, else the next place (a
// key repeated keeps its first place and takes its last value, as a dictionary's pairs do).
Object& wanted_slot(WantedValues& found, std::size_t i) {
  if (found.at[i] != WantedValues::ABSENT) return found.values[found.at[i]];
  found.at[i] = static_cast<std::uint8_t>(found.count);
  found.order[found.count] = static_cast<std::uint8_t>(i);
  return found.values[found.count++];
}

// The reading of `Lexer::dict_body_only` for the dictionaries a page walk meets: names,
// numbers, references, arrays of those as the wanted values, and any nesting of names,
// numbers, references, strings, keywords, arrays and dictionaries as the values stepped
// over. Each value reads as the general reading reads it (the same helpers, at the same
// bytes), without the general reading's objects handed through every level, and a key
// compared in place before it is copied. Anything else (a hex string, a stray token, a
// wanted dictionary, a number the general reading would judge, the end of the data) is not
// read here: `read` then gives false, with `pos` wherever it got to, and the caller reads
// the dictionary again from its start the general way, which also gives its error.
class PlainSkim {
 public:
  PlainSkim(Lexer& lx, std::span<const std::string_view> wanted, std::vector<std::string>& others,
            WantedValues& found)
      : lx_(lx), in_(lx.input.data()), n_(lx.input.size()), p_(lx.pos), wanted_(wanted),
        others_(others), found_(found) {}

  // The highest object number the references read name (0 for none).
  std::uint32_t references() const { return most_; }

  // The pairs of the dictionary whose "<<" was read, at `depth`, up to its ">>"; the lexer
  // is left after it.
  bool read(std::size_t depth, std::size_t& deepest) {
    deepest_ = depth;
    for (;;) {
      white();
      if (p_ >= n_) return false;
      if (at_close()) {
        lx_.pos = p_ + 2;
        deepest = deepest_;
        return true;
      }
      if (in_[p_] != '/') return false;
      const std::size_t begin = ++p_;
      bool escaped = false;
      std::size_t end = begin;
      for (; end < n_ && regular_byte(in_[end]); ++end) escaped = escaped || in_[end] == '#';
      std::string_view key = text(begin, end);
      std::string decoded;
      if (escaped) {
        lx_.pos = begin;
        decoded = lx_.name_body();
        key = decoded;
      }
      p_ = end;
      white();
      const std::size_t keep = wanted(key);
      if (at_close()) {
        // A key without a value before the end reads as null.
        if (keep != NOT_WANTED)
          slot(keep) = Object();
        else
          other(key);
        continue;
      }
      if (keep != NOT_WANTED) {
        if (!kept_value(depth + 1, slot(keep))) return false;
      } else {
        if (!skipped_value(depth + 1)) return false;
        other(key);
      }
    }
  }

 private:
  std::string_view text(std::size_t begin, std::size_t end) const {
    return {reinterpret_cast<const char*>(in_) + begin, end - begin};
  }
  // `Lexer::skip_ws`: plain white space here, a comment through the lexer.
  void white() {
    while (p_ < n_ && white_byte(in_[p_])) ++p_;
    if (p_ < n_ && in_[p_] == '%') {
      lx_.pos = p_;
      lx_.skip_ws();
      p_ = lx_.pos;
    }
  }
  std::size_t white_end(std::size_t p) {
    while (p < n_ && white_byte(in_[p])) ++p;
    return p;
  }
  bool at_close() const { return p_ + 1 < n_ && in_[p_] == '>' && in_[p_ + 1] == '>'; }
  std::size_t regular_end(std::size_t p) const {
    while (p < n_ && regular_byte(in_[p])) ++p;
    return p;
  }
  static constexpr std::size_t NOT_WANTED = SIZE_MAX;
  // The place of `key` among the keys asked for, or NOT_WANTED.
  std::size_t wanted(std::string_view key) const {
    for (std::size_t i = 0; i < wanted_.size(); ++i) {
      const std::string_view w = wanted_[i];
      if (w.size() == key.size() && (key.empty() || w[0] == key[0]) && w == key) return i;
    }
    return NOT_WANTED;
  }
  Object& slot(std::size_t i) { return wanted_slot(found_, i); }
  void other(std::string_view key) {
    if (std::find(others_.begin(), others_.end(), key) == others_.end())
      others_.emplace_back(key);
  }

  // A name at `p_`, after its slash, as `Lexer::name_body` gives it.
  void name(Object& out) {
    const std::size_t begin = p_;
    const std::size_t end = regular_end(begin);
    const std::string_view bytes = text(begin, end);
    if (bytes.find('#') == std::string_view::npos) {
      out.value.emplace<Name>(Name{std::string(bytes)});
      p_ = end;
      return;
    }
    lx_.pos = begin;
    out.value.emplace<Name>(Name{lx_.name_body()});
    p_ = lx_.pos;
  }

  // The integer `v` of plain digits ending at `p_`, as `unsigned_or_reference` reads on:
  // the reference "v G R" when a generation of digits and R follow, else `v`.
  void integer_or_reference(std::int64_t v, Object& out) {
    const std::size_t after = p_;
    std::size_t q = white_end(after);
    if (q < n_ && in_[q] == '%') {
      lx_.pos = after;
      unsigned_or_reference(lx_, v, out);
      p_ = lx_.pos;
      note(out);
      return;
    }
    if (q < n_ && is_digit(in_[q])) {
      const std::size_t begin = q;
      bool all_digits = true;
      while (q < n_ && regular_byte(in_[q])) {
        all_digits = all_digits && is_digit(in_[q]);
        ++q;
      }
      const std::size_t end = q;
      q = white_end(q);
      if (all_digits && q < n_ && in_[q] == '%') {
        lx_.pos = after;
        unsigned_or_reference(lx_, v, out);
        p_ = lx_.pos;
        note(out);
        return;
      }
      if (all_digits && q < n_ && in_[q] == 'R' && (q + 1 >= n_ || !regular_byte(in_[q + 1])) &&
          v <= 0xFFFFFFFFLL) {
        // A generation too large for 32 bits reads as 0; one that fits is capped.
        std::uint64_t gen = 0;
        if (end - begin <= 9) {
          for (std::size_t i = begin; i < end; ++i) gen = gen * 10 + (in_[i] - '0');
        } else {
          const auto big = detail::parse_u64_digits(text(begin, end));
          gen = (big && *big <= 0xFFFFFFFFULL) ? *big : 0;
        }
        if (gen > 0xFFFF) gen = 0xFFFF;
        out.value.emplace<ObjRef>(
            ObjRef{static_cast<std::uint32_t>(v), static_cast<std::uint16_t>(gen)});
        most_ = std::max(most_, static_cast<std::uint32_t>(v));
        p_ = q + 1;
        return;
      }
    }
    p_ = after;
    out.value.emplace<std::int64_t>(v);
  }

  void note(const Object& read) {
    if (const auto ref = read.as_ref()) most_ = std::max(most_, ref->num);
  }

  // A number at `p_` as `Lexer::number` reads it: plain digits (and the reference they may
  // start), a negative integer, or a real of digits with one point and an optional minus
  // in front. False for any other token.
  bool number(Object& out) {
    if (is_digit(in_[p_])) {
      constexpr std::size_t MAX_PLAIN = 18;
      std::size_t q = p_;
      std::int64_t v = 0;
      while (q < n_ && q - p_ < MAX_PLAIN && is_digit(in_[q])) v = v * 10 + (in_[q++] - '0');
      if (q >= n_ || !regular_byte(in_[q])) {
        p_ = q;
        integer_or_reference(v, out);
        return true;
      }
    }
    const std::size_t end = regular_end(p_);
    const std::string_view t = text(p_, end);
    std::size_t points = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const char c = t[i];
      if (c == '.') {
        ++points;
      } else if (c == '-') {
        if (i != 0) return false;
      } else if (!is_digit(static_cast<std::uint8_t>(c))) {
        return false;
      }
    }
    if (points > 1 || t.empty()) return false;
    if (points == 1) {
      const std::size_t len = detail::float_prefix_len(t);
      out.value.emplace<double>(len == 0 ? 0.0 : detail::float_value(t.substr(0, len)));
      p_ = end;
      return true;
    }
    // "-0" and the like read as a number that may start a reference: left to the general way.
    const auto v = detail::parse_i64(t);
    if (!v || *v >= 0) return false;
    out.value.emplace<std::int64_t>(*v);
    p_ = end;
    return true;
  }

  static bool starts_number(std::uint8_t b) { return is_digit(b) || b == '-' || b == '.'; }

  // A wanted value: a name, a number or reference, or an array of those.
  bool kept_value(std::size_t depth, Object& out) {
    if (depth > MAX_DEPTH || p_ >= n_) return false;
    const std::uint8_t b = in_[p_];
    if (b == '/') {
      ++p_;
      name(out);
      return true;
    }
    if (starts_number(b)) return number(out);
    if (b != '[' || depth + 1 > MAX_DEPTH) return false;
    ++p_;
    // As `array_body` makes its arrays.
    Array items;
    items.reserve(4);
    for (;;) {
      white();
      if (p_ >= n_) return false;
      const std::uint8_t e = in_[p_];
      if (e == ']') {
        ++p_;
        out.value.emplace<Array>(std::move(items));
        return true;
      }
      if (e == '/') {
        ++p_;
        name(items.emplace_back());
      } else if (!starts_number(e) || !number(items.emplace_back())) {
        return false;
      }
    }
  }

  // A value stepped over, to the byte where the general reading ends it.
  bool skipped_value(std::size_t depth) {
    deepest_ = std::max(deepest_, depth);
    if (depth > MAX_DEPTH || p_ >= n_) return false;
    const std::uint8_t b = in_[p_];
    switch (b) {
      case '/':
        // A name's escapes are regular bytes: it ends with its run of them.
        p_ = regular_end(p_ + 1);
        return true;
      case '[':
        ++p_;
        for (;;) {
          white();
          if (p_ >= n_) return false;
          if (in_[p_] == ']') {
            ++p_;
            return true;
          }
          if (!skipped_value(depth + 1)) return false;
        }
      case '<':
        if (p_ + 1 >= n_ || in_[p_ + 1] != '<') return false;
        p_ += 2;
        for (;;) {
          white();
          if (p_ >= n_) return false;
          if (at_close()) {
            p_ += 2;
            return true;
          }
          if (in_[p_] != '/') return false;
          p_ = regular_end(p_ + 1);
          white();
          if (at_close()) continue;
          if (!skipped_value(depth + 1)) return false;
        }
      case '(':
        return skipped_string();
      default:
        break;
    }
    if (starts_number(b)) {
      Object ignored;
      return number(ignored);
    }
    const std::size_t end = regular_end(p_);
    const std::string_view t = text(p_, end);
    if (t != "true" && t != "false" && t != "null") return false;
    p_ = end;
    return true;
  }

  // A literal string at its "(": an escape takes the byte after the backslash, which never
  // opens or closes a level.
  bool skipped_string() {
    std::size_t p = p_ + 1;
    std::size_t level = 1;
    while (p < n_) {
      const std::uint8_t b = in_[p++];
      if (b == '\\') {
        if (p >= n_) return false;
        ++p;
      } else if (b == '(') {
        ++level;
      } else if (b == ')' && --level == 0) {
        p_ = p;
        return true;
      }
    }
    return false;
  }

  Lexer& lx_;
  const std::uint8_t* in_;
  std::size_t n_;
  std::size_t p_;
  std::span<const std::string_view> wanted_;
  std::vector<std::string>& others_;
  WantedValues& found_;
  std::size_t deepest_ = 0;
  std::uint32_t most_ = 0;  // see `references`
};

}  // namespace

std::expected<Dict, CosError> Lexer::dict_body_only(std::size_t depth,
                                                    std::span<const std::string_view> wanted,
                                                    std::vector<std::string>& others,
                                                    std::size_t& deepest) {
  thread_local WantedValues found;
  auto read = dict_body_wanted(depth, wanted, others, deepest, found);
  if (!read) return std::unexpected(std::move(read.error()));
  Dict out;
  out.pairs_.reserve(found.count);
  for (std::size_t i = 0; i < found.count; ++i)
    out.pairs_.emplace_back(std::string(wanted[found.order[i]]), std::move(found.values[i]));
  return out;
}

std::expected<void, CosError> Lexer::dict_body_wanted(std::size_t depth,
                                                      std::span<const std::string_view> wanted,
                                                      std::vector<std::string>& others,
                                                      std::size_t& deepest, WantedValues& found,
                                                      std::optional<std::uint32_t>* references) {
  if (references) references->reset();
  if (wanted.size() > WantedValues::MAX_KEYS) return fail("too many keys wanted", pos);
  const auto clear = [&] {
    found.count = 0;
    std::fill(std::begin(found.at), std::end(found.at), WantedValues::ABSENT);
  };
  clear();
  const std::size_t start = pos;
  const std::size_t others_before = others.size();
  if (PlainSkim skim(*this, wanted, others, found); skim.read(depth, deepest)) {
    skipped_deepest_ = deepest;
    if (references) *references = skim.references();
    return {};
  }
  pos = start;
  clear();
  others.erase(others.begin() + static_cast<std::ptrdiff_t>(others_before), others.end());
  skipped_deepest_ = depth;
  deepest = depth;
  const auto wanted_at = [&](std::string_view key) {
    return static_cast<std::size_t>(std::find(wanted.begin(), wanted.end(), key) -
                                    wanted.begin());
  };
  const auto other = [&](std::string key) {
    if (std::find(others.begin(), others.end(), key) == others.end())
      others.push_back(std::move(key));
  };
  while (true) {
    const auto closed = dict_closes(*this);
    if (!closed) return std::unexpected(closed.error());
    if (*closed) {
      deepest = skipped_deepest_;
      return {};
    }
    if (input[pos] == '/') {
      ++pos;
      std::string key = name_body();
      skip_ws();
      const std::size_t keep = wanted_at(key);
      if (at_dict_close(*this)) {
        // A key without a value before the end reads as null.
        if (keep < wanted.size())
          wanted_slot(found, keep) = Object();
        else
          other(std::move(key));
        continue;
      }
      if (keep < wanted.size()) {
        // As in `dict_body`, reading the value never touches the values found.
        Object& target = wanted_slot(found, keep);
        if (simple_value_into(*this, depth + 1, target)) continue;
        auto value = object_depth(depth + 1);
        if (!value) return std::unexpected(std::move(value.error()));
        target = std::move(*value);
      } else {
        auto skipped = skip_depth(depth + 1);
        if (!skipped) return std::unexpected(std::move(skipped.error()));
        other(std::move(key));
      }
      continue;
    }
    // Stray bytes where a key belongs are read over and dropped.
    const std::size_t before = pos;
    (void)skip_depth(depth + 1);
    if (pos == before) ++pos;
  }
}

std::expected<Object, CosError> Lexer::number() {
  // Most numbers in real files are short runs of plain digits: read those directly.
  std::size_t plain_end = 0;
  if (const std::int64_t plain = plain_digits(input, pos, plain_end); plain >= 0) {
    pos = plain_end;
    Object out;
    unsigned_or_reference(*this, plain, out);
    return out;
  }

  const std::size_t begin = pos;
  const std::string_view t = token();
  if (!utf8::valid_utf8(t)) return fail("bad number", pos);

  std::string_view unsigned_part = t;
  while (!unsigned_part.empty() && unsigned_part.front() == '+') unsigned_part.remove_prefix(1);

  if (t.find('.') != std::string_view::npos) {
    std::string text(unsigned_part);
    if (const auto dd = text.find("--"); dd != std::string::npos) text.erase(dd, 1);
    const std::size_t len = detail::float_prefix_len(text);
    if (len == 0) return Object(0.0);
    return Object(detail::float_value(std::string_view(text).substr(0, len)));
  }

  if (const auto v = detail::parse_i64(unsigned_part)) {
    if (*v < 0) return Object(*v);
    Object out;
    unsigned_or_reference(*this, *v, out);
    return out;
  }

  if (detail::float_prefix_len(t) == t.size()) return Object(detail::float_value(t));
  return fail("bad number " + utf8::quoted(t), begin);
}

}  // namespace folium_cos::parser
