// Operands are written in the same object syntax as the file writer's, so that a value
// read from a content stream and written back reads the same again.

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "folium/content/content.hpp"

namespace folium_content {

using folium_cos::object::Array;
using folium_cos::object::Name;
using folium_cos::object::ObjRef;
using folium_cos::object::PdfString;
using folium_cos::object::Stream;

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

void put(std::vector<std::uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

void put_int(std::vector<std::uint8_t>& out, long long v) {
  // 24 bytes hold the longest 64-bit value, 19 digits and a sign, so the conversion cannot run out
  // of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.insert(out.end(), buf, r.ptr);
}

void put_real(std::vector<std::uint8_t>& out, double v) {
  // PDF has no way to write infinity or NaN, so 0 stands in and the output still parses.
  if (!std::isfinite(v)) {
    out.push_back('0');
    return;
  }
  // Whole values lose their point, so 3.0 is written as 3. The bound keeps the cast well inside
  // the range of long long.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    put_int(out, static_cast<long long>(v));  // also turns -0.0 into 0
    return;
  }
  // Shortest digits that read back as the same double, never with an exponent.
  char buf[400];
  // Without an exponent the largest double takes 309 digits and the tiniest some 340 characters,
  // which is why the buffer is this big.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.insert(out.end(), buf, r.ptr);
}

void put_string(std::vector<std::uint8_t>& out, const PdfString& s) {
  std::size_t bad = 0;
  for (unsigned char b : s.bytes)
    if ((b < 0x20 || b > 0x7E) && b != 0x09 && b != 0x0A && b != 0x0D) ++bad;
  const std::size_t len = s.bytes.empty() ? 1 : s.bytes.size();
  // Hex costs two characters a byte, so it is used when asked for or when more than a quarter of
  // the bytes are unprintable. Of 8 bytes, 2 bad ones still give a literal (4*2 > 8 fails) and 3
  // give hex.
  if (s.hex || 4 * bad > len) {
    out.push_back('<');
    for (unsigned char b : s.bytes) {
      out.push_back(HEX[b >> 4]);
      out.push_back(HEX[b & 0xF]);
    }
    out.push_back('>');
    return;
  }
  out.push_back('(');
  for (unsigned char b : s.bytes) {
    switch (b) {
      case '\b': put(out, "\\b"); break;
      case '\t': put(out, "\\t"); break;
      case '\n': put(out, "\\n"); break;
      case '\f': put(out, "\\f"); break;
      case '\r': put(out, "\\r"); break;
      // Parentheses are escaped even when balanced, so nothing here has to track nesting.
      case '(': case ')': case '\\':
        out.push_back('\\');
        out.push_back(b);
        break;
      default:
        if (b < 0x20 || b > 0x7E) {
          out.push_back('\\');
          // All three octal digits are written, so a digit that follows cannot be read as part of
          // the escape: 0xE9 becomes \351.
          out.push_back(static_cast<std::uint8_t>('0' + (b >> 6)));
          out.push_back(static_cast<std::uint8_t>('0' + ((b >> 3) & 7)));
          out.push_back(static_cast<std::uint8_t>('0' + (b & 7)));
        } else {
          out.push_back(b);
        }
    }
  }
  out.push_back(')');
}

void put_name(std::vector<std::uint8_t>& out, std::string_view bytes) {
  out.push_back('/');
  for (unsigned char b : bytes) {
    // '#' has to be escaped as well, since it introduces the escapes themselves. A name holding "A
    // B" is written /A#20B.
    const bool escape = b <= 0x20 || b >= 0x7F || b == '#' || b == '%' || b == '(' ||
                        b == ')' || b == '/' || b == '<' || b == '>' || b == '[' || b == ']' ||
                        b == '{' || b == '}';
    if (escape) {
      out.push_back('#');
      out.push_back(HEX[b >> 4]);
      out.push_back(HEX[b & 0xF]);
    } else {
      out.push_back(b);
    }
  }
}

void put_dict(std::vector<std::uint8_t>& out, const Dict& d) {
  put(out, "<<");
  for (const auto& [key, value] : d) {
    put_name(out, key);
    out.push_back(' ');
    write_object(value, out);
  }
  put(out, ">>");
}

}  // namespace

void write_object(const Object& obj, std::vector<std::uint8_t>& out) {
  switch (obj.kind()) {
    case Object::Kind::Null: put(out, "null"); break;
    case Object::Kind::Boolean: put(out, std::get<bool>(obj.value) ? "true" : "false"); break;
    case Object::Kind::Integer: put_int(out, std::get<std::int64_t>(obj.value)); break;
    case Object::Kind::Real: put_real(out, std::get<double>(obj.value)); break;
    case Object::Kind::String: put_string(out, std::get<PdfString>(obj.value)); break;
    case Object::Kind::Name: put_name(out, std::get<Name>(obj.value).bytes); break;
    case Object::Kind::Array: {
      out.push_back('[');
      bool first = true;
      for (const Object& item : std::get<Array>(obj.value)) {
        // Without the space the numbers 1 and 2 would run together as 12.
        if (!first) out.push_back(' ');
        first = false;
        write_object(item, out);
      }
      out.push_back(']');
      break;
    }
    case Object::Kind::Dictionary: put_dict(out, std::get<Dict>(obj.value)); break;
    case Object::Kind::Stream: {
      const Stream& s = std::get<Stream>(obj.value);
      // Works on a copy so that the caller's object keeps its own Length. The one written is
      // always the size of the bytes that follow, whatever the dictionary held.
      Dict d = s.dict;
      d.set("Length", static_cast<std::int64_t>(s.data.size()));
      put_dict(out, d);
      put(out, "\nstream\n");
      put(out, s.data.view());
      // This newline lies outside Length, which counts the data alone.
      put(out, "\nendstream");
      break;
    }
    case Object::Kind::Reference: {
      const ObjRef r = std::get<ObjRef>(obj.value);
      put_int(out, r.num);
      out.push_back(' ');
      put_int(out, r.gen);
      put(out, " R");
      break;
    }
  }
}

}  // namespace folium_content
