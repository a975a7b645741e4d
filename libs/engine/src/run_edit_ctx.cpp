// The edit context's stamps: unique annotation names drawn from the edit's seed, and
// random bytes for key material.

#include <bit>
#include <cstdio>

#include "folium/crypt/encryption_setup.hpp"
#include "folium/engine/run_edit_ctx.hpp"

namespace folium_engine {
namespace {

// Names come from a seed plus a running counter: each meta() call mixes two fresh counter steps
// into one annotation name, while entropy() takes its bytes elsewhere and only advances that
// counter.
constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

std::uint64_t edit_seed(std::uint64_t doc_id, std::uint64_t generation,
                        std::optional<std::int64_t> seconds, std::optional<std::uint64_t> nanos) {
  std::uint64_t seed = (doc_id << 48) ^ generation ^ GOLDEN;
  // Without seconds, nanos is ignored and the seed rests on doc_id and generation alone, so equal
  // inputs repeat the same names.
  if (seconds) {
    seed ^= std::rotl(static_cast<std::uint64_t>(*seconds), 17);
    if (nanos) seed ^= *nanos << 32;
  }
  return seed;
}

folium_annot::Meta EditCtx::meta() {
  const std::uint64_t n = counter;
  // Each name uses two steps: 1 and 2 when n is 0, then 3 and 4.
  counter += 2;
  const std::uint64_t a = mix(seed + (n + 1) * GOLDEN);
  const std::uint64_t b = mix(seed + (n + 2) * GOLDEN);
  char text[40];
  std::snprintf(text, sizeof text, "%08llx-%04llx-4%03llx-%04llx-%012llx",
                static_cast<unsigned long long>(a >> 32),
                static_cast<unsigned long long>((a >> 16) & 0xFFFF),
                static_cast<unsigned long long>(a & 0xFFF),
                static_cast<unsigned long long>(((b >> 48) & 0x3FFF) | 0x8000),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return folium_annot::Meta{text, date};
}

std::optional<std::array<std::uint8_t, 32>> EditCtx::entropy() {
  // Advances before either source is tried, so later names don't depend on which one answers or
  // fails.
  counter += 4;
  if (random) return random();
  auto seed_bytes = folium_crypt::fresh_seed();
  if (!seed_bytes) return std::nullopt;
  std::array<std::uint8_t, 32> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = (*seed_bytes)[i];
  return out;
}

}  // namespace folium_engine
