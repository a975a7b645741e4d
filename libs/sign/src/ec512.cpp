// brainpoolP512r1 from libcrypto's modular big-number operations.

#include "folium/sign/ec512.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "ec512_number.hpp"
#include "folium/cos/syntax.hpp"
#include "src/libcrypto.hpp"

namespace folium_sign::ec512 {
namespace {

using detail::libcrypto::Library;

// Dereferences the loaded library unchecked, so code here may run only once the library is known
// to be present; big() makes that test before it creates a number.
const Library& lib() { return *detail::libcrypto::library(); }

// One scratch context per thread for the many small steps of a scalar multiplication.
BN_CTX* scratch() {
  // Built on a thread's first call and freed when the thread ends. twice() and add() share it, so
  // no context is allocated for each step.
  struct Owned {
    BN_CTX* ctx = lib().bn_ctx_new();
    ~Owned() { lib().bn_ctx_free(ctx); }
  };
  thread_local Owned owned;
  return owned.ctx;
}

// A number made from a fresh BIGNUM, which it then owns.
Number own(BIGNUM* bn) {
  // A BIGNUM may be handed over once only, because Impl's destructor frees it when the last
  // shared_ptr to it goes.
  auto impl = std::make_shared<Number::Impl>();
  impl->bn = bn;
  return Number(std::move(impl));
}

// The pointer is borrowed: it is valid only while the Number's Impl lives, and the Number must
// have one.
const BIGNUM* bn(const Number& n) { return n.impl()->bn; }

// The sum that a line of slope `lambda` through (x1, y1) and a point at x2 gives, in doubling
// (the tangent, x2 = x1) and in adding alike: x3 = lambda^2 - x1 - x2, y3 = lambda (x1 - x3) - y1.
Point along_slope(const BIGNUM* lambda, const Number& x1, const Number& x2, const Number& y1,
                  const BIGNUM* p, BN_CTX* c) {
  BIGNUM* x3 = lib().bn_new();
  BIGNUM* y3 = lib().bn_new();
  // x3 is finished before y3 starts, because y3 reads it. The quick subtractions need operands
  // already in 0 ... p - 1. With p = 17, slope 13, x1 = x2 = 5 and y1 = 1, x3 = 169 - 10 = 6 and
  // y3 = 13 (5 - 6) - 1 = 3.
  lib().bn_mod_mul(x3, lambda, lambda, p, c);
  lib().bn_mod_sub_quick(x3, x3, bn(x1), p);
  lib().bn_mod_sub_quick(x3, x3, bn(x2), p);
  lib().bn_mod_sub_quick(y3, bn(x1), x3, p);
  lib().bn_mod_mul(y3, lambda, y3, p, c);
  lib().bn_mod_sub_quick(y3, y3, bn(y1), p);
  return std::pair{own(x3), own(y3)};
}

constexpr std::string_view kP =
    "aadd9db8dbe9c48b3fd4e6ae33c9fc07cb308db3b3c9d20ed6639cca703308717d4d9b009bc66842aecda12ae6a380e62881ff2f2d82c68528aa6056583a48f3";
constexpr std::string_view kA =
    "7830a3318b603b89e2327145ac234cc594cbdd8d3df91610a83441caea9863bc2ded5d5aa8253aa10a2ef1c98b9ac8b57f1117a72bf2c7b9e7c1ac4d77fc94ca";
constexpr std::string_view kB =
    "3df91610a83441caea9863bc2ded5d5aa8253aa10a2ef1c98b9ac8b57f1117a72bf2c7b9e7c1ac4d77fc94cadc083e67984050b75ebae5dd2809bd638016f723";
constexpr std::string_view kGx =
    "81aee4bdd82ed9645a21322e9c4c6a9385ed9f70b5d916c1b43b62eef4d0098eff3b1f78e2d0d48d50d1687b93b97d5f7c6d5047406a5e688b352209bcb9f822";
constexpr std::string_view kGy =
    "7dde385d566332ecc0eabfa9cf7822fdf209f70024a57b1aa000c55b881f8111b2dcde494a5f485e5bca4bd88a2763aed1ca2b2fa8f0540678cd1e0f3ad80892";
// The group order is smaller than p (they first differ at the 64th digit), so an x coordinate can
// be q or more and has to be reduced modulo q before it is compared with a signature's r.
constexpr std::string_view kQ =
    "aadd9db8dbe9c48b3fd4e6ae33c9fc07cb308db3b3c9d20ed6639cca70330870553e5c414ca92619418661197fac10471db1d381085ddaddb58796829ca90069";

int digit(char c) { return folium_cos::syntax::hex_value(static_cast<std::uint8_t>(c)); }

}  // namespace

bool operator==(const Number& a, const Number& b) {
  // Two empty numbers are equal, and an empty one differs from a filled one. Filled ones are
  // compared unreduced, so x and x + p count as different.
  if (a.impl() == nullptr || b.impl() == nullptr) return a.impl() == b.impl();
  return lib().bn_cmp(bn(a), bn(b)) == 0;
}

std::optional<Number> big(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > 64 || detail::libcrypto::library() == nullptr) return std::nullopt;
  std::array<std::uint8_t, 64> padded{};
  // Right-aligned, so short input keeps its big-endian value: 01 00 becomes 62 zero bytes and then
  // 256. The size test above keeps 64 - size from wrapping.
  std::copy(bytes.begin(), bytes.end(), padded.begin() + (64 - bytes.size()));
  return own(lib().bn_bin2bn(padded.data(), 64, nullptr));
}

std::optional<Number> hex(std::string_view digits) {
  if (digits.size() != 128) return std::nullopt;
  std::array<std::uint8_t, 64> bytes{};
  for (std::size_t i = 0; i < 64; ++i) {
    const int hi = digit(digits[2 * i]);
    const int lo = digit(digits[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return big(bytes);
}

std::optional<std::array<std::uint8_t, 64>> bytes_of(const Number& n) {
  std::array<std::uint8_t, 64> out{};
  // bn_bn2binpad reports -1 when the value needs more than 64 bytes, which becomes nullopt here.
  if (lib().bn_bn2binpad(bn(n), out.data(), 64) != 64) return std::nullopt;
  return out;
}

// 64 bytes can hold p and more, so a coordinate read from outside needs this test before twice()
// or add(), whose quick operations assume reduced input.
bool Field::is_reduced(const Number& x) const { return lib().bn_cmp(bn(x), bn(p)) < 0; }

std::optional<Curve> Curve::brainpool_p512r1() {
  auto p = hex(kP);
  auto a = hex(kA);
  auto b = hex(kB);
  auto gx = hex(kGx);
  auto gy = hex(kGy);
  auto q = hex(kQ);
  if (!p || !a || !b || !gx || !gy || !q) return std::nullopt;
  return Curve{Field{*p}, *a, *b, Point{std::pair{*gx, *gy}}, *q};
}

// Tests y^2 = x^3 + a x + b modulo p. It does not tell whether x and y are below p; ecdsa_p512
// asks is_reduced() first.
bool Curve::on_curve(const Number& x, const Number& y) const {
  const BIGNUM* p = bn(field.p);
  BN_CTX* c = lib().bn_ctx_new();
  BIGNUM* lhs = lib().bn_new();
  BIGNUM* rhs = lib().bn_new();
  BIGNUM* ax = lib().bn_new();
  lib().bn_mod_mul(lhs, bn(y), bn(y), p, c);
  // x may be any number here: its products are reduced by the remainder.
  lib().bn_mul(rhs, bn(x), bn(x), c);
  lib().bn_nnmod(rhs, rhs, p, c);
  lib().bn_mul(rhs, rhs, bn(x), c);
  lib().bn_nnmod(rhs, rhs, p, c);
  lib().bn_mul(ax, bn(a), bn(x), c);
  lib().bn_nnmod(ax, ax, p, c);
  lib().bn_mod_add(rhs, rhs, ax, p, c);
  lib().bn_mod_add(rhs, rhs, bn(b), p, c);
  const bool on = lib().bn_cmp(lhs, rhs) == 0;
  lib().bn_free(ax);
  lib().bn_free(rhs);
  lib().bn_free(lhs);
  lib().bn_ctx_free(c);
  return on;
}

Point Curve::twice(const Point& pt) const {
  if (!pt) return std::nullopt;
  const auto& [x, y] = *pt;
  // The tangent at y = 0 is vertical, so the double is infinity, which an empty Point stands for.
  if (lib().bn_is_zero(bn(y))) return std::nullopt;
  const BIGNUM* p = bn(field.p);
  BN_CTX* c = scratch();
  BIGNUM* num = lib().bn_new();
  BIGNUM* den = lib().bn_new();
  BIGNUM* small = lib().bn_new();
  // 3 x^2 + a over 2 y; the product with 3 may exceed p and is reduced by the remainder.
  const std::uint8_t three = 3;
  lib().bn_bin2bn(&three, 1, small);
  lib().bn_mod_mul(num, bn(x), bn(x), p, c);
  lib().bn_mul(num, num, small, c);
  lib().bn_nnmod(num, num, p, c);
  lib().bn_mod_add_quick(num, num, bn(a), p);
  lib().bn_mod_add_quick(den, bn(y), bn(y), p);
  Point out;
  BIGNUM* inv = lib().bn_new();
  // With p = 17, a = 2 and the point (5, 1), num is 77 mod 17 = 9, den is 2 with inverse 9, and
  // the slope is 81 mod 17 = 13. lambda is num under a second name, so it is freed once, through
  // num.
  if (lib().bn_mod_inverse(inv, den, p, c) != nullptr) {
    BIGNUM* lambda = num;
    lib().bn_mod_mul(lambda, num, inv, p, c);
    out = along_slope(lambda, x, x, y, p, c);
  }
  lib().bn_free(inv);
  lib().bn_free(small);
  lib().bn_free(den);
  lib().bn_free(num);
  return out;
}

Point Curve::add(const Point& p1, const Point& p2) const {
  if (!p1) return p2;
  if (!p2) return p1;
  const auto& [x1, y1] = *p1;
  const auto& [x2, y2] = *p2;
  // Equal x gives a zero difference with no inverse. The points are either the same, which needs
  // the tangent, or opposite, and then the sum is infinity.
  if (x1 == x2) return y1 == y2 ? twice(p1) : std::nullopt;
  const BIGNUM* p = bn(field.p);
  BN_CTX* c = scratch();
  BIGNUM* d = lib().bn_new();
  BIGNUM* lambda = lib().bn_new();
  lib().bn_mod_sub_quick(d, bn(x2), bn(x1), p);
  Point out;
  BIGNUM* inv = lib().bn_new();
  if (lib().bn_mod_inverse(inv, d, p, c) != nullptr) {
    lib().bn_mod_sub_quick(lambda, bn(y2), bn(y1), p);
    lib().bn_mod_mul(lambda, lambda, inv, p, c);
    out = along_slope(lambda, x1, x2, y1, p, c);
  }
  lib().bn_free(inv);
  lib().bn_free(lambda);
  lib().bn_free(d);
  return out;
}

Point Curve::mul(const Number& k, const Point& pt) const {
  const int bits = lib().bn_num_bits(bn(k));
  Point acc;
  // Double-and-add from the top bit. For k = 5 (binary 101) acc goes P, 2P, 4P + P. A zero k skips
  // the loop and gives infinity.
  for (int i = bits - 1; i >= 0; --i) {
    acc = twice(acc);
    if (lib().bn_is_bit_set(bn(k), i)) acc = add(acc, pt);
  }
  return acc;
}

Point Curve::mul_add(const Number& k1, const Point& p1, const Number& k2, const Point& p2) const {
  const int bits = std::max(lib().bn_num_bits(bn(k1)), lib().bn_num_bits(bn(k2)));
  // Computed once so that both scalars share one chain of doublings with at most one addition per
  // bit. For k1 = 2 (10) and k2 = 3 (11), the first bit gives p1 + p2, and doubling and adding p2
  // gives 2 p1 + 3 p2.
  const Point both = add(p1, p2);
  Point acc;
  for (int i = bits - 1; i >= 0; --i) {
    acc = twice(acc);
    const bool a = lib().bn_is_bit_set(bn(k1), i) != 0;
    const bool b = lib().bn_is_bit_set(bn(k2), i) != 0;
    if (a && b) {
      acc = add(acc, both);
    } else if (a) {
      acc = add(acc, p1);
    } else if (b) {
      acc = add(acc, p2);
    }
  }
  return acc;
}

}  // namespace folium_sign::ec512
