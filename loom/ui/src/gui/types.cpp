/*
 * Hashes a parent id with a number or a string into a child id, and turns a premultiplied colour
 * into packed straight alpha.
 */
#include "loom/ui/gui/types.hpp"

namespace loom_ui::gui {

namespace {
constexpr std::uint64_t kPrime = 1099511628211ull;
}

Id derive_id(Id parent, std::uint64_t salt) {
  std::uint64_t h = parent ^ 14695981039346656037ull;
  for (int i = 0; i < 8; ++i) {
    h ^= (salt >> (8 * i)) & 0xff;
    h *= kPrime;
  }
  // A hash of 0 becomes 1, so no derived id is 0.
  return h == 0 ? 1 : h;
}

Id derive_id(Id parent, const char* text) {
  std::uint64_t h = parent ^ 14695981039346656037ull;
  for (const char* p = text; *p != '\0'; ++p) {
    h ^= static_cast<unsigned char>(*p);
    h *= kPrime;
  }
  return h == 0 ? 1 : h;
}

std::uint32_t to_straight(Color c) {
  if (c.a == 0) return 0;
  auto un = [&](std::uint8_t v) -> std::uint32_t {
    // Division rounded to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
    unsigned s = (static_cast<unsigned>(v) * 255u + c.a / 2u) / c.a;
    return s > 255u ? 255u : s;
  };
  return un(c.r) | (un(c.g) << 8) | (un(c.b) << 16) | (static_cast<std::uint32_t>(c.a) << 24);
}

}  // namespace loom_ui::gui
