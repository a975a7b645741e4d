// TIFF (2) and PNG (10 to 15) predictors applied after Flate and LZW.

#include <folium/filters/filters.hpp>

#include <algorithm>
#include <cstdlib>

#include "src/detail.hpp"

namespace folium_filters {
namespace {

// Row and pixel sizes in whole bytes, rounded up. With 3 colors of 4 bits and 11 columns, a pixel
// has 12 bits and takes 2 bytes, and a row has 132 bits and takes 17. The PNG filter-type byte is
// not counted in `row_bytes`.
struct Geometry {
  std::uint64_t colors;
  std::uint64_t bpc;
  std::uint64_t columns;
  std::uint64_t bytes_per_pixel;
  std::uint64_t row_bytes;
};

// Checks the parameters before any arithmetic on them, so that absurd values from a
// file give an error rather than an overflowing row size.
std::expected<Geometry, Failure> geometry(const Params& p, std::string_view name) {
  const std::int64_t bpc = p.bits_per_component;
  if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) {
    return detail::corrupt(name, "invalid BitsPerComponent " + std::to_string(bpc));
  }
  if (p.colors < 1 || p.colors > 255) {
    return detail::corrupt(name, "invalid Colors " + std::to_string(p.colors));
  }
  if (p.columns < 1) return detail::corrupt(name, "invalid Columns " + std::to_string(p.columns));
  const auto columns = static_cast<std::uint64_t>(p.columns);
  const auto colors = static_cast<std::uint64_t>(p.colors);
  const auto bits = static_cast<std::uint64_t>(bpc);
  std::uint64_t samples = 0;
  std::uint64_t row_bits = 0;
  if (__builtin_mul_overflow(columns, colors, &samples) ||
      __builtin_mul_overflow(samples, bits, &row_bits)) {
    return detail::corrupt(name, "Columns " + std::to_string(p.columns) + " too large");
  }
  const std::uint64_t pixel_bits = colors * bits;
  // The row size is rounded up by testing the remainder, because adding 7 to `row_bits` first
  // could overflow; `pixel_bits` is at most 255 * 16.
  return Geometry{colors, bits, columns, (pixel_bits + 7) / 8, row_bits / 8 + (row_bits % 8 != 0)};
}

// For samples of 1, 2 or 4 bits, which never straddle two bytes; the first sample sits in the
// highest bits. Index 5 at 2 bits starts at bit 10, so it is read from byte 1 with a shift of 4.
unsigned get_bits(const std::uint8_t* row, std::uint64_t index, unsigned bpc) {
  const std::uint64_t bit = index * bpc;
  const unsigned shift = 8 - bpc - static_cast<unsigned>(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << bpc) - 1);
}

void set_bits(std::uint8_t* row, std::uint64_t index, unsigned bpc, unsigned value) {
  const std::uint64_t bit = index * bpc;
  const unsigned shift = 8 - bpc - static_cast<unsigned>(bit % 8);
  const unsigned mask = ((1u << bpc) - 1) << shift;
  row[bit / 8] = static_cast<std::uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

// Undoes horizontal differencing in place, one row of `row_bytes` at a time.
void tiff(const Geometry& g, ByteVec& data) {
  // Counting samples rather than bytes leaves the padding bits at the end of a row untouched.
  const std::uint64_t row_samples = g.columns * g.colors;
  const auto bpc = static_cast<unsigned>(g.bpc);
  for (std::uint64_t start = 0; start < data.size(); start += g.row_bytes) {
    const std::uint64_t len = std::min<std::uint64_t>(g.row_bytes, data.size() - start);
    std::uint8_t* row = data.data() + start;
    // The last row may be cut short; only the samples wholly present in it are decoded.
    const std::uint64_t samples = std::min(row_samples, len * 8 / g.bpc);
    if (bpc == 8) {
      // The first pixel is stored as it is. Going left to right matters, since each sum needs the
      // neighbour already decoded: with one color, 10, 5, 255 becomes 10, 15, 14, wrapping at 256.
      for (std::uint64_t i = g.colors; i < samples; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + row[i - g.colors]);
    } else if (bpc == 16) {
      for (std::uint64_t i = g.colors; i < samples; ++i) {
        // Samples are big-endian and added as whole 16-bit numbers, so that a carry passes from
        // the low byte to the high one.
        const unsigned left = row[2 * (i - g.colors)] << 8 | row[2 * (i - g.colors) + 1];
        const unsigned cur = row[2 * i] << 8 | row[2 * i + 1];
        const unsigned sum = (cur + left) & 0xFFFF;
        row[2 * i] = static_cast<std::uint8_t>(sum >> 8);
        row[2 * i + 1] = static_cast<std::uint8_t>(sum);
      }
    } else {
      const unsigned mask = (1u << bpc) - 1;
      for (std::uint64_t i = g.colors; i < samples; ++i) {
        set_bits(row, i, bpc, (get_bits(row, i, bpc) + get_bits(row, i - g.colors, bpc)) & mask);
      }
    }
  }
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c; ties go to
// a, then b. For 10, 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and the result is
// 20.
std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

// Every row is a filter-type byte and up to `row_bytes` bytes. The row above is read
// back from the output, which holds the decoded rows contiguously.
detail::StageResult png(const Geometry& g, ByteView data, std::string_view name) {
  ByteVec out;
  // Each row loses its type byte, so the output never outgrows this reservation.
  out.reserve(data.size());
  const std::size_t bpp = g.bytes_per_pixel;
  std::size_t pos = 0;
  std::size_t prev_start = 0;
  bool have_prev = false;
  while (pos < data.size()) {
    const std::uint8_t type = data[pos++];
    // Only the last row can be shorter than `row_bytes`, so the row above always has at least
    // `len` bytes to read.
    const std::size_t len = std::min<std::uint64_t>(g.row_bytes, data.size() - pos);
    if (type > 4) {
      return detail::corrupt(name, "invalid PNG filter type " + std::to_string(type),
                             std::move(out));
    }
    const std::size_t start = out.size();
    out.insert(out.end(), data.begin() + pos, data.begin() + pos + len);
    pos += len;
    std::uint8_t* cur = out.data() + start;
    // The row above is remembered as an offset and turned into a pointer only after the insert,
    // which keeps it valid whatever the insert does to the buffer. The first row has none, and its
    // missing neighbours count as zero.
    const std::uint8_t* up = have_prev ? out.data() + prev_start : nullptr;
    // Cross-reference streams are mostly rows of a few bytes each under the Up filter.
    if (type == 0 || (type == 2 && !up)) {
      prev_start = start;
      have_prev = true;
      continue;
    }
    if (type == 2) {
      for (std::size_t i = 0; i < len; ++i) cur[i] = static_cast<std::uint8_t>(cur[i] + up[i]);
      prev_start = start;
      have_prev = true;
      continue;
    }
    for (std::size_t i = 0; i < len; ++i) {
      // The left neighbour is read from `cur`, where it is already decoded, and lies a whole pixel
      // back, or one byte back when pixels are smaller than a byte.
      const int a = i >= bpp ? cur[i - bpp] : 0;
      const int b = up ? up[i] : 0;
      const int c = (up && i >= bpp) ? up[i - bpp] : 0;
      switch (type) {
        case 0:
          break;
        case 1:
          cur[i] = static_cast<std::uint8_t>(cur[i] + a);
          break;
        case 2:
          cur[i] = static_cast<std::uint8_t>(cur[i] + b);
          break;
        case 3:
          // The sum is formed in int, so it keeps its ninth bit: 200 and 100 average to 150.
          cur[i] = static_cast<std::uint8_t>(cur[i] + (a + b) / 2);
          break;
        case 4:
          cur[i] = static_cast<std::uint8_t>(cur[i] + paeth(a, b, c));
          break;
      }
    }
    prev_start = start;
    have_prev = true;
  }
  return out;
}

// The values 10 to 15 are all treated alike, since the type byte of each row chooses the actual
// filter.
bool is_png(std::int64_t predictor) { return predictor >= 10 && predictor <= 15; }

}  // namespace

namespace detail {

// Predictor 1 returns the data before the other parameters are looked at, so bad values there do
// no harm. A rejected parameter gives a failure with no partial bytes, while a bad PNG row type
// keeps the rows decoded before it.
StageResult predict(const Params& params, ByteVec data, std::string_view filter_name) {
  if (params.predictor == 1) return data;
  if (params.predictor != 2 && !is_png(params.predictor)) {
    return corrupt(filter_name, "invalid Predictor " + std::to_string(params.predictor));
  }
  auto g = geometry(params, filter_name);
  if (!g) return std::unexpected(std::move(g.error()));
  if (params.predictor == 2) {
    tiff(*g, data);
    return data;
  }
  return png(*g, data, filter_name);
}

StageResult with_predictor(StageResult stage, const Params& params, std::string_view filter_name) {
  if (stage) return predict(params, std::move(*stage), filter_name);
  Failure failure = std::move(stage.error());
  auto predicted = predict(params, std::move(failure.partial), filter_name);
  // If the predictor fails as well, its error is dropped in favour of the stage's own, and only
  // the rows it managed to decode are kept.
  failure.partial = predicted ? std::move(*predicted) : std::move(predicted.error().partial);
  return std::unexpected(std::move(failure));
}

}  // namespace detail

namespace predictor {
std::expected<ByteVec, Failure> decode(const Params& params, ByteView data,
                                       std::string_view filter_name) {
  // The view is copied because predict takes over its buffer and may change it in place.
  return detail::predict(params, ByteVec(data.begin(), data.end()), filter_name);
}
}  // namespace predictor

}  // namespace folium_filters
