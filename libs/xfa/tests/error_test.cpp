// The XFA operations refuse a document that holds no XFA form with their typed error, and
// change nothing.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/xfa/data.hpp"
#include "folium/xfa/error.hpp"
#include "folium/xfa/xfa.hpp"

namespace {

using folium_xfa::XfaError;

TEST(XfaError, ADocumentWithoutAFormIsRefusedByKind) {
  folium_cos::document::Document store;
  std::optional<folium_cos::object::ObjRef> datasets;
  const std::vector<XfaError> refusals = {
      folium_xfa::script::template_of(store).error(),
      folium_xfa::render_into(store).error(),
      folium_xfa::data::export_data(store, true, "form.pdf").error(),
  };
  for (const XfaError& error : refusals) {
    EXPECT_EQ(error, XfaError::not_xfa());
    EXPECT_EQ(error.message(), "the document is not an XFA form");
  }
  // A data file has nowhere to go: refused, and the datasets reference stays unset.
  const auto imported = folium_xfa::import_data(store, "<form1><a>1</a></form1>", datasets);
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error(),
            XfaError::refused(folium_xfa::XfaReason::of(folium_xfa::XfaReasonKind::DataNotWritten)));
  EXPECT_TRUE(store.modified_objects().empty());
  EXPECT_FALSE(datasets.has_value());
}

// On a file without XFA these queries answer no, so that the session takes the AcroForm path
// everywhere.
TEST(XfaQueries, AnswerAsForAFileWithoutXfa) {
  folium_cos::document::Document store;
  const folium_xfa::model::Template form{};
  EXPECT_FALSE(folium_xfa::icon_button(store, "Logo"));
  EXPECT_FALSE(folium_xfa::has_packets(store));
  EXPECT_FALSE(folium_xfa::is_dynamic(store));
  EXPECT_EQ(folium_xfa::script::click_script(store, form, "Button"), std::nullopt);
  EXPECT_TRUE(store.modified_objects().empty());
}

}  // namespace
