/*
 * Pins down how arguments become a launch: parse_command_line sorts them into paths, options and
 * switches, file_url_path turns local file URLs into paths, and make_absolute completes relative
 * paths against a given directory. The tests are tables of input and expected result, and they
 * touch neither files nor a display. Names that are not UTF-8 have to pass through as paths byte
 * for byte, while option names and values have to be text.
 */
#include <gtest/gtest.h>

#include "launch.hpp"

namespace folium {
namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Rows fill the fields by position and may stop early, the rest keeping their defaults, so a new
// field belongs at the end.
struct ParseCase {
  std::vector<std::string> args;
  std::vector<std::string> paths;
  Options options;
  std::optional<std::string> control;
  bool new_window = false;
  bool create_images = false;
  bool version = false;
  bool hands_over = false;
};

TEST(CommandLine, ReadsArgumentsLeftToRight) {
  // An option takes the next argument whatever it looks like, so --zoom --version is a zoom of
  // "--version" and no version request. A trailing --control without a value clears an earlier
  // one, nothing after --version is read, and a single dash starts a path.
  const ParseCase cases[] = {
      {{"--zoom"}, {}, {{"zoom", ""}}},
      {{"--page", "3", "a.pdf"}, {"a.pdf"}, {{"page", "3"}}},
      {{"--zoom", "--version"}, {}, {{"zoom", "--version"}}},
      {{"----x", "1", "--", "2"}, {}, {{"x", "1"}, {"", "2"}}},
      {{"--page", "1", "--page", "2"}, {}, {{"page", "1"}, {"page", "2"}}},
      {{"--control"}, {}, {}, std::nullopt},
      {{"--control", "a", "--control", "b"}, {}, {}, "b"},
      {{"--control", "a", "--control"}, {}, {}, std::nullopt},
      {{"--control", "--new-window"}, {}, {}, "--new-window"},
      {{"a.pdf", "--version", "--bogus"}, {"a.pdf"}, {}, std::nullopt, false, false, true},
      {{"--new-window", "a.pdf"}, {"a.pdf"}, {}, std::nullopt, true},
      {{"--create-images", "x.png"}, {"x.png"}, {}, std::nullopt, false, true},
      {{"-v", "--VERSION", "v"}, {"-v"}, {{"VERSION", "v"}}},
      {{"a.pdf", "b.pdf"}, {"a.pdf", "b.pdf"}, {}, std::nullopt, false, false, false, true},
      {{"file://localhost/tmp/a%20b.pdf"},
       {"/tmp/a b.pdf"},
       {},
       std::nullopt,
       false,
       false,
       false,
       true},
      {{"\xff.pdf"}, {"\xff.pdf"}, {}, std::nullopt, false, false, false, true},
      {{"--control", "\xfe"}, {}, {}, "\xfe"},
      {{}, {}, {}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_command_line(c.args);
    ASSERT_TRUE(parsed) << testing::PrintToString(c.args);
    EXPECT_EQ(parsed->launch.paths, c.paths) << testing::PrintToString(c.args);
    EXPECT_EQ(parsed->launch.options, c.options) << testing::PrintToString(c.args);
    EXPECT_EQ(parsed->launch.control_path, c.control) << testing::PrintToString(c.args);
    EXPECT_EQ(parsed->new_window, c.new_window) << testing::PrintToString(c.args);
    EXPECT_EQ(parsed->launch.create_images, c.create_images) << testing::PrintToString(c.args);
    EXPECT_EQ(parsed->version, c.version) << testing::PrintToString(c.args);
    // For a version request the table gives no expectation about handing over.
    if (!c.version) {
      EXPECT_EQ(hands_over(*parsed), c.hands_over) << testing::PrintToString(c.args);
    }
  }
}

TEST(CommandLine, OptionsMustBeText) {
  for (const auto& args : {std::vector<std::string>{"a", "--\xff", "1"}, {"--page", "\xc0\xaf"}}) {
    auto parsed = parse_command_line(args);
    ASSERT_FALSE(parsed);
    // The expected text takes its number from the error itself, so this checks only the wording;
    // the number is checked after the loop, where the second argument counts as 2, not 1.
    EXPECT_EQ(error_message(parsed.error()),
              "argument " + std::to_string(parsed.error().argument) +
                  " is an option name or value that is not UTF-8 text");
  }
  EXPECT_EQ(parse_command_line({"--page", "\xc0\xaf"}).error().argument, 2u);
}

TEST(FileUrl, DecodesLocalUrlsOnly) {
  // Broken escapes such as %zz or a lone % stay as written, a plus sign is no space, and both the
  // scheme and localhost match in lower case only.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"file:///tmp/a%20b.pdf", "/tmp/a b.pdf"},
      {"file://localhost/tmp/a%20b.pdf", "/tmp/a b.pdf"},
      {"file://server/share/a.pdf", std::nullopt},
      {"file://LOCALHOST/a.pdf", std::nullopt},
      {"file://", std::nullopt},
      {"file://localhost", std::nullopt},
      {"file:///a%zzb", "/a%zzb"},
      {"file:///a%2", "/a%2"},
      {"file:///a%", "/a%"},
      {"file:///a+b%2Bc%2bd", "/a+b+c+d"},
      {"file:///%25%41", "/%A"},
      {"file:///caf%C3%A9", "/caf\xc3\xa9"},
      {"file:///x%FF.pdf", "/x\xff.pdf"},  // a legal Linux name, kept as its bytes
      {"file:///a%00b", std::nullopt},     // no file name can hold a NUL
      {"file:///C:/x.pdf", "/C:/x.pdf"},   // no drive letters here: the slash stays
      {"FILE:///x", std::nullopt},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(file_url_path(url), expected) << url;
  // A URL that names no local file is not an error: it stays among the paths exactly as typed.
  auto parsed = parse_command_line({"file://server/share/a.pdf", "file://"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->launch.paths,
            (std::vector<std::string>{"file://server/share/a.pdf", "file://"}));
}

TEST(CommandLine, PathsBecomeAbsolute) {
  // Single dots and doubled slashes go, but ".." stays, since after a symbolic link it can lead
  // somewhere other than the text suggests. An empty path stays empty instead of becoming the
  // directory.
  const std::pair<const char*, const char*> cases[] = {
      {"a.pdf", "/home/u/a.pdf"},
      {"./a.pdf", "/home/u/a.pdf"},
      {"sub//a.pdf", "/home/u/sub/a.pdf"},
      {"../a.pdf", "/home/u/../a.pdf"},
      {"/x/./y", "/x/y"},
      {"dir/", "/home/u/dir/"},
      {"", ""},
      {"/", "/"},
      {"-v", "/home/u/-v"},
      {"\xff", "/home/u/\xff"},
      {"file://server/a.pdf", "file://server/a.pdf"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(make_absolute(in, "/home/u"), out) << in;
}

}  // namespace
}  // namespace folium
