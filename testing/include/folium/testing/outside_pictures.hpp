#pragma once
// Pictures written by outside encoders (libtiff's fax coders, libjpeg's CMYK and YCCK), for
// tests of what reads them.

#include <cstdint>
#include <vector>

namespace folium_testing {

enum class FaxCoding {
  T6,             // two-dimensional only (a PDF's K -1)
  T4,             // one-dimensional, an end-of-line code before each row (K 0)
  T4TwoD,         // mixed, a tag bit after each end-of-line code (K > 0)
  T4Aligned,      // one-dimensional, each end-of-line code ending on a byte
  T4TwoDAligned,  // mixed and byte-aligned
};

// The coded rows of a picture given one bit a pixel, 1 for black, rows starting on a byte;
// empty when libtiff fails.
std::vector<std::uint8_t> fax_coded(const std::vector<std::uint8_t>& rows, std::uint32_t width,
                                    std::uint32_t height, FaxCoding coding);

// A CMYK JPEG as Adobe's programs write it (their marker, the samples as given), stored as
// CMYK or, with `ycck`, transformed to YCCK.
std::vector<std::uint8_t> cmyk_jpeg(const std::vector<std::uint8_t>& cmyk, std::uint32_t width,
                                    std::uint32_t height, bool ycck, int quality);

}  // namespace folium_testing
