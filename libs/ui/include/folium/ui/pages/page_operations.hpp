#pragma once
// The pages family: its commands beside their actions (rotating, deleting, inserting,
// duplicating and cropping pages, the organiser, and opening the page dialogs), and the
// page operations that work with files: inserting the pages of files, replacing pages
// with another PDF's, extracting and splitting pages into files, and rotating the pages a
// draft chooses (pages/commands.cpp, pages/page_operations.cpp). Built from the narrow
// services and the dialogs' draft store; the application owns one. It registers its
// commands itself; the screens that still hold the application reach it by the function
// below, and nothing else here sees the application.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/pages/organize.hpp"
#include "folium/ui/pages/page_clip.hpp"
#include "folium/ui/pages/page_selection.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui {

namespace dialogs {
struct SplitPlan;
class DraftStore;
}  // namespace dialogs

// The pages a page command acts on: the view's selection, else its current page; ascending,
// once each.
std::vector<std::size_t> listed_pages(const canvas::DocView& view);

class PageCommands : services::Uses<services::Documents, services::Notices, services::Dialogs, services::Workspace>, public commands::FamilyTable<PageCommands, canvas::DocView*> {
 public:
  PageCommands(services::Services& services, dialogs::DraftStore& drafts)
      : Uses(services),
        drafts_(drafts) {}

  // The family's commands with an action, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);
  // The family's commands that are not built yet (none now).
  static std::span<const commands::Declaration> not_built();
  // Runs the family's command `id` with the active tab's view (none on the home tab);
  // false for an id this family has no action for.
  bool run(std::string_view id, canvas::DocView* view);

  // What the family keeps for each tab.
  struct PageTab {
    // Where inserted files go: before this page (0-based), else after the page set. Set
    // just before the file dialog opens; taken when the files arrive.
    std::optional<std::uint64_t> insert_before;
    // The organise toolbar's page-range row, kept in step with the view's selection.
    page_selection_ui::PageSelectionInput range;
    // The page grid's card scale, scroll, drag and scale anchor.
    canvas::OrganizeView grid;
    // A new reading of the document keeps the card scale alone.
    static PageTab reread(const PageTab& old) {
      PageTab fresh;
      fresh.grid.grid_zoom = old.grid.grid_zoom;
      return fresh;
    }
  };
  // The records, which follow the tabs' lifecycle.
  services::PerTab<PageTab>& tabs() { return tabs_; }
  const services::PerTab<PageTab>& tabs() const { return tabs_; }
  // Where the files asked for will go in `id`'s tab; none once they went in.
  std::optional<std::uint64_t> insert_target(folium_engine::DocId id) const {
    const PageTab* tab = tabs_.find(id);
    return tab ? tab->insert_before : std::nullopt;
  }

  // A file of pages made to be written into a folder.
  struct PageFile {
    std::string name;
    folium_cos::bytes::Buffer contents;
  };

  // Asks for files whose pages go into the active document: before page `before`
  // (0-based), or after the page set when none is given.
  void insert_from_file_at(std::optional<std::uint64_t> before);
  // Inserts the pages of each file in turn (PDF, image or text) at the view's insert
  // target and selects what went in; a file that can't be read is told and skipped.
  void insert_files(std::vector<std::pair<std::string, folium_cos::bytes::Buffer>> files);
  // Inserts the pages of `files` (PDF, image or text) into `id` before page `at` (limited
  // to the page count) as one undoable edit, and selects them; when any file cannot be
  // turned into pages it is told by name and nothing goes in.
  bool insert_files_at(folium_engine::DocId id,
                       std::vector<std::pair<std::string, folium_cos::bytes::Buffer>> files,
                       std::size_t at);
  // Files dropped on a page grid, waiting for the grid to tell the gap under the pointer:
  // the document they are for, their names and bytes, and the input time after which they
  // go after the last page. At most one waits; a newer drop replaces it.
  struct GridDrop {
    folium_engine::DocId doc;
    std::vector<std::pair<std::string, folium_cos::bytes::Buffer>> files;
    double deadline = 0;
  };
  std::optional<GridDrop>& grid_drop() { return grid_drop_; }
  // Asks for the PDF whose pages replace pages of the active document.
  void replace_pages_dialog();
  // Makes the Replace Pages draft of that file and opens its dialog.
  void start_replace(std::string name, folium_cos::bytes::Buffer bytes);
  // The Replace Pages dialog's OK: the draft is taken out and applied to its document.
  bool replace_with_draft();
  // Opens Extract pages with the active document's base name.
  void open_extract_dialog();
  // Extracts the page set into a new tab or, one file each, into a chosen folder.
  void extract_selection();
  // Splits the active document into files that are written to a chosen folder.
  void split_active(const dialogs::SplitPlan& plan);
  // Rotates the pages the Rotate Pages draft chooses, as one undo step.
  void rotate_with_draft();
  // Copies (or cuts) the active view's page set into the page clip, after putting in the
  // form value being typed. A cut that would leave no page is refused before anything is
  // copied; a cut whose deletion fails keeps the copied pages in the clip.
  void copy_pages(bool cut);
  // Inserts the clip's pages after the largest page of the active view's page set and
  // selects them; a failed paste selects nothing.
  void paste_pages();
  // The pages last copied or cut; none before the first copy.
  const std::optional<PageClip>& clip() const { return clip_; }
  // Writes extracted page files into `folder` and then, when asked and nothing changed
  // meanwhile, deletes the pages from document `doc`.
  void write_extracted(const std::vector<PageFile>& files, const std::string& folder,
                       std::optional<folium_engine::DocId> doc, std::uint64_t changes,
                       const std::vector<std::size_t>& pages);

 private:
  // The commands' actions.
  void toggle_organizer(canvas::DocView* view);
  void rotate_clockwise(canvas::DocView* view);
  void rotate_counterclockwise(canvas::DocView* view);
  void delete_listed(canvas::DocView* view);
  void insert_blank(canvas::DocView* view);
  void duplicate_listed(canvas::DocView* view);
  void crop(canvas::DocView* view);
  void open_numbering(canvas::DocView* view);
  void insert_from_file(canvas::DocView* view);
  void replace(canvas::DocView* view);
  void extract(canvas::DocView* view);
  void open_split(canvas::DocView* view);
  void open_rotate(canvas::DocView* view);
  void copy_listed(canvas::DocView* view);
  void cut_listed(canvas::DocView* view);
  void paste_after(canvas::DocView* view);
  // Set Page Boxes, which reads the boxes afresh each time it opens (pages/dialogs.cpp).
  void open_boxes(canvas::DocView* view);

  void rotate_listed(const canvas::DocView* view, std::int64_t degrees);
  // The view of the active tab; null on the home tab.
  canvas::DocView* active_view();
  // Asks for a folder under `title` and writes the files into it.
  void write_files(std::vector<PageFile> files, std::string title);
  // Writes the files into `folder`; the first that fails stops the rest. True when all
  // were written (and told).
  bool write_files_into(const std::vector<PageFile>& files, const std::string& folder);
  dialogs::DraftStore& drafts_;
  services::PerTab<PageTab> tabs_;
  std::optional<GridDrop> grid_drop_;
  std::optional<PageClip> clip_;
};

}  // namespace folium_ui
