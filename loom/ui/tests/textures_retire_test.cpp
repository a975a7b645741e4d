// A retired texture leaves the registry at once, so its address can be filled anew, and
// is freed only after the frame that may still draw it.

#include <gtest/gtest.h>

#include "loom/ui/gui/harness.hpp"
#include "loom/ui/gui/textures.hpp"

namespace {

using namespace loom_ui::gui;

TEST(TexturesRetire, TheAddressTakesANewImageAndTheOldIsFreedAFrameLater) {
  CountingTextures backend;
  Textures textures;
  textures.set_backend(&backend);
  const Image image{2, 2, std::vector<std::uint8_t>(16, 255)};
  void* first = textures.put("page-1", image);
  textures.retire("page-1", 2, 2);
  void* second = textures.put("page-1", image);
  EXPECT_NE(first, second);
  EXPECT_EQ(backend.uploaded, 2);
  textures.end_frame();  // the frame that drew the first one
  EXPECT_EQ(backend.freed, 0);
  (void)textures.get("page-1", 2, 2);
  textures.end_frame();
  EXPECT_EQ(backend.freed, 1);
  EXPECT_EQ(textures.size(), 1u);
  textures.retire("no-such", 1, 1);  // nothing to retire
  textures.clear();
  EXPECT_EQ(backend.freed, 2);
}

}  // namespace
