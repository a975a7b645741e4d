// Scanning font folders: each folder once, links skipped, files over 16 MiB never offered,
// the whole read bounded, and the list sorted by PostScript name, then path.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folium/engine/text_fonts.hpp"
#include "folium/testing/tools.hpp"

namespace folium_engine::text_fonts_test {
namespace {

namespace fs = std::filesystem;
namespace tf = folium_engine::text_fonts;

const fs::path kFace = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// The face padded with zeros to `size` bytes (the tables stay where they were).
void write_face(const fs::path& path, const std::string& face, std::size_t size = 0) {
  std::string bytes = face;
  if (size > bytes.size()) bytes.resize(size, '\0');
  fs::create_directories(path.parent_path());
  folium_testing::write_file(path, bytes);
}

std::vector<fs::path> paths(const std::vector<tf::FontFile>& files) {
  std::vector<fs::path> out;
  for (const auto& f : files) out.push_back(f.path);
  return out;
}

TEST(DiscoverFonts, EveryBoundAndTheOrder) {
  if (!fs::exists(kFace)) GTEST_SKIP() << "Noto Sans is not installed";
  const std::string face = folium_testing::read_file(kFace);
  EXPECT_TRUE(tf::discover({}).empty());

  const folium_testing::TempDir dir;
  const fs::path a = dir / "a";
  const fs::path b = dir / "b";
  write_face(a / "One.ttf", face);
  write_face(a / "nested" / "Two.TTF", face);
  write_face(b / "One.otf", face);
  write_face(a / ".ttf", face);       // no stem
  write_face(a / "Three.ttc", face);  // not a single face
  fs::create_symlink(a / "One.ttf", b / "Link.ttf");
  fs::create_directory_symlink(a, b / "linked");
  write_face(b / "d1" / "d2" / "d3" / "Deep.ttf", face);
  write_face(b / "d1" / "d2" / "d3" / "d4" / "Deeper.ttf", face);

  // a twice and its nested folder again: each file once; the same PostScript name from
  // both folders, by path.
  const auto found = tf::discover({a, b, a / "nested", a.string() + "/"});
  EXPECT_EQ(paths(found), (std::vector<fs::path>{a / "One.ttf", a / "nested" / "Two.TTF",
                                                 b / "One.otf", b / "d1" / "d2" / "d3" / "Deep.ttf"}));
  for (const auto& f : found) {
    EXPECT_EQ(f.family, "Noto Sans");
    EXPECT_EQ(f.postscript_name, "NotoSans-Regular");
  }

  // Over 16 MiB: never offered.
  const fs::path big = dir / "big";
  write_face(big / "Big.ttf", face, 20 * 1048576);
  EXPECT_TRUE(tf::discover({big}).empty());
}

TEST(DiscoverFonts, SixtyFourMebibytesInAll) {
  if (!fs::exists(kFace)) GTEST_SKIP() << "Noto Sans is not installed";
  const std::string face = folium_testing::read_file(kFace);
  const folium_testing::TempDir dir;
  for (int i = 0; i < 70; ++i) write_face(dir / "many" / ("F" + std::to_string(100 + i) + ".ttf"), face, 1048576);
  const auto found = tf::discover({dir / "many"});
  EXPECT_LE(found.size(), 64U);
  EXPECT_GE(found.size(), 60U);
}

}  // namespace
}  // namespace folium_engine::text_fonts_test
