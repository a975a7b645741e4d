#pragma once
// The pixels of one raster.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace folium_render::pixels {

/// Row-major 32-bit pixels from the top row down; each pixel is the bytes R, G, B, A with
/// premultiplied alpha, exactly as the rasteriser writes them. An empty value owns no memory.
class Pixels {
 public:
  Pixels() = default;

  /// The largest pixel count `zeroed` allocates (1 GiB of pixels).
  static constexpr std::size_t max_count = std::size_t{1} << 28;

  /// `count` zero (transparent black) pixels, or nothing when that much memory cannot be
  /// had; a count of 0 allocates nothing.
  [[nodiscard]] static std::optional<Pixels> zeroed(std::size_t count) noexcept;

  /// `count` pixels whose values are left as the allocator gives them, for a caller that
  /// writes every one of them before anything reads them (a raster that is cleared to its
  /// background anyway need not be zeroed first); otherwise as `zeroed`.
  [[nodiscard]] static std::optional<Pixels> unwritten(std::size_t count) noexcept;

  /// The pixels as 32-bit values in memory order (R lowest byte on little-endian machines).
  [[nodiscard]] std::span<const std::uint32_t> data() const noexcept {
    return {data_.get(), size_};
  }
  [[nodiscard]] std::span<std::uint32_t> data() noexcept { return {data_.get(), size_}; }
  /// The same memory as 4 × size() bytes.
  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept;
  [[nodiscard]] std::span<std::uint8_t> bytes() noexcept;

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }

 private:
  static std::optional<Pixels> allocate(std::size_t count, bool zero) noexcept;

  struct Free {
    void operator()(std::uint32_t* p) const noexcept;
  };
  std::unique_ptr<std::uint32_t[], Free> data_;
  std::size_t size_ = 0;
};

}  // namespace folium_render::pixels
