// The Fill & Sign commands: each chooses its tool, and without a saved signature or
// initials the pad comes up to make one; changing and removing the saved ones.

#include <array>

#include "folium/ui/command_registry.hpp"
#include "folium/ui/fill_sign/family.hpp"

namespace folium_ui::fill_sign {

// Ties each Fill & Sign command id to the method that carries it out. The table is the one source
// for both registering the commands and running them, so an entry added here reaches both. The
// eight tool commands share choose_tool, and the change and remove pairs share one method each,
// which tells signature from initials by the id it is given.
std::span<const FillSign::Entry> FillSign::entries() {
  static constexpr std::array<Entry, 12> kTable{{
      {{"sign.fill.text", when::Annotate, "Fill & Sign: add text", "type"}, &FillSign::choose_tool},
      {{"sign.fill.check", when::Annotate, "Fill & Sign: checkmark", "check"},
       &FillSign::choose_tool},
      {{"sign.fill.cross", when::Annotate, "Fill & Sign: cross", "x"}, &FillSign::choose_tool},
      {{"sign.fill.dot", when::Annotate, "Fill & Sign: dot", "circle-dot"}, &FillSign::choose_tool},
      {{"sign.fill.line", when::Annotate, "Fill & Sign: line", "minus"}, &FillSign::choose_tool},
      {{"sign.fill.date", when::Annotate, "Fill & Sign: date", "clock-3"}, &FillSign::choose_tool},
      {{"sign.fill.signature", when::Annotate, "Fill & Sign: sign", "signature"},
       &FillSign::choose_tool},
      {{"sign.fill.initials", when::Annotate, "Fill & Sign: initials", "signature"},
       &FillSign::choose_tool},
      {{"sign.fill.signature.change", when::Always, "Fill & Sign: change signature", "signature"},
       &FillSign::change_saved},
      {{"sign.fill.initials.change", when::Always, "Fill & Sign: change initials", "signature"},
       &FillSign::change_saved},
      {{"sign.fill.signature.remove", when::Always, "Fill & Sign: remove saved signature", "x"},
       &FillSign::remove_saved},
      {{"sign.fill.initials.remove", when::Always, "Fill & Sign: remove saved initials", "x"},
       &FillSign::remove_saved},
  }};
  return kTable;
}

bool FillSign::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, id, view);
}

void FillSign::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

// The tool is started first, and the pad then opens over it if there is nothing saved to place. An
// id that names no tool gives an empty value, which equals neither case, so no pad opens.
void FillSign::choose_tool(std::string_view id, canvas::DocView*) {
  (void)workspace_.start_quick_tool(id);
  const auto tool = from_command(id);
  if (tool == FillTool::Signature && !state_.signature) open_pad(false, false);
  if (tool == FillTool::Initials && !state_.initials) open_pad(true, false);
}

// The table sends just two ids here, so whatever is not the initials one means the signature. The
// second argument asks the pad to start from the saved value.
void FillSign::change_saved(std::string_view id, canvas::DocView*) {
  open_pad(id == "sign.fill.initials.change", true);
}

// Resetting an empty slot does nothing, so the command may be run with nothing saved. The next
// choice of that tool then opens the pad.
void FillSign::remove_saved(std::string_view id, canvas::DocView*) {
  (id == "sign.fill.initials.remove" ? state_.initials : state_.signature).reset();
}

}  // namespace folium_ui::fill_sign
