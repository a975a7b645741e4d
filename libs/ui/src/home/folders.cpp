// Pinned folders: pinning and unpinning, the scan on the "folium-folders" worker and its
// hand-back to the UI thread, one folder's listing, and the texts that name and locate a
// folder. Folder paths are POSIX paths; file times are kept on the Windows file-time
// scale, which the relative-time texts count in.

#include "folium/ui/home/folders.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <vector>

#include <mutex>

#include "folium/cos/utf8.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/ui/home/folder_records.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

namespace folders_ui {

namespace {

using folium_cos::utf8::next_utf8;

// Counts decoding steps rather than bytes, and a malformed sequence is counted too because ok is
// ignored. The limits in clean and cloud_drive are in this unit.
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    bool ok = true;
    (void)next_utf8(text, i, ok);
    ++n;
  }
  return n;
}

// The first `n` characters of `text`.
std::string first_characters(std::string_view text, std::size_t n) {
  // The cut falls where a decoding step ended, so it does not split a well-formed character. A
  // text shorter than n comes back whole.
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < text.size(); ++k) {
    bool ok = true;
    (void)next_utf8(text, i, ok);
  }
  return std::string(text.substr(0, i));
}

// Returns a view into the given text, without copying. Malformed bytes count as content and stop
// the trimming at either end.
std::string_view trim_white_space(std::string_view text) {
  // From the front: whole characters while they are white space.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    bool ok = true;
    const char32_t c = next_utf8(text, next, ok);
    if (!ok || !folium_cos::utf8::is_white_space(c)) break;
    start = next;
  }
  text.remove_prefix(start);
  // From the back: find the start of the last character each time.
  while (!text.empty()) {
    // Steps back over continuation bytes, whose top bits are 10, to the lead byte. For the three
    // bytes E3 80 80 of an ideographic space it goes back from the last to the first.
    std::size_t begin = text.size() - 1;
    while (begin > 0 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    std::size_t at = begin;
    bool ok = true;
    const char32_t c = next_utf8(text, at, ok);
    // The decoded character must end exactly at the end of the text; otherwise the bytes there do
    // not form one character and trimming stops.
    if (!ok || at != text.size() || !folium_cos::utf8::is_white_space(c)) break;
    text.remove_suffix(text.size() - begin);
  }
  return text;
}

// The named components of a path ("" and "." dropped).
std::vector<std::string_view> components(std::string_view path) {
  // The parts are views into the path and must not outlive it. "/a//b/./c/" gives a, b and c,
  // while ".." is kept as a part and not resolved.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i <= path.size()) {
    // Without a further slash, find gives npos and the minimum turns it into the path's end; i
    // then passes the size and the loop stops.
    const std::size_t end = std::min(path.find('/', i), path.size());
    const std::string_view part = path.substr(i, end - i);
    if (!part.empty() && part != ".") out.push_back(part);
    i = end + 1;
  }
  return out;
}

std::string joined(const std::vector<std::string_view>& parts, std::size_t from,
                   std::string_view separator) {
  std::string out;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (i > from) out += separator;
    out += folium_cos::utf8::lossy_utf8(parts[i]);
  }
  return out;
}

// Compares ASCII letters without regard to case: "A.PDF" passes and "a.pdf.txt" does not. A name
// whose only dot comes first, as ".pdf", has no extension here.
bool is_pdf_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  if (ext.size() != 3) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(ext[0]) == 'p' && lower(ext[1]) == 'd' && lower(ext[2]) == 'f';
}

}  // namespace

// Gives the form in which pins are stored and compared: " /a/b// " becomes "/a/b". Symbolic links
// and ".." are not resolved, so two spellings of one folder can count as different.
std::optional<std::string> clean(std::string_view folder) {
  const std::string_view t = trim_white_space(folder);
  // A zero byte is refused because the path later goes to opendir as a C string, which would end
  // there.
  if (t.empty() || characters(t) > 4096 || t.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::string_view kept = t;
  while (!kept.empty() && kept.back() == '/') kept.remove_suffix(1);
  // Separators alone ("/") stay as they are: the root.
  if (kept.empty()) kept = t;
  // Only absolute paths are taken. The text cannot be empty at this point, so front is valid.
  if (kept.front() != '/') return std::nullopt;
  return std::string(kept);
}

// Runs on the worker and touches no shared state: it builds a listing of its own and returns it. A
// folder that cannot be opened gives an unavailable listing without files, which differs from an
// empty folder.
FolderListing list(std::string_view folder) {
  FolderListing out;
  out.folder = std::string(folder);
  DIR* dir = opendir(out.folder.c_str());
  if (dir == nullptr) {
    out.unavailable = true;
    return out;
  }
  std::size_t examined = 0;
  while (examined < kMaxEntries) {
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string_view raw = entry->d_name;
    // The folder itself and its parent are no entries of it.
    if (raw == "." || raw == "..") continue;
    // Counted before the name is filtered, so the limit bounds the work in a huge folder and not
    // just the number of PDFs. Entries after the limit are not looked at.
    ++examined;
    if (raw.starts_with('.') || !is_pdf_name(raw)) continue;
    std::string path = out.folder == "/" ? "/" + std::string(raw) : out.folder + "/" + std::string(raw);
    struct stat info {};
    // lstat: a symbolic link is skipped, never followed.
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    FolderFile file;
    file.name = folium_cos::utf8::lossy_utf8(raw);
    file.path = folium_cos::utf8::lossy_utf8(path);
    file.size = static_cast<std::uint64_t>(info.st_size);
    file.modified = file_time(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    out.files.push_back(std::move(file));
  }
  closedir(dir);
  // Files with a time come first, newest at the top, and equal times go by name. Files without a
  // time follow, by name. Sorting before the cut below makes the newest ones stay.
  std::ranges::stable_sort(out.files, [](const FolderFile& a, const FolderFile& b) {
    if (a.modified.has_value() != b.modified.has_value()) return a.modified.has_value();
    if (a.modified && *a.modified != *b.modified) return *a.modified > *b.modified;
    return a.name < b.name;
  });
  // Taken before the cut, so the total can be larger than the number of files kept.
  out.total = out.files.size();
  if (out.files.size() > kMaxFiles) out.files.resize(kMaxFiles);
  return out;
}

// A path without named parts, such as "/", or one ending in ".." has no useful last name, so the
// whole path is shown.
std::string folder_name(std::string_view path) {
  const auto parts = components(path);
  if (parts.empty() || parts.back() == "..") return folium_cos::utf8::lossy_utf8(path);
  return folium_cos::utf8::lossy_utf8(parts.back());
}

// Describes the folder's parent. With the home /Users/ana, /Users/ana/Docs/Tax gives "Docs",
// /Users/ana/Docs gives "~" and /srv/data/x gives "/srv/data".
std::string location_in(std::string_view path, const std::optional<std::string>& home) {
  auto parent = components(path);
  const bool absolute = path.starts_with('/');
  if (!parent.empty()) parent.pop_back();
  const std::string parent_text =
      parent.empty() && !absolute ? folium_cos::utf8::lossy_utf8(path)
                                  : (absolute ? "/" : "") + joined(parent, 0, "/");
  if (!home || !absolute || !home->starts_with('/')) return parent_text;
  const auto base = components(*home);
  // Compared part by part and not as text, so /Users/anabel is not taken to lie inside /Users/ana.
  if (parent.size() < base.size() || !std::equal(base.begin(), base.end(), parent.begin()))
    return parent_text;
  std::vector<std::string_view> parts(parent.begin() + static_cast<std::ptrdiff_t>(base.size()),
                                      parent.end());
  if (parts.empty()) return "~";
  std::optional<std::string> label;
  std::size_t consumed = 0;
  // The size test guards parts[2]. The three parts that a cloud label replaces are then skipped
  // through consumed, and what is left follows the label.
  if (parts.size() > 2 && parts[0] == "Library") {
    if (parts[1] == "CloudStorage") {
      label = cloud_drive(parts[2]);
      consumed = 3;
    } else if (parts[1] == "Mobile Documents" && parts[2] == "com~apple~CloudDocs") {
      label = "iCloud Drive";
      consumed = 3;
    }
  }
  const std::string rest = joined(parts, consumed, " \u203a ");
  if (!label) return rest;
  if (rest.empty()) return *label;
  return *label + " \u203a " + rest;
}

// Splits the name at its first dash into provider and account. "OneDrive-Personal" gives "OneDrive
// · Personal", and a name without a dash gives the provider alone.
std::string cloud_drive(std::string_view name) {
  const std::size_t dash = name.find('-');
  std::string provider(dash == std::string_view::npos ? name : name.substr(0, dash));
  std::string_view account = dash == std::string_view::npos ? std::string_view{} : name.substr(dash + 1);
  if (provider == "GoogleDrive") {
    provider = "Google Drive";
  } else if (provider == "OneDrive" && account.starts_with("SharedLibraries-")) {
    provider = "SharePoint";
    // The prefix has to go before the account is cut at its next dash, or that cut would leave
    // "SharedLibraries" as the account. "OneDrive-SharedLibraries-Sales" gives "SharePoint ·
    // Sales".
    account.remove_prefix(std::string_view("SharedLibraries-").size());
  }
  if (const std::size_t cut = account.find('-'); cut != std::string_view::npos)
    account = account.substr(0, cut);
  std::string shown = folium_cos::utf8::lossy_utf8(account);
  // 31 characters and the ellipsis make 32, so a shortened account is no longer than the longest
  // one shown whole.
  if (characters(shown) > 32) shown = first_characters(shown, 31) + "\u2026";
  provider = folium_cos::utf8::lossy_utf8(provider);
  if (shown.empty()) return provider;
  return provider + " \u00b7 " + shown;
}

}  // namespace folders_ui

// ---- The pins ----

PinnedFolders::PinnedFolders(services::Services& services)
    : notices_(services.notices), jobs_(services.jobs), dialogs_(services.dialogs) {
  // The scans run on the jobs service.
  state.start = [&jobs = jobs_](std::function<void()> body) {
    // The result tells whether the job was accepted, not whether it has finished; refresh sets
    // pending only on true.
    return jobs.jobs()
        .submit("folium-folders",
                [body = std::move(body)](const folium_engine::jobs::Token&) {
                  body();
                  return true;
                })
        .has_value();
  };
}

void PinnedFolders::pin(std::string_view text) {
  auto& pins = state;
  // The checks below work on the cleaned path, so "/a/" is recognised as a duplicate of a pinned
  // "/a".
  const auto path = folders_ui::clean(text);
  if (!path) {
    notices_.notify("Choose a folder on this computer to pin");
    return;
  }
  const std::string name = folders_ui::folder_name(*path);
  // The duplicate comes before the limit: re-pinning one of eight names it.
  if (std::ranges::find(pins.folders, *path) != pins.folders.end()) {
    notices_.notify("{folder} is already pinned to Home", {{"folder", name}});
    return;
  }
  if (pins.folders.size() >= folders_ui::kMaxPinned) {
    notices_.notify("You can pin up to {n} folders. Unpin one first.",
               {{"n", std::to_string(folders_ui::kMaxPinned)}});
    return;
  }
  pins.folders.push_back(*path);
  // Lets the next refresh scan without waiting out the 5 seconds, unless a scan is already under
  // way.
  pins.dirty = true;
  notices_.notify("Pinned {folder} to Home", {{"folder", name}});
}

// Removes the folder from the pins, the listings and the expanded set together, so that no listing
// outlives its pin. A running scan may still bring the folder back, which poll filters out.
void PinnedFolders::unpin(std::string_view path) {
  auto& pins = state;
  std::erase(pins.folders, path);
  std::erase_if(pins.listings, [&](const folders_ui::FolderListing& l) { return l.folder == path; });
  std::erase(pins.expanded, path);
}

void PinnedFolders::poll() {
  auto& pins = state;
  if (!pins.pending) return;
  std::optional<std::vector<folders_ui::FolderListing>> taken;
  {
    std::lock_guard lock(pins.pending->lock);
    // Swapping empties the slot and keeps the lock for a moment only; the filtering is done after
    // it is released.
    taken.swap(pins.pending->value);
  }
  if (taken) {
    pins.pending.reset();
    // Folders unpinned while the scan ran drop out.
    std::erase_if(*taken, [&](const folders_ui::FolderListing& l) {
      return std::ranges::find(pins.folders, l.folder) == pins.folders.end();
    });
    pins.listings = std::move(*taken);
  } else if (pins.pending.use_count() == 1) {
    // The worker ended without a result: the next refresh may start another.
    pins.pending.reset();
  }
}

// Meant to be called again and again with the current time in seconds; at most one scan is
// pending. Polling first lets a finished scan make room for the next.
void PinnedFolders::refresh(double now) {
  auto& pins = state;
  poll();
  if (pins.pending) return;
  if (pins.folders.empty()) {
    pins.listings.clear();
    return;
  }
  if (!pins.dirty && pins.last_scan) {
    const double since = now - *pins.last_scan;
    // A clock that went back rescans; a difference that is no number waits.
    const bool went_back = *pins.last_scan > now;
    // After a scan at 100, a call at 103 waits, one at 105 scans, and one at 90 scans at once.
    if (!went_back && !(since >= 5.0)) return;
  }
  // Cleared before the job copies the folder list. A pin added while the scan runs sets it again
  // and so gets a scan of its own afterwards.
  pins.dirty = false;
  pins.last_scan = now;
  // Shared by the worker's job and pending, so the slot lives as long as either needs it.
  auto slot = std::make_shared<folders_ui::ScanSlot>();
  std::function<void()> waker = jobs_.waking();
  const bool started =
      pins.start && pins.start([folders = pins.folders, slot, waker = std::move(waker)] {
        std::vector<folders_ui::FolderListing> found;
        found.reserve(folders.size());
        for (const auto& folder : folders) found.push_back(folders_ui::list(folder));
        {
          // The folders were read before the lock is taken, so poll does not wait on the disk. The
          // waker is called after the value is stored, so the UI thread it wakes can find the
          // result.
          std::lock_guard lock(slot->lock);
          slot->value = std::move(found);
        }
        if (waker) waker();
      });
  // A thread that could not start is tried again 5 s later, without a message.
  if (!started) return;
  pins.pending = std::move(slot);
  // Picks up the result at once if the job has already finished by now.
  poll();
}

// The answer goes through pin and meets the same checks and messages as any other path. The
// callback holds this object's address, so the object must still exist when the answer comes.
void PinnedFolders::pin_dialog() {
  FileDialogRequest request;
  request.title = std::string(i18n::t("Pin a folder to Home"));
  (void)dialogs_.ask_path(pickers::AskKind::PickFolder, request, [this](std::string folder) {
    pin(folium_cos::utf8::lossy_utf8(folder));
  });
}

}  // namespace folium_ui
