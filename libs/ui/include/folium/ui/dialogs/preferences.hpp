#pragma once
// The Preferences dialog: every application setting in one scrolling body, each control
// bound to the setting it edits and writing it in the frame it changes. There is no
// Apply and no Cancel; "OK" only closes. The periodic settings save stores the values.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "folium/engine/dates.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::js_ui {

// What the Preferences dialog edits and asks, by reference: the composition root binds it to
// its own settings for the frame the dialog draws, so the body reaches nothing else of the
// application.
struct PreferenceBindings {
  Preferences& prefs;
  canvas::ViewDefaults& view_defaults;
  // The name new comments carry.
  std::string& author;
  bool& dark;
  float interface_zoom = 1.0f;
  std::optional<folium_render::reading::ReadingColors>& reading_colors;
  // The date format and language and the JavaScript switch are the session's.
  folium_engine::Session& session;
  services::Notices& notices;
  // Hands `reading_colors` to every open document; one whose colours changed draws again.
  std::function<void()> reading_colors_changed;
  std::function<bool()> tools_on_right;
  // Puts the tools panel right or left; why not, in the user's words, when it stayed.
  std::function<std::expected<void, i18n::Text>(bool right)> set_tools_on_right;
  // Runs a command of the table (the theme's).
  std::function<void(std::string_view id)> run;
  // Today's date written with `pattern` (the session's when none).
  std::function<std::expected<std::string, folium_engine::dates::DateError>(
      std::optional<std::string_view> pattern)>
      date_text;
};

// Draws the body from the top of `ui`; returns true when "OK" was pressed. `height` is
// set to the height the body used.
bool preferences_body(loom_ui::gui::Ui& ui, PreferenceBindings& settings, const theme::Tokens& tokens,
                      float& height);

// ---- What the rows show, apart from drawing ----
// The closed text of the language combo: the native name of the catalogue language whose
// code equals `pref` ignoring ASCII case, else the translated "Auto".
std::string language_closed_text(std::string_view pref);
// The Auto percentage: round(100 × p × s) clamped to 0 … 1000, with p 1.0 when it is
// not a positive normal number and s 1.0 when it is not finite within 0.5 … 3.0.
std::uint32_t auto_percent(std::optional<float> native_ppp, float text_scale);
// The percentage a set interface size shows: round(100 × v) clamped to 0 … 1000.
std::uint32_t size_percent(float ui_scale);
// The closed text of the interface-size combo.
std::string size_closed_text(std::optional<float> ui_scale, std::optional<float> native_ppp,
                             float text_scale);

// The twelve interface sizes in percent, in the list's order.
inline constexpr std::uint32_t kInterfaceSizes[12] = {75,  80,  85,  90,  95,  100,
                                                      125, 150, 175, 200, 250, 300};

// ---- The sections drawn in their own files ----
// The date format section below its heading; returns the y below it.
float date_format_section(loom_ui::gui::Ui& ui, float y, PreferenceBindings& settings,
                          const theme::Tokens& tokens);
// The reading colours section below its heading; returns the y below it.
float reading_colours_section(loom_ui::gui::Ui& ui, float y, PreferenceBindings& settings,
                              const theme::Tokens& tokens);

}  // namespace folium_ui::js_ui

namespace folium_ui::dialogs {

struct DialogOutcome;

// The dialog's body over the settings it is bound to: the body in a scrolling area; "OK"
// closes.
float draw_preferences(loom_ui::gui::Ui& ui, js_ui::PreferenceBindings& settings,
                       DialogOutcome& outcome);

}  // namespace folium_ui::dialogs
