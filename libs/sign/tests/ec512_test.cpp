// brainpoolP512r1 arithmetic: the group laws at their edges, and key pairs that openssl
// makes as the judge of scalar multiplication.

#include "folium/sign/ec512.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "folium/testing/tools.hpp"

namespace {

namespace ec = folium_sign::ec512;
using Wide = std::array<std::uint8_t, 64>;

Wide wide(const ec::Number& n) { return ec::bytes_of(n).value(); }
ec::Number num(const Wide& w) { return ec::big(w).value(); }
ec::Number small(std::uint8_t v) { return ec::big(std::vector<std::uint8_t>{v}).value(); }

// a - b and a + b on 64-byte big-endian numbers (no wrap in the uses below).
Wide sub(Wide a, const Wide& b) {
  int borrow = 0;
  for (int i = 63; i >= 0; --i) {
    const int d = a[i] - b[i] - borrow;
    borrow = d < 0;
    a[i] = static_cast<std::uint8_t>(d + 256 * borrow);
  }
  return a;
}
Wide add(Wide a, const Wide& b) {
  int carry = 0;
  for (int i = 63; i >= 0; --i) {
    // At most 255 + 255 + 1 = 511, so the carry is 0 or 1 and the cast keeps the low eight bits.
    const int s = a[i] + b[i] + carry;
    carry = s > 255;
    a[i] = static_cast<std::uint8_t>(s);
  }
  return a;
}
Wide one() {
  Wide w{};
  w[63] = 1;
  return w;
}

TEST(Ec512, GroupLawsAtTheirEdges) {
  auto curve = ec::Curve::brainpool_p512r1();
  ASSERT_TRUE(curve) << "libcrypto is needed";
  // A Point is optional, and nullopt stands for the point at infinity throughout these checks.
  const ec::Point g = curve->g;
  const auto& [gx, gy] = *g;
  const ec::Number p = curve->field.p;
  // The negative of (x, y) is (x, p - y). As y is below p, the subtraction does not wrap.
  const ec::Point neg_g{std::pair{gx, num(sub(wide(p), wide(gy)))}};
  const ec::Point g2 = curve->twice(g);
  ASSERT_TRUE(g2);
  EXPECT_TRUE(curve->on_curve(g2->first, g2->second));

  EXPECT_TRUE(curve->on_curve(gx, gy));
  EXPECT_FALSE(curve->on_curve(gx, num(add(wide(gy), one()))));

  EXPECT_EQ(curve->add(g, std::nullopt), g);
  EXPECT_EQ(curve->add(std::nullopt, g), g);
  EXPECT_EQ(curve->add(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(curve->add(g, neg_g), std::nullopt);
  // Equal points have no chord, since both coordinate differences are zero, so add has to give the
  // same answer as doubling here.
  EXPECT_EQ(curve->add(g, g), g2);
  EXPECT_EQ(curve->twice(std::nullopt), std::nullopt);
  // The tangent at y = 0 is vertical, which makes the double infinity. Without this case the slope
  // would need the inverse of zero.
  EXPECT_EQ(curve->twice(ec::Point{std::pair{gx, small(0)}}), std::nullopt);

  EXPECT_EQ(curve->mul(small(0), g), std::nullopt);
  EXPECT_EQ(curve->mul(small(1), g), g);
  EXPECT_EQ(curve->mul(small(2), g), g2);
  EXPECT_EQ(curve->mul(small(3), g), curve->add(g2, g));
  // q is the order of g, so q * g is infinity and (q - 1) * g is -g.
  EXPECT_EQ(curve->mul(curve->q, g), std::nullopt);
  EXPECT_EQ(curve->mul(num(sub(wide(curve->q), one())), g), neg_g);
  // The one-pass sum equals the two products added, also where it meets infinity.
  const auto k1 = num(sub(wide(curve->q), add(one(), one())));
  EXPECT_EQ(curve->mul_add(k1, g, small(5), g2), curve->add(curve->mul(k1, g), curve->mul(small(5), g2)));
  EXPECT_EQ(curve->mul_add(small(1), g, small(1), neg_g), std::nullopt);
  EXPECT_EQ(curve->mul_add(small(0), g, small(3), g), curve->mul(small(3), g));
}

TEST(Ec512, NumbersFromBytesAndDigits) {
  auto curve = ec::Curve::brainpool_p512r1();
  ASSERT_TRUE(curve);
  const auto& field = curve->field;
  // Reduced means strictly below p: p itself is out, p - 1 and 0 are in.
  EXPECT_FALSE(field.is_reduced(field.p));
  EXPECT_TRUE(field.is_reduced(num(sub(wide(field.p), one()))));
  EXPECT_TRUE(field.is_reduced(small(0)));
  EXPECT_EQ(wide(small(3)), add(add(one(), one()), one()));
  // Leading zero bytes do not change the value.
  EXPECT_EQ(ec::big(std::vector<std::uint8_t>{0, 0, 3}), small(3));
  Wide all{};
  // Sixty-four different bytes, 1 to 64, so a swap of bytes or words in either conversion would
  // show.
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i + 1);
  EXPECT_EQ(wide(num(all)), all);
  // Sixty-five bytes with a nonzero first one need more than 512 bits, hence the refusal.
  EXPECT_EQ(ec::big(std::vector<std::uint8_t>(65, 1)), std::nullopt);

  const std::string p_text =
      "AADD9DB8DBE9C48B3FD4E6AE33C9FC07CB308DB3B3C9D20ED6639CCA703308717D4D9B009BC66842AECDA12AE6A380E62881FF2F2D82C68528AA6056583A48F3";
  EXPECT_EQ(ec::hex(p_text), field.p);
  std::string broken = p_text;
  broken[40] = 'g';
  EXPECT_EQ(ec::hex(broken), std::nullopt);
  // 126 digits instead of 128 are refused rather than padded with zeros.
  EXPECT_EQ(ec::hex(p_text.substr(2)), std::nullopt);
}

// The bytes of a colon-separated hexadecimal block of `openssl ec -text`, after `label`.
std::vector<std::uint8_t> block(const std::string& text, const std::string& label) {
  std::vector<std::uint8_t> out;
  auto at = text.find(label);
  if (at == std::string::npos) return out;
  at += label.size();
  std::string digits;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c != ':' && !std::isspace(static_cast<unsigned char>(c))) {
      break;
    }
  }
  // A last unpaired digit is dropped, and that matters: the line after the public key starts with
  // "ASN1 OID", whose A counts as a hexadecimal digit before the S ends the scan.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(Ec512, PublicKeysOfOpensslsKeyPairs) {
  if (!folium_testing::have_tool("openssl")) GTEST_SKIP() << "openssl is not installed";
  auto curve = ec::Curve::brainpool_p512r1();
  ASSERT_TRUE(curve);
  for (int i = 0; i < 3; ++i) {
    auto key = folium_testing::run_tool({"openssl", "ecparam", "-name", "brainpoolP512r1",
                                         "-genkey", "-noout"});
    ASSERT_EQ(key.exit_code, 0) << key.err;
    auto text = folium_testing::run_tool({"openssl", "ec", "-text", "-noout"}, key.out);
    ASSERT_EQ(text.exit_code, 0) << text.err;
    // The private key may be printed with a leading zero byte, and ec::big refuses 65 bytes, so
    // zeros in front are removed until 64 remain.
    auto priv = block(text.out, "priv:");
    auto pub = block(text.out, "pub:");
    while (priv.size() > 64 && priv.front() == 0) priv.erase(priv.begin());
    // An uncompressed point is the byte 04, then x and y of 64 bytes each: 1 + 64 + 64 = 129. The
    // offsets 1 and 65 below depend on this.
    ASSERT_EQ(pub.size(), 129u);
    ASSERT_EQ(pub[0], 0x04);
    const auto x = ec::big(std::span(pub).subspan(1, 64)).value();
    const auto y = ec::big(std::span(pub).subspan(65, 64)).value();
    EXPECT_TRUE(curve->on_curve(x, y));
    // Multiplying g by the private key must give the public point openssl printed. The keys are
    // fresh on each run, so a failure may not repeat with the same numbers.
    EXPECT_EQ(curve->mul(ec::big(priv).value(), curve->g), (ec::Point{std::pair{x, y}}));
  }
}

}  // namespace
