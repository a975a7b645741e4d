// The combine workspace's pure operations: page selection, assessment, natural order,
// rows and parts, the folder listing.

#include "folium/ui/combine/model.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "folium/cos/utf8.hpp"
#include "folium/engine/sources.hpp"
#include "folium/print/range.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::combine_ui {

// Named, not anonymous: the files of this folder are compiled together in batches.
namespace model_detail {

// An empty text counts as blank, because all_of over no characters is true. The cast matters:
// isspace is undefined for the negative values a signed char takes above 0x7F.
bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The run of ASCII digits at `at`, leading zeros dropped (empty for all zeros); `at`
// moves past the run.
std::string_view digit_run(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && ascii_digit(text[at])) ++at;
  // For "007a" read from 0, `at` ends at 3 and `first` at 2, so the run is "7". For "000" both end
  // at 3 and the run is empty.
  std::size_t first = start;
  while (first < at && text[first] == '0') ++first;
  // The result is a view into `text`, so it must not outlive the string behind that view.
  return text.substr(first, at - first);
}

// The next character's full lower-case form (up to three code points); invalid UTF-8
// reads as U+FFFD, one byte at a time.
std::u16string lower_next(std::string_view text, std::size_t& at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  // ASCII takes a short path without ICU. The rest of the function is for bytes from 0x80 up.
  if (c < 0x80) {
    ++at;
    return std::u16string(1, static_cast<char16_t>(std::tolower(c)));
  }
  UChar32 cp = 0;
  std::int32_t i = static_cast<std::int32_t>(at);
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  // U8_NEXT moves `i` past the sequence and leaves a negative value for ill-formed bytes, which
  // the replacement below turns into a comparable character. `at` is set from `i`, so the caller's
  // loop moves on even over broken text.
  U8_NEXT(s, i, static_cast<std::int32_t>(text.size()), cp);
  at = static_cast<std::size_t>(i);
  if (cp < 0) cp = 0xFFFD;
  // Two UTF-16 units hold any code point, a surrogate pair included.
  UChar in[2];
  std::int32_t len = 0;
  U16_APPEND_UNSAFE(in, len, cp);
  UChar out[8];
  UErrorCode err = U_ZERO_ERROR;
  const std::int32_t n = u_strToLower(out, 8, in, len, "", &err);
  // If ICU reports an error, the character is compared as it stands instead of being dropped.
  if (U_FAILURE(err)) return std::u16string(in, in + len);
  return std::u16string(out, out + n);
}

}  // namespace model_detail
using namespace model_detail;

// ---- One file ----

std::expected<PageIndices, RangeError> CombineFile::pages_taken() const {
  // A blank Pages field means every page in file order, as zero-based indices. With a page count
  // of 0 this gives an empty list and not an error, so callers that need a page must check for it,
  // as combine_parts does.
  if (blank(range)) {
    PageIndices all(page_count);
    for (std::uint64_t i = 0; i < page_count; ++i) all[i] = i;
    return all;
  }
  auto pages = folium_print::range::select_pages(page_count, range, {},
                                                 folium_print::PageSubset::All, false);
  if (!pages) {
    // The range parser's "no pages" becomes the workspace's own no_pages error, and its other
    // errors are carried along whole inside a selection error.
    if (pages.error().get_if<folium_print::PrintError::NoPages>())
      return std::unexpected(RangeError::no_pages());
    return std::unexpected(RangeError::selection(std::move(pages.error())));
  }
  // An empty but successful selection is turned into the same error. checked_range relies on this
  // when it calls front() on the result.
  if (pages->empty()) return std::unexpected(RangeError::no_pages());
  return std::move(*pages);
}

// Gives the number of pages taken and the zero-based first page, or the range error. The answer is
// cached against the range text, so calling it every frame parses the text again only after an
// edit. The page count isn't part of the key, which is why take() clears the cache.
RangeCheck CombineFile::checked_range() {
  if (range_cache && range_cache->first == range) return range_cache->second;
  RangeCheck result;
  if (blank(range)) {
    // The blank case skips building the page list: a file of 300 pages gives {300, 0} directly.
    result = std::pair<std::uint64_t, std::uint64_t>{page_count, 0};
  } else {
    auto pages = pages_taken();
    if (pages)
      result = std::pair<std::uint64_t, std::uint64_t>{pages->size(), pages->front()};
    else
      result = std::unexpected(pages.error());
  }
  range_cache = std::pair{range, result};
  return result;
}

// Moves a new assessment into the record. The range text stays as typed, and is checked against
// the new page count the next time checked_range runs.
void CombineFile::take(Assessed assessed, std::optional<std::string> with_password) {
  page_count = assessed.page_count;
  sizes = std::move(assessed.sizes);
  problem = std::move(assessed.problem);
  lock = assessed.lock;
  password = std::move(with_password);
  // The number comes from a shared counter, so a newly assessed record differs from its earlier
  // state in same_record even if the other fields match.
  auth = next_auth::NEXT.fetch_add(1);
  warnings.clear();
  // The file's own note goes in front of the assessment's warnings. The list was cleared above, so
  // taking a second assessment doesn't pile them up.
  if (note) warnings.push_back(*note);
  for (auto& w : assessed.warnings) warnings.push_back(std::move(w));
  // The page count may have changed under the same range text: "5" fits ten pages but not three.
  range_cache.reset();
}

// ---- Names and extensions ----

bool combinable(std::string_view extension) {
  constexpr std::string_view kKinds[] = {"pdf", "png", "jpg", "jpeg", "tif", "tiff", "bmp",
                                         "gif", "jp2", "j2k", "jpx", "txt", "text"};
  // The extension comes without its dot. It is lowered in a copy, so "PDF" matches the lower-case
  // list.
  std::string lower(extension);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find(std::begin(kKinds), std::end(kKinds), lower) != std::end(kKinds);
}

// The last dot counts: "scan.v2.pdf" gives "pdf". A name whose only dot comes first, such as
// ".pdf", has no extension, while "notes." has an empty one, which combinable refuses.
std::optional<std::string_view> extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

// Cuts the extension only if it is a combinable kind: "report.pdf" keeps 10 - 3 - 1 = 6
// characters, "report", while "report.v2" stays whole.
std::string part_title(std::string_view name) {
  if (auto ext = extension_of(name); ext && combinable(*ext))
    return std::string(name.substr(0, name.size() - ext->size() - 1));
  return std::string(name);
}

// Walks both names together, comparing digit runs as numbers and other characters by their
// lower-case forms. "page2" comes before "page10", and "a01" and "A1" are equivalent though their
// texts differ, hence the weak ordering.
std::weak_ordering natural(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (true) {
    // Everything so far was equal, so the name that ends first sorts first.
    if (j >= b.size()) return i >= a.size() ? std::weak_ordering::equivalent
                                            : std::weak_ordering::greater;
    if (i >= a.size()) return std::weak_ordering::less;
    if (ascii_digit(a[i]) && ascii_digit(b[j])) {
      const std::string_view x = digit_run(a, i), y = digit_run(b, j);
      // With leading zeros gone, the longer run is the larger number. Nothing is converted to an
      // integer, so a run of any length can't overflow.
      if (x.size() != y.size())
        return x.size() < y.size() ? std::weak_ordering::less : std::weak_ordering::greater;
      // Runs of equal length order the same way as text and as numbers.
      if (const int c = x.compare(y); c != 0)
        return c < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
      continue;
    }
    const std::u16string x = lower_next(a, i), y = lower_next(b, j);
    // Code point order: compare the forms as UTF-32.
    std::int32_t p = 0, q = 0;
    const auto xs = static_cast<std::int32_t>(x.size()), ys = static_cast<std::int32_t>(y.size());
    while (p < xs && q < ys) {
      UChar32 u = 0, v = 0;
      U16_NEXT(x.data(), p, xs, u);
      U16_NEXT(y.data(), q, ys, v);
      if (u != v) return u < v ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    // One lower-case form is a prefix of the other, and the shorter goes first. If both are used
    // up, the outer loop takes the next characters.
    if (p < xs) return std::weak_ordering::greater;
    if (q < ys) return std::weak_ordering::less;
  }
}

// ---- Assessment ----

Assessment assess(const Buffer& bytes, const std::optional<std::string>& password,
                  const folium_engine::Faults& faults) {
  using Kind = folium_engine::SourceProblem::Kind;
  auto opened = folium_engine::source_document(bytes, password, faults);
  // A wrong password ends the assessment here, before the bytes are inspected.
  if (!opened && opened.error().kind == Kind::BadPassword) return WrongPassword{};
  // The inspection runs even when the source didn't open, since it may still give page sizes for a
  // locked file. A failed read counts as Unreadable only if the inspection fails too.
  const auto inspected = folium_render::inspect::inspect(bytes, password);
  if (!opened && opened.error().kind == Kind::ReadFailed && !inspected)
    return Unreadable{i18n::describe(opened.error().reason())};

  Assessed out;
  auto sizes = std::make_shared<std::vector<std::pair<float, float>>>();
  // Sizes and count come from the same list here and so agree. Without an inspection the sizes
  // stay empty while the count may not be 0, so a reader must not index sizes by page count alone.
  if (inspected) {
    for (const auto& page : inspected->pages) sizes->emplace_back(page.size[0], page.size[1]);
    out.page_count = inspected->pages.size();
  } else {
    out.page_count = folium_engine::source_page_count(bytes, password, faults).value_or(0);
  }
  out.sizes = std::move(sizes);
  if (!opened) {
    // The two lock cases set a lock beside the problem text, and the default case sets the text
    // alone. The page code tells a file that can be unlocked from one that can't be read by this
    // difference.
    switch (opened.error().kind) {
      case Kind::NeedsPassword:
        out.problem = std::string(i18n::t("Password-protected"));
        out.lock = Lock::NeedsPassword;
        break;
      case Kind::CopyingRefused:
        out.problem = std::string(
            password ? i18n::t("Opened, but its security settings don't allow combining. Enter "
                               "the permissions password.")
                     : i18n::t("Its security settings don't allow copying pages"));
        out.lock = Lock::NeedsPermissions;
        break;
      default:
        out.problem =
            i18n::fmt(i18n::t("Can't be read: {e}"), {{"e", i18n::describe(opened.error().reason())}});
        break;
    }
  }
  // The protection warning is left out when there is a problem, because the problem text already
  // speaks for the file.
  if (!out.problem && (password || (inspected && inspected->encrypted)))
    out.warnings.push_back(std::string(
        password ? i18n::t("Unlocked: the combined file won't be password-protected")
                 : i18n::t("Protected: the combined file won't keep its security settings")));
  if (inspected) {
    // At most five of the inspection's warnings are listed: of twelve, the first five.
    const std::size_t kept = std::min<std::size_t>(inspected->warnings.size(), 5);
    for (std::size_t i = 0; i < kept; ++i)
      out.warnings.push_back(i18n::describe(inspected->warnings[i]));
  }
  return out;
}

// ---- Rows and parts ----

std::vector<Item> items_of(const std::vector<Part>& parts) {
  // A part without a page list gives one file row, and a part with one gives a row per page. An
  // empty list gives no row at all.
  std::vector<Item> rows;
  for (const Part& part : parts) {
    if (!part.pages) {
      rows.emplace_back(FileRow{part.id});
      continue;
    }
    // `k` is the place within the part and the last value is the page itself: pages {4, 2} give
    // rows (0, 4) and (1, 2).
    for (std::uint64_t k = 0; k < part.pages->size(); ++k)
      rows.emplace_back(PageRow{part.source, part.id, k, (*part.pages)[k]});
  }
  return rows;
}

std::vector<Part> parts_of(const std::vector<Item>& rows, const std::vector<Part>& parts,
                           const std::function<std::uint64_t()>& fresh_id) {
  // The way back from items_of after rows were moved or removed: neighbouring page rows of one
  // source are joined into a part, and file rows keep their old part.
  std::vector<Part> out;
  std::set<std::uint64_t> used;
  std::vector<PageRow> run;
  const auto flush = [&] {
    if (run.empty()) return;
    std::optional<std::uint64_t> id;
    // The run takes the first part id among its rows that isn't used yet. If part 7 is split by a
    // file row, the upper half stays 7 and the lower half gets a fresh id, so no two page runs
    // share one.
    for (const PageRow& row : run)
      if (!used.contains(row.part)) {
        id = row.part;
        break;
      }
    if (!id) id = fresh_id();
    used.insert(*id);
    Part part{PageIndices{}, *id, run.front().source};
    for (const PageRow& row : run) part.pages->push_back(row.page);
    out.push_back(std::move(part));
    run.clear();
  };
  for (const Item& item : rows) {
    if (const auto* file = std::get_if<FileRow>(&item)) {
      // A file row ends the run before it, which keeps the parts in row order. A file row whose
      // part is no longer known is dropped.
      flush();
      const auto found = std::find_if(parts.begin(), parts.end(),
                                      [&](const Part& p) { return p.id == file->id; });
      if (found != parts.end()) {
        used.insert(found->id);
        out.push_back(*found);
      }
      continue;
    }
    const auto& page = std::get<PageRow>(item);
    // A part holds pages of one source, so a change of source starts a new one. Adjacent runs of
    // the same source merge even if they came from different parts.
    if (!run.empty() && run.front().source != page.source) flush();
    run.push_back(page);
  }
  // The last run has no row after it to close it.
  flush();
  return out;
}

// Writes zero-based pages as one-based text, with runs up or down shortened: {0, 1, 2, 5, 4, 3, 8}
// gives "1-3, 6-4, 9".
std::string range_text(const PageIndices& pages) {
  std::string out;
  std::size_t i = 0;
  while (i < pages.size()) {
    std::size_t end = i;
    // The downward test adds to the later page instead of subtracting from the earlier one, so
    // page 0 can't wrap the unsigned value.
    if (i + 1 < pages.size() && (pages[i + 1] == pages[i] + 1 || pages[i + 1] + 1 == pages[i])) {
      // The first pair fixes the direction of the run: {0, 1, 0} gives "1-2, 1". Repeated pages
      // don't form a run, so {2, 2} gives "3, 3".
      const bool up = pages[i + 1] == pages[i] + 1;
      end = i + 1;
      while (end + 1 < pages.size() &&
             (up ? pages[end + 1] == pages[end] + 1 : pages[end + 1] + 1 == pages[end]))
        ++end;
    }
    if (!out.empty()) out += ", ";
    out += std::to_string(pages[i] + 1);
    if (end != i) out += "-" + std::to_string(pages[end] + 1);
    i = end + 1;
  }
  return out;
}

bool same_record(const CombineFile& a, const CombineFile& b) {
  // The bytes and page sizes are shared, so the same buffer means the same content.
  return a.id == b.id && a.source == b.source && a.bytes == b.bytes && a.sizes == b.sizes &&
         a.page_count == b.page_count && a.auth == b.auth && a.lock == b.lock &&
         a.modified == b.modified && a.name == b.name && a.range == b.range &&
         a.problem == b.problem && a.password == b.password && a.warnings == b.warnings &&
         a.note == b.note;
}

std::vector<SharedFile> share_records(const std::vector<CombineFile>& files,
                                      std::vector<SharedFile>& last) {
  std::unordered_map<std::uint64_t, std::size_t> by_id;
  const auto earlier = [&](std::size_t i, std::uint64_t id) -> const SharedFile* {
    // Most snapshots follow a change of a few files in place: look at the same position first.
    if (i < last.size() && last[i]->id == id) return &last[i];
    // The index is built at the first miss, so a snapshot whose files all kept their places
    // doesn't pay for it.
    if (by_id.empty())
      for (std::size_t k = 0; k < last.size(); ++k) by_id.try_emplace(last[k]->id, k);
    const auto found = by_id.find(id);
    return found == by_id.end() ? nullptr : &last[found->second];
  };
  std::vector<SharedFile> out;
  out.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    // `kept` points into `last`, so `last` must stay untouched until the loop is over.
    const SharedFile* kept = earlier(i, files[i].id);
    if (kept != nullptr && same_record(**kept, files[i]))
      out.push_back(*kept);
    else
      out.push_back(std::make_shared<const CombineFile>(files[i].clone()));
  }
  // The new list becomes the base for the next call, and records that dropped out live on only
  // where an older snapshot still holds them.
  last = out;
  return out;
}

// Gives one part per file, in file order. A file that isn't usable, or whose range fails or takes
// nothing, still gets a part, but without a page list, so items_of shows it as a single file row.
std::vector<Part> combine_parts(const std::vector<CombineFile>& files) {
  std::vector<Part> parts;
  parts.reserve(files.size());
  for (const CombineFile& file : files) {
    Part part{std::nullopt, file.id, file.source};
    if (file.usable()) {
      if (auto pages = file.pages_taken(); pages && !pages->empty()) part.pages = std::move(*pages);
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

// ---- Folders ----

FolderFiles combinable_in(const std::filesystem::path& folder, bool subfolders) {
  namespace fs = std::filesystem;
  FolderFiles out;
  // An explicit stack of folders with their depth replaces recursion. The chosen folder has depth
  // 0.
  std::vector<std::pair<fs::path, int>> stack{{folder, 0}};
  while (!stack.empty() && !out.capped) {
    auto [dir, depth] = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    // A folder that can't be opened is passed over and the walk goes on. An error while stepping
    // through a folder ends that folder and keeps what was already found.
    if (ec) continue;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const fs::directory_entry& entry = *it;
      // The repaired name serves for matching only. The path itself is stored unchanged, so a name
      // that isn't valid UTF-8 can still be opened.
      const std::string name = folium_cos::utf8::lossy_utf8(entry.path().filename().string());
      std::error_code sc;
      // The link itself is examined, not its target, so a link to a folder isn't entered and can't
      // lead the walk round in a circle.
      const auto own = entry.symlink_status(sc);
      if (!sc && fs::is_directory(own)) {
        if (subfolders && !name.starts_with('.') && depth < kFolderDepth)
          stack.emplace_back(entry.path(), depth + 1);
        continue;
      }
      const auto ext = extension_of(name);
      if (!ext || !combinable(*ext)) continue;
      // Only regular files, links followed: a pipe or a device named *.pdf would block
      // the reading that follows.
      const auto target = fs::status(entry.path(), sc);
      if (sc || !fs::is_regular_file(target)) continue;
      // The flag is set when one more matching file turns up, so a folder with exactly the limit
      // isn't reported as capped. The cap works in walking order, before the sort.
      if (out.paths.size() >= kFolderFiles) {
        out.capped = true;
        break;
      }
      out.paths.push_back(entry.path());
    }
  }
  // The text keys are made once per path instead of at each comparison. They hold the whole path,
  // so folder names take part in the order.
  std::vector<std::pair<std::string, fs::path>> keyed;
  keyed.reserve(out.paths.size());
  for (auto& p : out.paths) keyed.emplace_back(folium_cos::utf8::lossy_utf8(p.string()), std::move(p));
  // The sort is stable because natural() can call different names equivalent, and those keep the
  // order in which they were found.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
    return natural(x.first, y.first) == std::weak_ordering::less;
  });
  out.paths.clear();
  for (auto& [text, p] : keyed) out.paths.push_back(std::move(p));
  return out;
}

}  // namespace folium_ui::combine_ui

namespace folium_ui::combine_grid {

std::optional<PageList> pages_shown(std::map<std::uint64_t, PageList>& lists,
                                    const combine_ui::CombineFile& file) {
  // The list is reused while the range text and page count still match. Otherwise both lists are
  // built anew: the pages in the order taken, and the same pages sorted.
  if (!file.usable()) return std::nullopt;
  auto found = lists.find(file.id);
  if (found == lists.end() || found->second.range != file.range ||
      found->second.page_count != file.page_count) {
    auto pages = file.pages_taken();
    if (!pages) return std::nullopt;
    auto sorted = *pages;
    std::sort(sorted.begin(), sorted.end());
    PageList list{file.range, file.page_count,
                  std::make_shared<const combine_ui::PageIndices>(std::move(*pages)),
                  std::make_shared<const combine_ui::PageIndices>(std::move(sorted))};
    found = lists.insert_or_assign(file.id, std::move(list)).first;
  }
  // The limit is tested on the cached list, so a file with too many pages is refused without
  // parsing its range again.
  const std::size_t n = found->second.taken->size();
  if (n == 0 || n > combine_ui::kMostShownPages) return std::nullopt;
  return found->second;
}

}  // namespace folium_ui::combine_grid
