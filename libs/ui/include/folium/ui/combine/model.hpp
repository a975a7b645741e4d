#pragma once
// The combine workspace's records and the pure operations on one file or on the list: the
// pages a file gives, the one-time assessment of its bytes, the natural name order, the
// extensions that may be added, the files a folder offers, and the conversion between the
// list's rows and its parts. Everything here runs on the UI thread; the bytes and page
// sizes of a file are shared by reference count, so that snapshots and the parts of one
// source never copy them.

#include <atomic>
#include <compare>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/faults.hpp"
#include "folium/ui/combine/columns.hpp"
#include "folium/ui/combine/range_error.hpp"

namespace folium_ui::combine_ui {

using Buffer = folium_cos::bytes::Buffer;
// 100 ns ticks since 1601-01-01, compared as signed numbers.
using FileTime = std::int64_t;
using PageSizes = std::shared_ptr<const std::vector<std::pair<float, float>>>;
using PageIndices = std::vector<std::uint64_t>;

// Why a file is locked: its document password is needed, or it opened but its permissions
// forbid taking its pages.
enum class Lock : std::uint8_t { None, NeedsPassword, NeedsPermissions };

// (pages taken, first page index taken), or why the range is wrong.
using RangeCheck = std::expected<std::pair<std::uint64_t, std::uint64_t>, RangeError>;

// The result of assessing one file's bytes.
struct Assessed {
  PageSizes sizes;
  std::optional<std::string> problem;
  std::vector<std::string> warnings;
  std::uint64_t page_count = 0;
  Lock lock = Lock::None;
};
// The bytes cannot be read: why, in the user's language.
struct Unreadable {
  std::string message;
};
// The password given does not open the file.
struct WrongPassword {};
using Assessment = std::variant<Assessed, Unreadable, WrongPassword>;

// The process-wide stamp of assessments (starts at 1); the thumbnail renderer takes a
// file's stamp along with its bytes.
namespace next_auth {
inline std::atomic<std::uint64_t> NEXT{1};
}  // namespace next_auth

// One entry of the combine list.
struct CombineFile {
  std::string name;
  Buffer bytes;
  PageSizes sizes;
  // The Pages text the user typed; blank takes every page.
  std::string range;
  std::optional<std::string> problem;
  // The password that opened the file; held in memory for the combine only.
  std::optional<std::string> password;
  std::vector<std::string> warnings;
  std::optional<std::string> note;
  std::optional<std::pair<std::string, RangeCheck>> range_cache;
  std::uint64_t id = 0;
  // The id the file had when added; every part split from it keeps it.
  std::uint64_t source = 0;
  std::uint64_t page_count = 0;
  std::uint64_t auth = 0;
  std::optional<FileTime> modified;
  Lock lock = Lock::None;

  // The 0-based page indices the file contributes, in range order, or why none.
  std::expected<PageIndices, RangeError> pages_taken() const;
  // The count and first index of `pages_taken`, cached for the range text examined last.
  RangeCheck checked_range();
  // Stores an assessment and the password it was made with; draws a new stamp.
  void take(Assessed assessed, std::optional<std::string> with_password);
  // A copy sharing the bytes and page sizes.
  CombineFile clone() const { return *this; }
  // No problem and not locked.
  bool usable() const { return !problem && lock == Lock::None; }
};

// One file handed to the workspace.
struct Incoming {
  std::string name;
  Buffer bytes;
  std::optional<std::string> note;
  std::optional<FileTime> modified;
};

// One run of pages in the combine order; no page list means the file as its range says.
struct Part {
  std::optional<PageIndices> pages;
  std::uint64_t id = 0;
  std::uint64_t source = 0;
  friend bool operator==(const Part&, const Part&) = default;
};

// One row of the expanded list: a page of a part, or a whole file.
struct PageRow {
  std::uint64_t source = 0;
  std::uint64_t part = 0;
  std::uint64_t position = 0;
  std::uint64_t page = 0;
  friend bool operator==(const PageRow&, const PageRow&) = default;
};
struct FileRow {
  std::uint64_t id = 0;
  friend bool operator==(const FileRow&, const FileRow&) = default;
};
using Item = std::variant<PageRow, FileRow>;

// (file id, position within the file's taken pages).
using PageKey = std::pair<std::uint64_t, std::uint64_t>;
// The sort in force: key and ascending flag.
using Sort = std::optional<std::pair<SortKey, bool>>;

// A file record as a snapshot holds it: immutable and shared, so that a record that did not
// change between snapshots is held once however many snapshots reach it.
using SharedFile = std::shared_ptr<const CombineFile>;

// One undo or redo entry.
struct Snapshot {
  std::vector<SharedFile> files;
  std::set<std::uint64_t> selected;
  Sort sort;
};

// The open unlock prompt.
struct UnlockPrompt {
  std::vector<std::uint64_t> ids;
  std::string password;
  std::optional<std::string> error;
  std::pair<float, float> at{0, 0};
  bool show = false;
  bool focus_taken = false;
};

// The page preview window's state (its window is drawn by the grid's family).
struct Preview {
  std::uint64_t id = 0;
  std::uint64_t position = 0;
  // The page `position` resolved to when the window was last shown.
  std::optional<std::uint64_t> page;
  // The file's taken pages, for the range text and page count they were made from.
  std::optional<std::string> cached_range;
  std::uint64_t cached_count = 0;
  std::shared_ptr<const PageIndices> cached;
};

// The card kept in place across zoom changes.
struct ZoomAnchor {
  bool valid = false;
  std::uint64_t id = 0;
  std::uint64_t position = 0;
  float offset = 0;
  double time = 0;
};

}  // namespace folium_ui::combine_ui

namespace folium_ui::combine_grid {
// The cached page list of one expanded file.
struct PageList {
  std::string range;
  std::uint64_t page_count = 0;
  std::shared_ptr<const combine_ui::PageIndices> taken;
  std::shared_ptr<const combine_ui::PageIndices> sorted;
};
}  // namespace folium_ui::combine_grid

namespace folium_ui::combine_ui {

// The combine tab's state.
struct CombineTab {
  std::set<std::uint64_t> selected;
  std::vector<Snapshot> undo;
  std::vector<Snapshot> redo;
  std::optional<Snapshot> pending;
  std::optional<UnlockPrompt> unlock;
  std::optional<std::pair<std::uint64_t, std::shared_ptr<const std::vector<bool>>>> repeat_cache;
  std::set<std::uint64_t> expanded;
  std::map<std::uint64_t, combine_grid::PageList> page_lists;
  std::optional<Preview> preview;
  std::set<PageKey> selected_pages;
  std::optional<PageKey> page_anchor;
  std::uint64_t next_id = 0;
  std::uint64_t revision = 0;
  Sort sort;
  bool open = false;
  bool showing = false;
  // What the actions and views read and write.
  std::optional<std::uint64_t> anchor;
  std::optional<std::uint64_t> focus;
  std::optional<std::uint64_t> scroll_to;
  std::optional<PageKey> focused_page;
  std::vector<std::size_t> cell_files;
  bool skip_prompt = false;
  std::uint64_t focused_card = 0;
  std::uint64_t zoom_field = 0;
  std::optional<float> pending_zoom;
  ZoomAnchor zoom_anchor;
  unsigned columns = 0;
  float table_width = 0;
  std::uint64_t table_generation = 0;
  // The records of the latest snapshot or restore; the next snapshot reuses each one whose
  // file has not changed since (a cache: taking a snapshot changes nothing one can see).
  mutable std::vector<SharedFile> shared_records;
};

// The field-name conflicts shown before combining, cached by the ids and password flags.
struct ConflictPreview {
  std::vector<std::pair<std::uint64_t, bool>> key;
  std::vector<std::vector<std::pair<std::string, std::string>>> lists;
};

// The most undo steps kept.
inline constexpr std::size_t kUndoSteps = 100;
// The files one folder operation adds at most, and the folder levels it enters below it.
inline constexpr std::size_t kFolderFiles = 1000;
inline constexpr int kFolderDepth = 16;
// Expanded files show 2 to 2000 pages.
inline constexpr std::uint64_t kMostShownPages = 2000;

// Whether a file with this extension (no dot) may be added.
bool combinable(std::string_view extension);
// The extension of a file name: after the last full stop; none when the only full stop
// is the first character, or there is none.
std::optional<std::string_view> extension_of(std::string_view name);
// Opens and inspects the bytes with the password; never fails.
Assessment assess(const Buffer& bytes, const std::optional<std::string>& password,
                  const folium_engine::Faults& faults);
// Natural order: digit runs by value, the rest by full lower case.
std::weak_ordering natural(std::string_view a, std::string_view b);
// The rows of the expanded list.
std::vector<Item> items_of(const std::vector<Part>& parts);
// Parts from rows: consecutive pages of one source make a part; the first keeps the id.
std::vector<Part> parts_of(const std::vector<Item>& rows, const std::vector<Part>& parts,
                           const std::function<std::uint64_t()>& fresh_id);
// A page list (0-based) as range text with page numbers: "1-3, 6-4, 8".
std::string range_text(const PageIndices& pages);

// The combinable regular files of a folder (and of its subfolders to 16 levels, dot
// folders skipped), at most 1,000, in natural order of their paths; `capped` when more
// were there.
struct FolderFiles {
  std::vector<std::filesystem::path> paths;
  bool capped = false;
};
FolderFiles combinable_in(const std::filesystem::path& folder, bool subfolders);

// Whether two records hold the same file: every field but the range cache, which only
// remembers what the range text and page count already decide.
bool same_record(const CombineFile& a, const CombineFile& b);
// The records of `files` for a snapshot: a record of `last` (the previous snapshot's) for
// every file that equals it, a new shared copy for every other. `last` becomes the result.
std::vector<SharedFile> share_records(const std::vector<CombineFile>& files,
                                      std::vector<SharedFile>& last);

// The parts of the list, one per file: its taken pages when usable and not empty.
std::vector<Part> combine_parts(const std::vector<CombineFile>& files);
// The title of a file in the combined document: its name without a combinable extension.
std::string part_title(std::string_view name);

}  // namespace folium_ui::combine_ui

namespace folium_ui::combine_grid {
// The page list of an expanded file, cached in `lists`; none for a locked or unreadable
// file, a range error, no pages or more than 2000.
std::optional<PageList> pages_shown(std::map<std::uint64_t, PageList>& lists,
                                    const combine_ui::CombineFile& file);
}  // namespace folium_ui::combine_grid
