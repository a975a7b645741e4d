// The data writers: field values as wants, a script run's operations kept in their order
// with runs of values written together, and pictures within their limits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/data.hpp"
#include "xfa_fixtures.hpp"

namespace {

using namespace folium_xfa::data;
using namespace xfa_fixtures;

const std::string kNsUri = "http://www.xfa.org/schema/xfa-data/1.0/";

// `data` lands directly under xfa:data with no form1 around it, so paths in the write tests start
// at its top elements, such as {"a", 0}. It is pasted in unescaped.
Document form_with_data(const std::string& data) {
  return with_packets({{"template", "<template><subform name=\"form1\"/></template>"},
                       {"datasets", "<xfa:datasets xmlns:xfa=\"" + kNsUri + "\"><xfa:data>" +
                                        data + "</xfa:data></xfa:datasets>"}});
}

// Returns the text between the data tags of the written stream. `w.stored` must be set, and both
// tags must appear in exactly this form, since neither search result is checked.
std::string data_of(const Document& store, const DatasetsWrite& w) {
  // Decoding is bounded at 1 << 26, or 67,108,864 bytes.
  const auto bytes = store.get(w.stored->num)->as_stream()->decoded_within(1 << 26);
  const std::string text(bytes->begin(), bytes->end());
  const std::string open = "<xfa:data>", close = "</xfa:data>";
  const auto b = text.find(open), e = text.find(close);
  return text.substr(b + open.size(), e - b - open.size());
}

TEST(WriteDataOps, OrderAcrossRemovalsAndLastSetWins) {
  Document store = form_with_data("<a>0</a><b>0</b><r>x</r><r>y</r>");
  // For a the last set, 3, wins. The r elements start as x, y; setting r[1] gives x, A; removing
  // r[0] moves A to index 0; setting r[0] then gives B. Moving a set across the removal would hit
  // another element. The two operations with an empty path change nothing.
  const std::vector<DataOp> ops = {
      Set{{{"a", 0}}, "1"}, Set{{{"b", 0}}, "2"}, Set{{{"a", 0}}, "3"},
      Set{{{"r", 1}}, "A"}, Remove{{{"r", 0}}},   Set{{{"r", 0}}, "B"},
      Set{{}, "ignored"},   Remove{{}},
  };
  auto w = write_data_ops(store, ops, std::nullopt);
  ASSERT_TRUE(w && w->changed);
  EXPECT_TRUE(w->notes.empty());  // the earlier a=1 never meets a=3
  EXPECT_EQ(data_of(store, *w), "<a>3</a><b>2</b><r>B</r>");
}

TEST(WriteDataOps, InstancesAreCreatedEmpty) {
  Document store = form_with_data("<t><row>k</row></t>");
  // Three is the wanted total, not the number to add: the row holding k stays and two empty ones
  // follow it. A count of 0 at the empty path adds nothing.
  auto w = write_data_ops(store, {Instances{{{"t", 0}}, "row", 3}, Instances{{}, "x", 0}},
                          std::nullopt);
  ASSERT_TRUE(w && w->changed);
  EXPECT_EQ(data_of(store, *w), "<t><row>k</row><row></row><row></row></t>");
}

TEST(WriteDataImage, LimitsAndContentType) {
  Document store = form_with_data("<photo/>");
  const std::vector<std::uint8_t> abc = {'A', 'B', 'C'};
  EXPECT_EQ(write_data_image(store, {}, "image/png", abc, std::nullopt).error().message(),
            "a picture needs a data path");
  // One byte over the limit is refused; `full` below has exactly the limit and is accepted.
  const std::vector<std::uint8_t> over(kMaxPictureBytes + 1, 0);
  EXPECT_EQ(write_data_image(store, {{"photo", 0}}, "image/png", over, std::nullopt).error().message(),
            "the picture is larger than 8 MB");
  auto w = write_data_image(store, {{"photo", 0}}, "image/png; charset=x", abc, std::nullopt);
  ASSERT_TRUE(w && w->changed);
  // The semicolon, space and equals sign are dropped from the content type and the slash stays.
  // QUJD is the Base64 of ABC.
  EXPECT_EQ(data_of(store, *w), "<photo xfa:contentType=\"image/pngcharsetx\">QUJD</photo>");
  const std::vector<std::uint8_t> full(kMaxPictureBytes, 0);
  // Passing the reference from the first write makes the second go to the same object. There is no
  // pic element beforehand, so this write also has to create it.
  auto big = write_data_image(store, {{"pic", 0}}, "image/png", full, w->stored);
  ASSERT_TRUE(big && big->changed);
  EXPECT_EQ(big->stored, w->stored);
}

TEST(Wanted, ValuesByFieldKind) {
  // The data is empty, so the paths below can come only from the fields.
  Document store = form_with_data("");
  Dict date;
  date.set("FLSom", PdfString::text("form1[0].when[0]"));
  Dict format;
  // The action has no S entry and sits directly in AA; its JS text alone is enough to supply the
  // picture.
  format.set("JS", PdfString::text("AFDate_FormatEx(\"mm/dd/yyyy\");"));
  Dict aa;
  aa.set("F", Object(std::move(format)));
  date.set("AA", Object(std::move(aa)));
  const ObjRef when = store.add(date);
  // This box has items but no FLSom, so its path is built from the field's name, with index 0 at
  // each step.
  Dict box;
  Array items;
  items.push_back(Object(PdfString::text("Yes")));
  items.push_back(Object(PdfString::text("No")));
  box.set("FLItems", Object(std::move(items)));
  const ObjRef check = store.add(box);
  const ObjRef plain = store.add(Dict{});

  // The first two share one object, and with it one path and picture. The unbound button and the
  // name $record yield no want, which leaves four of six in their given order.
  const std::vector<FieldDatum> fields = {
      {"form1.when", Text{"03/05/2024"}, when}, {"form1.when2", Text{"3/5"}, when},
      {"form1.box", Check{false}, check},       {"form1.r", Radio{}, plain},
      {"form1.button", Unbound{}, plain},       {"$record", Text{"x"}, plain},
  };
  const auto wants = wanted(store, fields, nullptr);
  ASSERT_EQ(wants.size(), 4u);
  EXPECT_EQ(wants[0], (Want{"form1[0].when[0]", {{"form1", 0}, {"when", 0}}, "2024-03-05", false}));
  EXPECT_EQ(wants[1].value, "3/5");
  // An unchecked box wants its off value, the second item.
  EXPECT_EQ(wants[2], (Want{"form1.box", {{"form1", 0}, {"box", 0}}, "No", false}));
  // A radio group without a choice wants the empty string rather than being skipped, so that an
  // old choice is cleared.
  EXPECT_EQ(wants[3].value, "");
}

}  // namespace
