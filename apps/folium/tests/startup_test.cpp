/*
 * Runs folium::main with shells that open no window, to check the exit code, the error text and
 * the state handed over. A failing shell turns into code 1 and an "Error: " line; a recording
 * shell keeps the state for inspection. ScratchHome has to exist before main is called, because
 * the folders are found through environment variables. The last test lets an exception escape in a
 * child process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "folium/testing/tools.hpp"
#include "startup.hpp"

namespace folium {
namespace {

namespace fs = std::filesystem;

class FailingShell : public WindowShell {
 public:
  std::expected<void, ShellError> run(StartupState) override {
    return std::unexpected(ShellError{"no display"});
  }
};

class RecordingShell : public WindowShell {
 public:
  std::expected<void, ShellError> run(StartupState state) override {
    seen = std::move(state);
    return {};
  }
  // Stays empty if run was not called, which tells a skipped shell from an empty state.
  std::optional<StartupState> seen;
};

// Points every per-user folder into a scratch folder for the duration of a test.
struct ScratchHome {
  folium_testing::TempDir dir;
  ScratchHome() {
    for (const char* d : {"config", "data", "local", "run"}) fs::create_directories(dir / d);
    // The XDG rules want the runtime folder open to its owner alone.
    fs::permissions(dir / "run", fs::perms::owner_all);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("LOCALAPPDATA", (dir / "local").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    ::setenv("FOLIUM_LOG", "off", 1);
  }
  // Removes the variables instead of putting earlier values back, so later tests find them unset.
  ~ScratchHome() {
    for (const char* v :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "LOCALAPPDATA", "XDG_RUNTIME_DIR", "FOLIUM_LOG"})
      ::unsetenv(v);
  }
};

TEST(Startup, HandsTheDecisionsToTheShellAndReportsItsFailure) {
  ScratchHome home;
  FailingShell failing;
  testing::internal::CaptureStderr();
  EXPECT_EQ(folium::main({"--new-window"}, failing), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: no display\n");

  RecordingShell recording;
  // "2" belongs to --page, and c.json goes to control_path instead of options, which leaves a.pdf
  // as the one path. It is made absolute against the current folder.
  EXPECT_EQ(folium::main({"--page", "2", "a.pdf", "--control", "c.json"}, recording), 0);
  ASSERT_TRUE(recording.seen);
  const auto& launch = recording.seen->launch;
  EXPECT_EQ(launch.paths, std::vector<std::string>{(fs::current_path() / "a.pdf").string()});
  EXPECT_EQ(launch.options, (std::vector<std::pair<std::string, std::string>>{{"page", "2"}}));
  EXPECT_EQ(launch.control_path, "c.json");
  EXPECT_EQ(recording.seen->settings_folder, home.dir / "config" / "Quire" / "data");
  ASSERT_NE(recording.seen->portable, nullptr);
  EXPECT_FALSE(recording.seen->portable->data_folder);
  // The first start served (the listener it left is still there, so this one cannot):
  // only a serving start carries the inbox.
  EXPECT_FALSE(recording.seen->server);
  EXPECT_EQ(launch.instance_inbox, nullptr);
}

TEST(FatalErrors, AreReportedAsInternalErrors) {
  // This style runs the test binary again for the child, which suits a statement that starts
  // threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        install_fatal_error_handler();
        std::thread([] { throw std::runtime_error("boom"); }).join();
      },
      "internal error: boom");
}

}  // namespace
}  // namespace folium
