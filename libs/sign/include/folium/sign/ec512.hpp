#pragma once
// Arithmetic on the curve brainpoolP512r1 (RFC 5639), the one curve whose ECDSA the
// system's libcrypto is not asked to verify. Affine coordinates and variable time: only
// public values (keys, signatures, digests) ever pass through here.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace folium_sign::ec512 {

// An unsigned number, held by libcrypto's big-number library.
class Number {
 public:
  struct Impl;
  Number() = default;
  explicit Number(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  const Impl* impl() const { return impl_.get(); }
  friend bool operator==(const Number& a, const Number& b);

 private:
  // Values are never changed once made, so copies share them.
  std::shared_ptr<const Impl> impl_;
};

// The number of at most 64 big-endian bytes; absent for more, or without libcrypto.
std::optional<Number> big(std::span<const std::uint8_t> bytes);
// The number of 128 hexadecimal digits; absent when a pair is not two digits.
std::optional<Number> hex(std::string_view digits);
// The 64 big-endian bytes of a number below 2^512.
std::optional<std::array<std::uint8_t, 64>> bytes_of(const Number& n);

// An affine point; absent is the point at infinity.
using Point = std::optional<std::pair<Number, Number>>;

struct Field {
  Number p;
  bool is_reduced(const Number& x) const;
};

struct Curve {
  Field field;
  Number a;
  Number b;
  Point g;
  Number q;

  // The domain parameters of brainpoolP512r1, read from their texts; absent without
  // libcrypto.
  static std::optional<Curve> brainpool_p512r1();

  bool on_curve(const Number& x, const Number& y) const;
  Point add(const Point& p1, const Point& p2) const;
  Point twice(const Point& p) const;
  Point mul(const Number& k, const Point& p) const;
  // k1 p1 + k2 p2 in one pass of doublings (Shamir's trick): the sum of the two `mul`s,
  // at little more than the cost of one.
  Point mul_add(const Number& k1, const Point& p1, const Number& k2, const Point& p2) const;
};

}  // namespace folium_sign::ec512
