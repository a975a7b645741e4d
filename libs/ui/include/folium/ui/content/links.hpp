#pragma once
// The link dialog ("Create Link" for a rectangle drawn with the Link tool, "Link
// Properties" for an existing link): its draft, the check of the web address, the dialog's
// body and the edit its OK applies; and opening it for a new or an existing link.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/annot/links.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::link_ui {

enum class DraftMode : std::uint8_t { None, New, Existing };

// What the dialog edits while it is open; the appearance fields travel together as the
// link's style.
struct LinkDraft {
  DraftMode mode = DraftMode::None;
  std::size_t key = 0;  // the existing link's place in its page's /Annots
  std::string url = "https://";
  std::array<double, 3> color{0.0, 0.0, 1.0};
  double thickness = 1;
  std::uint8_t highlight = 1;  // none, invert, outline, inset
  bool visible = false;
  bool dashed = false;
  bool underline = false;
  std::size_t page = 0;
  std::array<double, 4> rect{};  // x0, y0, x1, y1 in user space
  std::uint32_t target_page = 1;  // from 1, for "Go to a page view"
  bool keep_action = false;       // the link's action is of a kind the dialog does not edit
  bool web = true;                // "Open a web page" rather than "Go to a page view"
  friend bool operator==(const LinkDraft&, const LinkDraft&) = default;
};

// The draft of a new link over `rect` of `page`: an invisible, inverting rectangle in blue
// that opens "https://", still to be completed.
LinkDraft new_draft(std::size_t page, const std::array<double, 4>& rect);
// The draft of the link `key` of `page` in `links`, its look, page and rectangle copied; a
// web address or a page of this document is edited, another action kept. None when the
// list has no such link.
std::optional<LinkDraft> existing_draft(const std::vector<folium_annot::links::LinkItem>& links,
                                        std::size_t page, std::size_t key);

// The address a typed web address opens: white space trimmed at both ends, "https://" put
// before a text that names no scheme, then only a complete http, https or mailto address
// passes (never a script, a file or another scheme). None for anything shorter than four
// bytes once trimmed, for "https://" alone and for what the check refuses.
std::optional<std::string> web_address(std::string_view typed);
// Whether OK may apply the draft.
bool valid(const LinkDraft& draft);
// The edit OK applies: a new link, or the existing one changed (its action left as it is
// where the dialog keeps it). None for a draft that is not valid.
std::optional<folium_engine::Edit> edit_for(const LinkDraft& draft);

// The line thickness choices ("Thin", "Medium", "Thick") and their widths in points, and
// the choice a width shows: up to 1 thin, up to 2 medium, thicker above.
inline constexpr std::array<std::string_view, 3> kThicknessNames{i18n::en("Thin"), i18n::en("Medium"),
                                                               i18n::en("Thick")};
std::size_t thickness_choice(double width);
// The line style choice the draft shows: 0 solid, 1 dashed, 2 underline.
std::size_t line_style(const LinkDraft& draft);

struct BodyFlags {
  bool ok = false;
  bool close = false;
  float height = 0;  // what the body took, from the region's top
};
// Draws the dialog over `draft` for a document of `page_count` pages, the warning of an
// address still to be typed in `message`; OK also closes.
BodyFlags body(loom_ui::gui::Ui& ui, LinkDraft& draft, std::size_t page_count,
               theme::Color message);

// Opens the dialog for a new link over `rect` of `page` of the active document, or for its
// link `key` of `page`; nothing without an active document (or such a link).
void open_new(services::Services& services, dialogs::DraftStore& drafts, std::size_t page,
              const std::array<double, 4>& rect);
void open_existing(services::Services& services, dialogs::DraftStore& drafts, std::size_t page,
                   std::size_t key);

}  // namespace folium_ui::link_ui
