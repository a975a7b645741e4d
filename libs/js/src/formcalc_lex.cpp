// The FormCalc lexer: the source as code points, cut into numbers, strings, names and
// operators. Line ends inside parentheses or brackets are hidden from the parser, so an
// expression may run over several lines there.

#include <charconv>
#include <cmath>

#include "case_mapping.hpp"
#include "folium/js/formcalc.hpp"
#include "formcalc_text.hpp"

namespace folium_js::formcalc {

namespace {

using K = FormCalcErrorKind;

// Cuts FormCalc source into a flat list of tokens, each with a line number. The run loop looks at
// the code point under pos_ and hands strings, numbers and operators to their own methods, which
// move pos_ past what they took and append to out_. The first failure ends the run and its error
// is returned in place of the tokens. run moves out_ away, so a Lexer serves one run.
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool name_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
  return unicode::is_alphabetic(c);
}

bool name_part(char32_t c) {
  if (c < 0x80) return name_start(c) || is_digit(c);
  return unicode::is_alphabetic(c) || unicode::is_numeric(c);
}

// Builds the text for an error message: a quote or backslash gets a backslash before it, and a
// control character goes through hex_escape instead of being printed raw.
std::string quoted_char(char32_t c) {
  std::string out = "'";
  if (c == '\'' || c == '\\') {
    out += '\\';
    append_utf8(out, c);
  } else if (c < 0x20 || c == 0x7F) {
    out += hex_escape(static_cast<std::uint32_t>(c));
  } else {
    append_utf8(out, c);
  }
  return out + "'";
}

class Lexer {
 public:
  explicit Lexer(std::string_view source) : cps_(code_points(source)) {}

  Result<std::vector<Token>> run() {
    while (pos_ < cps_.size()) {
      const char32_t c = cps_[pos_];
      if (c == '\t' || c == '\r' || c == ' ') {
        ++pos_;
      } else if (c == '\n') {
        ++pos_;
        ++line_;
        // Inside an open bracket the line is still counted but makes no token, so a call split
        // after a comma reads as one line.
        if (brackets_ == 0) push(Tok::Kind::Newline, line_);
      } else if (c == ';' || (c == '/' && at(1) == '/')) {
        while (pos_ < cps_.size() && cps_[pos_] != '\n') ++pos_;
      } else if (c == '"') {
        if (auto r = string(); !r) return std::unexpected(r.error());
      } else if (is_digit(c) || (c == '.' && is_digit(at(1)))) {
        if (auto r = number(); !r) return std::unexpected(r.error());
      } else if (name_start(c)) {
        const std::size_t b = pos_;
        while (pos_ < cps_.size() && name_part(cps_[pos_])) ++pos_;
        Tok t{Tok::Kind::Name, 0, utf8_of(cps_, b, pos_)};
        out_.push_back({std::move(t), line_});
      } else if (c == '!') {
        ++pos_;
        out_.push_back({Tok{Tok::Kind::Name, 0, "!"}, line_});
      } else if (auto r = op(); !r) {
        return std::unexpected(r.error());
      }
    }
    // Both are added even when a bracket is still open, so the parser can count on a line end
    // after the last statement and on an End token.
    push(Tok::Kind::Newline, line_);
    push(Tok::Kind::End, line_);
    return std::move(out_);
  }

 private:
  // Gives 0 past the end, so callers can look ahead without a bounds check.
  char32_t at(std::size_t ahead) const {
    return pos_ + ahead < cps_.size() ? cps_[pos_ + ahead] : 0;
  }
  void push(Tok::Kind k, std::uint64_t line) { out_.push_back({Tok{k, 0, {}}, line}); }

  // A doubled quote stands for one quote: "a""b" gives a"b. A string may run over line ends, so
  // its token carries the line it closes on. A text of exactly kMaxTextBytes still passes.
  Result<void> string() {
    ++pos_;
    std::string text;
    while (true) {
      if (pos_ >= cps_.size())
        return std::unexpected(FormCalcError::at_line(K::UnterminatedString, line_));
      const char32_t c = cps_[pos_++];
      if (c == '"') {
        if (pos_ < cps_.size() && cps_[pos_] == '"') {
          ++pos_;
        } else {
          break;
        }
      }
      if (c == '\n') ++line_;
      append_utf8(text, c);
      if (text.size() > kMaxTextBytes)
        return std::unexpected(FormCalcError::at_line(K::LongString, line_));
    }
    out_.push_back({Tok{Tok::Kind::Str, 0, std::move(text)}, line_});
    return {};
  }

  // Takes digits and dots greedily and lets from_chars judge them: 1.2.3 is taken whole,
  // from_chars stops after 1.2, and the leftover makes it a BadNumber. A dot before another dot is
  // left alone, so 1..3 starts with 1 and the .. operator.
  Result<void> number() {
    const std::size_t b = pos_;
    while (pos_ < cps_.size()) {
      const char32_t c = cps_[pos_];
      if (is_digit(c)) {
        ++pos_;
      } else if (c == '.' && at(1) != '.') {
        ++pos_;
      } else {
        break;
      }
    }
    if (at(0) == 'e' || at(0) == 'E') {
      std::size_t k = 1;
      if (at(k) == '+' || at(k) == '-') ++k;
      // An e with no digits behind it belongs to the next token: 5eq gives the number 5 and the
      // name eq.
      if (is_digit(at(k))) {
        pos_ += k;
        while (pos_ < cps_.size() && is_digit(cps_[pos_])) ++pos_;
      }
    }
    const std::string text = utf8_of(cps_, b, pos_);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                           std::chars_format::general);
    if (end != text.data() + text.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
      return std::unexpected(FormCalcError::at_line(K::BadNumber, line_, text));
    if (ec == std::errc::result_out_of_range) {
      // An over-large exponent is infinity; an underflow is zero.
      const auto e = text.find_first_of("eE");
      const bool negative_exponent = e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-';
      // from_chars leaves value untouched when the result is out of range, so it is set here:
      // 1e400 gives infinity, 1e-400 gives 0.
      value = negative_exponent ? 0.0 : HUGE_VAL;
    }
    out_.push_back({Tok{Tok::Kind::Num, value, {}}, line_});
    return {};
  }

  Result<void> op() {
    static constexpr std::string_view kTwo[] = {"<=", ">=", "==", "<>", ".."};
    const char32_t c = cps_[pos_];
    const char32_t d = at(1);
    // Pairs are tried first; otherwise <= would come out as < and =.
    for (std::string_view two : kTwo) {
      if (c == static_cast<unsigned char>(two[0]) && d == static_cast<unsigned char>(two[1])) {
        pos_ += 2;
        out_.push_back({Tok{Tok::Kind::Op, 0, std::string(two)}, line_});
        return {};
      }
    }
    static constexpr std::string_view kOne = "&()*+,-./<=>[]|";
    // The range test comes first because the cast to char would cut a higher code point down to a
    // byte that might match.
    if (c < 0x80 && kOne.find(static_cast<char>(c)) != std::string_view::npos) {
      ++pos_;
      if (c == '(' || c == '[') ++brackets_;
      // A stray closer leaves the count at 0; going below would wrap it and hide the line ends
      // that follow.
      if ((c == ')' || c == ']') && brackets_ > 0) --brackets_;
      out_.push_back({Tok{Tok::Kind::Op, 0, std::string(1, static_cast<char>(c))}, line_});
      return {};
    }
    return std::unexpected(FormCalcError::at_line(K::UnexpectedCharacter, line_, quoted_char(c)));
  }

  std::u32string cps_;
  std::size_t pos_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t brackets_ = 0;
  std::vector<Token> out_;
};

}  // namespace

Result<std::vector<Token>> lex(std::string_view source) { return Lexer(source).run(); }

std::string describe(const Token& t) {
  switch (t.tok.kind) {
    case Tok::Kind::Num:
      return "number " + shortest_text(t.tok.num);
    case Tok::Kind::Str:
      return "string " + debug_quoted(t.tok.text);
    case Tok::Kind::Name:
      return t.tok.text;
    case Tok::Kind::Op:
      return "\"" + t.tok.text + "\"";
    case Tok::Kind::Newline:
      return "end of line";
    case Tok::Kind::End:
      return "end of script";
  }
  return {};
}

}  // namespace folium_js::formcalc
