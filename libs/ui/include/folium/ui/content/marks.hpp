#pragma once
// The header and footer, watermark and background dialog: the draft its sections edit, the
// pages it marks, the edit OK applies, and the file its picture source asks for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/edit/marks.hpp"
#include "folium/engine/combine.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/dialog.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/display_prefs.hpp"
#include "folium/ui/shared/page_range.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::dialogs {
struct Host;
}  // namespace folium_ui::dialogs

namespace folium_ui::marks_ui {

// The dialog's pages: which of the three marks it adds or updates.
enum class MarksKind : std::uint8_t { HeaderFooter, Watermark, Background };

// The page range chooser (`PageRange`) is shared with the export dialog: page_range.hpp.

// A picked picture file, kept whole.
struct ChosenFile {
  std::string name;
  folium_cos::bytes::Buffer bytes;
  friend bool operator==(const ChosenFile&, const ChosenFile&) = default;
};

// The watermark as the dialog first offers it: a grey text at 45 degrees, half opaque, a
// picture at half the page.
folium_edit::WatermarkStyle first_watermark();
// The background as first offered: a pale yellow fill.
folium_edit::BackgroundStyle first_background();

// What belongs to one kind of mark alone: the pages it goes on and the file it shows.
struct MarksKindPart {
  bool from_file = false;
  std::optional<ChosenFile> file;
  PageRange range;
  std::uint32_t file_page = 1;
  friend bool operator==(const MarksKindPart&, const MarksKindPart&) = default;
};

// Every setting the three marks carry; it survives between openings of the dialog.
struct MarksDraft {
  bool update = false;     // the dialog edits marks the pages already carry
  bool from_file = false;  // the watermark or background is the chosen file
  std::optional<ChosenFile> file;
  PageRange range;
  folium_edit::HeaderFooter header_footer;
  std::string watermark_text;
  // The watermark's text size stays in `watermark.font_size` (0 until one is chosen); the
  // edit carries 0 while `fit` holds, which tells the engine to fit the text to the page.
  folium_edit::WatermarkStyle watermark = first_watermark();
  folium_edit::BackgroundStyle background = first_background();
  bool fit = true;
  std::uint32_t file_page = 1;  // 1-based page of a chosen PDF file
  // The header or footer text that inserted tokens go to (header left 0 … footer right 5)
  // and the chosen page-number and date tokens.
  std::size_t focus = 1;
  std::size_t number_format = 0;
  // None until the section is first drawn: then the pattern of the interface language.
  std::optional<std::size_t> date_format;
  // The kind the fields above were last shown for, and what each other kind had when it
  // was last shown: a page range or file chosen for one kind never reaches another's.
  std::optional<MarksKind> shown;
  std::array<MarksKindPart, 3> parts;
  friend bool operator==(const MarksDraft&, const MarksDraft&) = default;
};

// Makes the draft's fields those of `kind`, keeping those of the kind shown before.
void show_kind(MarksDraft& draft, MarksKind kind);
// Forgets what the draft holds for `kind` once its marks are removed from the document.
void forget_kind(MarksDraft& draft, MarksKind kind);

// The title's template of a kind, with its {verb}.
std::string_view title_template(MarksKind kind);

// Whether the draft names a background: its picture file, or a colour other than the
// page's white (a white fill changes nothing a reader sees).
bool background_chosen(const MarksDraft& draft);

// Whether OK may apply the draft for the kind on a document of `count` pages: some page is
// chosen and the kind has what it draws (a text that is not blank, or a chosen file).
bool ready(const MarksDraft& draft, MarksKind kind, std::uint64_t count);

// The edit OK applies for the kind on a document of `count` pages; nothing when the draft
// is not ready.
std::optional<folium_engine::Edit> edit_of(const MarksDraft& draft, MarksKind kind,
                                           std::uint64_t count);

// The tokens the header and footer section offers, with their brackets.
inline constexpr std::array<std::string_view, 5> kNumberTokens{
    "<<1>>", "<<1 of n>>", "<<1/n>>", "<<Page 1>>", "<<Page 1 of n>>"};
inline constexpr std::array<std::string_view, 7> kDateTokens{
    "<<m/d/yyyy>>", "<<mm/dd/yyyy>>", "<<d/m/yyyy>>", "<<yyyy-mm-dd>>", "<<m/d/yy>>",
    "<<mmmm d, yyyy>>", "<<dd/mm/yyyy>>"};
// The date token a new header starts with: the interface language's own pattern.
std::size_t first_date_token();
// The words the page-number and long-date tokens write, in the interface language.
folium_edit::MarkWords mark_words();
inline constexpr std::string_view kBatesToken = "<<Bates Number#6#1##>>";

// Appends the token to the end of the focused text (the header centre when none).
void insert_token(MarksDraft& draft, std::string_view token);
// Readies the header and footer for Bates numbers: the footer right text becomes the Bates
// token unless some text already holds one, and tokens go to the footer right.
void place_bates(MarksDraft& draft);
// The watermark text the preview shows: the text trimmed, or the hint while it is blank.
std::string shown_watermark(const MarksDraft& draft);
// A header or footer text as the preview shows it: every "<<" and ">>" taken out.
std::string shown_text(std::string_view text);

// The unit the margins show in: its symbol, how many of it make a point, the drag step
// and the decimals shown.
struct MarginUnit {
  std::string_view label;
  double per_point;
  double speed;
  int decimals;
};
MarginUnit margin_unit(units::Unit unit);

// The most bytes a picked picture file may have.
inline constexpr std::uint64_t kMaxFileBytes = 256ull * 1024 * 1024;

// Opens the dialog of `kind`; `update` when it edits the marks the pages carry.
void open(services::Dialogs& dialogs, dialogs::DraftStore& drafts, MarksKind kind, bool update);
// Opens it for Bates numbers on the header and footer.
void open_bates(services::Dialogs& dialogs, dialogs::DraftStore& drafts);

// Asks for the picture file of the open dialog's kind; the file lands in the draft only while
// the same opening of the dialog is still showing when it arrives.
void browse(dialogs::Host& host, MarksKind kind);

// The file rows of the watermark and background sections from `y`: "Browse…", the file's
// name, its page for a PDF and the picture's scale. True when "Browse…" was clicked; the
// column's y moves below the rows.
bool file_source(loom_ui::gui::Ui& ui, float& y, MarksDraft& draft, MarksKind kind);

// The sections of each kind from `y`, drawn into `ui`; each gives the y below it.
float watermark_section(loom_ui::gui::Ui& ui, float y, MarksDraft& draft, bool& browse);
float background_section(loom_ui::gui::Ui& ui, float y, MarksDraft& draft, bool& browse);
float header_footer_section(loom_ui::gui::Ui& ui, float y, MarksDraft& draft, units::Unit unit);

// The preview row from `y`: the current page `page` (0-based) of `count` pages, sized
// `page_size` in points, with the marks sketched on it, and the lines that say what the
// range covers. Gives the y below it.
float preview(loom_ui::gui::Ui& ui, float y, const MarksDraft& draft, MarksKind kind,
              std::size_t page, std::uint64_t count, std::array<double, 2> page_size);

// OK's edit on the active document.
void apply(dialogs::Host& host);

}  // namespace folium_ui::marks_ui
