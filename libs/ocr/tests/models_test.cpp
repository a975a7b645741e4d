// Where the models are looked for: FOLIUM_MODELS first (when it names something), the
// executable's folders, the build's folder last; a folder counts only with both files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "folium/ocr/ocr.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace fs = std::filesystem;
using folium_ocr::Models;

// Sets FOLIUM_MODELS (or clears it) for the test's lifetime.
class ModelsVariable {
 public:
  explicit ModelsVariable(const std::optional<std::string>& value) {
    if (const char* old = std::getenv("FOLIUM_MODELS")) old_ = old;
    if (value)
      ::setenv("FOLIUM_MODELS", value->c_str(), 1);
    else
      ::unsetenv("FOLIUM_MODELS");
  }
  ~ModelsVariable() {
    if (old_)
      ::setenv("FOLIUM_MODELS", old_->c_str(), 1);
    else
      ::unsetenv("FOLIUM_MODELS");
  }

 private:
  std::optional<std::string> old_;
};

void plant(const fs::path& dir, bool detection, bool recognition) {
  fs::create_directories(dir);
  if (detection) folium_testing::write_file(dir / "text-detection.traineddata", "x");
  if (recognition) folium_testing::write_file(dir / "text-recognition.traineddata", "x");
}

fs::path exe_dir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

TEST(Models, FoldersBesideTheExecutable) {
  EXPECT_EQ(Models::dirs_beside_exe("/opt/q/bin"),
            (std::vector<fs::path>{"/opt/q/bin/models", "/opt/q/bin/../Resources/models",
                                   "/opt/q/bin/../share/folium/models"}));
}

TEST(Models, AFolderCountsOnlyWithBothRegularFiles) {
  folium_testing::TempDir tmp;
  plant(tmp / "both", true, true);
  plant(tmp / "detection", true, false);
  plant(tmp / "recognition", false, true);
  // A folder named like a model file is not the file.
  plant(tmp / "folder", true, false);
  fs::create_directories(tmp / "folder" / "text-recognition.traineddata");
  // A link to a file counts as the file.
  plant(tmp / "linked", true, false);
  fs::create_symlink(tmp / "both" / "text-recognition.traineddata",
                     tmp / "linked" / "text-recognition.traineddata");

  const auto both = Models::in_dir(tmp / "both");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->detection, tmp / "both" / "text-detection.traineddata");
  EXPECT_EQ(both->recognition, tmp / "both" / "text-recognition.traineddata");
  EXPECT_TRUE(Models::in_dir(tmp / "linked"));
  for (const char* name : {"detection", "recognition", "folder", "missing"})
    EXPECT_FALSE(Models::in_dir(tmp / name)) << name;
}

TEST(Models, SearchOrder) {
  folium_testing::TempDir tmp;
  plant(tmp / "both", true, true);
  plant(tmp / "detection", true, false);
  const auto beside = Models::dirs_beside_exe(exe_dir());

  {  // The variable's folder comes first and wins when it holds both files.
    ModelsVariable set((tmp / "both").string());
    const auto dirs = Models::search_dirs();
    ASSERT_EQ(dirs.size(), 5u);
    EXPECT_EQ(dirs[0], tmp / "both");
    EXPECT_EQ(std::vector<fs::path>(dirs.begin() + 1, dirs.begin() + 4), beside);
    EXPECT_EQ(Models::find(), Models::in_dir(tmp / "both"));
  }
  {  // Only one of the files: the search goes on, past that folder.
    ModelsVariable set((tmp / "detection").string());
    const auto found = Models::find();
    if (found) {
      EXPECT_NE(found->detection.parent_path(), tmp / "detection");
    }
  }
  {  // Unset: the executable's folders, then the build's.
    ModelsVariable unset(std::nullopt);
    const auto dirs = Models::search_dirs();
    ASSERT_EQ(dirs.size(), 4u);
    EXPECT_EQ(std::vector<fs::path>(dirs.begin(), dirs.begin() + 3), beside);
  }
}

TEST(Models, AnEmptyVariableNamesNoFolder) {
  // Models planted in the working folder are not read when the variable is empty.
  folium_testing::TempDir tmp;
  plant(tmp.path(), true, true);
  const fs::path before = fs::current_path();
  fs::current_path(tmp.path());
  std::vector<fs::path> dirs;
  std::optional<Models> found;
  {
    ModelsVariable empty(std::string{});
    dirs = Models::search_dirs();
    found = Models::find();
  }
  fs::current_path(before);
  ASSERT_EQ(dirs.size(), 4u);
  EXPECT_EQ(std::vector<fs::path>(dirs.begin(), dirs.begin() + 3),
            Models::dirs_beside_exe(exe_dir()));
  for (const auto& dir : dirs) EXPECT_FALSE(dir.empty());
  if (found) {
    EXPECT_NE(fs::weakly_canonical(found->detection.parent_path()), tmp.path());
  }
}

}  // namespace
