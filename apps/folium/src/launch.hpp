#pragma once
// The command line: what to open, the options to apply later, and the flags that steer
// the start-up.

#include <atomic>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace folium {

namespace single_instance {
struct Inbox;
}

// What the start-up hands to the application: paths to open (absolute once
// `make_paths_absolute` ran), (name, value) options in command-line order, the control
// file's path, the flag the application sets when it exists, the single-instance inbox
// when this process serves, and whether the images go to the create-from-images flow.
struct Launch {
  std::vector<std::string> paths;
  std::vector<std::pair<std::string, std::string>> options;
  std::optional<std::string> control_path;
  std::shared_ptr<std::atomic<bool>> created = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<single_instance::Inbox> instance_inbox;
  bool create_images = false;
};

struct CommandLine {
  Launch launch;
  bool new_window = false;
  bool version = false;  // "--version" was met: print the version and stop
};

// Linux file names are bytes, so paths keep whatever bytes they hold; option names and
// values are text that the settings keep, so they must be UTF-8.
enum class CommandLineError { OptionNotText };
struct CommandLineFailure {
  CommandLineError error;
  std::size_t argument;  // 1-based position on the command line
};
std::string error_message(const CommandLineFailure& failure);

// Reads the arguments after the program name, left to right.
std::expected<CommandLine, CommandLineFailure> parse_command_line(
    const std::vector<std::string>& args);

// The path a "file://" URL names (empty host or "localhost", percent-decoded); none
// when the argument is not such a URL or decodes to something no file can be named.
std::optional<std::string> file_url_path(std::string_view url);

// `path` made absolute against `cwd`, with "." segments and repeated slashes removed;
// ".." stays, because folding it could step out of a symbolic link differently from
// the system. The empty text and a "file://" URL that named another host are kept
// as given.
std::string make_absolute(const std::string& path, const std::filesystem::path& cwd);

// Whether this start only hands its paths to a running instance.
bool hands_over(const CommandLine& command_line);

}  // namespace folium
