// The page and bookmark edits that call page organisation directly; the library's error
// is kept whole as the session error of the edit's kind.

#include "folium/organize/outline.hpp"
#include "folium/organize/pages.hpp"
#include "folium/organize/labels.hpp"
#include "run_families.hpp"

namespace folium_engine {

namespace org = folium_organize;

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
