#pragma once
// The properties dialog of one form field: the draft it edits (with the snapshot taken
// when it opened), the one properties edit OK makes of their difference, the action the
// Actions tab composes, the small rules its tabs follow, and the dialog's frame and tabs.
// Nothing here changes the document: the host applies the edit `FieldDraft::props` gives.
// Scripts and addresses typed here are only stored; nothing is run or opened.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/forms/actions.hpp"
#include "folium/forms/af.hpp"
#include "folium/forms/appearance.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/forms.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/forms/action_refusal.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::prepare {

using folium_forms::FieldKind;
using folium_forms::actions::FieldAction;
using folium_forms::actions::Trigger;

// The action being composed on the Actions tab. `kind`: 0 run a JavaScript, 1 open a web
// link, 2 reset a form, 3 execute a menu item, 4 go to a page view, 5 show a field,
// 6 hide a field, 7 submit a form.
struct ActionDraft {
  std::string text;
  std::uint8_t kind = 0;
  Trigger trigger = Trigger::MouseUp;

  // The action `text` makes for `kind`, or what it still needs. A script is kept exactly as
  // typed; the other texts are trimmed.
  std::expected<FieldAction, ActionRefusal> action() const;
  friend bool operator==(const ActionDraft&, const ActionDraft&) = default;
};

struct FieldDraft;

// The draft's snapshot: always allocated, holding nothing or one whole draft, copied deeply.
class Snapshot {
 public:
  Snapshot();
  ~Snapshot();
  Snapshot(const Snapshot& other);
  Snapshot& operator=(const Snapshot& other);
  Snapshot(Snapshot&&) noexcept;
  Snapshot& operator=(Snapshot&&) noexcept;

  const FieldDraft* get() const;
  void set(const FieldDraft& draft);
  void reset();

 private:
  std::unique_ptr<FieldDraft> box_;  // null: nothing
};

// The values the dialog edits, and what they were when it opened (`snapshot`).
struct FieldDraft {
  FieldKind kind = FieldKind::Text;
  std::uint8_t tab = 0;  // 0 General ... 7 Actions
  std::string full_name;
  std::string partial_name;
  std::string tooltip;
  bool read_only = false;
  bool required = false;
  bool multiline = false;
  std::uint32_t flags = 0;
  bool has_limit = false;
  std::size_t max_len = 0;
  std::int64_t alignment = 0;
  std::string default_value;
  std::vector<std::string> options;
  std::string new_item;
  std::size_t widget = 0;
  std::string on_state;
  std::array<double, 4> position{0, 0, 0, 0};  // left, bottom, width, height
  std::int64_t rotation = 0;
  double font_size = 0;  // 0: automatic
  std::optional<folium_forms::author::Look> look;
  std::optional<folium_forms::author::CheckStyle> check_style;
  bool locked = false;
  folium_forms::af::Format format;
  folium_forms::af::Validate validate;
  folium_forms::af::Calculate calculate;
  folium_forms::actions::ActionList field_actions;
  std::vector<std::string> other_names;
  ActionDraft action;
  // The document the dialog was opened on: OK sends the edit there or nowhere.
  std::optional<folium_engine::DocId> doc;
  Snapshot snapshot;

  // The draft of `field` editing its widget `widget` (an index past its widgets gives a
  // zero position and rotation and no on state), with its snapshot.
  static FieldDraft create(const folium_forms::Field& field, std::size_t widget);
  // The edit holding what changed since the snapshot; nothing without a snapshot or
  // without a change.
  std::optional<folium_forms::author::FieldProps> props() const;
};

// The font resource of a default appearance string's last Tf ("Helv" without one).
std::string da_font(std::string_view da);
// The font size of its last Tf with a number before it: 0 without one, and for a size
// that is negative or not finite.
double da_size(std::string_view da);

// `s` without the Unicode white space at its ends.
std::string_view trimmed(std::string_view s);

// The flags the edit may carry, in the order it sends them.
inline constexpr std::array<std::uint32_t, 10> kDraftFlags{
    8388608, 33554432, 8192, 1048576, 4194304, 16777216, 524288, 262144, 2097152, 67108864};

// ---- The frame's rules ----

// "Text Field Properties", ... (English).
std::string_view title_for(FieldKind kind);
// The tabs a kind shows, by number, in order.
std::vector<std::uint8_t> tabs_for(FieldKind kind);
// "General", ... "Actions" (English).
std::string_view tab_label(std::uint8_t tab);
// The frame disables the tabs while the field was opened locked and is still locked.
bool locked_out(const FieldDraft& draft);

// ---- The General, Appearance, Position and Options tabs' rules ----

// "Thin" up to 1 point, "Medium" up to 2, else "Thick" (English).
std::string_view thickness_label(double width);
// Sets the rotation; a turn by an odd quarter swaps width and height about the centre.
void rotate_to(FieldDraft& draft, std::int64_t angle);
// What a set Comb bit keeps true: a limit (10 when it was 0), no multi-line, password or
// file selection.
void keep_comb(FieldDraft& draft);
// Adds the Item text trimmed when something is left (emptying the box); false otherwise.
bool add_item(FieldDraft& draft);
// The flag box's state for a bit (inverted: checked while the bit is clear), and the bit
// after the box was toggled to `checked`.
bool flag_checked(std::uint32_t flags, std::uint32_t mask, bool inverted);
void set_flag(std::uint32_t& flags, std::uint32_t mask, bool inverted, bool checked);

// ---- The Format, Validate, Calculate and Actions tabs' rules ----

// The category the format shows: 0 None, 1 Number, 2 Percentage, 3 Date, 4 Time, 5
// Special (a mask too).
std::uint8_t format_category(const folium_forms::af::Format& format);
// Choosing a category other than the shown one puts that category's default in place.
void choose_category(folium_forms::af::Format& format, std::uint8_t category);
// The entry of the special list: the index (at most 4), 4 for a mask; and choosing one:
// 0 to 3 a special format, 4 the mask "999-999" (a mask stays as it is).
std::uint8_t special_choice(const folium_forms::af::Format& format);
void choose_special(folium_forms::af::Format& format, std::uint8_t choice);
// The sample of the Example line formatted, none for no format and for a mask.
std::optional<std::string> format_example(const folium_forms::af::Format& format);
// "Field value is in range:" (0 to 100 for a field without a range) or not validated.
void set_range(folium_forms::af::Validate& validate, bool on);
// The calculation mode: 0 none, 1 the value of fields, 2 the field notation; choosing
// another mode starts it empty.
std::uint8_t calculate_mode(const folium_forms::af::Calculate& calculate);
void choose_calculate_mode(folium_forms::af::Calculate& calculate, std::uint8_t mode);
// Checking a field appends it; unchecking removes every occurrence of it.
void check_field(folium_forms::af::Calculate::Simple& simple, const std::string& name, bool on);
// Add on the Actions tab: the composed action replaces the trigger's own, the list kept in
// trigger order, and the text is cleared; or the reason it was refused.
std::optional<ActionRefusal> add_action(FieldDraft& draft);
// "Mouse Up", ... "On Blur" (English).
std::string_view trigger_label(Trigger trigger);

// ---- Drawing ----

struct BodyAnswer {
  bool apply = false;
  bool cancel = false;
  float height = 0;
};
// One frame of the dialog drawn into `ui` (600 points wide), editing the draft.
BodyAnswer body(loom_ui::gui::Ui& ui, FieldDraft& draft, const theme::Tokens& tokens);
// A check box bound to one bit of `flags`.
loom_ui::gui::Response flag_box(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, std::uint32_t& flags,
                                std::uint32_t mask, bool inverted, std::string_view label);

// The tabs' contents from their top `y`; each moves `y` below what it drew. Only the
// General tab sets `apply` (Enter in Name). They share one signature, so that the dialog
// picks the open tab's body from one table.
using TabBody = void(loom_ui::gui::Ui& ui, float& y, FieldDraft& draft, bool& apply,
                     const theme::Tokens& tokens);
TabBody general_tab;
TabBody appearance_tab;
TabBody position_tab;
TabBody options_tab;
TabBody format_tab;
TabBody validate_tab;
TabBody calculate_tab;
TabBody actions_tab;

}  // namespace folium_ui::prepare
