/*
 * Checks the private JSON file that keeps named texts between runs, and the source that reports
 * the desktop's motion setting. The storage tests save through one Storage and read back through a
 * second one on the same file, so what they compare has really been on disk. They also cover
 * access rights, unusable content and a save that fails. The motion test feeds scripted answers in
 * and compares both the returned values and the log.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "folium/testing/log_capture.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/signing.hpp"
#include "motion_source.hpp"
#include "storage.hpp"

namespace folium {
namespace {

namespace fs = std::filesystem;
using folium_testing::captured_log;
using Level = folium_platform::log::Level;

mode_t mode_of(const fs::path& p) {
  // Zeroed, so a failed stat gives mode 0, which matches none of the expected modes.
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(Storage, SavesACompactPrivateObjectAndReadsItBack) {
  folium_testing::TempDir dir;
  fs::path file = dir.path() / "Quire" / "data" / "storage.json";
  Storage s(file);
  s.load();  // no file yet: empty
  EXPECT_FALSE(s.get("folium"));
  s.set("imgui", "[Window]\nPos=1,2\n");
  s.set("folium", "{\"a\":1}");
  ASSERT_TRUE(s.save());
  // The keys come out sorted although "imgui" was set first, and the JSON stored under "folium" is
  // escaped because each value is plain text to Storage.
  EXPECT_EQ(folium_testing::read_file(file),
            R"({"folium":"{\"a\":1}","imgui":"[Window]\nPos=1,2\n"})");
  EXPECT_EQ(mode_of(file), 0600u);
  // Neither folder existed before, so save() made them, and the inner one is closed to other users
  // too.
  EXPECT_EQ(mode_of(file.parent_path()), 0700u);
  // Nothing but the file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

  Storage again(file);
  again.load();
  EXPECT_EQ(again.get("imgui"), "[Window]\nPos=1,2\n");
  EXPECT_EQ(again.get("folium"), "{\"a\":1}");
}

// The saved signature is personal data: a picture of it goes into the same private file.
TEST(Storage, ASavedSignaturePictureStaysInThePrivateFile) {
  folium_testing::TempDir dir;
  const fs::path file = dir.path() / "Quire" / "data" / "storage.json";
  auto app = folium_ui::FoliumApp::create();
  auto picture =
      folium_engine::signature_image::SignatureImage::from_pixels({0, 0, 0, 255, 9, 9, 9, 0}, 2, 1);
  ASSERT_TRUE(picture);
  signing_state_of(*app).signature = folium_ui::fill_sign::Image{*picture};
  Storage s(file);
  // The signature travels through persist(), the file and restore(); the last check compares it
  // with the first app's.
  s.set(std::string(folium_ui::FoliumApp::kStorageKey), app->persist());
  ASSERT_TRUE(s.save());
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(mode_of(file.parent_path()), 0700u);
  Storage again(file);
  again.load();
  auto back = folium_ui::FoliumApp::create();
  back->restore(*again.get(std::string(folium_ui::FoliumApp::kStorageKey)));
  EXPECT_EQ(signing_state_of(*back).signature, signing_state_of(*app).signature);
}

TEST(Storage, UnusableFilesReadAsEmptyAndAFailedSaveKeepsTheOldFile) {
  folium_testing::TempDir dir;
  fs::path file = dir.path() / "storage.json";
  // An array, a cut-off object, plain text and an empty file: each loads as no values instead of
  // failing.
  for (const char* text : {"[1,2]", "{\"a\":", "not json", ""}) {
    std::ofstream(file, std::ios::trunc) << text;
    Storage s(file);
    s.load();
    EXPECT_FALSE(s.get("a")) << text;
  }
  std::ofstream(file, std::ios::trunc) << R"({"a":"x","n":5})";
  Storage s(file);
  s.load();
  EXPECT_EQ(s.get("a"), "x");
  EXPECT_FALSE(s.get("n"));  // only text values

  // A value that is not UTF-8 cannot be written as JSON: the old file stays whole.
  s.set("b", "\xff\xfe");
  EXPECT_FALSE(s.save());
  EXPECT_EQ(folium_testing::read_file(file), R"({"a":"x","n":5})");
  // The failed save leaves no temporary file behind either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Storage, AFileOverTheLimitIsIgnored) {
  folium_testing::TempDir dir;
  fs::path file = dir.path() / "storage.json";
  {
    // The inner block closes the stream, so the whole content is on disk before load() runs.
    std::ofstream out(file);
    out << "{\"a\":\"";
    std::string chunk(1 << 20, 'x');
    // 64 chunks of 1 MiB plus 8 bytes of JSON around them make the file 8 bytes longer than 64
    // MiB. The JSON is well formed, so its size is what makes it unusable.
    for (int i = 0; i < 64; ++i) out << chunk;
    out << "\"}";
  }
  Storage s(file);
  s.load();
  EXPECT_FALSE(s.get("a"));
}

TEST(MotionSource, LogsTheFirstAnswerAndChangesOnlyAndAFailureKeepsTheMemory) {
  std::vector<std::expected<bool, std::string>> answers = {
      true, true, std::unexpected(std::string("no bus")), true, false, false};
  std::size_t at = 0;
  // Each call of the source asks once, so at moves on by one per call and the loop below uses up
  // the answers exactly.
  auto source = motion::source([&] { return answers[at++]; });
  std::vector<std::optional<bool>> got;
  captured_log().take();
  for (std::size_t i = 0; i < answers.size(); ++i) got.push_back(source());
  // The result is the reverse of the answer: effects on (true) gives false, effects off gives
  // true. The failure gives no value.
  EXPECT_EQ(got, (std::vector<std::optional<bool>>{false, false, std::nullopt, false, true, true}));
  std::vector<std::pair<Level, std::string>> logged;
  for (const auto& r : captured_log().take()) {
    EXPECT_EQ(r.target, "folium::motion");
    logged.emplace_back(r.level, r.message);
  }
  // Six answers leave three records. The "on" after the failure isn't logged again, because the
  // failure didn't replace the remembered "on"; the second "off" is no change either.
  EXPECT_EQ(logged, (std::vector<std::pair<Level, std::string>>{
                        {Level::Info, "system animation effects: on"},
                        {Level::Debug, "system animation effects: no bus"},
                        {Level::Info, "system animation effects: off"},
                    }));
}

TEST(MotionSource, TheDesktopSettingNeverAbortsWithoutItsSchema) {
  // Whatever this machine has installed, asking must answer (or not) without aborting.
  auto source = motion::source();
  (void)source();
  (void)motion::system_prefers_dark();
}

}  // namespace
}  // namespace folium
