// The page commands, each id beside its action: rotating, deleting, inserting, duplicating
// and cropping pages, the page organiser, and opening the page dialogs (numbering,
// splitting, extracting, replacing, rotating, page boxes).

#include <algorithm>
#include <array>
#include <cmath>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "folium/ui/pages/number_pages.hpp"
#include "folium/ui/pages/page_operations.hpp"

namespace folium_ui {

// The result is sorted, free of duplicates and never empty, as the current page stands in for an
// empty selection. Callers rely on this when they take front() and back() unchecked. Page indexes
// count from 0.
folium_engine::Pages listed_pages(const canvas::DocView& view) {
  folium_engine::Pages pages(view.selected_pages.begin(), view.selected_pages.end());
  if (pages.empty()) pages.push_back(view.page);
  // Sorting has to come first, because unique drops only equal neighbours: 4, 2, 4 becomes 2, 4, 4
  // and then 2, 4.
  std::ranges::sort(pages);
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

// Both run and register_commands read this table, so a command added here is registered and
// runnable together. The array's size must follow the rows: one row too many won't compile, while
// one too few leaves an empty entry with a null action. The table is static, so the returned span
// stays valid.
std::span<const PageCommands::Entry> PageCommands::entries() {
  static constexpr std::array<Entry, 17> kTable{{
      {{"page.organize", when::Document, "Organize pages", "layout-grid", "Pages"},
       &PageCommands::toggle_organizer},
      {{"page.rotate", when::Assemble, "Rotate pages clockwise", "rotate-cw", "Pages"},
       &PageCommands::rotate_clockwise},
      {{"page.rotate_ccw", when::Assemble, "Rotate pages counterclockwise", "rotate-ccw", "Pages"},
       &PageCommands::rotate_counterclockwise},
      {{"page.delete", when::Assemble, "Delete pages", "trash-2", "Pages"},
       &PageCommands::delete_listed},
      {{"page.insert_blank", when::Assemble, "Insert blank page", "file-plus", "Pages"},
       &PageCommands::insert_blank},
      {{"page.duplicate", when::Assemble, "Duplicate pages", "copy-plus", "Pages"},
       &PageCommands::duplicate_listed},
      {{"page.crop", when::Assemble, "Crop pages", "crop", "Pages"}, &PageCommands::crop},
      {{"page.number", when::Assemble, "Number pages…", "hash", "Pages"},
       &PageCommands::open_numbering},
      {{"page.insert", when::Assemble, "Insert pages from file…", "file-input", "Pages"},
       &PageCommands::insert_from_file},
      {{"page.replace", when::Assemble, "Replace pages…", "replace", "Pages"},
       &PageCommands::replace},
      {{"page.extract", when::Assemble, "Extract pages…", "file-output", "Pages"},
       &PageCommands::extract},
      {{"page.split", when::Assemble, "Split document…", "scissors", "Pages"},
       &PageCommands::open_split},
      {{"page.rotate_dialog", when::Assemble, "Rotate pages…", "rotate-cw", "Pages"},
       &PageCommands::open_rotate},
      {{"page.boxes", when::Assemble, "Set page boxes…", "square-dashed-mouse-pointer", "Pages"},
       &PageCommands::open_boxes},
      // Reached from the palette, the Pages tab and the page grid, in no menu of their own.
      {{"page.copy", when::Document, "Copy pages", "copy"}, &PageCommands::copy_listed},
      {{"page.cut", when::Assemble, "Cut pages", "scissors"}, &PageCommands::cut_listed},
      {{"page.paste", when::Assemble, "Paste pages", "clipboard-paste"},
       &PageCommands::paste_after},
  }};
  return kTable;
}

// With nothing listed, the second loop in register_commands has no work.
std::span<const commands::Declaration> PageCommands::not_built() {
  return {};
}

// The view may be null, so actions that use it check it first.
bool PageCommands::run(std::string_view id, canvas::DocView* view) {
  return run_family_command(*this, entries(), id, view);
}

canvas::DocView* PageCommands::active_view() {
  const auto id = documents_.active();
  return id ? documents_.view(*id) : nullptr;
}

// The grid is a flag on the view, so toggling it makes no edit to the document.
void PageCommands::toggle_organizer(canvas::DocView* view) {
  if (view) view->organize_grid = !view->organize_grid;
}

// All listed pages turn in one edit. Positive degrees are clockwise, so the counterclockwise
// command passes -90.
void PageCommands::rotate_listed(const canvas::DocView* view, std::int64_t degrees) {
  if (view)
    (void)documents_.apply(
        folium_engine::Edit{folium_engine::Edit::RotatePages{listed_pages(*view), degrees}});
}

void PageCommands::rotate_clockwise(canvas::DocView* view) { rotate_listed(view, 90); }

void PageCommands::rotate_counterclockwise(canvas::DocView* view) { rotate_listed(view, -90); }

// The whole list goes into a single edit, so its indexes all refer to the document as it stands.
// Deleting page by page would shift the later ones: with page 2 gone, page 5 becomes 4.
void PageCommands::delete_listed(canvas::DocView* view) {
  if (view)
    (void)documents_.apply(
        folium_engine::Edit{folium_engine::Edit::DeletePages{listed_pages(*view)}});
}

// A blank page after the last listed page, sized like it: its displayed size, at least
// a point each way.
void PageCommands::insert_blank(canvas::DocView* view) {
  if (!view) return;
  const folium_engine::Document* doc = documents_.document(view->doc);
  if (doc == nullptr) return;
  // The list is sorted, so its back is the highest page: with 2 and 4 listed, the blank page goes
  // in at index 5.
  const std::uint64_t last = listed_pages(*view).back();
  // This check keeps an index past the document's end from reading outside the page list.
  if (last >= doc->info.pages.size()) return;
  const auto& size = doc->info.pages[last].size;
  // A side of -612 becomes 612, and a side of 0 becomes 1.
  const auto side = [](float v) { return std::max(std::abs(static_cast<double>(v)), 1.0); };
  (void)documents_.apply(folium_engine::Edit{folium_engine::Edit::InsertBlankPage{
      static_cast<std::size_t>(last + 1), side(size[0]), side(size[1])}});
}

void PageCommands::duplicate_listed(canvas::DocView* view) {
  if (view)
    (void)documents_.apply(
        folium_engine::Edit{folium_engine::Edit::DuplicatePages{listed_pages(*view)}});
}

// No page changes here. The command only picks the tool and tells the user how to go on, so it
// needs no view.
void PageCommands::crop(canvas::DocView*) {
  workspace_.choose_page_tool(PageTool::Crop);
  notices_.notify("Drag a rectangle on a page to crop it; double-click a page for Set Page Boxes");
}

// The number-pages draft takes the selected pages' span (1-based), else the current page;
// its other settings stay as they were.
void PageCommands::open_numbering(canvas::DocView* view) {
  auto* draft = drafts_.get<dialogs::NumberDraft>("NumberPages");
  if (view && draft) {
    // Only the ends of the selection count: indexes 2, 5 and 7 give the range 3 to 8, which takes
    // in the unselected pages between them.
    const auto pages = listed_pages(*view);
    draft->from = pages.front() + 1;
    draft->to = pages.back() + 1;
  }
  dialogs_.open("NumberPages");
}

// No position is passed on, unlike a call that names where the pages should go.
void PageCommands::insert_from_file(canvas::DocView*) { insert_from_file_at(std::nullopt); }

void PageCommands::replace(canvas::DocView*) { replace_pages_dialog(); }

void PageCommands::extract(canvas::DocView*) { open_extract_dialog(); }

void PageCommands::open_split(canvas::DocView*) { dialogs_.open("Split"); }

void PageCommands::copy_listed(canvas::DocView*) { copy_pages(false); }

// Cutting shares copy_pages with copying; the flag alone tells them apart.
void PageCommands::cut_listed(canvas::DocView*) { copy_pages(true); }

void PageCommands::paste_after(canvas::DocView*) { paste_pages(); }

// The rotate draft takes the document's page count as its range's end and chooses the
// selection when pages are selected; its other settings stay as they were.
void PageCommands::open_rotate(canvas::DocView* view) {
  // Without a view or a draft the filling is skipped, but the dialog still opens.
  auto* draft = drafts_.get<dialogs::RotateDraft>("RotatePages");
  if (view && draft) {
    const folium_engine::Document* doc = documents_.document(view->doc);
    // The end is at least 1, even for an empty or missing document, since the range counts pages
    // from 1.
    draft->to = doc ? std::max<std::uint64_t>(doc->info.pages.size(), 1) : 1;
    // The selection is read directly and not through listed_pages, which would put the current
    // page in place of an empty selection and hide that nothing was selected.
    draft->range = view->selected_pages.empty() ? 0 : 1;
  }
  dialogs_.open("RotatePages");
}

void PageCommands::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
  for (const commands::Declaration& command : not_built()) r.not_built(command.id);
}

}  // namespace folium_ui
