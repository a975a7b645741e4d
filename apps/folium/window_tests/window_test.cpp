// The real window under a virtual display (the test runs inside xvfb-run): size, size
// hints, class, the drawn frame, SIGTERM, the storage file, and the renderer choice
// with and without a Vulkan driver.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kQuire = QUIRE_EXE;
const fs::path kProbe = PROBE_EXE;
const fs::path kPromptProbe = PROMPT_PROBE_EXE;
constexpr const char* kLavapipe = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

std::string read_all(const fs::path& p) { return folium_testing::read_file(p); }

// The output of a fixed command line (no outside text reaches it but a window id).
std::string command_output(const std::string& command) {
  std::string out;
  FILE* f = ::popen(command.c_str(), "r");
  if (f == nullptr) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  ::pclose(f);
  return out;
}

std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

struct Pixel {
  int r = -1, g = -1, b = -1;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Within a few levels of `want`: sampling between texel centres blends a little.
bool near(const std::optional<Pixel>& got, Pixel want) {
  return got && std::abs(got->r - want.r) <= 4 && std::abs(got->g - want.g) <= 4 &&
         std::abs(got->b - want.b) <= 4;
}

// The light and dark themes' surfaces, told apart by every channel.
bool light(const std::optional<Pixel>& p) { return p && p->r >= 200 && p->g >= 200 && p->b >= 200; }
bool dark(const std::optional<Pixel>& p) { return p && p->r <= 80 && p->g <= 80 && p->b <= 80; }

std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(" << p.r << "," << p.g << "," << p.b << ")";
}

// The id of the first window whose name matches `pattern`, waiting up to 15 s; empty
// when none appears.
std::string window_id(const std::string& pattern) {
  std::string id = command_output("timeout 30 xdotool search --sync --name '" + pattern +
                                  "' 2>/dev/null | head -n 1");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  return id;
}

// The window's properties `props` (WM_NORMAL_HINTS first) once its size limits are set:
// they follow the mapping, so a loaded machine is given up to 5 s.
std::string size_hints(const std::string& id, const std::string& props) {
  std::string hints;
  for (int i = 0; i < 100; ++i) {
    hints = command_output("xprop -id " + id + " " + props);
    if (hints.find("minimum size:") != std::string::npos) break;
    std::this_thread::sleep_for(50ms);
  }
  return hints;
}

// Checks that window `id` is `width` by `height` pixels and that its WM_NORMAL_HINTS allow
// no less than `minimum` ("820 by 520"); gives its properties `props` (WM_NORMAL_HINTS first).
std::string expect_window_sizes(const std::string& id, int width, int height,
                                const std::string& minimum, const std::string& props) {
  const std::string info = command_output("xwininfo -id " + id);
  EXPECT_NE(info.find("Width: " + std::to_string(width) + "\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: " + std::to_string(height) + "\n"), std::string::npos) << info;
  const std::string hints = size_hints(id, props);
  EXPECT_NE(hints.find("minimum size: " + minimum), std::string::npos) << hints;
  return hints;
}

class Window : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    for (const char* d : {"home", "config", "data", "local"}) fs::create_directories(dir_ / d);
    fs::create_directory(dir_ / "run");
    fs::permissions(dir_ / "run", fs::perms::owner_all);
  }
  void TearDown() override { stop(SIGKILL); }

  fs::path shot() const { return dir_ / "shot.png"; }
  fs::path storage() const { return dir_ / "config" / "Quire" / "data" / "storage.json"; }

  void start(const std::vector<std::string>& extra_env, const fs::path& exe = kQuire,
             const std::vector<std::string>& args = {}) {
    std::vector<std::string> env = {
        "PATH=/usr/bin:/bin",
        "HOME=" + (dir_ / "home").string(),
        "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
        "XDG_DATA_HOME=" + (dir_ / "data").string(),
        "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
        "LOCALAPPDATA=" + (dir_ / "local").string(),
        "DISPLAY=" + std::string(std::getenv("DISPLAY")),
        "FOLIUM_TEST_SCREENSHOT=" + shot().string(),
        // Mesa's drivers are unloaded before the leak check runs, so their own
        // allocations cannot be told apart; leaks are the headless tests' business.
        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1",
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1",
    };
    if (const char* x = std::getenv("XAUTHORITY")) env.push_back(std::string("XAUTHORITY=") + x);
    // A test's own value of a variable replaces the one above.
    for (const auto& e : extra_env) {
      const std::string name = e.substr(0, e.find('=') + 1);
      std::erase_if(env, [&name](const std::string& v) { return v.starts_with(name); });
      env.push_back(e);
    }
    std::vector<std::string> argv = {exe.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> ap, ep;
    for (auto& s : argv) ap.push_back(s.data());
    ap.push_back(nullptr);
    for (auto& s : env) ep.push_back(s.data());
    ep.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    err_ = dir_ / ("err" + std::to_string(++runs_));
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(posix_spawn(&pid_, ap[0], &actions, nullptr, ap.data(), ep.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // Exit code, or -1 when it had to be killed or died of a signal.
  int wait_exit(std::chrono::milliseconds limit = 60s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        stop(SIGKILL);
        return -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

  void stop(int sig) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    if (sig == SIGKILL) {
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  bool wait_for_file(const fs::path& p, std::chrono::milliseconds limit = 60s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (fs::exists(p)) return true;
      if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return fs::exists(p);
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // The screenshot's pixel at the point `where(width, height)` gives (a default pixel when
  // that lies outside it); nothing when there is no screenshot to read.
  template <typename Where>
  std::optional<Pixel> shot_pixel(Where where) const {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(shot().c_str(), &w, &h, &n, 3);
    if (data == nullptr) return std::nullopt;
    Pixel p;
    const auto [x, y] = where(w, h);
    if (x < w && y < h) {
      const unsigned char* px = data + (static_cast<std::size_t>(y) * w + x) * 3;
      p = {px[0], px[1], px[2]};
    }
    stbi_image_free(data);
    return p;
  }
  std::optional<Pixel> pixel(int x, int y) const {
    return shot_pixel([&](int, int) { return std::pair{x, y}; });
  }

  std::string err() const { return read_all(err_); }

  // Whether the program's log comes to hold every one of `lines` within `limit`.
  bool logged(const std::vector<std::string>& lines, std::chrono::milliseconds limit = 15s) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      const std::string e = err();
      if (std::all_of(lines.begin(), lines.end(),
                      [&](const std::string& l) { return e.find(l) != std::string::npos; }))
        return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

  // SIGTERM ends the program cleanly, with exit code 0 (`what` names the run when not).
  void expect_clean_exit(const std::string& what = "") {
    stop(SIGTERM);
    EXPECT_EQ(wait_exit(), 0) << what << err();
  }

  // SIGTERM ends the program cleanly, and the storage file it wrote is its owner's alone.
  void expect_clean_exit_and_private_storage() {
    expect_clean_exit();
    struct stat st {};
    ASSERT_EQ(::stat(storage().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }

  // A screenshot of the window as it is now (the program writes one when asked by SIGUSR1).
  bool screenshot_now() {
    std::error_code ec;
    fs::remove(shot(), ec);
    std::this_thread::sleep_for(400ms);
    ::kill(pid_, SIGUSR1);
    return wait_for_file(shot(), 10s);
  }

  // A screenshot on which `ready` holds. The first frame drawn after the wait may still
  // show a page before its pixels came back on a loaded machine, so more screenshots are
  // asked for until one is ready or the time is up.
  template <typename Ready>
  bool screenshot_until(Ready ready, std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
      if (std::chrono::steady_clock::now() >= deadline || !screenshot_now()) return false;
    }
    return true;
  }

  // Whether the screenshot's centre pixel is black: the box page's rectangle is drawn.
  bool centre_is_black() const {
    return near(shot_pixel([](int w, int h) { return std::pair{w / 2, h / 2}; }), {0, 0, 0});
  }

  // FOLIUM_KEEP_SCREENSHOTS=<folder> keeps the screenshots for a person to look at.
  void keep(const std::string& name) const {
    if (const char* folder = std::getenv("FOLIUM_KEEP_SCREENSHOTS")) {
      std::error_code ec;
      fs::copy_file(shot(), fs::path(folder) / name, fs::copy_options::overwrite_existing, ec);
    }
  }

  folium_testing::TempDir dir_;
  pid_t pid_ = -1;
  fs::path err_;
  int runs_ = 0;
};

TEST_F(Window, OpenGlWindowHasItsSizeHintsClassAndClearColourAndClosesOnSigterm) {
  start({"FOLIUM_RENDERER=gl"});
  const std::string id = window_id("^Quire$");
  ASSERT_FALSE(id.empty()) << err();
  // The size limits are set after the window is mapped: read the properties once the
  // first frame is on screen, and give a loaded machine a moment more.
  ASSERT_TRUE(wait_for_file(shot())) << err();
  const std::string hints =
      expect_window_sizes(id, 1440, 920, "820 by 520", "WM_NORMAL_HINTS WM_CLASS");
  EXPECT_NE(hints.find("\"quire\", \"quire\""), std::string::npos) << hints;

  // The application draws the light theme over the whole window on a first start.
  EXPECT_TRUE(light(pixel(720, 460))) << *pixel(720, 460);
  EXPECT_TRUE(light(pixel(0, 0))) << *pixel(0, 0);
  keep("quire-gl.png");

  ASSERT_NO_FATAL_FAILURE(expect_clean_exit_and_private_storage());
  struct stat st {};
  EXPECT_EQ((::stat(storage().parent_path().c_str(), &st), st.st_mode & 0777), 0700u);
  EXPECT_NE(read_all(storage()).find("\"imgui\":"), std::string::npos);
  EXPECT_EQ(count(err(), "ERROR"), 0u) << err();
}

TEST_F(Window, AThemeChosenInOneRunIsThereInTheNext) {
  // A stored dark theme draws the window dark from its first frame.
  fs::create_directories(storage().parent_path());
  fs::permissions(storage().parent_path(), fs::perms::owner_all);
  {
    std::ofstream out(storage());
    out << R"({"folium":"{\"theme\":\"Dark\",\"language\":\"de\"}"})";
  }
  start({"FOLIUM_RENDERER=gl"});
  ASSERT_TRUE(wait_for_file(shot())) << err();
  EXPECT_TRUE(dark(pixel(720, 460))) << *pixel(720, 460);
  keep("quire-dark.png");
  ASSERT_NO_FATAL_FAILURE(expect_clean_exit_and_private_storage());
  const std::string stored = read_all(storage());
  EXPECT_NE(stored.find(R"("folium":"{\"actions\":[])"), std::string::npos)
      << stored.substr(0, 200);
  EXPECT_NE(stored.find(R"(\"theme\":\"Dark\")"), std::string::npos);
  EXPECT_NE(stored.find(R"(\"language\":\"de\")"), std::string::npos);

  // Without a stored theme: light.
  fs::remove(storage());
  fs::remove(shot());
  start({"FOLIUM_RENDERER=gl"});
  ASSERT_TRUE(wait_for_file(shot())) << err();
  EXPECT_TRUE(light(pixel(720, 460))) << *pixel(720, 460);
  keep("quire-light.png");
  expect_clean_exit();
  EXPECT_NE(read_all(storage()).find(R"(\"theme\":\"Light\")"), std::string::npos);
}

// A one-page PDF at `path`.
void write_tiny_pdf(const fs::path& path) {
  std::ofstream(path, std::ios::binary) << folium_testing::blank_pdf();
}

// A storage file that cannot be read is reported once, however many parts of the start
// take their settings from it (the files opened before the window, the first fonts'
// language, the window, the application), and the run starts with the settings a first
// start has, which it writes back at close.
TEST_F(Window, AMalformedStorageFileIsReportedOnceAndTheStartTakesTheDefaults) {
  write_tiny_pdf(dir_ / "tiny.pdf");
  const std::vector<std::string> args = {(dir_ / "tiny.pdf").string()};
  // The application's settings as a run without a storage file writes them.
  auto settings_written = [&] {
    const auto root = nlohmann::json::parse(read_all(storage()), nullptr, false);
    return root.is_object() && root.contains("folium") && root["folium"].is_string()
               ? root["folium"].get<std::string>()
               : std::string("(no settings in " + read_all(storage()) + ")");
  };
  start({"FOLIUM_RENDERER=gl"}, kQuire, args);
  ASSERT_TRUE(wait_for_file(shot())) << err();
  stop(SIGTERM);
  ASSERT_EQ(wait_exit(), 0) << err();
  const std::string fresh = settings_written();
  EXPECT_EQ(count(err(), "storage: "), 0u) << err();

  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"not JSON", "this is not JSON {"},
      {"an array", R"(["folium","{\"theme\":\"Dark\"}"])"},
      {"an object cut short", R"({"folium":"{\"theme\":\"Dark\",\"language\":\"de\"}")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(storage(), std::ios::trunc) << c.text;
    fs::remove(shot());
    start({"FOLIUM_RENDERER=gl"}, kQuire, args);
    ASSERT_TRUE(wait_for_file(shot())) << err();
    EXPECT_TRUE(light(pixel(0, 0))) << *pixel(0, 0);
    stop(SIGTERM);
    ASSERT_EQ(wait_exit(), 0) << err();
    EXPECT_EQ(count(err(), "storage: "), 1u) << err();
    EXPECT_EQ(count(err(), "is not a JSON object; it is ignored"), 1u) << err();
    EXPECT_EQ(settings_written(), fresh);
  }
}

// The title of the first window whose name matches `pattern`, waiting up to 15 s.
std::string window_title(const std::string& pattern) {
  const std::string id = window_id(pattern);
  if (id.empty()) return {};
  std::string title = command_output("xdotool getwindowname " + id);
  while (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

TEST_F(Window, AFileGivenAtStartOpensAndNamesTheWindow) {
  write_tiny_pdf(dir_ / "tiny.pdf");
  start({"FOLIUM_RENDERER=gl"}, kQuire, {(dir_ / "tiny.pdf").string()});
  EXPECT_EQ(window_title("^tiny\\.pdf"), "tiny.pdf \u2014 Quire") << err();
  expect_clean_exit();
}

TEST_F(Window, ACopyLeftByAKilledRunIsKeptUntilTheUserActsOnIt) {
  // What a run killed with unsaved work leaves in the recovery folder.
  const fs::path folder = dir_ / "local" / "Folium" / "Recovery";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  write_tiny_pdf(folder / "1700000000-4242-1.pdf");
  {
    std::ofstream meta(folder / "1700000000-4242-1.json");
    meta << R"({"key": "1700000000-4242-1", "name": "draft.pdf", "path": null, )"
         << R"("saved_at": 1700000000, "encrypted": false})";
  }
  start({"FOLIUM_RENDERER=gl"});
  ASSERT_TRUE(wait_for_file(shot())) << err();
  keep("recovery_offered.png");
  expect_clean_exit();
  // A clean exit removes only the copies of its own run.
  EXPECT_TRUE(fs::exists(folder / "1700000000-4242-1.pdf"));
  EXPECT_TRUE(fs::exists(folder / "1700000000-4242-1.json"));
  EXPECT_EQ(err().find("recovering snapshot without metadata"), std::string::npos) << err();
}

TEST_F(Window, ALaterStartHandsItsPathToTheOpenWindow) {
  write_tiny_pdf(dir_ / "b.pdf");
  start({"FOLIUM_RENDERER=gl"});
  ASSERT_TRUE(wait_for_file(shot())) << err();
  EXPECT_EQ(window_title("^Quire$"), "Quire") << err();
  pid_t window = std::exchange(pid_, -1);
  fs::path window_err = err_;
  // The second start connects, hands its path over and exits at once; the window,
  // asleep until then, wakes and opens it.
  start({"FOLIUM_RENDERER=gl"}, kQuire, {(dir_ / "b.pdf").string()});
  EXPECT_EQ(wait_exit(), 0) << err();
  pid_ = window;
  err_ = window_err;
  EXPECT_EQ(window_title("^b\\.pdf"), "b.pdf \u2014 Quire") << err();
  expect_clean_exit();
}

// The window's size as the X server has it, "WxH".
std::string window_size(const std::string& id) {
  const std::string out = command_output("xdotool getwindowgeometry " + id);
  const auto at = out.find("Geometry: ");
  if (at == std::string::npos) return {};
  const auto end = out.find('\n', at);
  return out.substr(at + 10, end == std::string::npos ? std::string::npos : end - at - 10);
}

std::string size_becoming(const std::string& id, const std::string& want) {
  std::string size;
  for (int i = 0; i < 200 && (size = window_size(id)) != want; ++i)
    std::this_thread::sleep_for(25ms);
  return size;
}

TEST_F(Window, CtrlLShowsTheDocumentFullScreenAndEscapeLeavesIt) {
  write_tiny_pdf(dir_ / "tiny.pdf");
  start({"FOLIUM_RENDERER=gl"}, kQuire, {(dir_ / "tiny.pdf").string()});
  const std::string id = window_id("^tiny\\.pdf");
  ASSERT_FALSE(id.empty()) << err();
  ASSERT_TRUE(wait_for_file(shot())) << err();
  const std::string windowed = window_size(id);
  ASSERT_NE(windowed, "1920x1080");
  command_output("xdotool windowfocus --sync " + id + " key --delay 1 ctrl+l");
  EXPECT_EQ(size_becoming(id, "1920x1080"), "1920x1080") << err();
  command_output("xdotool key --delay 1 Escape");
  EXPECT_EQ(size_becoming(id, windowed), windowed) << err();
  expect_clean_exit();
}

// Whether the kernel lists a display adapter (a DRM card), as the automatic renderer
// choice asks before it tries the GPU renderer.
bool any_display_card() {
  std::error_code ec;
  for (fs::directory_iterator it("/sys/class/drm", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("card") && name.find('-') == std::string::npos) return true;
  }
  return false;
}

TEST_F(Window, WithoutAVulkanDriverTheChoiceDecidesTheFallback) {
  struct Row {
    std::optional<std::string> renderer;
    bool window;
    std::size_t fallback_records;
    // A Vulkan device named in the environment keeps the GPU renderer in the automatic
    // choice on any machine, so that its fallback is tried everywhere.
    bool vulkan_named = true;
  };
  const Row rows[] = {
      {std::nullopt, true, 1},
      {"vulkan", false, 0},
      {" GL ", true, 0},
      {"dx12", true, 1},
      // Without it, a machine without display adapters starts with OpenGL at once.
      {std::nullopt, true, any_display_card() ? 1u : 0u, false},
  };
  for (const auto& row : rows) {
    fs::remove(shot());
    fs::remove(storage());
    std::vector<std::string> env = {"VK_ICD_FILENAMES=/nonexistent",
                                    "VK_DRIVER_FILES=/nonexistent"};
    if (row.vulkan_named) env.push_back("MESA_VK_DEVICE_SELECT=1234:5678");
    if (row.renderer) env.push_back("FOLIUM_RENDERER=" + *row.renderer);
    start(env);
    std::string label = row.renderer.value_or("(unset)") + (row.vulkan_named ? "" : " alone");
    if (row.window) {
      ASSERT_TRUE(wait_for_file(shot())) << label << err();
      EXPECT_TRUE(light(pixel(10, 10))) << label;
      expect_clean_exit(label);
      // The OpenGL run after a fallback keeps its storage in the settings folder too.
      EXPECT_TRUE(fs::exists(storage())) << label;
    } else {
      EXPECT_EQ(wait_exit(), 1) << label << err();
      EXPECT_NE(err().find("Error: "), std::string::npos) << label << err();
      EXPECT_FALSE(fs::exists(shot()));
    }
    std::string e = err();
    EXPECT_EQ(count(e, "ERROR"), row.fallback_records) << label << e;
    if (!row.vulkan_named && row.fallback_records == 0) {
      EXPECT_NE(e.find("no display adapter is listed: drawing with OpenGL"), std::string::npos)
          << label << e;
    }
    if (row.fallback_records == 1) {
      auto line = e.substr(e.find("ERROR"));
      line = line.substr(0, line.find('\n'));
      EXPECT_NE(line.find("FOLIUM_RENDERER"), std::string::npos) << line;
      EXPECT_NE(line.find("\"gl\""), std::string::npos) << line;
    }
  }
}

TEST_F(Window, LavapipeDrawsTheVulkanWindow) {
  if (!fs::exists(kLavapipe)) GTEST_SKIP() << "no lavapipe";
  start({"FOLIUM_RENDERER=vulkan", std::string("VK_ICD_FILENAMES=") + kLavapipe});
  ASSERT_TRUE(wait_for_file(shot())) << err();
  EXPECT_NE(err().find("drawing on llvmpipe ("), std::string::npos) << err();
  EXPECT_TRUE(light(pixel(720, 460)));
  keep("quire-vulkan.png");
  expect_clean_exit();
  EXPECT_EQ(count(err(), "ERROR"), 0u) << err();
}

TEST_F(Window, AnUploadedTextureShowsInBothRenderers) {
  for (const char* renderer : {"gl", "vulkan"}) {
    if (std::string_view(renderer) == "vulkan" && !fs::exists(kLavapipe)) continue;
    fs::remove(shot());
    start(
        {std::string("FOLIUM_RENDERER=") + renderer, std::string("VK_ICD_FILENAMES=") + kLavapipe},
        kProbe);
    ASSERT_TRUE(wait_for_file(shot())) << renderer << err();
    // The 2 × 1 texture stretched over 200 × 100 points: red on the left, blue on the
    // right (read at the texel centres), the clear colour around it.
    EXPECT_TRUE(near(pixel(150, 150), {255, 0, 0})) << renderer << " " << *pixel(150, 150);
    EXPECT_TRUE(near(pixel(250, 150), {0, 0, 255})) << renderer << " " << *pixel(250, 150);
    EXPECT_EQ(pixel(50, 50), (Pixel{8, 8, 8})) << renderer;
    keep(std::string("probe-") + renderer + ".png");
    expect_clean_exit(renderer);
  }
}

TEST_F(Window, FilesDroppedOnTheWindowReachTheNextFrameOnceAndInOrder) {
  start({"FOLIUM_RENDERER=gl", "QUIRE_PROBE_DROP=1"}, kProbe);
  ASSERT_TRUE(wait_for_file(shot())) << err();
  logged({"dropped: /tmp/\xc3\xbcn\xc3\xaf.pdf"}, 10s);
  expect_clean_exit();
  std::string e = err();
  EXPECT_NE(e.find("drop asked for a frame: yes"), std::string::npos) << e;
  // The frame that dropped them does not see them; the next one sees both, once, in
  // the order the window system gave them.
  auto first = e.find("frame 2 dropped: /tmp/a b.pdf\n");
  auto second = e.find("frame 2 dropped: /tmp/\xc3\xbcn\xc3\xaf.pdf\n");
  ASSERT_NE(first, std::string::npos) << e;
  ASSERT_NE(second, std::string::npos) << e;
  EXPECT_LT(first, second);
  EXPECT_EQ(count(e, " dropped: "), 2u) << e;
  EXPECT_EQ(count(e, "WARN"), 0u) << e;
}

// The application's interval saves the storage while the window is open, SIGINT closes
// the window as SIGTERM does, and the close saves once more.
TEST_F(Window, StorageIsSavedOnTheIntervalAndAtCloseAndSigintClosesTheWindow) {
  start({"FOLIUM_RENDERER=gl", "QUIRE_PROBE_SAVE=1"}, kProbe);
  ASSERT_TRUE(wait_for_file(shot())) << err();
  // The window stays asleep between saves: the interval alone wakes it.
  // The first save comes an interval after the first frame; until then there is no file.
  auto saves = [&]() -> int {
    if (!fs::exists(storage())) return 0;
    std::string text = read_all(storage());
    auto at = text.find("\"probe\":\"");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 9);
  };
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (saves() < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  int while_open = saves();
  EXPECT_GE(while_open, 3) << err();
  struct stat st {};
  ASSERT_EQ(::stat(storage().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  stop(SIGINT);
  EXPECT_EQ(wait_exit(), 0) << err();
  EXPECT_GT(saves(), while_open);
  EXPECT_NE(read_all(storage()).find("\"imgui\":"), std::string::npos);
  // No temporary file is left beside it.
  for (const auto& entry : fs::directory_iterator(storage().parent_path())) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "storage.json" || !name.starts_with("storage.json")) << name;
  }
  EXPECT_EQ(count(err(), "ERROR"), 0u) << err();
}

// Real input through the window system: quick clicks, each a press and release sent
// at once, and key presses all reach the application.
TEST_F(Window, RealClicksAndKeysReachTheApplication) {
  start({"FOLIUM_RENDERER=gl", "QUIRE_PROBE_INPUT=1"}, kProbe);
  const std::string id = window_id("^Quire$");
  ASSERT_FALSE(id.empty()) << err();
  ASSERT_TRUE(wait_for_file(shot())) << err();
  // Outside the button first: that click clicks nothing.
  command_output("xdotool mousemove --window " + id + " 400 400 click 1");
  command_output("xdotool mousemove --window " + id + " 150 120 click --repeat 3 --delay 1 1");
  command_output("xdotool key --delay 1 a a");
  logged({"clicked OK 3", "key A 2"}, 10s);
  expect_clean_exit();
  std::string e = err();
  EXPECT_EQ(count(e, "clicked OK"), 3u) << e;
  EXPECT_EQ(count(e, "key A"), 2u) << e;
}

// A font atlas rebuilt while the window runs is uploaded again by both renderers.
TEST_F(Window, ARebuiltFontAtlasIsUploadedAgainInBothRenderers) {
  for (const char* renderer : {"gl", "vulkan"}) {
    if (std::string_view(renderer) == "vulkan" && !fs::exists(kLavapipe)) continue;
    fs::remove(shot());
    start({std::string("FOLIUM_RENDERER=") + renderer, std::string("VK_ICD_FILENAMES=") + kLavapipe,
           "QUIRE_PROBE_FONTS=1"},
          kProbe);
    ASSERT_TRUE(wait_for_file(shot())) << renderer << err();
    // The first screenshot may come before the rebuild on a loaded machine: take one after.
    logged({"fonts rebuilt"}, 10s);
    EXPECT_NE(err().find("fonts rebuilt"), std::string::npos) << renderer << err();
    ASSERT_TRUE(screenshot_now()) << renderer << err();
    EXPECT_TRUE(near(pixel(200, 150), {255, 0, 0})) << renderer << " " << *pixel(200, 150);
    EXPECT_EQ(pixel(50, 50), (Pixel{8, 8, 8})) << renderer;
    keep(std::string("fonts-") + renderer + ".png");
    expect_clean_exit(renderer);
  }
}

// At a content scale of 2 (the desktop's Xft.dpi of 192) the window's sizes in points
// become twice as many screen pixels, and the pointer is read back in points.
TEST_F(Window, AContentScaleOfTwoDoublesTheSizesAndThePointerIsReadInPoints) {
  // The virtual display forgets root properties when its last client leaves: a
  // watcher stays connected while the setting is made and the window reads it.
  pid_t watcher = -1;
  {
    std::string display = std::string("DISPLAY=") + std::getenv("DISPLAY");
    std::vector<std::string> args = {"/usr/bin/xprop", "-root", "-spy", "RESOURCE_MANAGER"};
    std::vector<std::string> env = {display};
    if (const char* x = std::getenv("XAUTHORITY")) env.push_back(std::string("XAUTHORITY=") + x);
    std::vector<char*> ap, ep;
    for (auto& a : args) ap.push_back(a.data());
    ap.push_back(nullptr);
    for (auto& e : env) ep.push_back(e.data());
    ep.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&watcher, ap[0], &actions, nullptr, ap.data(), ep.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  struct ClearResources {
    pid_t watcher;
    ~ClearResources() {
      command_output("xprop -root -remove RESOURCE_MANAGER");
      ::kill(watcher, SIGTERM);
      ::waitpid(watcher, nullptr, 0);
    }
  } clear_resources{watcher};
  std::string set;
  for (int i = 0; i < 50 && set.find("192") == std::string::npos; ++i) {
    command_output("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi: 192'");
    set = command_output("xprop -root RESOURCE_MANAGER");
    if (set.find("192") == std::string::npos) std::this_thread::sleep_for(20ms);
  }
  ASSERT_NE(set.find("192"), std::string::npos) << set;
  start({"FOLIUM_RENDERER=gl", "QUIRE_PROBE_INPUT=1"}, kProbe);
  const std::string id = window_id("^Quire$");
  ASSERT_FALSE(id.empty()) << err();
  ASSERT_TRUE(wait_for_file(shot())) << err();
  (void)expect_window_sizes(id, 2880, 1840, "1640 by 1040", "WM_NORMAL_HINTS");
  // The button spans (100, 100)-(200, 140) points: (300, 240) pixels is inside it,
  // (150, 120) pixels, inside it in points at scale 1, is not.
  // A loaded machine may drop a click that comes before the window reads input: the
  // outside click is sent again until one is seen, so the inside click, sent once
  // after it, can't be dropped or doubled.
  for (int attempt = 0; attempt < 5 && err().find("press at") == std::string::npos; ++attempt) {
    command_output("xdotool mousemove --window " + id + " 150 120 click 1");
    logged({"press at"}, 3s);
  }
  ASSERT_NE(err().find("press at 75 60"), std::string::npos) << err();
  EXPECT_EQ(count(err(), "clicked OK"), 0u) << err();
  command_output("xdotool mousemove --window " + id + " 300 240 click 1");
  logged({"clicked OK 1"}, 10s);
  expect_clean_exit();
  EXPECT_EQ(count(err(), "clicked OK"), 1u) << err();
}

// The toolkit's memory is read back from the storage at start: a window it remembers
// but this run never showed is kept and written back at close; other keys stay.
TEST_F(Window, TheToolkitMemoryIsReadFromTheStorageAndWrittenBack) {
  fs::create_directories(storage().parent_path());
  {
    std::ofstream out(storage());
    out << R"({"imgui":"[Window][Kept##probe]\nPos=33,44\nSize=120,90\nCollapsed=0\n\n","other":"kept"})";
  }
  fs::permissions(storage(), fs::perms::owner_read | fs::perms::owner_write);
  start({"FOLIUM_RENDERER=gl"});
  ASSERT_TRUE(wait_for_file(shot())) << err();
  expect_clean_exit();
  std::string text = read_all(storage());
  EXPECT_NE(text.find("[Window][Kept##probe]\\nPos=33,44\\nSize=120,90"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("other":"kept")"), std::string::npos) << text;
}

// A page with a black rectangle (100, 100)–(512, 692) on 612 × 792 points.
void write_box_pdf(const fs::path& path) {
  const std::string content = "0 0 0 rg 100 100 412 592 re f";
  std::ofstream(path, std::ios::binary) << folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
       folium_testing::stream_object(content)});
}

// The page of the open document is on screen: its rectangle black in the middle of the
// window, with white page margins as wide on the left of it as above it.
TEST_F(Window, AnOpenedPageShowsItsRectangleCentredOnWhite) {
  write_box_pdf(dir_ / "box.pdf");
  start({"FOLIUM_RENDERER=gl", "FOLIUM_TEST_SCREENSHOT_AFTER=4"}, kQuire,
        {(dir_ / "box.pdf").string()});
  EXPECT_EQ(window_title("^box\\.pdf"), "box.pdf \u2014 Quire") << err();
  ASSERT_TRUE(wait_for_file(shot(), 40s)) << err();
  ASSERT_TRUE(screenshot_until([&] { return centre_is_black(); })) << err();
  keep("box.png");
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(shot().c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  const auto at = [&](int x, int y) {
    const unsigned char* px = data + (static_cast<std::size_t>(y) * w + x) * 3;
    return Pixel{px[0], px[1], px[2]};
  };
  const auto black = [&](int x, int y) { return near(at(x, y), {0, 0, 0}); };
  const auto white = [&](int x, int y) { return near(at(x, y), {255, 255, 255}); };
  const int cx = w / 2, cy = h / 2;
  EXPECT_TRUE(black(cx, cy)) << at(cx, cy);
  // From the centre outwards: the rectangle's edge, then the page's white up to its edge.
  int left = cx, top = cy;
  while (left > 0 && black(left - 1, cy)) --left;
  while (top > 0 && black(cx, top - 1)) --top;
  // Past the edge pixels the rectangle's border blends into the white.
  int page_left = left, page_top = top;
  while (page_left > left - 4 && page_left > 0 && !white(page_left - 1, cy)) --page_left;
  while (page_top > top - 4 && page_top > 0 && !white(cx, page_top - 1)) --page_top;
  while (page_left > 0 && white(page_left - 1, cy)) --page_left;
  while (page_top > 0 && white(cx, page_top - 1)) --page_top;
  stbi_image_free(data);
  const int margin_x = left - page_left, margin_y = top - page_top;
  EXPECT_GT(margin_x, 40);
  EXPECT_NEAR(margin_x, margin_y, 2) << margin_x << " " << margin_y;
  expect_clean_exit();
}

// An interface size given on the command line enlarges the window's contents: the tab
// strip, measured down the middle of the window from its top to the first change of
// colour, is half as tall again at 150 % as at 100 %.
TEST_F(Window, AnInterfaceSizeOf150PercentDrawsTheChromeHalfAsLargeAgain) {
  std::vector<int> strip;
  for (const std::string size : {"100", "150"}) {
    std::error_code ec;
    fs::remove(shot(), ec);
    start({"FOLIUM_RENDERER=gl", "FOLIUM_TEST_SCREENSHOT_AFTER=2"}, kQuire,
          {"--ui-scale", size + "%"});
    ASSERT_TRUE(wait_for_file(shot(), 40s)) << err();
    keep("ui-scale-" + size + ".png");
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(shot().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    const auto at = [&](int y) {
      const unsigned char* px = data + (static_cast<std::size_t>(y) * w + w / 2) * 3;
      return Pixel{px[0], px[1], px[2]};
    };
    const Pixel top = at(1);
    int y = 1;
    while (y < h / 2 && near(at(y), top)) ++y;
    stbi_image_free(data);
    strip.push_back(y);
    expect_clean_exit();
  }
  ASSERT_EQ(strip.size(), 2u);
  EXPECT_GT(strip[0], 20);
  EXPECT_NEAR(strip[1], 1.5 * strip[0], 2) << strip[0] << " " << strip[1];
}

}  // namespace

class Prompts : public Window {
 protected:
  std::size_t count_colour(Pixel want) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(shot().c_str(), &w, &h, &n, 3);
    if (data == nullptr) return 0;
    std::size_t found = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
      if (std::abs(data[3 * i] - want.r) <= 4 && std::abs(data[3 * i + 1] - want.g) <= 4 &&
          std::abs(data[3 * i + 2] - want.b) <= 4)
        ++found;
    }
    stbi_image_free(data);
    return found;
  }
  fs::path locked() {
    write_tiny_pdf(dir_ / "plain.pdf");
    const fs::path out = dir_ / "locked.pdf";
    auto r = folium_testing::run_tool({"qpdf", "--encrypt", "secret", "owner", "256", "--",
                                       (dir_ / "plain.pdf").string(), out.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return out;
  }
};

// The palette hangs 96 points below the top of the window, centred: Ctrl+K opens it over
// the grey of the central area and Escape takes it away again.
class Palette : public Prompts {};

TEST_F(Palette, CtrlKOpensItAndEscapeClosesIt) {
  start({"FOLIUM_RENDERER=gl"});
  const std::string id = window_id("^Quire$");
  ASSERT_FALSE(id.empty()) << err();
  ASSERT_TRUE(wait_for_file(shot())) << err();
  const int cx = std::atoi(window_size(id).c_str()) / 2;
  // Inside the frame's top margin, where nothing but its fill is painted.
  const int top = 96 + 4;
  const auto before = pixel(cx, top);
  ASSERT_TRUE(before);
  EXPECT_FALSE(near(before, {255, 255, 255})) << *before;
  command_output("xdotool windowfocus --sync " + id + " key --delay 1 ctrl+k");
  ASSERT_TRUE(screenshot_now()) << err();
  keep("quire-palette-light.png");
  EXPECT_TRUE(near(pixel(cx, top), {255, 255, 255})) << *pixel(cx, top);
  command_output("xdotool key --delay 1 Escape");
  ASSERT_TRUE(screenshot_now()) << err();
  EXPECT_TRUE(near(pixel(cx, top), *before)) << *pixel(cx, top);
  expect_clean_exit();
}

TEST_F(Prompts, ALockedFileAsksForItsPasswordAndEscapeLiftsTheDimming) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  start({"FOLIUM_RENDERER=gl"}, kQuire, {locked().string()});
  const std::string id = window_id("^Quire$");
  ASSERT_FALSE(id.empty()) << err();
  ASSERT_TRUE(wait_for_file(shot())) << err();
  keep("password-prompt.png");
  const auto dimmed = pixel(5, 5);
  ASSERT_TRUE(dimmed);
  command_output("xdotool mousemove --window " + id + " 5 5 key Escape");
  // A screenshot asked for at once may come from the frame that took the key, drawn
  // before the prompt closed: the window is given a few frames.
  std::optional<Pixel> plain;
  for (int i = 0; i < 20 && (!plain || *plain == *dimmed); ++i) {
    if (i > 0) std::this_thread::sleep_for(250ms);
    ASSERT_TRUE(screenshot_now()) << err();
    plain = pixel(5, 5);
    ASSERT_TRUE(plain);
  }
  keep("password-cancelled.png");
  // The backdrop is black at alpha 100 of 255: what lies under it keeps 155/255 of itself.
  for (auto [d, p] : {std::pair{dimmed->r, plain->r}, {dimmed->g, plain->g}, {dimmed->b, plain->b}})
    EXPECT_NEAR(d, p * 155.0 / 255.0, 3) << *dimmed << " " << *plain;
  expect_clean_exit();
}

// Holding the middle button and moving up 150 px pans the page with the pointer: the
// black run above the window's centre grows by about as much.
TEST_F(Prompts, AMiddleButtonDragMovesThePageWithThePointer) {
  write_box_pdf(dir_ / "box.pdf");
  start({"FOLIUM_RENDERER=gl", "FOLIUM_TEST_SCREENSHOT_AFTER=4"}, kQuire,
        {(dir_ / "box.pdf").string()});
  const std::string id = window_id("^box\\.pdf");
  ASSERT_FALSE(id.empty()) << err();
  ASSERT_TRUE(wait_for_file(shot(), 40s)) << err();
  ASSERT_TRUE(screenshot_until([&] { return centre_is_black(); })) << err();
  keep("pan-before.png");
  const auto run_above_centre = [&] {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(shot().c_str(), &w, &h, &n, 3);
    if (data == nullptr) return -1;
    const auto black = [&](int x, int y) {
      const unsigned char* px = data + (static_cast<std::size_t>(y) * w + x) * 3;
      return near(Pixel{px[0], px[1], px[2]}, {0, 0, 0});
    };
    int top = h / 2;
    while (top > 0 && black(w / 2, top - 1)) --top;
    stbi_image_free(data);
    return h / 2 - top;
  };
  const int before = run_above_centre();
  ASSERT_GT(before, 0);
  command_output("xdotool mousemove --window " + id + " 960 540 mousedown 2");
  for (int i = 1; i <= 10; ++i)
    command_output("xdotool mousemove --window " + id + " 960 " + std::to_string(540 - 15 * i) +
                   " sleep 0.05");
  command_output("xdotool mouseup 2");
  ASSERT_TRUE(screenshot_now()) << err();
  keep("pan-after.png");
  const int after = run_above_centre();
  EXPECT_GE(after - before, 100) << before << " " << after;
  expect_clean_exit();
}

TEST_F(Prompts, AWrongPasswordShowsTheRedLineAndTheRightOneOpensTheFile) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  start({"FOLIUM_RENDERER=gl"}, kQuire, {locked().string()});
  const std::string id = window_id("^Quire$");
  ASSERT_FALSE(id.empty()) << err();
  ASSERT_TRUE(wait_for_file(shot())) << err();
  EXPECT_EQ(count_colour({209, 59, 59}), 0u);
  command_output("xdotool mousemove --window " + id + " 5 5 type --delay 30 nope");
  command_output("xdotool key Return");
  // The password is tried away from the window's thread: on a loaded machine the red
  // line may come some frames later.
  bool red = false;
  for (int i = 0; i < 20 && !red; ++i) {
    ASSERT_TRUE(screenshot_now()) << err();
    // Antialiased text: a few pixels are the red itself, many more lean to it.
    red = count_colour({209, 59, 59}) > 0;
    if (!red) std::this_thread::sleep_for(250ms);
  }
  keep("password-wrong.png");
  EXPECT_TRUE(red) << err();
  command_output("xdotool type --delay 30 secret");
  ASSERT_TRUE(screenshot_now()) << err();
  keep("password-typed.png");
  command_output("xdotool key Return");
  EXPECT_EQ(window_title("^locked\\.pdf"), "locked.pdf \u2014 Quire") << err();
  ASSERT_TRUE(screenshot_now()) << err();
  keep("password-opened.png");
  expect_clean_exit();
}

// The undecorated window moves by a drag on an empty part of its tab strip: with no
// window manager under Xvfb the shell follows the pointer itself.
TEST_F(Window, ADragOnTheEmptyTabStripMovesTheWindow) {
  start({"FOLIUM_RENDERER=gl"});
  const std::string id = window_id("^Quire$");
  ASSERT_FALSE(id.empty()) << err();
  ASSERT_TRUE(wait_for_file(shot())) << err();
  keep("quire-chrome-light.png");
  const auto origin = [&] {
    const std::string info = command_output("xwininfo -id " + id);
    const auto at = [&](const std::string& key) {
      const auto p = info.find(key);
      return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + key.size());
    };
    return std::pair{at("Absolute upper-left X:"), at("Absolute upper-left Y:")};
  };
  const auto before = origin();
  // Between the Open button and the tool group lies only the strip.
  // The button stays down, the pointer moving on in small steps, until the window has
  // followed: a loaded machine may take several frames to start the move.
  command_output("xdotool mousemove --window " + id + " 700 19 mousedown 1");
  std::pair<int, int> after = before;
  for (int i = 0; i < 60 && (after.first <= before.first || after.second <= before.second); ++i) {
    command_output("xdotool mousemove_relative --sync 4 2");
    std::this_thread::sleep_for(100ms);
    after = origin();
  }
  command_output("xdotool mouseup 1");
  EXPECT_GT(after.first, before.first) << err();
  EXPECT_GT(after.second, before.second) << err();
  expect_clean_exit();
}

// A document's tab in the dark theme: the strip and the mode bar are drawn dark too.
TEST_F(Window, TheChromeShowsTheDocumentTabInTheDarkTheme) {
  fs::create_directories(storage().parent_path());
  fs::permissions(storage().parent_path(), fs::perms::owner_all);
  std::ofstream(storage()) << R"({"folium":"{\"theme\":\"Dark\",\"language\":\"en\"}"})";
  write_tiny_pdf(dir_ / "tiny.pdf");
  // The screenshot may be written before the window is found by its name: it is not
  // removed after the start, or the wait would be for one that never comes.
  start({"FOLIUM_RENDERER=gl"}, kQuire, {(dir_ / "tiny.pdf").string()});
  ASSERT_FALSE(window_id("^tiny\\.pdf").empty()) << err();
  ASSERT_TRUE(wait_for_file(shot())) << err();
  keep("quire-chrome-dark.png");
  EXPECT_TRUE(dark(pixel(700, 19))) << *pixel(700, 19);
  EXPECT_TRUE(dark(pixel(700, 60))) << *pixel(700, 60);
  expect_clean_exit();
}

namespace {

// Where the prompt probe saw a prompt's button (its log line "button <label> at x y w h"),
// waiting up to 15 s for it.
struct Seen {
  int x = -1, y = -1, w = 0, h = 0;
};

class ProbedPrompts : public Prompts {
 protected:
  // The buttons are found by their English labels.
  void SetUp() override {
    Prompts::SetUp();
    fs::create_directories(storage().parent_path());
    fs::permissions(storage().parent_path(), fs::perms::owner_all);
    std::ofstream(storage()) << R"({"folium":"{\"language\":\"en\"}"})";
  }
  std::optional<Seen> button(const std::string& label, std::size_t nth = 1) {
    const std::string key = "button " + label + " at ";
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string e = err();
      std::size_t at = std::string::npos;
      for (std::size_t i = 0, from = 0; i < nth; ++i, from = at + 1) {
        at = e.find(key, from);
        if (at == std::string::npos) break;
      }
      if (at != std::string::npos && e.find('\n', at) != std::string::npos) {
        Seen s;
        if (std::sscanf(e.c_str() + at + key.size(), "%d %d %d %d", &s.x, &s.y, &s.w, &s.h) == 4)
          return s;
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  void click(const std::string& id, const Seen& at) {
    command_output("xdotool mousemove --window " + id + " " + std::to_string(at.x) + " " +
                   std::to_string(at.y) + " click 1");
  }
  bool alive() { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  // The tiny document open in the prompt probe with one unsaved edit: its bytes before
  // the edit go to `before`, its window's id to `id`.
  void open_edited_tiny(std::string& before, std::string& id) {
    write_tiny_pdf(dir_ / "tiny.pdf");
    before = read_all(dir_ / "tiny.pdf");
    start({"FOLIUM_RENDERER=gl", "QUIRE_PROBE_EDIT=1"}, kPromptProbe,
          {(dir_ / "tiny.pdf").string()});
    id = window_id("^tiny\\.pdf");
    ASSERT_FALSE(id.empty()) << err();
    ASSERT_TRUE(logged({"edited"})) << err();
  }
};

// An unsaved edit turns SIGTERM into the save question; its buttons answer it with real
// clicks: Cancel keeps the window, Don't save leaves the file as it was.
TEST_F(ProbedPrompts, SigtermWithAnUnsavedEditAsksAndCancelOrDontSaveAnswer) {
  std::string before, id;
  ASSERT_NO_FATAL_FAILURE(open_edited_tiny(before, id));
  stop(SIGTERM);
  const auto save = button("Save"), cancel = button("Cancel"), dont = button("Don't save");
  ASSERT_TRUE(save && cancel && dont) << err();
  // Save is the rightmost, then Cancel, then Don't save.
  EXPECT_GT(save->x, cancel->x);
  EXPECT_GT(cancel->x, dont->x);
  ASSERT_TRUE(screenshot_now()) << err();
  keep("save-prompt.png");
  // The primary button's fill, above its label.
  EXPECT_TRUE(near(pixel(save->x, save->y - save->h / 2 + 3), {0x1B, 0x63, 0xE0}))
      << *pixel(save->x, save->y - save->h / 2 + 3);
  click(id, *cancel);
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(alive()) << err();
  EXPECT_FALSE(window_id("^tiny\\.pdf").empty());
  // Asked again, "Don't save" closes without writing.
  stop(SIGTERM);
  const auto dont_again = button("Don't save", 2);
  ASSERT_TRUE(dont_again) << err();
  click(id, *dont_again);
  EXPECT_EQ(wait_exit(), 0) << err();
  EXPECT_EQ(read_all(dir_ / "tiny.pdf"), before);
}

// "Save" writes the change as an update after the old bytes and then closes.
TEST_F(ProbedPrompts, SaveInTheQuestionAppendsAnUpdateAndCloses) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  std::string before, id;
  ASSERT_NO_FATAL_FAILURE(open_edited_tiny(before, id));
  stop(SIGTERM);
  const auto save = button("Save");
  ASSERT_TRUE(save) << err();
  click(id, *save);
  EXPECT_EQ(wait_exit(), 0) << err();
  const std::string after = read_all(dir_ / "tiny.pdf");
  EXPECT_GT(after.size(), before.size());
  EXPECT_TRUE(after.starts_with(before));
  auto check = folium_testing::run_tool({"qpdf", "--check", (dir_ / "tiny.pdf").string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_NE(after.find("Probe"), std::string::npos);
}

// A document's link asks first; Cancel opens nothing, and "Open link" hands the address,
// shell syntax and all, to the opener as one argument with no descriptor of ours.
TEST_F(ProbedPrompts, TheLinkPromptOpensTheAddressOnlyWhenAsked) {
  write_tiny_pdf(dir_ / "tiny.pdf");
  const fs::path bin = dir_ / "bin";
  fs::create_directory(bin);
  const fs::path out = dir_ / "opened";
  {
    std::ofstream s(bin / "xdg-open");
    // The listing comes last, from the process that replaces the shell, so that only
    // what the handler was given is open (and the listing's own hold on the folder).
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << out.string()
      << "'\nexec ls -l /proc/self/fd > '" << out.string() << ".fds'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string url = "https://e.com/?q=a b;$(touch " + (dir_ / "x").string() + ")";
  for (const bool open : {false, true}) {
    start({"FOLIUM_RENDERER=gl", "QUIRE_PROBE_LINK=" + url,
           "PATH=" + bin.string() + ":/usr/bin:/bin"},
          kPromptProbe, {(dir_ / "tiny.pdf").string()});
    const std::string id = window_id("^tiny\\.pdf");
    ASSERT_FALSE(id.empty()) << err();
    const auto go = button("Open link"), cancel = button("Cancel");
    ASSERT_TRUE(go && cancel) << err();
    // Cancel is the primary answer, on the right.
    EXPECT_GT(cancel->x, go->x);
    if (!open) {
      ASSERT_TRUE(screenshot_now()) << err();
      keep("link-prompt.png");
    }
    click(id, open ? *go : *cancel);
    if (open) {
      ASSERT_TRUE(wait_for_file(out.string() + ".fds")) << err();
      std::this_thread::sleep_for(200ms);
    } else {
      std::this_thread::sleep_for(1s);
      EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_TRUE(alive()) << err();
    expect_clean_exit();
  }
  EXPECT_EQ(read_all(out), "[" + url + "]");
  EXPECT_FALSE(fs::exists(dir_ / "x"));
  // Above the standard three only the listing's own descriptor is open.
  std::istringstream fds(read_all(out.string() + ".fds"));
  for (std::string line; std::getline(fds, line);) {
    const auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const auto name_at = line.rfind(' ', arrow - 1) + 1;
    const int fd = std::stoi(line.substr(name_at, arrow - name_at));
    if (fd > 2) {
      EXPECT_TRUE(line.substr(arrow + 4).starts_with("/proc/")) << line;
    }
  }
}

}  // namespace
