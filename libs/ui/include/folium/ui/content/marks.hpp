#pragma once
// The header and footer, watermark and background dialog: the draft its sections edit, the
// edit OK applies, and the file its picture source asks for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folium/cos/bytes.hpp"
#include "folium/edit/marks.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/dialog.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/page_range.hpp"

namespace folium_ui::dialogs {
struct Host;
}  // namespace folium_ui::dialogs

namespace folium_ui::services {
class Dialogs;
}  // namespace folium_ui::services

namespace folium_ui::marks_ui {

// The dialog's pages: which of the three marks it adds or updates.
enum class MarksKind : std::uint8_t { HeaderFooter, Watermark, Background };
using PageRange = pageboxes::PageRange;

// A picked picture file, kept whole.
struct ChosenFile {
  std::string name;
  folium_cos::bytes::Buffer bytes;
  friend bool operator==(const ChosenFile&, const ChosenFile&) = default;
};

// Every setting the three marks carry; it survives between openings of the dialog.
struct MarksDraft {
  bool update = false;     // the dialog edits marks the pages already carry
  bool from_file = false;  // the watermark or background is the chosen file
  std::optional<ChosenFile> file;
  PageRange range;
  folium_edit::HeaderFooter header_footer;
  std::string watermark_text;
  folium_edit::WatermarkStyle watermark;
  folium_edit::BackgroundStyle background;
  friend bool operator==(const MarksDraft&, const MarksDraft&) = default;
};

// The title's template of a kind, with its {verb}.
std::string_view title_template(MarksKind kind);

// Whether the draft names a background: its picture file, or a colour other than the
// page's white (a white fill changes nothing a reader sees).
bool background_chosen(const MarksDraft& draft);

// The edit OK applies for the kind, on the draft's pages of `count` with `current` the
// view's page; nothing when the range holds no page, or for a background none is chosen.
std::optional<folium_engine::Edit> edit_of(const MarksDraft& draft, MarksKind kind,
                                           std::size_t current, std::size_t count);

// The most bytes a picked picture file may have.
inline constexpr std::uint64_t kMaxFileBytes = 256ull * 1024 * 1024;

// Opens the dialog of `kind`; `update` when it edits the marks the pages carry.
void open(services::Dialogs& dialogs, dialogs::DraftStore& drafts, MarksKind kind, bool update);

// Asks for the picture file of the open dialog's kind; the file lands in the draft only while
// a dialog of that kind is still open when it arrives.
void browse(dialogs::Host& host, MarksKind kind);

// OK's edit on the active document.
void apply(dialogs::Host& host);

}  // namespace folium_ui::marks_ui
