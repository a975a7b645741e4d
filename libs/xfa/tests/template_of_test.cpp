// The session's two entries into the library: whether a form holds XFA packets, and the
// template its scripts run from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/xfa.hpp"
#include "xfa_fixtures.hpp"

namespace {

using namespace xfa_fixtures;
using folium_xfa::XfaError;

// A root subform form1 holding one field, Go, whose click event carries a script, so both the node
// tree and holds_script have something to find.
const std::string kTemplate =
    "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\">"
    "<field name=\"Go\"><event activity=\"click\"><script contentType=\"application/x-javascript\">"
    "app.alert(1)</script></event></field></subform></template>";

TEST(TemplateOf, ReadsThePacketsAndTheirTemplate) {
  const Document store = with_packets({{"template", kTemplate}, {"datasets", "<d/>"}});
  const auto t = folium_xfa::script::template_of(store);
  ASSERT_TRUE(t.has_value()) << t.error().message();
  EXPECT_EQ(t->root.common.name, "form1");
  ASSERT_EQ(t->root.children.size(), 1u);
  EXPECT_EQ(t->root.children[0].field()->events[0].source, "app.alert(1)");
  EXPECT_TRUE(folium_xfa::model::holds_script(*t));
  EXPECT_TRUE(folium_xfa::has_packets(store));
}

// A template_of failure and a false has_packets are separate answers: a datasets packet alone
// gives false, while a template packet that is not XML still gives true.
TEST(TemplateOf, SaysWhyThereIsNoTemplate) {
  struct Case {
    const char* what;
    Document store;
    std::string message;
    bool has_packets;
  };
  std::vector<Case> cases;
  cases.push_back({"no XFA entry", std::move(FormDoc(std::nullopt).store),
                   "the document is not an XFA form", false});
  cases.push_back({"packets without a template", with_packets({{"datasets", "<d/>"}}),
                   "the XFA template could not be read: the XFA packets hold no template", false});
  // The byte in the message counts from the start of the packet: <template> takes 10 bytes and <a>
  // 3, so the mismatched end tag starts at 13.
  cases.push_back({"a template that is not XML",
                   with_packets({{"template", "<template><a></template>"}}),
                   "the XFA template could not be read: template XML: the end tag at byte 13 does "
                   "not match its element",
                   true});
  for (const auto& c : cases) {
    const auto t = folium_xfa::script::template_of(c.store);
    ASSERT_FALSE(t.has_value()) << c.what;
    EXPECT_EQ(t.error().message(), c.message) << c.what;
    EXPECT_EQ(folium_xfa::has_packets(c.store), c.has_packets) << c.what;
  }
}

TEST(TemplateOf, PassesTheObjectLayersErrorOnWhole) {
  FormDoc doc(std::nullopt);
  Dict d;
  // No decoder has this name, so the stream that the XFA entry points to cannot be decoded and the
  // failure arises below the XFA layer.
  d.set("Filter", Object::name("NoSuchDecode"));
  const ObjRef bad = doc.store.add(Stream::from_raw(d, {1, 2, 3}));
  (void)doc.store.update_dict(doc.form.num, doc.form.gen, [&](Dict& f) { f.set("XFA", bad); });
  const auto t = folium_xfa::script::template_of(doc.store);
  ASSERT_FALSE(t.has_value());
  // The kind is checked first, then the pointer, because the message comparison dereferences
  // cos_error().
  ASSERT_EQ(t.error().kind(), XfaError::Kind::Cos);
  ASSERT_NE(t.error().cos_error(), nullptr);
  // Equal messages mean that no "the XFA template could not be read" prefix is put before an
  // object-layer error.
  EXPECT_EQ(t.error().message(), t.error().cos_error()->message());
  EXPECT_FALSE(folium_xfa::has_packets(doc.store));
}

}  // namespace
