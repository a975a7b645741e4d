#pragma once
// Small builders shared by the filter tests.

#include <folium/filters/filters.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "folium/testing/pdf_writer.hpp"

namespace filters_test {

using folium_filters::ByteVec;
using folium_filters::ByteView;

inline ByteVec bytes(std::string_view s) { return ByteVec(s.begin(), s.end()); }
inline ByteVec bytes(std::initializer_list<int> v) {
  ByteVec out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}
inline std::string text(ByteView b) { return std::string(b.begin(), b.end()); }

// Writes codes most significant bit first, as LZW and Deflate-free formats expect.
class MsbBitWriter {
 public:
  void put(unsigned value, unsigned width) {
    for (unsigned i = width; i-- > 0;) {
      acc_ = static_cast<std::uint8_t>(acc_ << 1 | ((value >> i) & 1));
      if (++n_ == 8) {
        out_.push_back(acc_);
        acc_ = 0;
        n_ = 0;
      }
    }
  }
  ByteVec finish() {
    if (n_) out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - n_)));
    n_ = 0;
    acc_ = 0;
    return out_;
  }

 private:
  ByteVec out_;
  std::uint8_t acc_ = 0;
  unsigned n_ = 0;
};

// Writes Deflate bit fields, least significant bit first.
class LsbBitWriter {
 public:
  void put(std::uint32_t value, unsigned width) {
    acc_ |= static_cast<std::uint64_t>(value) << n_;
    n_ += width;
    while (n_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(acc_));
      acc_ >>= 8;
      n_ -= 8;
    }
  }
  // Huffman codes are sent most significant bit first.
  void put_code(std::uint32_t code, unsigned width) {
    std::uint32_t rev = 0;
    for (unsigned i = 0; i < width; ++i) rev |= ((code >> i) & 1) << (width - 1 - i);
    put(rev, width);
  }
  ByteVec finish() {
    if (n_) out_.push_back(static_cast<std::uint8_t>(acc_));
    n_ = 0;
    acc_ = 0;
    return std::move(out_);
  }
  std::size_t size() const { return out_.size(); }

 private:
  ByteVec out_;
  std::uint64_t acc_ = 0;
  unsigned n_ = 0;
};

// A minimal one-page PDF with a correct cross-reference table; `bodies` are the
// objects from number 1 on, and object 1 must be the catalog.
inline std::string make_pdf(const std::vector<std::string>& bodies) {
  return folium_testing::write_pdf(bodies, 1);
}

}  // namespace filters_test
