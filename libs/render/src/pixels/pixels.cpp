#include "folium/render/pixels/pixels.hpp"

#include <cstdlib>
#include <limits>

#include "folium/filters/large_buffer.hpp"

namespace folium_render::pixels {

void Pixels::Free::operator()(std::uint32_t* p) const noexcept { std::free(p); }

std::optional<Pixels> Pixels::allocate(std::size_t count, bool zero) noexcept {
  Pixels out;
  if (count == 0) {
    return out;
  }
  // No raster of the program comes near this; a larger count is a miscalculation, and
  // asking the allocator for it could end the process instead of failing.
  if (count > max_count) {
    return std::nullopt;
  }
  // Both report exhaustion instead of ending the process. calloc's zero pages are cheap only
  // when the memory is new from the system; memory given back earlier is cleared byte by
  // byte, which for a raster about to be cleared to its background is a second pass for
  // nothing.
  const std::size_t bytes = count * sizeof(std::uint32_t);
  auto* memory = static_cast<std::uint32_t*>(zero ? std::calloc(count, sizeof(std::uint32_t))
                                                  : std::malloc(bytes));
  if (memory == nullptr) {
    return std::nullopt;
  }
  folium_filters::advise_large(memory, bytes);
  out.data_.reset(memory);
  out.size_ = count;
  return out;
}

std::optional<Pixels> Pixels::zeroed(std::size_t count) noexcept { return allocate(count, true); }

std::optional<Pixels> Pixels::unwritten(std::size_t count) noexcept {
  return allocate(count, false);
}

std::span<const std::uint8_t> Pixels::bytes() const noexcept {
  return {reinterpret_cast<const std::uint8_t*>(data_.get()), size_ * 4};
}

std::span<std::uint8_t> Pixels::bytes() noexcept {
  return {reinterpret_cast<std::uint8_t*>(data_.get()), size_ * 4};
}

}  // namespace folium_render::pixels
