// The editing operations not written yet refuse with their typed error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/edit/added.hpp"
#include "folium/edit/error.hpp"
#include "folium/edit/marks.hpp"

namespace {

using folium_edit::EditError;

TEST(PageEditError, OperationsNotWrittenYetSayWhich) {
  folium_cos::document::Document store;
  // The four calls run while this list is being built, on one shared store. Their error() is read
  // without first checking that the call refused, so a row fits only an operation that does
  // refuse.
  const std::vector<std::pair<EditError, std::string>> cases = {
      {folium_edit::added::scan_markers(store).error(), "finding added content"},
      {folium_edit::added::list_added(store).error(), "listing added content"},
      {folium_edit::remove_marks(store, folium_edit::MarkKind::Watermark, {0}).error(),
       "removing page marks"},
      {folium_edit::add_header_footer(store, {0}, {}).error(), "adding headers and footers"},
  };
  for (const auto& [error, operation] : cases) {
    EXPECT_EQ(error, EditError::not_built(operation));
    EXPECT_EQ(error.message(), operation + " is not built yet");
  }
  // Checked after the four calls together, so a change left by one of them would show.
  EXPECT_TRUE(store.modified_objects().empty());
}

}  // namespace
