// The XFA operations not written yet refuse with their typed error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/error.hpp"
#include "folium/xfa/xfa.hpp"

namespace {

using folium_xfa::XfaError;

TEST(XfaError, OperationsNotWrittenYetSayWhich) {
  folium_cos::document::Document store;
  const std::vector<std::pair<XfaError, std::string>> cases = {
      {folium_xfa::existing_layout(store).error(), "reading an XFA layout"},
      {folium_xfa::render_into(store).error(), "XFA layout"},
      {folium_xfa::redraw_fields(store).error(), "redrawing XFA fields"},
      {folium_xfa::values_from_datasets(store).error(), "reading XFA data"},
      {folium_xfa::mark_script_buttons(store, {}).error(), "marking XFA script buttons"},
      {folium_xfa::script::template_of(store).error(), "reading XFA scripts"},
  };
  for (const auto& [error, operation] : cases) {
    EXPECT_EQ(error, XfaError::not_built(operation));
    EXPECT_EQ(error.message(), operation + " is not built yet");
  }
  EXPECT_TRUE(store.modified_objects().empty());
}

}  // namespace
