// The page commands: rotating, deleting, inserting, duplicating and cropping pages, the
// page organiser, and the page dialogs (numbering, splitting, extracting, replacing,
// rotating, page boxes).

#include <algorithm>
#include <cmath>

#include "folium/engine/edit.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/pages/number_pages.hpp"

namespace folium_ui {

namespace {

// The pages a page command acts on: the selection in ascending order, else the current page.
folium_engine::Pages listed_pages(const canvas::DocView& view) {
  folium_engine::Pages pages(view.selected_pages.begin(), view.selected_pages.end());
  if (pages.empty()) pages.push_back(view.page);
  std::ranges::sort(pages);
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

void rotate_listed(FoliumApp& app, const canvas::DocView* view, std::int64_t degrees) {
  if (view)
    (void)app.apply_edit(
        folium_engine::Edit{folium_engine::Edit::RotatePages{listed_pages(*view), degrees}});
}

// A blank page after the last listed page, sized like it: its displayed size, at least
// a point each way.
void insert_blank_after_listed(FoliumApp& app, const canvas::DocView* view) {
  if (!view) return;
  const folium_engine::Document* doc = app.session.get(view->doc);
  if (doc == nullptr) return;
  const std::uint64_t last = listed_pages(*view).back();
  if (last >= doc->info.pages.size()) return;
  const auto& size = doc->info.pages[last].size;
  const auto side = [](float v) { return std::max(std::abs(static_cast<double>(v)), 1.0); };
  (void)app.apply_edit(folium_engine::Edit{folium_engine::Edit::InsertBlankPage{
      static_cast<std::size_t>(last + 1), side(size[0]), side(size[1])}});
}

// The number-pages draft takes the selected pages' span (1-based), else the current page;
// its other settings stay as they were.
void open_numbering(FoliumApp& app, const canvas::DocView* view) {
  auto* draft = dialogs::draft<dialogs::NumberDraft>(app, Dialog::NumberPages);
  if (view && draft) {
    const auto pages = listed_pages(*view);
    draft->from = pages.front() + 1;
    draft->to = pages.back() + 1;
  }
  app.dialog = Dialog{Dialog::NumberPages};
}

// The rotate draft takes the document's page count as its range's end and chooses the
// selection when pages are selected; its other settings stay as they were.
void open_rotate(FoliumApp& app, const canvas::DocView* view) {
  auto* draft = dialogs::draft<dialogs::RotateDraft>(app, Dialog::RotatePages);
  if (view && draft) {
    const folium_engine::Document* doc = app.session.get(view->doc);
    draft->to = doc ? std::max<std::uint64_t>(doc->info.pages.size(), 1) : 1;
    draft->range = view->selected_pages.empty() ? 0 : 1;
  }
  app.dialog = Dialog{Dialog::RotatePages};
}

}  // namespace

void register_page_commands(CommandRegistry& r) {
  r.add("page.organize", [](FoliumApp&, canvas::DocView* v) {
    if (v) v->organize_grid = !v->organize_grid;
  });
  r.add("page.rotate", [](FoliumApp& a, canvas::DocView* v) { rotate_listed(a, v, 90); });
  r.add("page.rotate_ccw", [](FoliumApp& a, canvas::DocView* v) { rotate_listed(a, v, -90); });
  r.add("page.delete", [](FoliumApp& a, canvas::DocView* v) {
    if (v)
      (void)a.apply_edit(folium_engine::Edit{folium_engine::Edit::DeletePages{listed_pages(*v)}});
  });
  r.add("page.insert_blank",
        [](FoliumApp& a, canvas::DocView* v) { insert_blank_after_listed(a, v); });
  r.add("page.duplicate", [](FoliumApp& a, canvas::DocView* v) {
    if (v)
      (void)a.apply_edit(
          folium_engine::Edit{folium_engine::Edit::DuplicatePages{listed_pages(*v)}});
  });
  r.add("page.crop", [](FoliumApp& a, canvas::DocView*) {
    canvas::choose_select(a);
    a.active_page_tool = PageTool::Crop;
    a.notify("Drag a rectangle on a page to crop it; double-click a page for Set Page Boxes");
  });
  r.add("page.number", [](FoliumApp& a, canvas::DocView* v) { open_numbering(a, v); });
  r.add("page.insert",
        [](FoliumApp& a, canvas::DocView*) { pages::insert_from_file_at(a, std::nullopt); });
  r.add("page.replace", [](FoliumApp& a, canvas::DocView*) { pages::replace_pages_dialog(a); });
  r.add("page.extract", [](FoliumApp& a, canvas::DocView*) { pages::open_extract_dialog(a); });
  r.add("page.split", [](FoliumApp& a, canvas::DocView*) { a.dialog = Dialog{Dialog::Split}; });
  r.add("page.rotate_dialog", [](FoliumApp& a, canvas::DocView* v) { open_rotate(a, v); });
  r.add("page.boxes", [](FoliumApp& a, canvas::DocView*) { dialogs::open_page_boxes(a); });
  for (std::string_view id : {"page.copy", "page.cut", "page.paste"}) r.not_built(id);
}

}  // namespace folium_ui
