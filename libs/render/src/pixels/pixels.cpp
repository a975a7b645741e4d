#include "folium/render/pixels/pixels.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "folium/filters/large_buffer.hpp"

namespace folium_render::pixels {

namespace {

// Each raster's memory begins with a header saying how many pixels the block holds and which
// thread took it, so that the last one a thread lets go of can serve that thread's next
// raster of about its size: a loop that draws page after page on one thread (an export, a
// print, a probe) would otherwise have the system map, fault in and unmap every page's
// memory anew (a 150-dpi page is 8 MiB, above the allocator's mapping threshold), which cost
// it more than the drawing. A raster let go of on another thread (the window's pictures go
// on its own thread) goes back to the allocator as before, and what a thread keeps goes when
// the thread ends.
struct alignas(16) Header {
  std::size_t count = 0;
  const void* owner = nullptr;
};
static_assert(sizeof(Header) == 16);

struct Kept {
  Header* block = nullptr;
  Kept() = default;
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  ~Kept() { std::free(block); }
};
thread_local Kept kept;

// Rasters smaller than this come from the allocator's own heap, which reuses them already.
constexpr std::size_t KEPT_FROM = (std::size_t{2} << 20) / sizeof(std::uint32_t);

Header* header_of(std::uint32_t* p) noexcept {
  return reinterpret_cast<Header*>(reinterpret_cast<unsigned char*>(p) - sizeof(Header));
}

std::uint32_t* pixels_of(Header* h) noexcept {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(h) + sizeof(Header));
}

// The block a thread kept, when it holds `count` pixels without wasting more than a quarter.
Header* take_kept(std::size_t count) noexcept {
  Header* h = kept.block;
  if (h == nullptr || h->count < count || h->count - count > h->count / 4) return nullptr;
  kept.block = nullptr;
  return h;
}

}  // namespace

void Pixels::Free::operator()(std::uint32_t* p) const noexcept {
  if (p == nullptr) return;
  Header* h = header_of(p);
  if (h->owner == &kept && h->count >= KEPT_FROM) {
    std::free(kept.block);
    kept.block = h;
    return;
  }
  std::free(h);
}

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
  Header* h = count >= KEPT_FROM ? take_kept(count) : nullptr;
  if (h != nullptr) {
    if (zero) std::memset(pixels_of(h), 0, bytes);
  } else {
    const std::size_t block = sizeof(Header) + bytes;
    h = static_cast<Header*>(zero ? std::calloc(1, block) : std::malloc(block));
    if (h == nullptr) {
      return std::nullopt;
    }
    folium_filters::advise_large(h, block);
    h->count = count;
  }
  h->owner = &kept;
  out.data_.reset(pixels_of(h));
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
