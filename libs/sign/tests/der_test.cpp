// The DER and BER reader, writers and times, against the byte strings X.690 fixes and the
// limits that keep hostile input bounded.

#include "folium/sign/der.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "folium/testing/hex.hpp"

namespace {

namespace der = folium_sign::der;
using Bytes = std::vector<std::uint8_t>;
using folium_sign::SignError;

Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// `n` indefinite-length SEQUENCEs inside one another, each closed.
Bytes indefinite_nest(int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), {0x30, 0x80});
  for (int i = 0; i < n; ++i) out.insert(out.end(), {0x00, 0x00});
  return out;
}

// `n` segmented OCTET STRINGs inside one another around one byte.
Bytes segment_nest(int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), {0x24, 0x80});
  out.insert(out.end(), {0x04, 0x01, 0x41});
  for (int i = 0; i < n; ++i) out.insert(out.end(), {0x00, 0x00});
  return out;
}

// A successful read comes back as the word "read", so a case that expects a refusal fails with a
// readable mismatch instead of touching an error that is not there.
std::string failure(const Bytes& input, bool ber) {
  auto r = der::Tlv::read(input, ber);
  return r ? std::string("read") : r.error().message();
}

TEST(DerRead, IndefiniteLengthOnlyWithBer) {
  const Bytes seq = {0x30, 0x80, 0x04, 0x01, 0x41, 0x00, 0x00};
  auto r = der::Tlv::read(seq, true);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->first.tag, 0x30);
  // The contents stop before the end-of-contents pair, while raw spans all seven bytes, head and
  // closing zeros included. The rest is empty because that pair is consumed with the element.
  EXPECT_EQ(Bytes(r->first.contents.begin(), r->first.contents.end()), (Bytes{0x04, 0x01, 0x41}));
  EXPECT_EQ(r->first.raw.size(), seq.size());
  EXPECT_TRUE(r->second.empty());
  EXPECT_EQ(failure(seq, false), "malformed data: indefinite lengths are not allowed in DER");
}

TEST(DerRead, RefusalsWordForWord) {
  struct Case {
    Bytes input;
    bool ber;
    std::string message;
  };
  // Each row breaks one rule. 30 80 30 00 holds a complete empty SEQUENCE, but the input ends
  // before the outer one is closed. 0x85 asks for five length bytes, one more than the 0x84 row,
  // which does get as far as the bounds check. 30 82 01 promises two length bytes and has one, and
  // shares the message for unsupported lengths.
  const std::vector<Case> cases = {
      {{}, false, "truncated DER"},
      {{0x04, 0x80, 0x41, 0x00, 0x00}, true, "an indefinite length needs a constructed element"},
      {indefinite_nest(49), true, "BER elements nested too deeply"},
      {{0x30, 0x80, 0x30, 0x00}, true, "an indefinite length with no end-of-contents"},
      {{0x1F, 0x01, 0x00}, false, "multi-byte DER tags are not supported"},
      {{0x30}, false, "truncated DER length"},
      {{0x30, 0x85, 0, 0, 0, 0, 1}, false, "unsupported DER length"},
      {{0x30, 0xFF}, false, "unsupported DER length"},
      {{0x30, 0x82, 0x01}, false, "unsupported DER length"},
      {{0x30, 0x05, 0x01, 0x02}, false, "DER element runs past the end"},
      // A claimed length of 4 GiB - 1 fails at once, without reserving anything.
      {{0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, false, "DER element runs past the end"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.input, c.ber), "malformed data: " + c.message);
}

TEST(DerRead, DepthLimitsAndHostileNesting) {
  // 48 is the deepest nesting accepted; the refusal table above holds the other side of the limit
  // with 49.
  auto deep = indefinite_nest(48);
  auto r = der::Tlv::read(deep, true);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->first.raw.size(), deep.size());

  // 100,000 definite-length SEQUENCEs inside one another: the reader skips each whole and
  // the walk down them goes one level at a time, on no native stack.
  constexpr int kLevels = 100000;
  std::vector<Bytes> heads(kLevels);
  std::size_t inner = 0;  // the size of the element inside the one being headed
  // Heads are made from the innermost outwards, since a head needs the size of what it encloses,
  // and stored by level so that one forward pass can join them. The innermost is 30 00, the next
  // 30 02, then 30 04; from an inner size of 128 on, a head takes five bytes.
  for (int i = kLevels - 1; i >= 0; --i) {
    Bytes h = {0x30};
    if (inner < 0x80) {
      h.push_back(static_cast<std::uint8_t>(inner));
    } else {
      // Three length bytes are written even where one would do, as in 30 83 00 00 80 for 128, so
      // this also relies on the reader taking padded lengths with ber off. The whole nest is under
      // 500,000 bytes, well within 24 bits.
      h.insert(h.end(), {0x83, static_cast<std::uint8_t>(inner >> 16),
                         static_cast<std::uint8_t>(inner >> 8), static_cast<std::uint8_t>(inner)});
    }
    inner += h.size();
    heads[i] = std::move(h);
  }
  Bytes nest;
  for (const auto& h : heads) nest.insert(nest.end(), h.begin(), h.end());
  der::Tlv at = *der::Tlv::only(nest, false);
  // Starts at 1 for the outermost element, which is already in hand; the loop ends at the
  // innermost, whose contents are empty.
  int levels = 1;
  while (!at.contents.empty()) {
    auto kids = at.children();
    ASSERT_TRUE(kids);
    ASSERT_EQ(kids->size(), 1u);
    at = kids->front();
    ++levels;
  }
  EXPECT_EQ(levels, kLevels);
}

TEST(DerRead, AccessorsAndTheirRefusals) {
  const auto read = [](const Bytes& b) { return der::Tlv::only(b, true).value(); };
  // A long-form length, 81 01, for a value of one byte is accepted, and the next line shows the
  // same with ber off.
  EXPECT_EQ(read({0x02, 0x81, 0x01, 0x05}).u64().value(), 5u);
  EXPECT_EQ(der::Tlv::only(Bytes{0x02, 0x81, 0x01, 0x05}, false)->u64().value(), 5u);
  // Nine content bytes still fit 64 bits here, because the first is the zero that keeps the number
  // from reading as negative.
  EXPECT_EQ(read({0x02, 0x09, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).u64().value(),
            UINT64_MAX);
  // In order: 2^64, one past the largest value; a set top bit, which makes the number negative; no
  // content bytes; and the wrong tag. One message covers the four.
  for (const Bytes& b : {Bytes{0x02, 0x09, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}, Bytes{0x02, 0x01, 0x80},
                         Bytes{0x02, 0x00}, Bytes{0x04, 0x01, 0x01}})
    EXPECT_EQ(read(b).u64().error().message(),
              "malformed data: expected a small non-negative INTEGER");

  struct OidCase {
    Bytes input;
    std::string result;
  };
  // The first number packs two arcs as 40 * first + second: 0x55 is 85, so 2.5. It may take
  // several bytes: 81 34 is 128 + 52 = 180, and 180 - 80 gives 2.100. 2A 86 ends on a byte whose
  // top bit promises another. 81, eight FF and 7F carry 1 + 9 * 7 = 64 one bits, the largest arc
  // that fits. An OID without contents reads as an empty string, not as an error.
  const std::vector<OidCase> oids = {
      {{0x06, 0x03, 0x55, 0x04, 0x03}, "2.5.4.3"},
      {{0x06, 0x01, 0x2A}, "1.2"},
      {{0x06, 0x00}, ""},
      {{0x06, 0x02, 0x2A, 0x86}, "malformed data: truncated OID"},
      {{0x06, 0x03, 0x81, 0x34, 0x03}, "2.100.3"},
      {{0x06, 0x0B, 0x2A, 0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, "1.2." +
                                                                              std::to_string(UINT64_MAX)},
      {{0x06, 0x0C, 0x2A, 0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
       "malformed data: OID arc too large"},
      {{0x04, 0x01, 0x2A}, "malformed data: expected an OID"},
  };
  for (const auto& c : oids) {
    auto o = read(c.input).oid();
    EXPECT_EQ(o ? *o : o.error().message(), c.result);
  }

  // The first content byte counts the unused bits and is not part of the result, so three content
  // bytes give two. A missing count, a count other than zero and another tag are refused alike
  // below.
  EXPECT_EQ(read({0x03, 0x03, 0x00, 0xAB, 0xCD}).bits()->size(), 2u);
  for (const Bytes& b : {Bytes{0x03, 0x00}, Bytes{0x03, 0x02, 0x01, 0xAB}, Bytes{0x04, 0x01, 0x00}})
    EXPECT_EQ(read(b).bits().error().message(), "malformed data: expected a whole-byte BIT STRING");

  EXPECT_EQ(read({0x31, 0x00}).expect(0x30, "Certificate").error().message(),
            "malformed data: Certificate: expected tag 0x30, found 0x31");
  EXPECT_TRUE(read({0x30, 0x00}).expect(0x30, "Certificate"));
  // Unlike read, which hands back what follows the element, only insists that nothing does.
  EXPECT_EQ(der::Tlv::only(Bytes{0x05, 0x00, 0x00}, false).error().message(),
            "malformed data: trailing bytes after DER element");
}

TEST(DerRead, JoinedOctetStrings) {
  // Two segments at different depths: 41 42 directly inside, then 43 within a nested constructed
  // string. The joined bytes keep their order of appearance.
  const Bytes segmented = {0x24, 0x80, 0x04, 0x02, 0x41, 0x42, 0x24, 0x80,
                           0x04, 0x01, 0x43, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(der::Tlv::only(segmented, true)->join("content").value(), text_bytes("ABC"));
  EXPECT_EQ(der::Tlv::only(segment_nest(16), true)->join("content").value(), text_bytes("A"));
  // Seventeen levels are well inside the reader's limit of 48, so this refusal comes from join,
  // which has a tighter limit of its own.
  EXPECT_EQ(der::Tlv::only(segment_nest(17), true)->join("content").error().message(),
            "malformed data: content: OCTET STRING segments nested too deeply");
  // The reader takes this element, as its length is definite; it is join that refuses the
  // constructed tag when ber is off.
  const Bytes constructed_der = {0x24, 0x03, 0x04, 0x01, 0x41};
  EXPECT_EQ(der::Tlv::only(constructed_der, false)->join("eContent").error().message(),
            "malformed data: eContent: expected an OCTET STRING, found tag 0x24");
  EXPECT_EQ(der::Tlv::only(Bytes{0x02, 0x01, 0x00}, false)->join("salt").error().message(),
            "malformed data: salt: expected an OCTET STRING, found tag 0x02");
}

TEST(DerRead, StringsAsText) {
  struct Case {
    Bytes input;
    std::optional<std::string> text;
  };
  // Malformed text yields U+FFFD rather than a failure, while a tag outside the handled ones
  // yields nullopt. Tag 0x14 maps E9 to the character of that number. Tag 0x1E holds two-byte
  // units: D83D DE00 combine into U+1F600, a high surrogate cut off after D8 3D DE gives a single
  // U+FFFD, and so does a lone low surrogate.
  const std::vector<Case> cases = {
      {{0x0C, 0x03, 'A', 0xC3, 0xA9}, "A\u00e9"},
      {{0x0C, 0x02, 'A', 0xFF}, "A\uFFFD"},
      {{0x13, 0x02, 'O', 'K'}, "OK"},
      {{0x16, 0x01, '@'}, "@"},
      {{0x14, 0x02, 'a', 0xE9}, "a\u00e9"},
      {{0x1E, 0x05, 0x00, 'A', 0xD8, 0x3D, 0xDE}, "A\uFFFD"},
      {{0x1E, 0x06, 0xD8, 0x3D, 0xDE, 0x00, 0x00, 'x'}, "\U0001F600x"},
      {{0x1E, 0x02, 0xDC, 0x00}, "\uFFFD"},
      {{0x12, 0x01, '1'}, std::nullopt},
      {{0x1A, 0x01, 'v'}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(der::Tlv::only(c.input, false)->text(), c.text);
}

TEST(DerTime, ReadFromAsn1) {
  struct Case {
    std::uint8_t tag;
    std::string text;
    std::string result;
  };
  // Two-digit years turn at 50: 49 is 2049 and 50 is 1950. Seconds may be left out with tag 0x17,
  // and fractions are dropped. In "24+1011200Z" the month field is "+1", which parses as 1, so the
  // signed field is accepted.
  const std::vector<Case> cases = {
      {0x17, "491231235959Z", "2049.12.31 23:59:59 UTC"},
      {0x17, "500101000000Z", "1950.01.01 00:00:00 UTC"},
      {0x17, "2401011200Z", "2024.01.01 12:00:00 UTC"},
      {0x18, "20240101120000.123Z", "2024.01.01 12:00:00 UTC"},
      {0x18, "20240101120000+0100", "malformed data: times must be in UTC (Z)"},
      {0x18, "", "malformed data: times must be in UTC (Z)"},
      {0x04, "20240101120000Z", "malformed data: expected a time"},
      {0x17, "2401011Z", "malformed data: time"},
      {0x17, "24010112x0Z", "malformed data: time"},
      {0x17, "24+1011200Z", "2024.01.01 12:00:00 UTC"},
  };
  for (const auto& c : cases) {
    auto t = der::Tlv::only(der::tlv(c.tag, text_bytes(c.text)), false)->time();
    EXPECT_EQ(t ? t->display() : t.error().message(), c.result) << c.text;
  }
  EXPECT_EQ(der::Tlv::only(Bytes{0x17, 0x02, 0xFF, 'Z'}, false)->time().error().message(),
            "malformed data: time");
}

TEST(DerTime, PdfDatesUnixSecondsAndEncoding) {
  struct Case {
    std::string pdf;
    std::optional<std::string> result;
  };
  // Missing parts fall back to the first month, first day and midnight. An offset is subtracted to
  // reach UTC: 14:30 at +05'30' is 09:00, and 14:30 at -02'00' is 16:30. Without an offset the
  // time is taken as UTC. One bad digit refuses the whole date, and so does the year 0000.
  const std::vector<Case> cases = {
      {"D:2024", "2024.01.01 00:00:00 UTC"},
      {"D:20240315143000+05'30'", "2024.03.15 09:00:00 UTC"},
      {"D:20240315143000-02'00'", "2024.03.15 16:30:00 UTC"},
      {"D:20240315143000Z", "2024.03.15 14:30:00 UTC"},
      {"D:20240315143000", "2024.03.15 14:30:00 UTC"},
      {"D:20X4", std::nullopt},
      {"D:0000", std::nullopt},
      {"D:202", std::nullopt},
      {"D:2024031x", std::nullopt},
  };
  for (const auto& c : cases) {
    auto t = der::Time::from_pdf(c.pdf);
    EXPECT_EQ(t ? std::optional(t->display()) : std::nullopt, c.result) << c.pdf;
  }
  EXPECT_EQ(der::Time::from_unix(0), (der::Time{1970, 1, 1, 0, 0, 0}));
  // Negative seconds must round down to the previous day, not towards zero.
  EXPECT_EQ(der::Time::from_unix(-1), (der::Time{1969, 12, 31, 23, 59, 59}));
  EXPECT_EQ((der::Time{2024, 2, 28, 23, 0, 0}).add_seconds(7200), (der::Time{2024, 2, 29, 1, 0, 0}));
  EXPECT_LT((der::Time{2024, 1, 1, 0, 0, 0}), (der::Time{2024, 1, 1, 0, 0, 1}));

  const auto encoded = [](der::Time t) { return t.encode(); };
  // The length goes into a single byte, so this helper suits strings shorter than 128 bytes.
  const auto with = [](std::uint8_t tag, std::string_view s) {
    Bytes b = {tag, static_cast<std::uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return b;
  };
  // Years 1950 to 2049 are written with two digits under tag 0x17, and years outside with four
  // under 0x18; these four lines sit on or beyond both ends of that range.
  EXPECT_EQ(encoded({2049, 12, 31, 23, 59, 59}), with(0x17, "491231235959Z"));
  EXPECT_EQ(encoded({2050, 1, 1, 0, 0, 0}), with(0x18, "20500101000000Z"));
  EXPECT_EQ(encoded({1949, 6, 1, 0, 0, 0}), with(0x18, "19490601000000Z"));
  EXPECT_EQ(encoded({1950, 1, 1, 0, 0, 0}), with(0x17, "500101000000Z"));
}

TEST(DerWrite, ElementsAsX690Fixes) {
  struct Case {
    Bytes written;
    Bytes expected;
  };
  // Cuts off the zero filler, so the long elements are compared by tag and length bytes alone. `n`
  // must not exceed the size of `b`.
  const auto head = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + n); };
  // Lengths switch form at 128. uint strips leading zeros, then puts one back if the top bit is
  // set: 00 00 80 becomes 00 80, and zero keeps one byte. set_of orders by encoded bytes, not
  // length, so 30 00 00 precedes 31 00, and a prefix comes before its extension; seq keeps the
  // given order. 840 is 6 * 128 + 72, hence 86 48.
  const std::vector<Case> cases = {
      {head(der::tlv(0x04, Bytes(127)), 2), {0x04, 0x7F}},
      {head(der::tlv(0x04, Bytes(128)), 3), {0x04, 0x81, 0x80}},
      {head(der::tlv(0x04, Bytes(256)), 4), {0x04, 0x82, 0x01, 0x00}},
      {der::uint(Bytes{0x00, 0x00, 0x80}), {0x02, 0x02, 0x00, 0x80}},
      {der::uint(Bytes{}), {0x02, 0x01, 0x00}},
      {der::uint(Bytes{0x00, 0x00}), {0x02, 0x01, 0x00}},
      {der::uint(Bytes{0x7F}), {0x02, 0x01, 0x7F}},
      {der::set_of({Bytes{0x31, 0x00}, Bytes{0x30, 0x00, 0x00}}),
       {0x31, 0x05, 0x30, 0x00, 0x00, 0x31, 0x00}},
      {der::set_of({Bytes{0x04, 0x01, 0x41, 0x00}, Bytes{0x04, 0x01, 0x41}}),
       {0x31, 0x07, 0x04, 0x01, 0x41, 0x04, 0x01, 0x41, 0x00}},
      {der::seq({Bytes{0x31, 0x00}, Bytes{0x30, 0x00}}), {0x30, 0x04, 0x31, 0x00, 0x30, 0x00}},
      {der::oid("1.2.840"), {0x06, 0x03, 0x2A, 0x86, 0x48}},
      {der::oid("2.5.4.3"), {0x06, 0x03, 0x55, 0x04, 0x03}},
      {der::null(), {0x05, 0x00}},
      {der::bit_string(Bytes{0xAB}), {0x03, 0x02, 0x00, 0xAB}},
      {der::algorithm("1.2"), {0x30, 0x03, 0x06, 0x01, 0x2A}},
      {der::algorithm("1.2", der::null()), {0x30, 0x05, 0x06, 0x01, 0x2A, 0x05, 0x00}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].written, cases[i].expected) << i;
}

TEST(DerWrite, OidsFromOutside) {
  struct Case {
    std::string text;
    std::string result;  // hexadecimal bytes, or the message
  };
  // 2.999 packs to 80 + 999 = 1079 = 8 * 128 + 55, hence 88 37. The prefix rows fail on a first
  // arc above 2, on a second arc of 40 under a first of 1, and on 80 plus the largest 64-bit
  // number, which would overflow. A leading plus sign is accepted, while an empty arc is not,
  // wherever it stands.
  const std::vector<Case> cases = {
      {"1.2.840", "06032a8648"},
      {"+1.+2", "06012a"},
      {"2.999.3", "0603883703"},
      {"1", "malformed data: OID needs two arcs"},
      {"", "malformed data: invalid OID arc"},
      {"3.1", "malformed data: invalid OID prefix"},
      {"1.40", "malformed data: invalid OID prefix"},
      {"2.18446744073709551615", "malformed data: invalid OID prefix"},
      {"1..2", "malformed data: invalid OID arc"},
      {"1.2.x", "malformed data: invalid OID arc"},
      {"x.2", "malformed data: invalid OID arc"},
      {"1.", "malformed data: invalid OID arc"},
  };
  for (const auto& c : cases) {
    auto o = der::try_oid(c.text);
    std::string got;
    if (o) {
      got = folium_testing::hex(*o, folium_testing::HexDigits::Lower);
    } else {
      got = o.error().message();
    }
    EXPECT_EQ(got, c.result) << c.text;
  }
  // What the writer writes, the reader reads back.
  const std::string dotted = "1.2.840.113549.1.7.2";
  EXPECT_EQ(der::Tlv::only(der::oid(dotted), false)->oid().value(), dotted);
}

}  // namespace
