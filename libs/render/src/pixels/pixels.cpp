#include "folium/render/pixels/pixels.hpp"

#include <cstdlib>
#include <limits>

#include "folium/filters/large_buffer.hpp"

namespace folium_render::pixels {

void Pixels::Free::operator()(std::uint32_t* p) const noexcept { std::free(p); }

std::optional<Pixels> Pixels::zeroed(std::size_t count) noexcept {
  Pixels out;
  if (count == 0) {
    return out;
  }
  // No raster of the program comes near this; a larger count is a miscalculation, and
  // asking the allocator for it could end the process instead of failing.
  if (count > max_count) {
    return std::nullopt;
  }
  // calloc reports exhaustion instead of ending the process, and its zero pages are cheap.
  auto* memory = static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t)));
  if (memory == nullptr) {
    return std::nullopt;
  }
  folium_filters::advise_large(memory, count * sizeof(std::uint32_t));
  out.data_.reset(memory);
  out.size_ = count;
  return out;
}

std::span<const std::uint8_t> Pixels::bytes() const noexcept {
  return {reinterpret_cast<const std::uint8_t*>(data_.get()), size_ * 4};
}

std::span<std::uint8_t> Pixels::bytes() noexcept {
  return {reinterpret_cast<std::uint8_t*>(data_.get()), size_ * 4};
}

}  // namespace folium_render::pixels
