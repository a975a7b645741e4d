// Showing a tab's file in the file manager.

#include "folium/ui/documents/reveal.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "folium/platform/gio.hpp"
#include "folium/ui/documents/revealer.hpp"
#include <mutex>
#include "folium/engine/jobs.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/shared/waker.hpp"
#include "folium/ui/i18n/describe.hpp"

// Handed to posix_spawnp so that the opener inherits this process's environment, such as the
// display and session variables it needs.
extern char** environ;

namespace folium_ui {

namespace fs = std::filesystem;

namespace tab_context {

namespace {

// Bounds the wait for the file manager's answer; when it runs out the call counts as failed and
// reveal_via goes on to the opener.
constexpr int kBusTimeoutMs = 5000;

// False when the file manager could not be asked, GIO itself not loaded included.
bool show_items_over_bus(const std::string& path) {
  const folium_platform::gio::Library* loaded = folium_platform::gio::library();
  if (loaded == nullptr) return false;
  const folium_platform::gio::Library& gio = *loaded;
  GError* error = nullptr;
  GDBusConnection* bus = gio.bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    if (error) gio.error_free(error);
    return false;
  }
  // Gives null for a path that is not absolute; Revealer::reveal passes an absolute one.
  gchar* uri = gio.filename_to_uri(path.c_str(), nullptr, nullptr);
  bool shown = false;
  if (uri != nullptr) {
    GVariantBuilder items;
    gio.variant_builder_init(&items, gio.variant_type("as"));
    gio.variant_builder_add(&items, "s", uri);
    // The builder and the new variant are both consumed by this call, so only the reply, the error
    // and the URI are released below.
    GVariant* reply = gio.dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", gio.variant_new("(ass)", &items, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
    if (reply != nullptr) {
      shown = true;
      gio.variant_unref(reply);
    }
    if (error) gio.error_free(error);
    gio.free(uri);
  }
  gio.object_unref(bus);
  return shown;
}

// No shell is involved, so spaces and quotes in a path need no escaping. `argv` must not be empty
// and must outlive the call, as `args` only points into its strings.
bool run_opener(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // Waiting reaps the child and gives its exit code; death by a signal counts as failure.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// The opener gets the folder, because xdg-open on the file itself would open the document:
// "/a/b.pdf" gives "/a", a bare "b.pdf" gives ".".
std::vector<std::string> opener_argv(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return {"xdg-open", folder.empty() ? std::string(".") : folder.string()};
}

std::expected<void, RevealError> reveal_via(const std::string& path) {
  if (show_items_over_bus(path)) return {};
  if (run_opener(opener_argv(path))) return {};
  return std::unexpected(RevealError::of(RevealError::Kind::NotShown));
}

}  // namespace tab_context

// Checks the path on the caller's thread, then leaves the slow part to a job whose answer
// poll_reveal collects from reveal_slot. A second reveal replaces the slot, so only the later
// answer is reported.
void Revealer::reveal(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::u8path(path), ec);
  if (ec) {
    notices_.notify(tab_context::kRevealFailed);
    return;
  }
  // A missing file gives false with no error; `ec` is set when the check itself fails, such as for
  // lack of permission.
  const bool exists = fs::exists(absolute, ec);
  if (ec) {
    notices_.notify(tab_context::kRevealFailed);
    return;
  }
  if (!exists) {
    notices_.notify("The file no longer exists");
    return;
  }
  auto spawner = reveal_spawner ? reveal_spawner
                                : [](const std::string& p) { return tab_context::reveal_via(p); };
  auto started = jobs_.jobs().submit(
      "folium-reveal", [spawner = std::move(spawner), target = absolute.string()](
                           const folium_engine::jobs::Token&) { return spawner(target); });
  if (!started) {
    notices_.notify(tab_context::kRevealFailed);  // no thread for the file manager
    return;
  }
  reveal_slot = std::move(*started);
}

void Revealer::poll_reveal() {
  if (!reveal_slot) return;
  auto answer = reveal_slot->try_take();
  // A job that broke gives no answer: the reveal failed.
  if (!answer && reveal_slot->ended())
    answer = std::unexpected(tab_context::RevealError::of(tab_context::RevealError::Kind::NotShown));
  // Still running: the repaint asked for here gives a later poll the chance to collect the answer.
  if (!answer) {
    notices_.repaint_after(0.1);
    return;
  }
  reveal_slot.reset();
  // Success says nothing, as the file manager's window is the answer.
  if (!*answer) notices_.notify_error(answer->error());
}

}  // namespace folium_ui
