#pragma once
// The drafts of the page dialogs (Split document, Replace Pages, Extract pages, Rotate
// Pages), kept in the application between openings, and the plan the Split dialog hands
// to the split itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/combine.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/ui/forward.hpp"

namespace folium_engine {
struct Document;
}  // namespace folium_engine

namespace folium_ui::dialogs {

struct Host;

// How the Split dialog cuts the document; the values are its radio rows.
enum class SplitMode : std::uint8_t { PagesPerFile = 0, BeforeSelected = 1, FileSize = 2, Bookmarks = 3 };

// What "Split" hands over: every `every` pages, before each page of `before` (0-based),
// files of at most `max_bytes`, or at the top-level bookmarks (looked up again when the
// split runs).
struct SplitPlan {
  SplitMode mode = SplitMode::PagesPerFile;
  std::uint64_t every = 1;
  std::vector<std::uint64_t> before;
  std::uint64_t max_bytes = 0;
  friend bool operator==(const SplitPlan&, const SplitPlan&) = default;
};

// The Split dialog's choices.
struct SplitDraft {
  std::uint32_t pages_per_file = 1;
  double max_mb = 2.0;
  SplitMode mode = SplitMode::PagesPerFile;
  // What Split hands over for these choices on the front document, as the dialog worked
  // it out this frame; none while they make no plan or no document is open.
  std::optional<SplitPlan> plan;
  friend bool operator==(const SplitDraft&, const SplitDraft&) = default;
};

// Megabytes as bytes (× 1,048,576), saturating; a negative or not-a-number size is 0.
std::uint64_t megabytes_to_bytes(double mb);

// What the dialog shows and hands over for a document of `page_count` pages with the
// pages `selected` (0-based, ascending, page 0 left out) and `bookmark_starts` (the
// pages the top-level bookmarks lead to): the plan, its number of files (none for a size
// plan, whose files are only known once the pages are measured) and the summary line
// (English; translate the template, then fill {n} and {f}).
struct SplitPreview {
  std::optional<SplitPlan> plan;
  std::optional<std::size_t> files;
};
SplitPreview split_preview(const SplitDraft& draft, std::size_t page_count,
                           const std::vector<std::uint64_t>& selected,
                           const std::vector<std::uint64_t>& bookmark_starts);
// The summary line, translated and filled.
std::string split_summary(SplitMode mode, std::size_t page_count, std::optional<std::size_t> files);

// The Extract pages dialog's choices; `name` is set again on every opening.
struct ExtractDraft {
  std::string name;
  bool separate = false;
  bool delete_after = false;
  friend bool operator==(const ExtractDraft&, const ExtractDraft&) = default;
};

// The Rotate Pages dialog's choices: clockwise degrees (90, 180 or 270), the pages (0
// all, 1 the page set, 2 from `from` to `to`, 1-based) and the two filters.
struct RotateDraft {
  std::int64_t angle = 90;
  std::uint64_t from = 1;
  std::uint64_t to = 1;
  std::uint8_t range = 0;
  folium_engine::PageParity parity = folium_engine::PageParity::All;
  folium_engine::PageOrientation orientation = folium_engine::PageOrientation::Any;
  friend bool operator==(const RotateDraft&, const RotateDraft&) = default;
};

// The pages a rotate draft chooses before its filters, of a document of `page_count`
// pages whose page set is `page_set` (ascending).
std::vector<std::size_t> rotate_candidates(const RotateDraft& draft, std::size_t page_count,
                                           const std::vector<std::size_t>& page_set);

// The Replace Pages dialog's draft: the document, its change count when the draft was
// made, the replacement file (name, bytes, page count) and the three page numbers
// (1-based): the run replaced and the first replacement page used.
struct ReplaceDraft {
  folium_engine::DocId target;
  std::optional<std::uint64_t> changes;
  std::string name;
  folium_cos::bytes::Buffer bytes;
  std::uint64_t count = 0;
  std::uint64_t from = 1;
  std::uint64_t to = 1;
  std::uint64_t start = 1;
};

// The active tab's document; none on the home tab.
const folium_engine::Document* front_document(const Host& host);

// The bodies of Split document, Replace Pages, Extract pages and Rotate Pages, as the host
// draws them; each gives the height it used.
float draw_split(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);
float draw_replace_pages(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);
float draw_extract(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);
float draw_rotate_pages(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);

}  // namespace folium_ui::dialogs
