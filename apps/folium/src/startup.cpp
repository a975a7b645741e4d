#include "startup.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app_logger.hpp"
#include "folium/platform/folders.hpp"
#include "folium/platform/memory.hpp"
#include "folium/platform/log.hpp"
#include "folium/platform/portable.hpp"
#include "folium/cos/utf8.hpp"

namespace folium {

namespace fs = std::filesystem;
namespace plog = folium_platform::log;

namespace {

constexpr const char* kAppName = "Quire";
constexpr const char* kFormerName = "Stampwell";

void write_stderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

[[noreturn]] void on_terminate() {
  std::string what = "terminate called without an active exception";
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
      what = "an exception of unknown type";
    }
  }
  report_internal_error(what);
  std::abort();
}

}  // namespace

void install_fatal_error_handler() { std::set_terminate(on_terminate); }

void report_internal_error(const std::string& description) {
  std::string text = "internal error: " + description;
  if (plog::enabled(plog::Level::Error, kLogTarget)) {
    plog::error(kLogTarget, text);
  } else {
    write_stderr("folium: " + text + "\n");
  }
}

std::optional<fs::path> storage_folder(const std::string& app_name) {
  auto roaming = folium_platform::roaming_data_dir();
  if (!roaming) return std::nullopt;
  return *roaming / app_name / "data";
}

void migrate_folder(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // A link to a folder does not count: moving it would move the link, not the data.
  if (fs::symlink_status(from, ec).type() != fs::file_type::directory) return;
  if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) return;
  (void)folium_platform::create_missing_dirs(to.parent_path());  // a failure shows in the rename
  fs::rename(from, to, ec);
  if (ec) {
    plog::warn(kLogTarget, "moving " + from.string() + " to " + to.string() + ": " + ec.message());
  } else {
    plog::info(kLogTarget, "moved " + from.string() + " to " + to.string());
  }
}

int main(const std::vector<std::string>& args, WindowShell& shell) {
  // A reader that went away (a closed pipe on standard error) must not end the
  // program: failed writes to standard error are ignored instead.
  std::signal(SIGPIPE, SIG_IGN);
  folium_platform::keep_working_memory();
  logging::Filter filter = logging::parse_filter(logging::filter_text(std::getenv("FOLIUM_LOG")));
  logging::AppLogger* logger = logging::install(std::move(filter));
  install_fatal_error_handler();

  auto parsed = parse_command_line(args);
  if (!parsed) {
    write_stderr("Error: " + error_message(parsed.error()) + "\n");
    return 1;
  }
  CommandLine command_line = std::move(*parsed);
  if (command_line.version) {
    std::fputs("Quire 0.7.1\n", stdout);
    std::fflush(stdout);
    return 0;
  }

  const auto& portable = folium_platform::portable::current();
  if (!portable.data_folder) {
    if (auto from = storage_folder(kFormerName), to = storage_folder(kAppName); from && to)
      migrate_folder(*from, *to);
    if (auto local = folium_platform::local_data_dir())
      migrate_folder(*local / kFormerName, *local / "Folium");
  }
  std::optional<fs::path> settings_folder =
      portable.data_folder ? portable.data_folder : storage_folder(kAppName);

  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (!ec) {
    for (auto& path : command_line.launch.paths) path = make_absolute(path, cwd);
  }

  bool hand_over = hands_over(command_line);
  if (hand_over) {
    for (const auto& path : command_line.launch.paths) {
      if (!folium_cos::utf8::valid_utf8(path)) {
        // The request is JSON text; a name that is not UTF-8 cannot travel in it intact.
        plog::info("folium::single_instance",
                   "a path is not UTF-8 text, so this start opens its own window");
        hand_over = false;
        break;
      }
    }
  }

  std::optional<fs::path> socket_path;
  if (auto folder = single_instance::instance_folder()) {
    socket_path = *folder / single_instance::socket_name(folium_platform::session_tag(),
                                                         portable.data_folder.has_value());
  }
  // The listener for later starts serves as long as the process runs and is stopped and
  // joined at its exit; the window's own long work runs on the application's service.
  static folium_engine::jobs::Jobs listeners(1);
  auto election =
      single_instance::elect(socket_path, command_line.launch.paths, hand_over, listeners);
  if (election.outcome == single_instance::Outcome::HandedOver) return 0;

  // Only a start that keeps running opens (and so rotates) the log files: a start that
  // handed its paths over must leave the running instance's files alone.
  if (logger != nullptr && settings_folder) logger->open_file(*settings_folder / "logs");

  StartupState state;
  state.launch = std::move(command_line.launch);
  if (election.server) state.launch.instance_inbox = election.server->inbox();
  state.server = std::move(election.server);
  state.settings_folder = settings_folder;
  state.portable = &portable;
  auto result = shell.run(std::move(state));
  if (!result) {
    write_stderr("Error: " + result.error().diagnostic + "\n");
    return 1;
  }
  return 0;
}

}  // namespace folium
