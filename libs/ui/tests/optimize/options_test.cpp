// The optimizer dialog's options without the dialog: the preset a quality shows, the
// threshold that follows the target, the compression choice, the hidden kinds in tick order
// and the settings the defaults stand for.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "folium/ui/optimize/optimize_ui.hpp"

namespace optimize_options_tests {

namespace ou = folium_ui::optimize_ui;
using folium_optimize::Compression;
using folium_redact::sanitize::Hidden;

TEST(OptimizeOptions, TheQualityShowsItsNearestPreset) {
  const struct {
    int quality;
    const char* shown;
  } rows[] = {{0, "Minimum"}, {25, "Minimum"}, {35, "Minimum"}, {36, "Low"},    {52, "Low"},
              {53, "Medium"}, {60, "Medium"},  {70, "Medium"},  {71, "High"},   {87, "High"},
              {88, "Maximum"}, {100, "Maximum"}, {255, "Maximum"}};
  for (const auto& row : rows)
    EXPECT_EQ(ou::nearest_preset(static_cast<std::uint8_t>(row.quality)).label, row.shown) << row.quality;
}

TEST(OptimizeOptions, TheThresholdNeverFallsBelowTheTarget) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double target, threshold, kept;
  } rows[] = {{300, 225, 300}, {150, 225, 225}, {225, 225, 225}, {2400, 9, 2400}};
  for (const auto& row : rows) {
    ou::ImageOptions image;
    image.target_ppi = row.target;
    image.threshold_ppi = row.threshold;
    ou::keep_threshold(image);
    EXPECT_EQ(image.threshold_ppi, row.kept) << row.target;
    // The settings never ask the library to enlarge, even when the row was not drawn.
    ou::ImageOptions raw;
    raw.target_ppi = row.target;
    raw.threshold_ppi = row.threshold;
    ou::OptimizeOptions options;
    options.color = raw;
    EXPECT_GE(ou::settings_of(options).color.above_ppi, row.target);
  }
  ou::ImageOptions image;
  image.target_ppi = nan;
  ou::keep_threshold(image);
  EXPECT_EQ(image.threshold_ppi, 225);
}

TEST(OptimizeOptions, ChoosingTheCompression) {
  const struct {
    Compression::Kind from;
    std::uint8_t quality;
    Compression::Kind to;
    std::uint8_t kept;
  } rows[] = {
      {Compression::Kind::Zip, 95, Compression::Kind::Jpeg, 60},      // JPEG anew starts at 60
      {Compression::Kind::Retain, 25, Compression::Kind::Jpeg, 60},
      {Compression::Kind::Jpeg, 80, Compression::Kind::Jpeg, 80},     // chosen again keeps 80
      {Compression::Kind::Jpeg, 80, Compression::Kind::Zip, 80},      // the quality stays kept
      {Compression::Kind::Jpeg, 45, Compression::Kind::Retain, 45},
  };
  for (const auto& row : rows) {
    ou::ImageOptions image;
    image.compression = row.from;
    image.quality = row.quality;
    ou::choose_compression(image, row.to);
    EXPECT_EQ(image.compression, row.to);
    EXPECT_EQ(image.quality, row.kept);
  }
}

TEST(OptimizeOptions, HiddenKindsKeepTheirTickOrder) {
  std::vector<Hidden> hidden;
  ou::tick_hidden(hidden, Hidden::Comments, true);
  ou::tick_hidden(hidden, Hidden::FormFields, true);
  ou::tick_hidden(hidden, Hidden::Metadata, true);
  ou::tick_hidden(hidden, Hidden::FormFields, true);  // ticked again: moved, not doubled
  EXPECT_EQ(hidden, (std::vector<Hidden>{Hidden::Comments, Hidden::Metadata, Hidden::FormFields}));
  ou::tick_hidden(hidden, Hidden::FormFields, false);
  EXPECT_EQ(hidden, (std::vector<Hidden>{Hidden::Comments, Hidden::Metadata}));
  ou::tick_hidden(hidden, Hidden::FormFields, false);
  EXPECT_EQ(hidden, (std::vector<Hidden>{Hidden::Comments, Hidden::Metadata}));
}

// The dialog's first options are the one-step preset; ZIP and "Retain existing" reach the
// library as such.
TEST(OptimizeOptions, TheDefaultsAreThePreset) {
  const ou::OptimizeOptions options;
  EXPECT_EQ(ou::settings_of(options), folium_optimize::OptimizeSettings::reduce_file_size());
  EXPECT_TRUE(options.hidden.empty());
  EXPECT_EQ(options.tab, 0);
  ou::OptimizeOptions other;
  ou::choose_compression(other.color, Compression::Kind::Zip);
  ou::choose_compression(other.gray, Compression::Kind::Retain);
  EXPECT_EQ(ou::settings_of(other).color.compression, Compression::zip());
  EXPECT_EQ(ou::settings_of(other).gray.compression, Compression::retain());
}

}  // namespace optimize_options_tests
