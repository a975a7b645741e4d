// The DER and BER codec. Only indefinite lengths and segmented OCTET STRINGs recurse, and
// both to a fixed depth, so hostile nesting ends in an error, never in a deep stack.

#include "folium/sign/der.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "folium/cos/split.hpp"
#include "folium/cos/utf8.hpp"

namespace folium_sign::der {
namespace {

// Decodes and encodes the tag-length-value elements that certificates and signatures are made of.
// Reading splits a buffer into views, so elements own nothing and the input must outlive them;
// each one carries its BER or DER mode on to the elements read from inside it. Typed readers then
// turn contents into numbers, text, identifiers and times. Writing works from the inside out, each
// step returning a complete owned encoding that the next one wraps. Times also convert to and from
// Unix seconds, which is how offsets are applied.
constexpr unsigned kMaxIndefiniteDepth = 48;
// Bounds the recursion of join, which is counted separately from the nesting of indefinite
// lengths.
constexpr unsigned kMaxSegmentDepth = 16;

std::string hex_octet(std::uint8_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02x", v);
  return buf;
}

// A view of the same octets without a copy, valid only as long as they are.
std::string_view as_text(Bytes b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// The length of the contents of an indefinite-length element, scanned up to its
// end-of-contents octets.
std::expected<std::size_t, SignError> contents_len(Bytes rest, unsigned depth) {
  // read and this function call each other, one level deeper for each indefinite length inside
  // another. Elements of definite length are stepped over whole and add no depth.
  if (depth >= kMaxIndefiniteDepth) return std::unexpected(bad("BER elements nested too deeply"));
  std::size_t passed = 0;
  while (true) {
    const Bytes left = rest.subspan(passed);
    if (left.empty()) return std::unexpected(bad("an indefinite length with no end-of-contents"));
    // The count returned leaves out the two closing zeros; the caller adds them. For 30 80 02 01
    // 05 00 00 the result is 3, and the whole element is 7 octets long.
    if (left.size() >= 2 && left[0] == 0 && left[1] == 0) return passed;
    auto child = Tlv::read(left, true, depth + 1);
    if (!child) return std::unexpected(child.error());
    passed += child->first.raw.size();
  }
}

// An unsigned decimal number of the whole text, as from_chars reads one, a "+" allowed.
template <class T>
std::optional<T> decimal(std::string_view s) {
  // from_chars accepts no plus sign, so one is removed first. A second sign, a stray character or
  // a value too large for the type gives nullopt.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Days since 1970-01-01 of a proleptic Gregorian date (days-from-civil).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Years are counted from March, which puts the leap day at the end and lets one formula serve
  // all months. For 1970-01-01 the year becomes 1969, the day of that year 306 and the day of the
  // 400-year era 135080; with 4 eras of 146097 days this makes 719468, and the result is 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (m + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// C++ division rounds toward zero, which would put times before 1970 on the wrong day. Here -1 /
// 86400 gives -1, leaving a remainder of 86399 seconds.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Taking pointers lets set_of order its elements without copying them; the octets are copied once,
// into the body.
Encoded concat_in(std::uint8_t tag, std::span<const Encoded* const> parts) {
  std::size_t n = 0;
  for (const auto* p : parts) n += p->size();
  Encoded body;
  body.reserve(n);
  for (const auto* p : parts) body.insert(body.end(), p->begin(), p->end());
  return tlv(tag, body);
}

Encoded concat_in(std::uint8_t tag, std::span<const Encoded> parts) {
  std::vector<const Encoded*> refs;
  refs.reserve(parts.size());
  for (const auto& p : parts) refs.push_back(&p);
  return concat_in(tag, refs);
}

// Seven bits per octet, the highest group first, with the top bit set on all but the last. The
// value 840 becomes 86 48. Ten groups are enough for 64 bits, and zero still writes one octet.
void append_base128(Encoded& out, std::uint64_t v) {
  std::uint8_t groups[10];
  int n = 0;
  do {
    groups[n++] = static_cast<std::uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  while (n > 0) {
    --n;
    out.push_back(static_cast<std::uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
  }
}

// The first two arcs share one number, passed in already combined, so the loop starts at the
// third.
Encoded oid_of_arcs(const std::vector<std::uint64_t>& arcs, std::uint64_t first) {
  Encoded body;
  append_base128(body, first);
  for (std::size_t i = 2; i < arcs.size(); ++i) append_base128(body, arcs[i]);
  return tlv(0x06, body);
}

}  // namespace

SignError bad(std::string_view message) { return SignError::malformed(std::string(message)); }

// Reads one element from the front and returns it with the rest of the input. The depth matters
// only for indefinite lengths, which call back into this function to find their end.
std::expected<Read, SignError> Tlv::read(Bytes input, bool ber, unsigned depth) {
  if (input.empty()) return std::unexpected(bad("truncated DER"));
  const std::uint8_t tag = input[0];
  // Five set low bits announce a tag number that continues in further octets, which a one-octet
  // tag field cannot hold.
  if ((tag & 0x1F) == 0x1F) return std::unexpected(bad("multi-byte DER tags are not supported"));
  if (input.size() < 2) return std::unexpected(bad("truncated DER length"));
  const std::uint8_t first = input[1];
  std::size_t header = 2;
  std::uint64_t length = 0;
  bool indefinite = false;
  if (first < 0x80) {
    length = first;
  } else if (first >= 0x81 && first <= 0x84) {
    const std::size_t n = first - 0x80;
    if (input.size() < 2 + n) return std::unexpected(bad("unsupported DER length"));
    // The low bits of the first length octet say how many more follow, at most four. For 82 01 0A
    // the length is 266 and the header takes 4 octets.
    for (std::size_t i = 0; i < n; ++i) length = (length << 8) | input[2 + i];
    header += n;
  } else if (first == 0x80) {
    if (!ber) return std::unexpected(bad("indefinite lengths are not allowed in DER"));
    // The end of an indefinite length is found by walking child elements, so a primitive element,
    // which has none, cannot use it.
    if ((tag & 0x20) == 0)
      return std::unexpected(bad("an indefinite length needs a constructed element"));
    auto len = contents_len(input.subspan(2), depth);
    if (!len) return std::unexpected(len.error());
    if (*len > std::numeric_limits<std::size_t>::max() - 2)
      return std::unexpected(bad("DER length overflows"));
    length = *len;
    indefinite = true;
  } else {
    return std::unexpected(bad("unsupported DER length"));
  }
  const std::uint64_t total = length + (indefinite ? 2 : 0);
  // The header is known to fit by now, so the subtraction cannot wrap. Comparing against what
  // remains also avoids a sum that might overflow.
  if (total > input.size() - header) return std::unexpected(bad("DER element runs past the end"));
  Tlv t;
  t.tag = tag;
  t.ber = ber;
  // The contents stop before the end-of-contents octets, while raw includes them. The rest
  // therefore starts after the closing zeros, and a copy of raw is a complete element.
  t.contents = input.subspan(header, static_cast<std::size_t>(length));
  t.raw = input.subspan(0, header + static_cast<std::size_t>(total));
  return Read{t, input.subspan(t.raw.size())};
}

// For places where exactly one element must fill the input; anything after it is an error.
std::expected<Tlv, SignError> Tlv::only(Bytes input, bool ber) {
  auto r = read(input, ber);
  if (!r) return std::unexpected(r.error());
  if (!r->second.empty()) return std::unexpected(bad("trailing bytes after DER element"));
  return r->first;
}

// Empty contents give an empty list, not an error, so callers have to check the size before
// indexing. One unreadable child fails the whole list.
std::expected<std::vector<Tlv>, SignError> Tlv::children() const {
  std::vector<Tlv> out;
  Bytes rest = contents;
  while (!rest.empty()) {
    auto r = read(rest, ber);
    if (!r) return std::unexpected(r.error());
    out.push_back(r->first);
    rest = r->second;
  }
  return out;
}

std::expected<Tlv, SignError> Tlv::expect(std::uint8_t want, std::string_view what) const {
  if (tag == want) return *this;
  return std::unexpected(bad(std::string(what) + ": expected tag " + hex_octet(want) + ", found " +
                             hex_octet(tag)));
}

// BER may split an octet string into segments under the constructed tag 0x24, and segments may be
// split again. The pieces are joined in order. In DER mode only the plain form is accepted.
std::expected<std::vector<std::uint8_t>, SignError> Tlv::join(std::string_view what,
                                                              unsigned depth) const {
  if (tag == 0x04) return std::vector<std::uint8_t>(contents.begin(), contents.end());
  if (tag == 0x24 && ber) {
    if (depth >= kMaxSegmentDepth)
      return std::unexpected(bad(std::string(what) + ": OCTET STRING segments nested too deeply"));
    auto parts = children();
    if (!parts) return std::unexpected(parts.error());
    std::vector<std::uint8_t> out;
    // The contents include the headers of the segments, so their size is an upper limit for the
    // joined result.
    out.reserve(contents.size());
    for (const auto& p : *parts) {
      auto piece = p.join(what, depth + 1);
      if (!piece) return std::unexpected(piece.error());
      out.insert(out.end(), piece->begin(), piece->end());
    }
    return out;
  }
  return std::unexpected(
      bad(std::string(what) + ": expected an OCTET STRING, found tag " + hex_octet(tag)));
}

std::expected<std::string, SignError> Tlv::oid() const {
  if (tag != 0x06) return std::unexpected(bad("expected an OID"));
  std::string out;
  std::uint64_t v = 0;
  bool first = true;
  bool pending = false;
  for (const std::uint8_t b : contents) {
    // Checked before the shift: a value below 2^57 can take seven more bits and still fit in 64.
    if (v > (std::uint64_t{1} << 57) - 1) return std::unexpected(bad("OID arc too large"));
    v = (v << 7) | (b & 0x7F);
    pending = true;
    if (b & 0x80) continue;
    if (first) {
      // Undoes the combined first number: 42 gives 1.2. The cap at 2 is needed because the second
      // arc may exceed 39 under 2, so 120 reads as 2.40 and not as 3.0.
      const std::uint64_t a = std::min<std::uint64_t>(v / 40, 2);
      out += std::to_string(a) + "." + std::to_string(v - 40 * a);
      first = false;
    } else {
      out += "." + std::to_string(v);
    }
    v = 0;
    pending = false;
  }
  // The last octet still had its continuation bit set, so an arc was left unfinished.
  if (pending) return std::unexpected(bad("truncated OID"));
  return out;
}

std::expected<std::uint64_t, SignError> Tlv::u64() const {
  const auto n = contents.size();
  // Nine octets are allowed only with a leading zero, the sign octet that a full 64-bit value
  // needs. A first octet of 0x80 or more would mean a negative number.
  if (tag != 0x02 || n < 1 || n > 9 || contents[0] >= 0x80 || (n == 9 && contents[0] != 0))
    return std::unexpected(bad("expected a small non-negative INTEGER"));
  std::uint64_t v = 0;
  for (const std::uint8_t b : contents) v = (v << 8) | b;
  return v;
}

std::expected<Bytes, SignError> Tlv::bits() const {
  // The first content octet counts the unused bits at the end. Only zero is accepted, so the rest
  // can be used as whole octets.
  if (tag != 0x03 || contents.empty() || contents[0] != 0)
    return std::unexpected(bad("expected a whole-byte BIT STRING"));
  return contents.subspan(1);
}

std::optional<std::string> Tlv::text() const {
  switch (tag) {
    case 0x0C:
    case 0x13:
    case 0x16:
      return folium_cos::utf8::lossy_utf8(as_text(contents));
    // Each octet of this string type is taken as the code point of the same number, so E9 becomes
    // U+00E9.
    case 0x14: {
      std::string out;
      for (const std::uint8_t b : contents) folium_cos::utf8::append_utf8(out, b);
      return out;
    }
    case 0x1E: {
      std::string out;
      const std::size_t n = contents.size() / 2;
      for (std::size_t i = 0; i < n; ++i) {
        // Units are two octets, high one first, and a single octet left at the end is not read.
        // Surrogate pairs are joined: D83D DE00 becomes U+1F600, and the extra increment skips the
        // second half.
        char32_t u = (char32_t{contents[2 * i]} << 8) | contents[2 * i + 1];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
          const char32_t lo = (char32_t{contents[2 * i + 2]} << 8) | contents[2 * i + 3];
          if (lo >= 0xDC00 && lo <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            ++i;
          }
        }
        // append_utf8 turns a surrogate left unpaired into U+FFFD.
        folium_cos::utf8::append_utf8(out, u);
      }
      return out;
    }
    default:
      return std::nullopt;
  }
}

std::expected<Time, SignError> Tlv::time() const {
  const std::string_view s = as_text(contents);
  if (!folium_cos::utf8::valid_utf8(s)) return std::unexpected(bad("time"));
  if (s.empty() || s.back() != 'Z') return std::unexpected(bad("times must be in UTC (Z)"));
  if (tag != 0x17 && tag != 0x18) return std::unexpected(bad("expected a time"));
  const std::string_view body = s.substr(0, s.size() - 1);
  std::size_t at = 0;
  // Takes the next digits and moves on, so the order of the calls is the order of the fields in
  // the text. Running out of characters gives nullopt.
  auto field = [&](std::size_t width) -> std::optional<std::uint32_t> {
    if (body.size() < at + width) return std::nullopt;
    auto v = decimal<std::uint32_t>(body.substr(at, width));
    at += width;
    return v;
  };
  Time t;
  if (tag == 0x17) {
    auto yy = field(2);
    if (!yy) return std::unexpected(bad("time"));
    // Two-digit years split at 50: 49 is 2049 and 50 is 1950. encode uses the short form for the
    // same span.
    t.year = *yy < 50 ? 2000 + *yy : 1900 + *yy;
  } else {
    auto y = field(4);
    if (!y) return std::unexpected(bad("time"));
    t.year = *y;
  }
  for (std::uint32_t* f : {&t.month, &t.day, &t.hour, &t.minute}) {
    auto v = field(2);
    if (!v) return std::unexpected(bad("time"));
    *f = *v;
  }
  // Seconds may be absent and then keep their default; the fields before them are required.
  if (body.size() >= at + 2) {
    auto v = field(2);
    if (!v) return std::unexpected(bad("time"));
    t.second = *v;
  }
  return t;
}

// Parses a PDF date and returns it in UTC. Everything after the year may be missing: D:2024
// becomes 1 January 2024, 00:00:00. Too little text ends the reading early, while two characters
// that are not a number reject the whole date.
std::optional<Time> Time::from_pdf(std::string_view text) {
  if (text.starts_with("D:")) text.remove_prefix(2);
  if (text.size() < 4) return std::nullopt;
  auto year = decimal<std::uint32_t>(text.substr(0, 4));
  if (!year || *year == 0) return std::nullopt;
  Time t{*year, 1, 1, 0, 0, 0};
  std::size_t at = 4;
  for (std::uint32_t* f : {&t.month, &t.day, &t.hour, &t.minute, &t.second}) {
    if (text.size() < at + 2) break;
    auto v = decimal<std::uint32_t>(text.substr(at, 2));
    if (!v) return std::nullopt;
    *f = *v;
    at += 2;
  }
  // The sign of an offset is looked for only after all 14 digits of date and time. Without one the
  // time is taken as it stands.
  if (text.size() > 14 && (text[14] == '+' || text[14] == '-')) {
    auto signed_field = [&](std::size_t from) -> std::int64_t {
      if (text.size() < from + 2) return 0;
      std::string_view s = text.substr(from, 2);
      if (s.front() == '+') s.remove_prefix(1);
      std::int64_t v = 0;
      const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      return ec == std::errc{} && end == s.data() + s.size() ? v : 0;
    };
    // The hours of the offset start at 15 and the minutes at 18, past the apostrophe between them.
    // A part that is missing or unreadable counts as zero.
    const std::int64_t offset = signed_field(15) * 3600 + signed_field(18) * 60;
    // Local time ahead of UTC has to be moved back: 12:00 with +01'00' is 11:00 UTC.
    return t.add_seconds(text[14] == '+' ? -offset : offset);
  }
  return t;
}

std::int64_t Time::unix_seconds() const {
  return days_from_civil(year, month, day) * 86400 + std::int64_t{hour} * 3600 +
         std::int64_t{minute} * 60 + second;
}

// The inverse of unix_seconds, also for times before 1970. For -1 the day is -1 and the remainder
// 86399, which comes out as 1969-12-31 23:59:59.
Time Time::from_unix(std::int64_t seconds) {
  const std::int64_t days = floor_div(seconds, 86400);
  const std::int64_t rem = seconds - days * 86400;
  // civil-from-days
  const std::int64_t z = days + 719468;
  // Shifting the numerator for negative values makes the truncating division round down, as the
  // era count needs.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Taking out the leap days first makes each year count 365 days, so a plain division finds the
  // year within the era.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the previous March-based year, so the calendar year is one
  // higher for them.
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return Time{static_cast<std::uint32_t>(y),        static_cast<std::uint32_t>(m),
              static_cast<std::uint32_t>(d),        static_cast<std::uint32_t>(rem / 3600),
              static_cast<std::uint32_t>(rem / 60 % 60), static_cast<std::uint32_t>(rem % 60)};
}

// Going through the count of seconds carries over days, months and years: 23:30 on 31 December
// plus 3600 gives 00:30 on 1 January.
Time Time::add_seconds(std::int64_t seconds) const { return from_unix(unix_seconds() + seconds); }

Encoded Time::encode() const {
  char buf[64];
  // The two-digit form can express only these years without ambiguity; others are written with
  // four digits under the other time tag.
  if (year >= 1950 && year <= 2049) {
    std::snprintf(buf, sizeof buf, "%02u%02u%02u%02u%02u%02uZ", year % 100, month, day, hour,
                  minute, second);
    return tlv(0x17, Bytes(reinterpret_cast<const std::uint8_t*>(buf), std::strlen(buf)));
  }
  std::snprintf(buf, sizeof buf, "%04u%02u%02u%02u%02u%02uZ", year, month, day, hour, minute,
                second);
  return tlv(0x18, Bytes(reinterpret_cast<const std::uint8_t*>(buf), std::strlen(buf)));
}

std::string Time::display() const {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04u.%02u.%02u %02u:%02u:%02u UTC", year, month, day, hour,
                minute, second);
  return buf;
}

// The base of all the writers here. Lengths below 128 take one octet; longer ones are preceded by
// their octet count, so 200 is written 81 C8 and 300 is written 82 01 2C, always in the shortest
// form.
Encoded tlv(std::uint8_t tag, Bytes contents) {
  Encoded out;
  out.reserve(contents.size() + 6);
  out.push_back(tag);
  const std::size_t n = contents.size();
  if (n < 0x80) {
    out.push_back(static_cast<std::uint8_t>(n));
  } else {
    int bytes = 0;
    for (std::size_t v = n; v != 0; v >>= 8) ++bytes;
    out.push_back(static_cast<std::uint8_t>(0x80 + bytes));
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  }
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

Encoded seq(std::span<const Encoded> elements) { return concat_in(0x30, elements); }
Encoded seq(std::initializer_list<Encoded> elements) {
  return seq(std::span<const Encoded>(elements.begin(), elements.size()));
}

// DER wants the members of a SET OF in the order of their encodings, so the caller's order is not
// kept. Equal members all stay. The sort moves pointers into the caller's elements, which only
// need to live until this returns.
Encoded set_of(std::span<const Encoded> elements) {
  std::vector<const Encoded*> refs;
  refs.reserve(elements.size());
  for (const auto& e : elements) refs.push_back(&e);
  // Lexicographic comparison of vectors puts a proper prefix first.
  std::ranges::stable_sort(refs, [](const Encoded* a, const Encoded* b) { return *a < *b; });
  return concat_in(0x31, refs);
}
Encoded set_of(std::initializer_list<Encoded> elements) {
  return set_of(std::span<const Encoded>(elements.begin(), elements.size()));
}

// Takes a big-endian magnitude of any length. Leading zeros go, and one comes back where the top
// bit would otherwise read as a sign: 8F is written 02 02 00 8F. Empty or all-zero input gives the
// number zero, 02 01 00.
Encoded uint(Bytes magnitude) {
  while (!magnitude.empty() && magnitude[0] == 0) magnitude = magnitude.subspan(1);
  Encoded body;
  if (magnitude.empty() || magnitude[0] >= 0x80) body.push_back(0);
  body.insert(body.end(), magnitude.begin(), magnitude.end());
  return tlv(0x02, body);
}

// A malformed identifier ends the process, so text that comes from input belongs in try_oid, which
// returns an error instead.
Encoded oid(std::string_view dotted) {
  auto encoded = try_oid(dotted);
  if (!encoded) {
    // Only the program's own constants come here: a bad one is a fault in the program.
    std::fputs("valid OID constant\n", stderr);
    std::abort();
  }
  return *std::move(encoded);
}

std::expected<Encoded, SignError> try_oid(std::string_view dotted) {
  const auto parts = folium_cos::text::split_at(dotted, '.');
  std::vector<std::uint64_t> arcs;
  auto first = decimal<std::uint64_t>(parts[0]);
  if (!first) return std::unexpected(bad("invalid OID arc"));
  if (parts.size() < 2) return std::unexpected(bad("OID needs two arcs"));
  auto second = decimal<std::uint64_t>(parts[1]);
  if (!second) return std::unexpected(bad("invalid OID arc"));
  // With a first arc of 0 or 1 the second must stay below 40. Otherwise the combined number would
  // decode differently: 1.40 would give 80, which reads back as 2.0.
  if (*first > 2 || (*first < 2 && *second > 39)) return std::unexpected(bad("invalid OID prefix"));
  // Tested before the sum is formed, so 40 times the first arc plus the second cannot wrap around.
  if (*second > std::numeric_limits<std::uint64_t>::max() - 40 * *first)
    return std::unexpected(bad("invalid OID prefix"));
  arcs = {*first, *second};
  for (std::size_t i = 2; i < parts.size(); ++i) {
    auto arc = decimal<std::uint64_t>(parts[i]);
    if (!arc) return std::unexpected(bad("invalid OID arc"));
    arcs.push_back(*arc);
  }
  return oid_of_arcs(arcs, 40 * *first + *second);
}

Encoded null() { return {0x05, 0x00}; }

// The leading zero says that no bits of the last octet are unused, the only form that bits reads
// back.
Encoded bit_string(Bytes data) {
  Encoded body;
  body.reserve(data.size() + 1);
  body.push_back(0);
  body.insert(body.end(), data.begin(), data.end());
  return tlv(0x03, body);
}

// Parameters must already be encoded. Leaving them out writes no second element at all, which
// differs from an explicit NULL; callers that need one pass the result of null.
Encoded algorithm(std::string_view dotted, std::optional<Bytes> parameters) {
  if (!parameters) return seq({oid(dotted)});
  return seq({oid(dotted), Encoded(parameters->begin(), parameters->end())});
}

}  // namespace folium_sign::der
