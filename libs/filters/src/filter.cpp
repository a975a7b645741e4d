// Filter names and the error texts of the filter stages.

#include <folium/filters/filters.hpp>

#include <array>

namespace folium_filters {
namespace {

struct NameRow {
  Filter::Kind kind;
  std::string_view full;
  std::string_view abbreviation;  // empty when the filter has none
};

constexpr std::array<NameRow, 10> kNames{{
    {Filter::Kind::Flate, "FlateDecode", "Fl"},
    {Filter::Kind::Lzw, "LZWDecode", "LZW"},
    {Filter::Kind::AsciiHex, "ASCIIHexDecode", "AHx"},
    {Filter::Kind::Ascii85, "ASCII85Decode", "A85"},
    {Filter::Kind::RunLength, "RunLengthDecode", "RL"},
    {Filter::Kind::Dct, "DCTDecode", "DCT"},
    {Filter::Kind::Jpx, "JPXDecode", ""},
    {Filter::Kind::Jbig2, "JBIG2Decode", ""},
    {Filter::Kind::CcittFax, "CCITTFaxDecode", "CCF"},
    {Filter::Kind::Crypt, "Crypt", ""},
}};

// Handles code points up to U+FFFF, in one to three bytes; U+FFFD comes out as EF BF BD.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Valid UTF-8 is kept; each maximal ill-formed subsequence becomes one U+FFFD.
std::string lossy_utf8(ByteView in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const std::uint8_t b = in[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      // The narrower second-byte ranges shut out overlong forms after E0 and F0, surrogates after
      // ED, and values above U+10FFFF after F4.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      // Stray continuation bytes, C0, C1 and F5 to FF cannot begin a sequence, so each is replaced
      // on its own.
      append_utf8(out, 0xFFFD);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t got = 0;
    while (got < need && j < in.size()) {
      const std::uint8_t c = in[j];
      const bool ok = got == 0 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
      if (!ok) break;
      ++got;
      ++j;
    }
    if (got == need) {
      out.append(reinterpret_cast<const char*>(in.data() + i), j - i);
    } else {
      append_utf8(out, 0xFFFD);
    }
    // A byte that broke the sequence is not consumed but examined again as a possible start: E2 82
    // 41 gives one U+FFFD for the first two bytes and then "A".
    i = j;
  }
  return out;
}

}  // namespace

Filter Filter::other(std::string name) {
  Filter f(Kind::Other);
  f.other_ = std::move(name);
  return f;
}

// Drops one leading slash and compares exactly, case included. An unknown name is no error: it is
// kept, as valid UTF-8, in a filter of kind Other.
Filter Filter::from_name(ByteView name) {
  if (!name.empty() && name[0] == '/') name = name.subspan(1);
  const std::string_view text(reinterpret_cast<const char*>(name.data()), name.size());
  for (const NameRow& row : kNames) {
    // Without the emptiness test, an empty name would equal the blank abbreviation of JPXDecode
    // and be taken for that filter.
    if (text == row.full || (!row.abbreviation.empty() && text == row.abbreviation)) {
      return Filter(row.kind);
    }
  }
  return other(lossy_utf8(name));
}

Filter Filter::from_name(std::string_view name) {
  return from_name(ByteView(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
}

// Gives the long name even if the filter was read from its abbreviation, so "Fl" comes back as
// "FlateDecode". Kind::Other has no row in the table and falls through to the stored name.
std::string Filter::full_name() const {
  for (const NameRow& row : kNames) {
    if (row.kind == kind_) return std::string(row.full);
  }
  return other_;
}

// The kinds listed here must match the cases of run_stage in chain.cpp, because run relies on this
// answer to refuse a chain before decoding anything.
bool Filter::decodable() const {
  switch (kind_) {
    case Kind::Flate:
    case Kind::Lzw:
    case Kind::AsciiHex:
    case Kind::Ascii85:
    case Kind::RunLength:
      return true;
    default:
      return false;
  }
}

// Each of the three factories fills in just the fields that message() reads for its kind and
// leaves the others empty or zero.
FilterError FilterError::corrupt(std::string name, std::string detail) {
  return FilterError{Kind::Corrupt, std::move(name), std::move(detail), 0};
}

FilterError FilterError::limit_exceeded(std::size_t limit) {
  return FilterError{Kind::Limit, {}, {}, limit};
}

FilterError FilterError::unsupported(std::string name) {
  return FilterError{Kind::Unsupported, std::move(name), {}, 0};
}

std::string FilterError::message() const {
  switch (kind) {
    case Kind::Corrupt:
      return name + ": corrupt data: " + detail;
    case Kind::Limit:
      return "decoded output exceeds the limit of " + std::to_string(limit) + " bytes";
    case Kind::Unsupported:
      return "unsupported filter: " + name;
  }
  return {};
}

std::string message(const FilterError& error) { return error.message(); }

}  // namespace folium_filters
