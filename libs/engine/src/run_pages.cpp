// The page and bookmark edits that call page organisation directly; the library's error
// is kept whole as the session error of the edit's kind.

#include <variant>

#include "folium/a11y/check.hpp"
#include "folium/organize/boxes.hpp"
#include "folium/organize/info.hpp"
#include "folium/organize/labels.hpp"
#include "folium/organize/outline.hpp"
#include "folium/organize/pages.hpp"
#include "folium/organize/view.hpp"
#include "run_families.hpp"

namespace folium_engine {

namespace org = folium_organize;

namespace {

// The session's box change in the library's terms; the two enumerations share their order.
org::boxes::BoxChange change_of(const Edit::BoxSetting& setting) {
  // Each test matches one alternative of the variant, and whatever is neither a rectangle nor
  // margins falls through to Remove. An alternative added to the setting needs its own test here,
  // or choosing it would remove the box.
  if (const auto* r = std::get_if<Rect>(&setting.value)) return org::boxes::RectChange{*r};
  // The four margins are passed by position, in the order left, bottom, right, top, so swapping
  // two would still compile and trim the wrong sides.
  if (const auto* m = std::get_if<Edit::BoxSetting::Margins>(&setting.value))
    return org::boxes::Margins{m->left, m->bottom, m->right, m->top};
  return org::boxes::Remove{};
}

}  // namespace

// The overloads here differ only in the edit type, so the static type of the argument picks the
// body. Page lists, positions and sizes go on as they came; no range is checked on this side.
EditDone run(Store& store, const Edit::RotatePages& e, EditCtx&) {
  // The template argument, not the library call, ties a failure to this edit, so an overload
  // copied from this one has to change both.
  return lifted<Edit::RotatePages>(org::rotate_pages(store, e.pages, e.degrees));
}

EditDone run(Store& store, const Edit::DeletePages& e, EditCtx&) {
  return lifted<Edit::DeletePages>(org::delete_pages(store, e.pages));
}

EditDone run(Store& store, const Edit::MovePages& e, EditCtx&) {
  return lifted<Edit::MovePages>(org::move_pages(store, e.pages, e.to));
}

EditDone run(Store& store, const Edit::InsertBlankPage& e, EditCtx&) {
  return lifted<Edit::InsertBlankPage>(org::insert_blank_page(store, e.at, e.width, e.height));
}

EditDone run(Store& store, const Edit::SetPageBox& e, EditCtx&) {
  // The cast carries the number over unchanged: a kind inserted in the middle of one enumeration
  // alone would make later values change a different box.
  return lifted<Edit::SetPageBox>(org::boxes::set_page_box(
      store, e.pages, static_cast<org::boxes::BoxKind>(e.box), change_of(e.setting)));
}

EditDone run(Store& store, const Edit::SetInfo& e, EditCtx&) {
  return lifted<Edit::SetInfo>(org::set_info(store, e.key, e.value));
}

// An absent or empty language skips the check and reaches the library as given. Only non-empty
// text that language_tag refuses ends the edit here, and the error carries that text.
EditDone run(Store& store, const Edit::SetInitialView& e, EditCtx&) {
  // The language a screen reader is to speak in is checked before anything is written.
  if (e.view.lang && !e.view.lang->empty() && !folium_a11y::language_tag(*e.view.lang))
    return std::unexpected(
        EditError::failed(Reason::of(ReasonKind::BadLanguage, {{"lang", *e.view.lang}})));
  return lifted<Edit::SetInitialView>(org::view::set_initial_view(store, e.view));
}

EditDone run(Store& store, const Edit::AddBookmark& e, EditCtx&) {
  return lifted<Edit::AddBookmark>(
      org::outline::add_bookmark(store, e.parent, e.index, e.title, e.page));
}

EditDone run(Store& store, const Edit::DuplicatePages& e, EditCtx&) {
  return lifted<Edit::DuplicatePages>(org::duplicate_pages(store, e.pages));
}

EditDone run(Store& store, const Edit::RenameBookmark& e, EditCtx&) {
  return lifted<Edit::RenameBookmark>(org::outline::rename_bookmark(store, e.path, e.title));
}

EditDone run(Store& store, const Edit::DeleteBookmark& e, EditCtx&) {
  return lifted<Edit::DeleteBookmark>(org::outline::delete_bookmark(store, e.path));
}

EditDone run(Store& store, const Edit::MoveBookmark& e, EditCtx&) {
  return lifted<Edit::MoveBookmark>(
      org::outline::move_bookmark(store, e.path, e.new_parent, e.index));
}

EditDone run(Store& store, const Edit::SetBookmarkPage& e, EditCtx&) {
  return lifted<Edit::SetBookmarkPage>(org::outline::set_bookmark_page(store, e.path, e.page));
}

EditDone run(Store& store, const Edit::NumberPages& e, EditCtx&) {
  return lifted<Edit::NumberPages>(
      org::labels::number_pages(store, e.first, e.last, e.style, e.prefix, e.start));
}

}  // namespace folium_engine
