// The XFA operations not written yet refuse with their typed error.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "folium/xfa/error.hpp"
#include "folium/xfa/xfa.hpp"

namespace {

using folium_xfa::XfaError;

TEST(XfaError, OperationsNotWrittenYetSayWhich) {
  folium_cos::document::Document store;
  std::optional<folium_cos::object::ObjRef> datasets;
  const folium_xfa::model::Template form{};
  folium_xfa::script::Host host;
  const std::vector<std::pair<XfaError, std::string>> cases = {
      {folium_xfa::script::run_opening(store, form, std::chrono::milliseconds{10}, 1 << 20, host)
           .error(),
       "running XFA scripts"},
  };
  for (const auto& [error, operation] : cases) {
    EXPECT_EQ(error, XfaError::not_built(operation));
    EXPECT_EQ(error.message(), operation + " is not built yet");
  }
  EXPECT_TRUE(store.modified_objects().empty());
  EXPECT_FALSE(datasets.has_value());
  EXPECT_TRUE(host.messages.empty() && host.console.empty() && !host.stop);
}

// On a file without XFA these queries answer no, so that the session takes the AcroForm path
// everywhere.
TEST(XfaQueries, AnswerAsForAFileWithoutXfa) {
  folium_cos::document::Document store;
  const folium_xfa::model::Template form{};
  folium_xfa::script::Host host;
  EXPECT_FALSE(folium_xfa::icon_button(store, "Logo"));
  EXPECT_EQ(folium_xfa::script::click_script(store, form, "Button"), std::nullopt);
  EXPECT_EQ(folium_xfa::script::runner(store, form, host, std::chrono::steady_clock::now()),
            nullptr);
  EXPECT_TRUE(store.modified_objects().empty());
}

}  // namespace
