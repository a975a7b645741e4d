// util.printd: a date through a numeric or a letter format, in the Date's local time.

#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include <cmath>

#include "host_functions.hpp"
#include "engine/utf8.hpp"
#include "engine/values.hpp"

namespace folium_js {
namespace {

constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

constexpr const char* kNeedsDate = "util.printd needs a Date";

// Zero-padded to at least `width` characters, a sign counting as one.
std::string padded(std::int64_t v, std::size_t width) {
  // Negating as unsigned keeps the smallest int64 defined, since its magnitude does not fit the
  // signed type.
  const std::uint64_t magnitude =
      v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  std::string digits = std::to_string(magnitude);
  const std::size_t sign = v < 0 ? 1 : 0;
  // For -5 at width 4 the digits are "5" and the sign takes one place, so two zeros go in and the
  // result is "-005".
  if (digits.size() + sign < width) digits.insert(0, width - sign - digits.size(), '0');
  return sign ? "-" + digits : digits;
}

// The remainder takes the sign of `v` in C++, so `n` is added before the second one: -1 of 12
// gives 11. The index stays inside the name table whatever a getter returned.
std::size_t name_index(std::int64_t v, std::int64_t n) { return ((v % n) + n) % n; }

}  // namespace

// Resolves the format first, then reads the seven date parts through the object's own getters, and
// last walks the format, where a run of one letter picks the form of a part.
bool printd(JSContext* cx, JS::CallArgs& args) {
  std::string format;
  if (args.get(0).isNumber()) {
    // The number is truncated and NaN counts as 0, so 1.9 selects the second format and NaN the
    // first.
    switch (to_i32(args.get(0).toNumber())) {
      case 0:
        format = "D:yyyymmddHHMMss";
        break;
      case 1:
        format = "yyyy.mm.dd HH:MM:ss";
        break;
      default:
        format = "m/d/yy h:MM:ss tt";
        break;
    }
  } else {
    auto t = text(cx, args.get(0));
    if (!t) return false;
    format = std::move(*t);
  }
  if (!args.get(1).isObject()) return fail(cx, kNeedsDate);
  JS::RootedObject date(cx, &args.get(1).toObject());
  // The order must match the names bound from `parts` below.
  static constexpr const char* kGetters[] = {"getFullYear", "getMonth",   "getDate",   "getDay",
                                             "getHours",    "getMinutes", "getSeconds"};
  std::int64_t parts[7] = {};
  for (std::size_t k = 0; k < 7; ++k) {
    JS::RootedValue method(cx);
    if (!JS_GetProperty(cx, date, kGetters[k], &method)) return false;
    // The getters are looked up by name, so an object that offers all seven passes as a date, and
    // a script's own getter may run or throw here.
    if (!method.isObject() || !JS::IsCallable(&method.toObject())) return fail(cx, kNeedsDate);
    JS::RootedValue result(cx);
    if (!JS::Call(cx, date, method, JS::HandleValueArray::empty(), &result)) return false;
    double x = 0;
    if (!JS::ToNumber(cx, result, &x)) return false;
    // The getters of an invalid Date return NaN, which has no integer form to print.
    if (std::isnan(x)) return fail(cx, "invalid date");
    parts[k] = to_i64(x);
  }
  const auto [year, month, day, weekday, hour, minute, second] = parts;

  std::string out;
  const std::string_view f = format;
  std::size_t i = 0;
  while (i < f.size()) {
    std::size_t len = 1;
    const char32_t c = detail::char_at(f, i, len);
    if (c == '\\') {
      if (i + 1 < f.size()) {
        std::size_t next = 1;
        detail::char_at(f, i + 1, next);
        // The escaped character is copied with all its bytes, so a format letter after a backslash
        // comes out as itself.
        out.append(f.substr(i + 1, next));
        i += 1 + next;
      } else {
        out.push_back('\\');
        ++i;
      }
      continue;
    }
    if (c != 'y' && c != 'm' && c != 'd' && c != 'H' && c != 'h' && c != 'M' && c != 's' &&
        c != 't') {
      out.append(f.substr(i, len));
      i += len;
      continue;
    }
    std::size_t n = 0;
    // The narrowing is exact because `c` is one of the ASCII format letters by now.
    while (i < f.size() && f[i] == static_cast<char>(c)) {
      ++n;
      ++i;
    }
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const std::int64_t hour12 = hour % 12 == 0 ? 12 : hour % 12;
    switch (c) {
      case 'y':
        // For 2024, four or more letters give "2024" and fewer give "24".
        out += n >= 4 ? padded(year, 4) : padded(year % 100, 2);
        break;
      case 'm':
        if (n >= 4) {
          out += kMonths[name_index(month, 12)];
        } else if (n == 3) {
          out += std::string_view(kMonths[name_index(month, 12)]).substr(0, 3);
        } else {
          // getMonth counts from zero, hence the one added. The run length is the width: March is
          // "3" for m and "03" for mm.
          out += padded(month + 1, n);
        }
        break;
      case 'd':
        if (n >= 4) {
          out += kDays[name_index(weekday, 7)];
        } else if (n == 3) {
          out += std::string_view(kDays[name_index(weekday, 7)]).substr(0, 3);
        } else {
          out += padded(day, n);
        }
        break;
      case 'H':
        out += padded(hour, n >= 2 ? 2 : 1);
        break;
      case 'h':
        out += padded(hour12, n >= 2 ? 2 : 1);
        break;
      case 'M':
        out += padded(minute, n >= 2 ? 2 : 1);
        break;
      case 's':
        out += padded(second, n >= 2 ? 2 : 1);
        break;
      case 't':
        out += n == 1 ? (hour < 12 ? "a" : "p") : (hour < 12 ? "am" : "pm");
        break;
    }
  }
  return set_text(cx, args.rval(), out);
}

}  // namespace folium_js
