// The once-per-process scan of the installed font files, on a job.

#include "folium/ui/shared/installed_fonts.hpp"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "folium/engine/jobs.hpp"
#include "folium/engine/text_fonts.hpp"
#include "folium/ui/shared/waker.hpp"

namespace folium_ui {

namespace fs = std::filesystem;

namespace text_fonts {

namespace {
// Built on first use, so the lock is ready however early in the process it is asked for.
std::mutex& discover_mutex() {
  static std::mutex m;
  return m;
}
// The engine's bounded scan, until something else is installed.
Discover& discover_slot() {
  static Discover d = [](const std::vector<fs::path>& folders) {
    std::vector<FontFile> out;
    for (auto& f : folium_engine::text_fonts::discover(folders)) out.push_back({std::move(f.path), std::move(f.family)});
    return out;
  };
  return d;
}
}  // namespace

// Folders are listed without testing that they exist. XDG_DATA_HOME, when set and not empty, takes
// the place of ~/.local/share, while ~/.fonts is added whenever HOME is set.
std::vector<fs::path> installed_directories() {
  std::vector<fs::path> out{"/usr/share/fonts", "/usr/local/share/fonts"};
  const char* home = std::getenv("HOME");
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && *data != '\0')
    out.push_back(fs::path(data) / "fonts");
  else if (home != nullptr && *home != '\0')
    out.push_back(fs::path(home) / ".local/share/fonts");
  if (home != nullptr && *home != '\0') out.push_back(fs::path(home) / ".fonts");
  return out;
}

// Reaches only scans submitted later, since each submission takes its own copy of the function.
void set_discover(Discover discover) {
  std::lock_guard lock(discover_mutex());
  discover_slot() = std::move(discover);
}

}  // namespace text_fonts

namespace files {

namespace {
// Counts the jobs accepted by the queue, not the calls made or the scans finished.
std::atomic<std::size_t> scans{0};
}

std::size_t font_scans_started() { return scans.load(); }

// Returns the shared slot at once; its fonts stay unset until the job fills them in. The static
// lock makes callers take turns, so two of them cannot both submit a scan. With a null ctx nothing
// is woken at the end.
std::shared_ptr<FontSlot> installed_font_files(folium_engine::jobs::Jobs& jobs,
                                               loom_ui::gui::Context* ctx) {
  static std::mutex once;
  static std::shared_ptr<FontSlot> slot;
  static folium_engine::jobs::Result<bool> scan;
  std::lock_guard lock(once);
  if (!slot) slot = std::make_shared<FontSlot>();
  {
    // Held for this block only, as the job needs the same mutex to deliver its list.
    std::lock_guard l(slot->mutex);
    if (slot->fonts) return slot;
  }
  // Submitted and not dropped unrun: the list is on its way.
  if (scan.valid() && !(scan.ended() && scan.failed())) return slot;
  std::shared_ptr<Waker> waker = ctx ? context_waker(*ctx) : nullptr;
  text_fonts::Discover discover;
  {
    std::lock_guard d(text_fonts::discover_mutex());
    discover = text_fonts::discover_slot();
  }
  auto submitted = jobs.submit(
      "document-font-discovery",
      [shared = slot, discover = std::move(discover)](const folium_engine::jobs::Token&) {
        // The scan runs before the lock is taken, so a reader of the slot waits only for the move
        // below.
        std::vector<text_fonts::FontFile> found;
        if (discover) found = discover(text_fonts::installed_directories());
        std::lock_guard l(shared->mutex);
        shared->fonts = std::move(found);
        return true;
      },
      [waker] {
        if (waker) waker->wake();
      });
  if (submitted) {
    scan = std::move(*submitted);
    ++scans;
  } else {
    // An empty list counts as an answer: later calls return at the first check and submit nothing
    // more.
    std::lock_guard l(slot->mutex);
    slot->fonts.emplace();  // never a panel that waits for ever
  }
  return slot;
}

}  // namespace files

}  // namespace folium_ui
