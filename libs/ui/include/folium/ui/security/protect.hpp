#pragma once
// The password-protection dialog: its working state, the rules that decide whether it
// can make the security edit, the strength of a password, and its choice row.
//
// What the user types lives only in the draft; the draft wipes it when it starts over.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folium/engine/edit.hpp"
#include "folium/engine/protection.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::protect {

enum class Strength : std::uint8_t { Weak, Medium, Strong };

// The strength of a password counted over its characters: lower case, upper case, ASCII
// digits and the rest (neither letter nor number) are the four classes.
Strength strength(std::string_view password);
// The number of those classes `password` holds (0 to 4).
int strength_classes(std::string_view password);
// "Weak", "Medium" or "Strong" (English; translate when shown).
std::string_view strength_name(Strength strength);
theme::Color strength_color(Strength strength);

// The dialog's working state; one per window.
struct ProtectDraft {
  std::string password;
  std::string confirm;
  folium_engine::Protection protection = default_protection();
  bool for_viewing = true;
  bool advanced_open = false;

  // What the dialog offers first: printing in high resolution, no changes, screen
  // readers but no copying, everything encrypted with 256-bit AES.
  static folium_engine::Protection default_protection();
  // Why the draft can't be applied now (English; translate when shown), or nothing.
  std::optional<std::string_view> problem() const;
  // The security edit with the password in its role; nothing while `problem` names one,
  // so that no empty or mistyped password is ever written.
  std::optional<folium_engine::Edit> edit() const;
  // Every password text is wiped before the draft goes back to its defaults.
  void reset();
};

// Apply, while the dialog is open: the draft's security edit on the active document; once
// applied, the draft starts over and the user hears when it takes effect.
dialogs::DialogStep apply_step();

// One choice row of the dialog, 220 by 26 points with its top left at `at`: a disc
// (filled in the accent colour with a white dot when selected, else a ring) and the
// label. The whole row is clickable.
loom_ui::gui::Response radio(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at,
                             const theme::Tokens& tokens, bool selected, std::string_view label);

}  // namespace folium_ui::protect

namespace folium_ui::dialogs {
struct Host;
// The Protect dialog's body: the passwords, their strength, what the permissions allow, and
// Apply with Cancel; gives the height it used.
float draw_protect(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);
}  // namespace folium_ui::dialogs
