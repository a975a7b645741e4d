// The clipboard's owner for a copied picture's file, judged by xclip under the test's X
// display: the targets it lists, the file list and path it gives, the picture's bytes
// exactly (also in pieces, for a picture larger than one request), refused targets, and a
// later copy taking its place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "folium/engine/jobs.hpp"
#include "folium/testing/tools.hpp"
#include "x11_clipboard.hpp"

namespace folium {
namespace {

// An empty DISPLAY counts as no display, just as an unset one does.
bool have_display() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would end only the helper and the test would run on without a display or xclip. The do-while
// makes the two checks one statement.
#define REQUIRE_CLIPBOARD()                                          \
  do {                                                               \
    if (!have_display()) GTEST_SKIP() << "no X display";             \
    if (!folium_testing::have_tool("xclip")) GTEST_SKIP() << "xclip"; \
  } while (false)

// Asks for the clipboard from a separate process, as another program's paste would. What xclip
// prints is the target's data, and the tests take a nonzero exit code for a refusal.
folium_testing::ToolResult read_target(const std::string& target) {
  return folium_testing::run_tool({"xclip", "-selection", "clipboard", "-o", "-t", target});
}

// The seed is fixed, so a failure repeats with the same bytes, and a shorter result is the
// beginning of a longer one.
std::vector<std::uint8_t> noise(std::size_t n) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(random());
  return out;
}

TEST(ClipboardFiles, FileUrisArePercentEncoded) {
  // Escapes go byte by byte: the two UTF-8 bytes of the accented letter become %C3%A9, and a
  // percent sign in the name becomes %25, while slashes stay as they are.
  const std::pair<std::string, std::string> rows[] = {
      {"/tmp/a.png", "file:///tmp/a.png"},
      {"/home/x/Annual report p12 img3.png", "file:///home/x/Annual%20report%20p12%20img3.png"},
      {"/d/caf\xc3\xa9 #1%.jpg", "file:///d/caf%C3%A9%20%231%25.jpg"},
  };
  for (const auto& [path, uri] : rows) EXPECT_EQ(clipboard_file_uri(path), uri);
}

TEST(ClipboardFiles, TheFileIsOfferedAsAFileListItsPathAndItsPicture) {
  REQUIRE_CLIPBOARD();
  folium_engine::jobs::Jobs jobs;
  // The test writes no file here. The spaces make the URI differ from the plain path, so the rows
  // below can tell which of the two a target gives.
  const std::string path = "/tmp/Quire clip/Annual report p12 img3.png";
  const auto picture = noise(3000);
  ASSERT_TRUE(x11_offer_clipboard(jobs, {picture, "image/png", path}));

  const auto targets = read_target("TARGETS");
  ASSERT_EQ(targets.exit_code, 0) << targets.err;
  // A set, because neither the order of the targets nor further ones beside the wanted names
  // matter.
  std::set<std::string> listed;
  std::istringstream lines(targets.out);
  for (std::string line; std::getline(lines, line);) listed.insert(line);
  for (const char* wanted : {"TARGETS", "TIMESTAMP", "text/uri-list", "x-special/gnome-copied-files",
                             "image/png", "UTF8_STRING"})
    EXPECT_TRUE(listed.contains(wanted)) << wanted << " in " << targets.out;

  const std::string uri = "file:///tmp/Quire%20clip/Annual%20report%20p12%20img3.png";
  const std::pair<std::string, std::string> rows[] = {
      {"text/uri-list", uri + "\r\n"},
      {"x-special/gnome-copied-files", "copy\n" + uri},
      {"UTF8_STRING", path},
      {"image/png", std::string(picture.begin(), picture.end())},
  };
  for (const auto& [target, text] : rows) {
    const auto got = read_target(target);
    EXPECT_EQ(got.exit_code, 0) << target << ": " << got.err;
    EXPECT_EQ(got.out, text) << target;
  }
  // Nothing else is offered: a picture in another format, or HTML, is refused.
  for (const char* refused : {"image/jpeg", "text/html"})
    EXPECT_NE(read_target(refused).exit_code, 0) << refused;
}

TEST(ClipboardFiles, ALargePictureComesWholeInPiecesAndALaterCopyTakesItsPlace) {
  REQUIRE_CLIPBOARD();
  folium_engine::jobs::Jobs jobs;
  const auto large = noise(5u << 20);
  ASSERT_TRUE(x11_offer_clipboard(jobs, {large, "image/jpeg", "/tmp/x p1 img1.jpg"}));
  const auto got = read_target("image/jpeg");
  ASSERT_EQ(got.exit_code, 0) << got.err;
  // Has to stop the test on a difference: std::mismatch below walks got.out for as many bytes as
  // large has and would run past the end of a shorter answer.
  ASSERT_EQ(got.out.size(), large.size());
  // Where char is signed, the byte 200 arrives as -56 and would never equal 200 without the cast.
  const auto differ = std::mismatch(large.begin(), large.end(), got.out.begin(),
                                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
  EXPECT_EQ(differ.first, large.end()) << "the bytes differ from " << (differ.first - large.begin());

  // The pixels copied next take the clipboard: only their picture is offered now.
  const auto pixels = noise(100);
  ASSERT_TRUE(x11_offer_clipboard(jobs, {pixels, "image/png", std::nullopt}));
  EXPECT_EQ(read_target("image/png").out, std::string(pixels.begin(), pixels.end()));
  EXPECT_NE(read_target("text/uri-list").exit_code, 0);
}

TEST(ClipboardFiles, WithoutADisplayFilesCannotBeHeld) {
  const char* held = std::getenv("DISPLAY");
  // Copied before the environment changes, since the pointer from getenv may not outlive unsetenv.
  // Afterwards held is only tested for null, to tell an unset variable from an empty one.
  const std::string kept = held ? held : "";
  unsetenv("DISPLAY");
  folium_engine::jobs::Jobs jobs;
  const auto refused = x11_offer_clipboard(jobs, {{1, 2}, "image/png", "/tmp/a p1 img1.png"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the clipboard can't hold files here");
  if (held) setenv("DISPLAY", kept.c_str(), 1);
}

}  // namespace
}  // namespace folium
