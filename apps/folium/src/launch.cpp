#include "launch.hpp"

#include "folium/cos/syntax.hpp"
#include "folium/cos/utf8.hpp"

namespace folium {

std::string error_message(const CommandLineFailure& failure) {
  switch (failure.error) {
    case CommandLineError::OptionNotText:
      return "argument " + std::to_string(failure.argument) +
             " is an option name or value that is not UTF-8 text";
  }
  return "unknown command-line error";
}

std::optional<std::string> file_url_path(std::string_view url) {
  constexpr std::string_view kPrefix = "file://";
  if (!url.starts_with(kPrefix)) return std::nullopt;
  std::string_view rest = url.substr(kPrefix.size());
  if (rest.starts_with("localhost")) rest.remove_prefix(9);
  // Another host, or no path at all: not a local file.
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  std::string out;
  out.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // Both digits must lie inside the text, so a cut-off or malformed escape is copied literally.
    // "%20" gives 2 * 16 + 0 = 32, a space, and the index skips the two digits.
    if (rest[i] == '%' && i + 2 < rest.size()) {
      int hi = folium_cos::syntax::hex_value(rest[i + 1]),
          lo = folium_cos::syntax::hex_value(rest[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(rest[i]);
  }
  // A NUL cannot be part of a file name.
  if (out.find('\0') != std::string::npos) return std::nullopt;
  return out;
}

std::expected<CommandLine, CommandLineFailure> parse_command_line(
    const std::vector<std::string>& args) {
  CommandLine cl;
  auto text_at = [&](std::size_t i) -> std::expected<void, CommandLineFailure> {
    if (!folium_cos::utf8::valid_utf8(args[i]))
      return std::unexpected(CommandLineFailure{CommandLineError::OptionNotText, i + 1});
    return {};
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--create-images") {
      cl.launch.create_images = true;
    } else if (arg == "--new-window") {
      cl.new_window = true;
    } else if (arg == "--version") {
      // Later arguments are not read, so a malformed one there cannot fail the call.
      cl.version = true;
      return cl;
    } else if (arg == "--control") {
      // The next argument is taken whatever it looks like; a final "--control" clears a path set
      // earlier.
      if (i + 1 < args.size()) {
        cl.launch.control_path = args[++i];
      } else {
        cl.launch.control_path.reset();
      }
    } else if (arg.starts_with("--")) {
      if (auto ok = text_at(i); !ok) return std::unexpected(ok.error());
      std::string_view name(arg);
      while (name.starts_with("--")) name.remove_prefix(2);
      std::string value;
      // A value may itself start with dashes: "--a --b c" gives option "a" the value "--b" and
      // leaves "c" as a path. A last option gets an empty value.
      if (i + 1 < args.size()) {
        if (auto ok = text_at(i + 1); !ok) return std::unexpected(ok.error());
        value = args[++i];
      }
      cl.launch.options.emplace_back(std::string(name), std::move(value));
    } else if (arg.size() >= 7 && arg.starts_with("file://")) {
      cl.launch.paths.push_back(file_url_path(arg).value_or(arg));
    } else {
      cl.launch.paths.push_back(arg);
    }
  }
  return cl;
}

std::string make_absolute(const std::string& path, const std::filesystem::path& cwd) {
  // A URL that names another host stays exactly as typed.
  if (path.empty() || path.starts_with("file://")) return path;
  std::string joined = path.front() == '/' ? path : cwd.native() + "/" + path;
  std::string out;
  out.reserve(joined.size());
  std::size_t i = 0;
  while (i < joined.size()) {
    std::size_t slash = joined.find('/', i);
    std::size_t end = slash == std::string::npos ? joined.size() : slash;
    std::string_view segment(joined.data() + i, end - i);
    if (!segment.empty() && segment != ".") {
      out += '/';
      out += segment;
    }
    // Steps past the slash; after the last segment this exceeds the size and ends the loop.
    i = end + 1;
  }
  // Every segment was dropped, as for "/" or "/.", so the root remains.
  if (out.empty()) out.push_back('/');
  // A final slash says "a folder"; keep it.
  if (joined.back() == '/' && out.back() != '/') out += '/';
  return out;
}

bool hands_over(const CommandLine& cl) {
  return !cl.launch.paths.empty() && !cl.new_window && cl.launch.options.empty() &&
         !cl.launch.control_path && !cl.launch.create_images;
}

}  // namespace folium
