#pragma once
// The few things every developer probe does: a failure said on standard error, a file read
// whole, and an output file written through a temporary file beside it, so that a run that
// fails halfway leaves the target as it was (a test never reads half of one).

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_probe {

// Writes `message` and a line end to standard error; gives the exit status of a failure, 1.
int fail(std::string_view message);

// The bytes of the file at `path`; nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_bytes(const std::string& path);
// The same bytes as a buffer, for a session to open.
std::optional<folium_cos::bytes::Buffer> read_buffer(const std::string& path);
// Why a probe could not open a PDF: the file could not be read, or the object layer refused
// it (its own error kept whole).
enum class OpenFailureKind : std::uint8_t { Unreadable, Refused };
inline constexpr folium_feature::Templates<OpenFailureKind, 2> kOpenFailureTemplates{{
    {OpenFailureKind::Unreadable, "cannot read {path}"},
    {OpenFailureKind::Refused, "{reason}"},
}};
static_assert(folium_feature::in_kind_order(kOpenFailureTemplates));

class OpenFailure
    : public folium_feature::ErrorBase<OpenFailure, OpenFailureKind, kOpenFailureTemplates> {
 public:
  static OpenFailure unreadable(std::string path) {
    OpenFailure e(Kind::Unreadable);
    e.path_ = std::move(path);
    return e;
  }
  static OpenFailure refused(folium_cos::CosError error) {
    OpenFailure e(Kind::Refused);
    e.cos_ = std::move(error);
    return e;
  }
  folium_feature::Args args(folium_feature::Translate translate) const {
    if (kind() == Kind::Unreadable) return {{"path", folium_feature::data(path_)}};
    return {{"reason", folium_feature::said(cos_, translate)}};
  }
  friend bool operator==(const OpenFailure&, const OpenFailure&) = default;

 private:
  using ErrorBase::ErrorBase;
  std::string path_;
  std::optional<folium_cos::CosError> cos_;
};

// The PDF at `path` as the object layer opens it, or why not.
std::expected<folium_cos::document::Document, OpenFailure> open_document(const std::string& path);

// Writes `bytes` to `path` through a temporary file renamed over it; 0, or the exit status
// of `fail` with "cannot write PATH: why".
int write_out(const std::string& path, std::span<const std::uint8_t> bytes);
int write_out(const std::string& path, std::string_view bytes);

// The whole of `text` as a number of type T, read as `std::from_chars` reads it; nothing when
// any of it is not the number.
template <class T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The words of a command line after the program's name, the command's name first.
using Words = std::vector<std::string>;

// One command of a probe: its name, how many words it takes after its name (at least, at
// most) and what runs it, given all the words, its name first.
struct Command {
  std::string_view name;
  std::size_t least = 0;
  std::size_t most = 0;
  std::function<int(const Words&)> run;
};
inline constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max();

// The exit status of a wrong command line, for the probes whose tests tell one from a failed
// run (1).
inline constexpr int kWrongCommandLine = 2;

// Writes `usage` to standard error; gives `kWrongCommandLine`.
int wrong_command_line(std::string_view usage);

// Runs the first of `commands` whose name and count of words fit the command line, and
// gives its exit status; when none fits, `usage` on standard error and `usage_status`.
int run_command(int argc, char** argv, std::span<const Command> commands, std::string_view usage,
                int usage_status = 1);

// The words of a command after its name.
Words after_name(const Words& words);

// Writes `text` to standard output and flushes it; 0, or 1 when it could not be written.
int print(std::string_view text);

}  // namespace folium_probe
