#pragma once
// Fill & Sign: the marks a click of each tool makes as one annotation edit, the text box
// being typed, the signature pad that makes the saved signature and initials, their
// previews and the entries that place, change and remove them.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/engine/dates.hpp"
#include "folium/engine/edit.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/sign/graphic.hpp"
#include "folium/ui/shared/saved_signature.hpp"
#include "folium/ui/shared/saved_signature_view.hpp"
#include "folium/ui/fill_sign/scan.hpp"
#include "folium/ui/fill_sign/tool.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/types.hpp"

namespace folium_ui::fill_sign {

using folium_render::inspect::PageInfo;

// ---- Marks ----

// The add-annotation edit of one mark: black, opaque, no fill; text and typed signatures
// unstroked, symbols and drawings 1.5 wide.
folium_engine::Edit new_mark(std::uint32_t page, folium_annot::Shape shape, std::string contents,
                             std::string author);
// A typewriter text of `size` anchored at `at`, its box measured for the text as given.
folium_engine::Edit typed(std::uint32_t page, std::array<double, 2> at, std::string text,
                          double size, std::string author);
// The box's edit when its text is not blank, with the text trimmed.
std::optional<folium_engine::Edit> commit(const TypeBox& box, const std::string& author);
// A drawing in pad-width units (y up) placed 150 points per unit, its left edge at `at` and
// centred on it vertically, turned with the page. NaN points are left out; nothing for a
// drawing without points.
std::optional<folium_engine::Edit> signature_at(std::uint32_t page, std::array<double, 2> at,
                                                const std::vector<Stroke>& strokes,
                                                int rotation, const std::string& author);
// A saved item placed at `at`; nothing when it cannot be drawn there.
std::optional<folium_engine::Edit> place(std::uint32_t page, const PageInfo& geometry,
                                         std::array<double, 2> at, const SavedSig& saved,
                                         bool initials, const std::string& author);

// What one frame of a tool over a page asks of the page surface.
struct NoAction {};
struct ApplyEdit {
  folium_engine::Edit edit;
};
// Apply, then select the new mark and return to the default tool.
struct PlacedEdit {
  folium_engine::Edit edit;
};
struct NeedSignature {};
struct NeedInitials {};
// Today's date cannot be placed, and why.
struct DateRefused {
  folium_engine::dates::DateError error;
};
using PageInputResult =
    std::variant<NoAction, ApplyEdit, PlacedEdit, NeedSignature, NeedInitials, DateRefused>;

struct PageInput {
  FillTool tool = FillTool::Text;
  std::uint32_t page = 0;
  PageInfo geometry;
  std::array<double, 2> point{};  // the pointer in page user space
  bool clicked = false;           // a primary click on the page this frame
  double text_size = 10;
  const std::optional<SavedSig>* signature = nullptr;
  const std::optional<SavedSig>* initials = nullptr;
  // Today's date as the mark writes it, or why it cannot be written (without a date
  // pattern, none is known).
  std::expected<std::string, folium_engine::dates::DateError> today =
      std::unexpected(folium_engine::dates::DateError(folium_engine::dates::DateErrorKind::Empty));
  std::string author;
};
// The click's result; a Text click replaces `box` (keeping the old one's text as a mark).
PageInputResult page_input(const PageInput& in, std::optional<TypeBox>& box);

// ---- The signature pad ----

struct SigDraft {
  std::vector<Stroke> strokes;
  std::string text;
  std::optional<folium_engine::signature_image::SignatureImage> image;
  // The photo of the Scan tab; none until one is chosen.
  std::optional<ScanDraft> scan;
  bool draw_tab = false;
  bool image_tab = false;
  bool scan_tab = false;
  bool initials = false;
  bool editing = false;

  enum class Tab : std::uint8_t { Type, Draw, Image, Scan };
  // The signature's name trimmed, or the initials of its words as typed.
  static SigDraft make(bool initials, std::string_view name);
  static SigDraft from_saved(const SavedSig& saved, bool initials);
  Tab tab() const;
  // Whether Apply is enabled.
  bool ready() const;
  std::optional<SavedSig> saved() const;
};

struct PadOutcome {
  bool apply = false;
  bool cancel = false;
  bool browse = false;
  float bottom = 0;  // where the pad's drawing ended
};

// The pad's drawing box, in the stroke units' denominator.
inline constexpr float kPadWidth = 460;
inline constexpr float kPadHeight = 150;
inline constexpr std::size_t kMaxTyped = 256;

// The photo's thumbnail texture and the photo version it shows.
struct PhotoTexture {
  std::uint64_t version = 0;
  int width = 0;
  int height = 0;
};

// What Fill & Sign keeps while the application runs: the saved signature and initials
// (kept with the settings), the pad's draft, the previews of the saved signature and
// initials, the pad's typed or picture one and the Scan tab's thumbnail.
struct FillSignState {
  std::optional<SavedSig> signature;
  std::optional<SavedSig> initials;
  SigDraft sig_draft;
  std::array<PreviewCache, 2> previews;
  PreviewCache pad_preview;
  PhotoTexture photo_texture;
};

// One frame of the pad in `ui`; `preview` caches the typed and picture previews, `photo`
// the Scan tab's thumbnail (none: the photo is not shown), `wake` wakes the window when a
// scan finishes.
PadOutcome signature_pad(loom_ui::gui::Ui& ui, const theme::Tokens& tokens, SigDraft& draft,
                         PreviewCache& preview, PhotoTexture* photo = nullptr,
                         const std::function<void()>& wake = {});
// The Scan tab's body from `y` down; where it ended.
float scan_tab(loom_ui::gui::Ui& ui, float y, const theme::Tokens& tokens, SigDraft& draft,
               PreviewCache& preview, PhotoTexture* photo,
               const std::function<void()>& wake, PadOutcome& out);
// The white box the pad's picture and the Scan tab's result sit in, with the draft's
// picture, when it has one, fitted into it 8 points in.
void picture_box(loom_ui::gui::Ui& ui, loom_ui::gui::Rect box, const theme::Tokens& tokens,
                 const SigDraft& draft, PreviewCache& preview);

// ---- Pictures and photos ----

// A picture or photo file is read only up to this size.
inline constexpr std::size_t kMaxPictureInput = folium_engine::signature_image::MAX_INPUT_BYTES;
// Clear, Cancel and Apply; gives (apply, cancel).
std::pair<bool, bool> pad_buttons(loom_ui::gui::Ui& ui, float y, SigDraft& draft);

// ---- Saved items ----

// The two entries of `state`'s saved signature and initials, signature first; the command
// chosen this frame.
std::optional<std::string> signature_entries(loom_ui::gui::Ui& ui, float y, FillSignState& state,
                                             const theme::Tokens& tokens, float* bottom = nullptr);

}  // namespace folium_ui::fill_sign
