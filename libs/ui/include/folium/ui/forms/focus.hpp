#pragma once
// What one tab keeps of form filling: the field being typed in (its editor over the
// widget), the focus whose value was last committed, and the one-shot requests a click on
// a push button or a signature field leaves for the document area.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/forms/af.hpp"
#include "loom/ui/gui/types.hpp"

namespace folium_ui::forms_ui {

// The field being filled. Copied freely: the overlay works on a copy each frame.
struct Focus {
  // The field's full name.
  std::string name;
  // The text being typed (text fields): the field's first value when it opened.
  std::string text;
  // The chosen export values of an open multiple-selection list.
  std::vector<std::string> selection;
  // The field's values when the editor opened, or when it last took the document's.
  std::vector<std::string> opened;
  // Which of the field's widgets is being edited.
  std::size_t widget = 0;
  // The month the date picker shows (year, month 1-12), once it has been drawn.
  std::optional<std::pair<std::int32_t, std::uint32_t>> shown_month;
  // Where the date picker was drawn last frame.
  std::optional<loom_ui::gui::Rect> picker_rect;
  // The editor takes the keyboard on its next frame, with the caret after the text.
  bool grab_focus = false;
  bool caret_to_end = false;
  // Reached with Tab: the view scrolls the widget into sight once it is laid out.
  bool reveal = false;
  friend bool operator==(const Focus&, const Focus&) = default;
};

// Why a pressed field does nothing.
struct ButtonRefusal {
  enum class Kind : std::uint8_t { NotFillable, ReadOnly, NoAction };
  Kind kind = Kind::NotFillable;
  std::string name;  // the field's full name (ReadOnly, NoAction)
  friend bool operator==(const ButtonRefusal&, const ButtonRefusal&) = default;
};

struct FormView {
  std::optional<Focus> focus;
  // The focus whose value went into the pending edit last; the edit queue takes it to give
  // the typing back when the document refuses the value.
  std::optional<Focus> committed;
  // A push button pressed this frame (its full name and action), or the reason a pressed
  // field does nothing; the document area takes both in the same frame.
  std::optional<std::pair<std::string, folium_forms::af::ButtonAction>> pending_button;
  std::optional<ButtonRefusal> button_refusal;
  // A signature field clicked this frame.
  std::optional<std::string> sign_request;
};

}  // namespace folium_ui::forms_ui
