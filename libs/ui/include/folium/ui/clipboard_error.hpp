#pragma once
// Why a picture could not be put on the clipboard: a kind and the display's name, said
// through the table below (the shared shape, folium/feature/kinds.hpp), so that the notice
// reads in the user's language whichever layer refused.

#include <cstdint>
#include <string>
#include <utility>

#include "folium/feature/error_base.hpp"

namespace folium_ui {

enum class ClipboardErrorKind : std::uint8_t {
  NotHere,
  NoDisplay,
  DisplayUnreachable,  // `display`: the display's name, as the environment gives it
  TooLarge,
  NotTaken,
  NotServed,
  NotEncoded,
  FilesNotHere,
};

inline constexpr folium_feature::Templates<ClipboardErrorKind, 8> kClipboardTemplates{{
    {ClipboardErrorKind::NotHere, "pictures can't be put on the clipboard here"},
    {ClipboardErrorKind::NoDisplay,
     "there is no X display to hold the clipboard (a Wayland session without XWayland)"},
    {ClipboardErrorKind::DisplayUnreachable, "the X display {display} can't be reached"},
    {ClipboardErrorKind::TooLarge, "the image is too large for the clipboard"},
    {ClipboardErrorKind::NotTaken, "the clipboard could not be taken"},
    {ClipboardErrorKind::NotServed, "the clipboard could not be served"},
    {ClipboardErrorKind::NotEncoded, "the image could not be encoded"},
    {ClipboardErrorKind::FilesNotHere, "the clipboard can't hold files here"},
}};
static_assert(folium_feature::in_kind_order(kClipboardTemplates));

class ClipboardError
    : public folium_feature::ErrorBase<ClipboardError, ClipboardErrorKind, kClipboardTemplates> {
 public:
  ClipboardError() = default;
  static ClipboardError display_unreachable(std::string display) {
    return with(Kind::DisplayUnreachable, &ClipboardError::display_, std::move(display));
  }

  folium_feature::Args args(folium_feature::Translate) const {
    if (kind() != Kind::DisplayUnreachable) return {};
    return {{"display", folium_feature::data(display_)}};
  }
  friend bool operator==(const ClipboardError&, const ClipboardError&) = default;

 private:
  std::string display_;
};

}  // namespace folium_ui
