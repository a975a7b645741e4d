#pragma once
// The comparing family: the older version chosen in Compare Files, running the comparison
// on the active document, the marks it leaves on each tab's pages (which the page surface
// paints from the record given to it), and the Compare tab with its actions.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "folium/ui/app/services.hpp"
#include "folium/ui/compare/compare_ui.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/shared/panel_parts.hpp"

namespace folium_ui {

class CommandRegistry;

class Comparing : services::Held {
 public:
  explicit Comparing(services::Services& services) : services::Held(services) {}
  Comparing(const Comparing&) = delete;
  Comparing& operator=(const Comparing&) = delete;

  // What the family keeps for each tab: the regions the last comparison marked on the
  // pages.
  struct CompareView {
    std::vector<canvas::CompareMark> compare_marks;
  };
  // The records, which follow the tabs' lifecycle.
  services::PerTab<CompareView>& tabs() { return tabs_; }
  const services::PerTab<CompareView>& tabs() const { return tabs_; }

  // The older version chosen in the dialog, kept for the next comparison, and what the last
  // comparison found (none before the first, or once cleared).
  std::optional<folium_engine::DocId> compare_old;
  std::optional<compare_ui::CompareState> state;

  // Every open document but the active one, in tab order.
  std::vector<compare_ui::Candidate> candidates() const;
  // Compares `compare_old` with the active document: the text, then the pictures of the
  // pages at 72 dpi (whose failure leaves only the text's differences); the newer version's
  // marks and the state are replaced and the count told. A text comparison that cannot run
  // is told and changes nothing.
  void run_compare();

  // "doc.compare" opens Compare Files on a document.
  void register_commands(CommandRegistry& registry);
  // Compare Files: the older version's choice, the newer version's name, Compare and Cancel.
  float body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  void bind_dialogs(dialogs::DialogBindings& bindings);

  // The Compare tab over the view of `view`'s document, and what it asked for, to run after
  // the frame; the count its header shows (none without a comparison of that document).
  std::function<void()> tab(panels::Column& col, const theme::Tokens& tokens,
                            canvas::DocView& view);
  std::optional<std::uint64_t> count(const canvas::DocView& view) const;
  // Carries out a choice of the tab on `view`; nothing when either document of the
  // comparison has left the session.
  void carry_out(const compare_ui::CompareAction& action, canvas::DocView& view);

 private:
  bool both_open() const;
  void mark_differences();
  void report();
  services::PerTab<CompareView> tabs_;
};

}  // namespace folium_ui
