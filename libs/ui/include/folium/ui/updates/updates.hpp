#pragma once
// The update check as the interface sees it: the release record, the state of the
// check, the version reader, starting a check on a worker thread, collecting its one
// result without waiting, and the dialog that shows it.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "folium/ui/mailbox.hpp"
#include "folium/ui/updates/update_error.hpp"
#include "folium/ui/shared/waker.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/ui/version.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::updates {

// The program's own version, compared with the release's tag.
inline constexpr std::string_view kCurrentVersion = kProgramVersion;

struct Release {
  std::string tag;  // as the service gives it, 1 to 64 bytes
  std::string url;  // the release's web page
  friend bool operator==(const Release&, const Release&) = default;
};

// One check's result: the release or why there is none.
using CheckResult = std::expected<Release, UpdateError>;
// The update function; callable from any thread.
using Source = std::function<CheckResult()>;

// The one-result hand-over between the worker and the frame logic.
using Channel = Mailbox<CheckResult>;

// The frame's waker, by the name the update check's callers knew it.
using folium_ui::Waker;
using folium_ui::context_waker;

struct Idle {};
struct Checking {
  std::shared_ptr<Channel> channel;
};
struct Done {
  CheckResult result;
};
using Updates = std::variant<Idle, Checking, Done>;

// The fields of the application that the check and the dialog work on. The owner shuts
// the waker down before the context it wakes goes away; a worker still running then
// finishes without touching anything but its channel.
struct UpdateFields {
  std::shared_ptr<const Source> update_source;
  Updates updates = Idle{};
  bool show_updates = false;
  std::shared_ptr<Waker> waker;
  // Opens an address in the web browser (the application's `open_url`).
  std::function<void(const std::string&)> open_url;
};

// The project's release page, the fallback page and the prefix a release page must have.
std::string_view release_page();

// (major, minor, patch) of a version text; none when it cannot be read.
std::optional<std::array<std::uint64_t, 3>> parse(std::string_view version);
// Whether `tag` reads as a version above `current`.
bool is_newer(std::string_view tag, std::string_view current = kCurrentVersion);
// The tag as shown: leading "v"/"V" removed, control and bidi-format characters dropped.
std::string shown_version(std::string_view tag);

// Opens the dialog and starts a check on `jobs` unless one is running; without an update
// function it opens the release page instead.
void check_for_updates(UpdateFields& app, folium_engine::jobs::Jobs& jobs);
// Once per frame: takes the worker's result when it is there, never waiting.
void poll(UpdateFields& app);
// The update dialog, while `show_updates` is set.
void dialog(UpdateFields& app, loom_ui::gui::Ui& ui);

}  // namespace folium_ui::updates
