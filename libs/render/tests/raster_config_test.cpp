// Render settings: the Japanese font fallback and the settings made from a config.

#include <gtest/gtest.h>

#include "folium/render/raster/config.hpp"

namespace {

using namespace folium_render::raster;

TEST(RasterConfig, MinchoLikeNames) {
  struct Case {
    std::string name;
    bool serif;
    bool mincho;
  };
  const Case cases[] = {
      {"ms-mincho", false, true},       {"kozgopr6n-medium", true, false},
      {"heiseikakugo-w5", true, false}, {"minchogothic", false, true},
      {"rounded-maru", true, false},    {"plainfont", true, true},
      {"plainfont", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(mincho_like(c.name, c.serif), c.mincho) << c.name;
}

TEST(RasterConfig, JapaneseFallbackLeavesQueriesToTheInnerResolver) {
  // The program has no built-in Japanese face, so every query reaches the inner resolver.
  int asked = 0;
  const FontResolver inner = [&](const FontQuery&) -> std::optional<FontAnswer> {
    ++asked;
    return std::nullopt;
  };
  const FontResolver fallback = japanese_fallback(inner);
  for (const char* collection : {"Adobe-Japan1", "Adobe-GB1", "Adobe-Korea1", ""}) {
    FontQuery q;
    q.collection = collection;
    q.postscript_name = "MS-Mincho";
    EXPECT_FALSE(fallback(q));
  }
  EXPECT_EQ(asked, 4);
}

TEST(RasterConfig, SettingsCarryTheConfig) {
  RenderConfig config;
  config.hide_comments = true;
  config.layers =
      std::make_shared<const std::vector<LayerChoice>>(std::vector<LayerChoice>{{12, 0, false}});
  const InterpreterSettings s = config.settings();
  EXPECT_TRUE(s.hide_comments);
  EXPECT_TRUE(s.draw_annotations);
  EXPECT_FALSE(s.per_request_switch);
  EXPECT_FALSE(s.cancel);
  EXPECT_EQ(s.layers, config.layers);
  EXPECT_TRUE(s.font_resolver);
  auto warnings = std::make_shared<WarningList>();
  const InterpreterSettings w = warning_settings(s, warnings);
  w.warning_sink(InterpreterWarning::Other);
  EXPECT_TRUE(warnings->take().empty());
  w.warning_sink(InterpreterWarning::ContentTruncated);
  w.warning_sink(InterpreterWarning::ContentTruncated);
  EXPECT_EQ(warnings->take().size(), 1U);
  EXPECT_TRUE(w.hide_comments);
}

}  // namespace
