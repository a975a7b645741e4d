// Objects in PDF file syntax: values, names, dictionaries, streams, indirect objects,
// and the PDF date text.

#include <charconv>
#include <cmath>
#include <cstring>

#include "folium/cos/writer.hpp"
#include "writer_internal.hpp"

namespace folium_cos::writer {

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

using detail::put;

void put_u64(Out& out, std::uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.insert(out.end(), buf, r.ptr);
}

void put_i64(Out& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.insert(out.end(), buf, r.ptr);
}

void put_real(Out& out, double v) {
  if (!std::isfinite(v)) {
    out.push_back('0');
    return;
  }
  // The 1e15 bound keeps the cast to a 64-bit integer defined. A whole value such as 2.0 leaves as
  // 2, so the text no longer tells it from an Integer; a larger one such as 1e20 takes the fixed
  // path below with all its digits.
  if (std::trunc(v) == v && std::fabs(v) < 1e15) {
    put_i64(out, static_cast<std::int64_t>(v));  // also turns -0.0 into 0
    return;
  }
  // Shortest digits that read back as the same double, never with an exponent; the
  // largest finite double has 309 integer digits.
  char buf[400];
  // Small values need the room too: 5e-324 takes 326 characters, a zero, the point and 324
  // decimals.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.insert(out.end(), buf, r.ptr);
}

bool bad_byte(unsigned char c) {
  if (c == '\t' || c == '\n' || c == '\r') return false;
  return c < 0x20 || c > 0x7E;
}

void put_string(Out& out, const object::PdfString& s) {
  const std::string& b = s.bytes;
  std::size_t bad = 0;
  for (unsigned char c : b) bad += bad_byte(c);
  std::size_t len = b.empty() ? 1 : b.size();
  // An octal escape costs four characters and a hex pair two, so hex is taken when more than a
  // quarter of the bytes are bad. Of 8 bytes, 2 bad ones give 8 > 8 and stay literal; 3 give 12 >
  // 8 and go to hex.
  if (s.hex || 4 * bad > len) {
    out.reserve(out.size() + 2 * b.size() + 2);
    out.push_back('<');
    for (unsigned char c : b) {
      out.push_back(static_cast<std::uint8_t>(HEX[c >> 4]));
      out.push_back(static_cast<std::uint8_t>(HEX[c & 15]));
    }
    out.push_back('>');
    return;
  }
  out.push_back('(');
  for (unsigned char c : b) {
    switch (c) {
      case '\b':
        put(out, "\\b");
        break;
      case '\t':
        put(out, "\\t");
        break;
      case '\n':
        put(out, "\\n");
        break;
      case '\f':
        put(out, "\\f");
        break;
      // A bare carriage return inside a literal would be read back as a line feed, so it has to be
      // escaped.
      case '\r':
        put(out, "\\r");
        break;
      case '(':
        put(out, "\\(");
        break;
      case ')':
        put(out, "\\)");
        break;
      case '\\':
        put(out, "\\\\");
        break;
      default:
        if (c < 0x20 || c > 0x7E) {
          // All three octal digits are written, so that a digit following in the string cannot be
          // taken into the escape. Byte 0xE9 becomes \351.
          out.push_back('\\');
          out.push_back(static_cast<std::uint8_t>('0' + (c >> 6)));
          out.push_back(static_cast<std::uint8_t>('0' + ((c >> 3) & 7)));
          out.push_back(static_cast<std::uint8_t>('0' + (c & 7)));
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back(')');
}

// How a reference is written: as it stands, or under its new number in a full rewrite (one
// without a new number as null), so that a rewrite writes each object as it was read instead
// of a renumbered copy of it.
struct AsItStands {
  void operator()(ObjRef r, Out& out) const {
    put_u64(out, r.num);
    out.push_back(' ');
    put_u64(out, r.gen);
    put(out, " R");
  }
};

// The map is held by reference and must outlive the call. New numbers go out with generation 0,
// matching the header that write_renumbered gives each object.
struct Renumbered {
  const Renumbering& map;
  void operator()(ObjRef r, Out& out) const {
    const auto it = map.find(r);
    if (it == map.end()) {
      put(out, "null");
      return;
    }
    put_u64(out, it->second);
    put(out, " 0 R");
  }
};

template <class Refs>
void put_value(const Object& obj, Out& out, const Refs& refs);

template <class Refs>
void put_pair(std::string_view key, const Object& value, Out& out, const Refs& refs) {
  write_name(key, out);
  out.push_back(' ');
  put_value(value, out, refs);
}

template <class Refs>
void put_dict(const Dict& dict, Out& out, const Refs& refs) {
  put(out, "<<");
  for (const auto& [key, value] : dict) put_pair(key, value, out, refs);
  put(out, ">>");
}

// The dictionary with /Length the data's actual size, in the place the dictionary has it or
// last.
template <class Refs>
void put_stream(Out& out, const object::Stream& s, const Refs& refs) {
  auto data = s.data.slice();
  // The dictionary's own value is ignored, so a stale length, or a reference to one, does not
  // reach the output.
  const Object length(static_cast<std::int64_t>(data.size()));
  bool has_length = false;
  put(out, "<<");
  for (const auto& [key, value] : s.dict) {
    const bool is_length = key == "Length";
    has_length = has_length || is_length;
    put_pair(key, is_length ? length : value, out, refs);
  }
  if (!has_length) put_pair("Length", length, out, refs);
  put(out, ">>");
  put(out, "\nstream\n");
  // The bytes go out as held, still encoded, so /Filter and /DecodeParms in the dictionary must
  // describe them.
  out.insert(out.end(), data.begin(), data.end());
  put(out, "\nendstream");
}

// A reference is written, not followed, so objects that refer to each other in a circle do not
// recurse here; only direct nesting deepens the calls.
template <class Refs>
void put_value(const Object& obj, Out& out, const Refs& refs) {
  switch (obj.kind()) {
    case Object::Kind::Null:
      put(out, "null");
      break;
    case Object::Kind::Boolean:
      put(out, *obj.as_bool() ? "true" : "false");
      break;
    case Object::Kind::Integer:
      put_i64(out, std::get<std::int64_t>(obj.value));
      break;
    case Object::Kind::Real:
      put_real(out, std::get<double>(obj.value));
      break;
    case Object::Kind::String:
      put_string(out, *obj.as_string());
      break;
    case Object::Kind::Name:
      write_name(std::get<object::Name>(obj.value).bytes, out);
      break;
    case Object::Kind::Array: {
      out.push_back('[');
      bool first = true;
      for (const Object& e : *obj.as_array()) {
        if (!first) out.push_back(' ');
        first = false;
        put_value(e, out, refs);
      }
      out.push_back(']');
      break;
    }
    case Object::Kind::Dictionary:
      put_dict(*obj.as_dict(), out, refs);
      break;
    case Object::Kind::Stream:
      put_stream(out, *obj.as_stream(), refs);
      break;
    case Object::Kind::Reference:
      refs(*obj.as_ref(), out);
      break;
  }
}

void put_header(std::uint32_t num, std::uint16_t gen, Out& out) {
  put_u64(out, num);
  out.push_back(' ');
  put_u64(out, gen);
  put(out, " obj\n");
}

}  // namespace

void write_name(std::string_view name, Out& out) {
  out.push_back('/');
  for (unsigned char c : name) {
    // White space and delimiters would end the name and # would start an escape, so each becomes #
    // and two hex digits: "A B" is written /A#20B. The first test also settles a zero byte, which
    // strchr would match with its own terminator.
    bool escape = c <= 0x20 || c >= 0x7F || std::strchr("#%()/<>[]{}", c) != nullptr;
    if (escape) {
      out.push_back('#');
      out.push_back(static_cast<std::uint8_t>(HEX[c >> 4]));
      out.push_back(static_cast<std::uint8_t>(HEX[c & 15]));
    } else {
      out.push_back(c);
    }
  }
}

void write_dict(const Dict& dict, Out& out) { put_dict(dict, out, AsItStands{}); }

void serialize(const Object& obj, Out& out) { put_value(obj, out, AsItStands{}); }

void serialize_renumbered(const Object& obj, const Renumbering& map, Out& out) {
  put_value(obj, out, Renumbered{map});
}

void write_indirect(std::uint32_t num, std::uint16_t gen, const Object& obj, Out& out) {
  put_header(num, gen, out);
  serialize(obj, out);
  // The leading line break keeps a value that ends in a digit or letter apart from the keyword.
  put(out, "\nendobj\n");
}

void write_renumbered(std::uint32_t num, const Object& obj, const Renumbering& map, Out& out) {
  put_header(num, 0, out);
  serialize_renumbered(obj, map, out);
  put(out, "\nendobj\n");
}

std::string pdf_date(std::int64_t seconds) {
  // Days since 1970 to the proleptic Gregorian civil date (H. Hinnant's algorithm),
  // exact over the whole 64-bit range of days that a second count can give.
  std::int64_t days = seconds / 86400;
  // Division rounds toward zero, so a time before 1970 leaves a negative remainder. For -1 the
  // correction gives day -1 and second 86399, which is 1969-12-31 23:59:59.
  std::int64_t rem = seconds % 86400;
  if (rem < 0) {
    rem += 86400;
    days -= 1;
  }
  // Counts days from 1 March of year 0, so that the leap day is the last of its year. For
  // 951782400 seconds, day 11016, z is 730484, era 4, doe 146096, yoe 399, doy 365 and mp 11; that
  // gives d 29, m 2 and, once January and February move to the next year, y 2000.
  std::int64_t z = days + 719468;
  // An era is 400 years or 146097 days; the adjustment for a negative z makes the division round
  // down.
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = yoe + era * 400;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) y += 1;

  auto two = [](std::int64_t v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
  };
  std::string year = std::to_string(y < 0 ? -y : y);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  if (y < 0) year.insert(0, 1, '-');
  return "D:" + year + two(m) + two(d) + two(rem / 3600) + two(rem / 60 % 60) + two(rem % 60) + "Z";
}

}  // namespace folium_cos::writer
