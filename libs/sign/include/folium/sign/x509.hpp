#pragma once
// Certificates as the signing library keeps them.

#include <cstdint>
#include <vector>

namespace folium_sign::x509 {

// A certificate, as its DER bytes.
struct Certificate {
  std::vector<std::uint8_t> der;
  friend bool operator==(const Certificate&, const Certificate&) = default;
};

}  // namespace folium_sign::x509
