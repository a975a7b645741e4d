#pragma once
// Gathering a pool's results in tests: polls until the wanted count arrived or a generous
// safety bound passes (that bound catches a hang; it is not a timing expectation).

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "folium/render/raster/render_pool.hpp"

namespace pool_test {

inline std::vector<folium_render::raster::RenderedPage> collect(
    folium_render::raster::RenderPool& pool, std::size_t want) {
  using namespace std::chrono_literals;
  std::vector<folium_render::raster::RenderedPage> out;
  const auto give_up = std::chrono::steady_clock::now() + 120s;
  while (out.size() < want && std::chrono::steady_clock::now() < give_up) {
    if (auto r = pool.try_recv()) {
      out.push_back(std::move(*r));
    } else {
      std::this_thread::sleep_for(1ms);
    }
  }
  return out;
}

// Queues `list` on a pool that has no worker left to give it and expects one answer for
// each request, every one saying so in the words the user reads.
inline void expect_every_answer_exhausted(
    folium_render::raster::RenderPool& pool,
    const std::vector<folium_render::raster::RenderRequest>& list) {
  pool.set_queue(list);
  const auto results = collect(pool, list.size());
  ASSERT_EQ(results.size(), list.size());
  for (const auto& r : results) {
    EXPECT_EQ(r.error,
              "all render workers exceeded their time limits; close and reopen the document to "
              "try again");
  }
}

}  // namespace pool_test
