#pragma once
// What the dialog host's source files share among themselves.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/ui/shared/dialog_parts.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::dialogs {

class DialogRegistry;

std::string_view source_text_impl(LinkSource source);

// The save-before-close prompt for a document's name: its answer this frame.
std::optional<SaveChoice> save_prompt(loom_ui::gui::Context& ctx, std::string_view name);
// The link prompt: true to open, false to cancel, nothing yet.
std::optional<bool> link_prompt(loom_ui::gui::Context& ctx, const LinkRequest& request);
// Whether to change a document certified with no changes allowed: true to go on, false to
// keep it as it is, nothing yet.
std::optional<bool> certified_change_prompt(loom_ui::gui::Context& ctx, std::uint8_t level);
// The open dialog's body; returns the height it used.
float draw_body(loom_ui::gui::Ui& ui, Host& host, Dialog dialog, DialogOutcome& outcome);

// The bodies drawn by the files of this folder, registered by their families.
float draw_about(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);
float draw_shortcuts(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);
float draw_properties(loom_ui::gui::Ui& ui, Host& host, DialogOutcome& outcome);


}  // namespace folium_ui::dialogs
