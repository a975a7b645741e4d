// The page and bookmark edits carried out by page organisation. Each entry keeps the
// library's error whole inside the session's own error.

#include "organize_entries.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <variant>

#include "lift_error.hpp"
#include "folium/organize/boxes.hpp"
#include "folium/organize/import.hpp"
#include "folium/organize/info.hpp"
#include "folium/organize/labels.hpp"
#include "folium/organize/outline.hpp"
#include "folium/organize/pages.hpp"
#include "folium/organize/view.hpp"

namespace folium_engine {
namespace {

namespace org = folium_organize;

// Installs `run` as the entry of edit T: it gets the store and the edit's own value and
// gives the library's result, whose error is kept whole as the session error of its kind.
template <class T, class Run>
void organize_entry(EditFeatures& features, Run run) {
  features.op<T>() =
      [run](Store& store, const Edit& edit, EditCtx&,
            const std::optional<folium_annot::Meta>&) -> EditResult {
    auto done = run(store, *edit.get_if<T>());
    if (!done) return std::unexpected(lift(std::move(done.error()), T::traits.errors));
    return {};
  };
}

// The session's box change in the library's terms; the two enumerations share their order.
org::boxes::BoxChange change_of(const Edit::BoxSetting& setting) {
  if (const auto* r = std::get_if<Rect>(&setting.value)) return org::boxes::RectChange{*r};
  if (const auto* m = std::get_if<Edit::BoxSetting::Margins>(&setting.value))
    return org::boxes::Margins{m->left, m->bottom, m->right, m->top};
  return org::boxes::Remove{};
}

template <class T, class E>
std::expected<void, E> ignoring_value(std::expected<T, E> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return {};
}

}  // namespace

void install_organize(EditFeatures& f) {
  organize_entry<Edit::RotatePages>(f, [](Store& s, const Edit::RotatePages& e) {
    return org::rotate_pages(s, e.pages, e.degrees);
  });
  organize_entry<Edit::DeletePages>(
      f, [](Store& s, const Edit::DeletePages& e) { return org::delete_pages(s, e.pages); });
  organize_entry<Edit::MovePages>(
      f, [](Store& s, const Edit::MovePages& e) { return org::move_pages(s, e.pages, e.to); });
  organize_entry<Edit::InsertBlankPage>(f, [](Store& s, const Edit::InsertBlankPage& e) {
    return ignoring_value(org::insert_blank_page(s, e.at, e.width, e.height));
  });
  organize_entry<Edit::AddBookmark>(f, [](Store& s, const Edit::AddBookmark& e) {
    return ignoring_value(org::outline::add_bookmark(s, e.parent, e.index, e.title, e.page));
  });
  organize_entry<Edit::SetPageBox>(f, [](Store& s, const Edit::SetPageBox& e) {
    return org::boxes::set_page_box(s, e.pages, static_cast<org::boxes::BoxKind>(e.box),
                                    change_of(e.setting));
  });
  organize_entry<Edit::SetInfo>(
      f, [](Store& s, const Edit::SetInfo& e) { return org::set_info(s, e.key, e.value); });
  organize_entry<Edit::SetInitialView>(f, [](Store& s, const Edit::SetInitialView& e) {
    return org::view::set_initial_view(s, e.view);
  });
  f.page_count = [](const Store& store) -> std::expected<std::size_t, std::string> {
    auto count = org::page_count(store);
    if (!count) return std::unexpected(count.error().message());
    return *count;
  };
  f.page_rotation = [](const Store& store, std::size_t page) -> std::expected<int, std::string> {
    auto turned = org::page_rotation(store, page);
    if (!turned) return std::unexpected(turned.error().message());
    return *turned;
  };
  f.import_pages = [](Store& store, const Store& source, const Pages& pages, std::size_t at,
                      bool keep_names)
      -> std::expected<std::vector<std::pair<std::string, std::string>>, std::string> {
    auto done = org::import::import_pages_with(store, source, pages, at, keep_names);
    if (!done) return std::unexpected(done.error().message());
    return std::move(done->second);
  };
  f.replace_pages = [](Store& store, const Pages& pages, const Store& source,
                       const Pages& source_pages) -> std::expected<void, std::string> {
    auto done = org::replace_pages(store, pages, source, source_pages);
    if (!done) return std::unexpected(done.error().message());
    return {};
  };
  f.page_as_form = [](Store& target, const Store& source,
                      std::size_t page) -> std::expected<PlacedXObject, std::string> {
    auto made = org::import::page_as_form(target, source, page);
    if (!made) return std::unexpected(made.error().message());
    return PlacedXObject{made->first, made->second.first, made->second.second, false};
  };
  f.add_bookmark_tree =
      [](Store& store, const std::vector<Heading>& headings) -> std::expected<void, std::string> {
    std::vector<org::outline::OutlineEntry> entries;
    entries.reserve(headings.size());
    for (const Heading& h : headings) {
      const auto level = static_cast<std::uint8_t>(
          std::min<std::uint32_t>(h.level, std::numeric_limits<std::uint8_t>::max()));
      entries.push_back({h.text, h.page, std::nullopt, level});
    }
    auto made = org::outline::add_bookmark_tree(store, "Untitled", entries);
    if (!made) return std::unexpected(made.error().message());
    return {};
  };
}

}  // namespace folium_engine
