#pragma once
// The comparing family: the older version chosen in Compare Files, running the comparison
// of the active document as a job of the jobs service with its progress and Cancel, the
// marks it leaves on each tab's pages (which the page surface paints from the record given
// to it), and the Compare tab with its actions.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/comparing.hpp"
#include "folium/engine/jobs.hpp"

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
  // Starts comparing `compare_old` with the active document on the jobs service: the
  // text, then the pictures at 72 dpi of the pages whose objects differ. The frame thread
  // only takes the two snapshots. A second comparison while one runs is refused with a
  // notice.
  void run_compare();
  // Once a frame: the running comparison's progress, or its end. A finished one replaces the
  // newer version's marks and the state and tells the count; a cancelled one says so and
  // changes nothing; one that cannot run is told and changes nothing.
  void poll();
  // Asks the running comparison to stop after the page it is on.
  void cancel();
  // The progress text of the comparison while it runs on `doc` (the newer version).
  std::optional<std::string> running_on(folium_engine::DocId doc) const;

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
  // Takes what a finished comparison found.
  void finish(std::expected<folium_engine::VersionsCompared, folium_engine::EditError> found);

  // What the job and the frame share: the steps done and in all, and the user's Cancel.
  struct Shared {
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    std::atomic<bool> cancel{false};
  };
  // The running comparison: present from its start until its end is taken.
  struct Run {
    std::shared_ptr<Shared> shared;
    folium_engine::jobs::Result<std::expected<folium_engine::VersionsCompared, folium_engine::EditError>> job;
    folium_engine::DocId old_doc;
    folium_engine::DocId new_doc;
  };
  std::optional<Run> run_;
  std::optional<std::string> shown_;  // the progress text last shown
  services::PerTab<CompareView> tabs_;
};

}  // namespace folium_ui
