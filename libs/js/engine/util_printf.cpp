// util.printf: %-specifications over numbers and texts, with the separator styles of
// form scripts. Digits come from the exact value of the double (ties to even).

#include <js/Conversions.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "host_functions.hpp"
#include "engine/utf8.hpp"
#include "engine/values.hpp"

namespace folium_js {
namespace {

constexpr std::size_t kMaxOutput = 1'048'576;
constexpr std::size_t kMaxWidth = 4096;

struct Style {
  char group;  // 0 for none
  char point;
};

// With 1234.5 and two decimals, style 0 gives 1,234.50, style 2 gives 1.234,50 and style 3 gives
// 1234,50. Every other digit, 1 included, gives 1234.50.
Style style_of(int digit) {
  switch (digit) {
    case 0:
      return {',', '.'};
    case 2:
      return {'.', ','};
    case 3:
      return {0, ','};
    default:
      return {0, '.'};
  }
}

// Plain decimal digits of |x| with `decimals` places, grouped and pointed by `style`.
std::string decimal(double x, int decimals, Style style) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return "inf";
  // The largest double has 309 integer digits; decimals are capped at the width limit.
  std::array<char, 320 + kMaxWidth> buf;
  // The sign is dropped here and put back by the caller, which knows the flags for positive
  // numbers.
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                               std::chars_format::fixed, decimals);
  const std::string_view digits(buf.data(), r.ptr - buf.data());
  const std::size_t dot = digits.find('.');
  const std::string_view whole = digits.substr(0, dot);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A separator goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and one before the 5.
    if (style.group && i > 0 && (whole.size() - i) % 3 == 0) out.push_back(style.group);
    out.push_back(whole[i]);
  }
  if (dot != std::string_view::npos) {
    out.push_back(style.point);
    out.append(digits.substr(dot + 1));
  }
  return out;
}

// Leaves `i` on the first character that is not a digit. No digits read as 0, so "%.f" asks for no
// decimals.
std::size_t read_number(std::string_view f, std::size_t& i) {
  std::size_t n = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    // Saturates instead of wrapping, so that an enormous width still fails the limit check and
    // cannot come back as a small one.
    n = n > (SIZE_MAX - 9) / 10 ? SIZE_MAX : n * 10 + static_cast<std::size_t>(f[i] - '0');
    ++i;
  }
  return n;
}

bool output_exceeds(JSContext* cx) {
  return fail(cx, "util.printf output exceeds " + std::to_string(kMaxOutput) + " bytes");
}

}  // namespace

// Copies literal characters and, for each specification, reads separator style, flags, width,
// precision and conversion in that order, then takes the next argument. Width is applied last, to
// the finished piece.
bool printf(JSContext* cx, JS::CallArgs& args) {
  auto format = text(cx, args.get(0));
  if (!format) return false;
  const std::string_view f = *format;
  std::string out;
  // Argument 0 is the format. Reading past the last argument yields undefined, which prints as NaN
  // for d and f and as an empty text for s.
  unsigned next_arg = 1;
  std::size_t i = 0;
  while (i < f.size()) {
    if (f[i] != '%') {
      std::size_t len = 1;
      detail::char_at(f, i, len);
      if (out.size() + len > kMaxOutput) return output_exceeds(cx);
      out.append(f.substr(i, len));
      i += len;
      continue;
    }
    ++i;
    if (i < f.size() && f[i] == '%') {
      if (out.size() + 1 > kMaxOutput) return output_exceeds(cx);
      out.push_back('%');
      ++i;
      continue;
    }
    int style_digit = 1;
    if (i < f.size() && f[i] == ',') {
      ++i;
      style_digit = 0;
      if (i < f.size()) {
        std::size_t len = 1;
        detail::char_at(f, i, len);
        // The character after the comma is consumed even when it is no digit, and the style then
        // stays 0. "%,2.1f" turns 1234.5 into "1.234,5".
        if (len == 1 && f[i] >= '0' && f[i] <= '9') style_digit = f[i] - '0';
        i += len;
      }
    }
    bool plus = false;
    bool space = false;
    bool zero = false;
    // Flags come in any order and may repeat, and '#' is accepted without effect. A zero here is a
    // flag, so "%05d" means zero padding and width 5.
    for (; i < f.size(); ++i) {
      if (f[i] == '+') {
        plus = true;
      } else if (f[i] == ' ') {
        space = true;
      } else if (f[i] == '0') {
        zero = true;
      } else if (f[i] != '#') {
        break;
      }
    }
    const std::size_t width = read_number(f, i);
    std::optional<std::size_t> precision;
    if (i < f.size() && f[i] == '.') {
      ++i;
      precision = read_number(f, i);
    }
    char conversion = 0;  // 0: a text conversion
    if (i < f.size()) {
      std::size_t len = 1;
      detail::char_at(f, i, len);
      // Any other character, or the end of the format, selects the text conversion.
      if (len == 1 && (f[i] == 'd' || f[i] == 'f' || f[i] == 'x')) conversion = f[i];
      i += len;
    }
    // Must come before the precision is narrowed to int and before `decimal` fills its fixed
    // buffer.
    if (width > kMaxWidth || (precision && *precision > kMaxWidth)) {
      return fail(cx, "util.printf width or precision exceeds " + std::to_string(kMaxWidth));
    }
    JS::HandleValue arg = args.get(next_arg++);
    std::string piece;
    if (conversion == 'd' || conversion == 'f') {
      double x = 0;
      if (!JS::ToNumber(cx, arg, &x)) return false;
      int decimals = 0;
      if (conversion == 'd') {
        x = std::trunc(x);
      } else {
        decimals = static_cast<int>(precision.value_or(6));
      }
      piece = decimal(x, decimals, style_of(style_digit));
      // The sign follows the value after truncation, so -0.4 through %d prints "0" with no minus.
      if (x < 0) {
        piece.insert(0, 1, '-');
      } else if (plus) {
        piece.insert(0, 1, '+');
      } else if (space) {
        piece.insert(0, 1, ' ');
      }
    } else if (conversion == 'x') {
      double x = 0;
      if (!JS::ToNumber(cx, arg, &x)) return false;
      char hex[20];
      // Negative numbers show their 64-bit two's complement: -1 gives sixteen F digits, which fit
      // the buffer with the terminator.
      std::snprintf(hex, sizeof hex, "%llX",
                    static_cast<unsigned long long>(static_cast<std::uint64_t>(to_i64(x))));
      piece = hex;
    } else {
      auto t = text(cx, arg);
      if (!t) return false;
      // Precision cuts a text by characters, so a multi-byte character is not split.
      piece = precision ? std::string(detail::first_chars(*t, *precision)) : std::move(*t);
    }
    // Width counts characters while the output limit counts bytes.
    const std::size_t chars = detail::char_count(piece);
    const std::size_t pad = width > chars ? width - chars : 0;
    if (out.size() + pad + piece.size() > kMaxOutput) return output_exceeds(cx);
    // Zeros go between the sign and the digits: "%06d" of -42 gives "-00042". Texts and hex are
    // padded with spaces even when the zero flag is set.
    if (pad > 0 && zero && (conversion == 'd' || conversion == 'f')) {
      std::size_t sign = 0;
      if (!piece.empty() && (piece[0] == '-' || piece[0] == '+' || piece[0] == ' ')) sign = 1;
      out.append(piece, 0, sign);
      out.append(pad, '0');
      out.append(piece, sign);
    } else {
      out.append(pad, ' ');
      out.append(piece);
    }
  }
  return set_text(cx, args.rval(), out);
}

}  // namespace folium_js
