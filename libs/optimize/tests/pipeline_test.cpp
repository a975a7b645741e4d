// The optimiser's run: its stages in order, what each switch discards, and which streams
// the compression step replaces.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "build.hpp"
#include "folium/optimize/optimize.hpp"

namespace {

using namespace optimize_testing;
using folium_optimize::OptimizeSettings;
using folium_optimize::Stage;

// The seed is fixed, and the generator's sequence is laid down by the C++ standard, so the bytes
// are the same in each run. Flate finds practically nothing to shorten in them.
std::string noise(std::size_t n, unsigned seed = 7) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Every object of the document by number, to tell whether a run changed anything.
std::map<std::uint32_t, Object> objects(const Document& doc) {
  std::map<std::uint32_t, Object> all;
  // Objects are copied into the map, so a snapshot taken before a run is not touched by it.
  for (const std::uint32_t num : doc.object_numbers()) all.emplace(num, *doc.get(num));
  return all;
}

// What one run left behind. When error is filled, counts keeps its initial values, while stages
// still lists the calls made up to that point.
struct Outcome {
  std::string error;  // empty when the run went through
  folium_optimize::OptimizeCounts counts;
  std::vector<Stage> stages;
};

// Here stop_at is the index, from zero, of the callback call that answers false. At 1 the first
// call compares 0 with 1 and goes on, and the second compares 1 with 1 and stops. The default of
// -1 matches no call.
Outcome optimize(Document& doc, const OptimizeSettings& s, int stop_at = -1) {
  Outcome out;
  int calls = 0;
  auto result = folium_optimize::optimize_with_progress(doc, s, [&](const Stage& st) {
    // Recorded before the answer is given, so the stage at which a run is stopped is in the list
    // too.
    out.stages.push_back(st);
    return calls++ != stop_at;
  });
  if (result)
    out.counts = *result;
  else
    out.error = result.error().message();
  return out;
}

// A cancelled run, or one without a page tree, must leave the objects and the trailer exactly as
// they were. The message is compared word for word.
TEST(OptimizePipeline, StopsAndFailuresTable) {
  struct Case {
    std::string what;
    std::function<void(Builder&)> make;
    OptimizeSettings settings;
    int stop_at;
    std::string error;
    // False means that the state afterwards is not compared, as a failure late in the run may
    // leave earlier changes in place.
    bool unchanged;
  };
  OptimizeSettings prints;
  prints.discard_print_settings = true;
  const std::vector<Case> cases = {
      {"no /Root reference", [](Builder& b) { b.doc.trailer.remove("Root"); }, OptimizeSettings::reduce_file_size(), -1,
       "the document has no page tree", true},
      {"false at the first call", [](Builder& b) {
         // At 300 ppi this picture would be reduced by the preset, so an unchanged document proves
         // that the stop took effect.
         const ObjRef im = b.add(flate_image(600, 600));
         b.page(draw("Im", 2, 2), xobjects({{"Im", im}}));
       }, OptimizeSettings::reduce_file_size(), 0, "the optimization was cancelled", true},
      {"false after the pictures", [](Builder& b) { b.page("", {}); }, OptimizeSettings::reduce_file_size(), 1,
       "the optimization was cancelled", true},
      {"viewer preferences leading to a missing object", [](Builder& b) {
         // The document is far too small to have an object 9, so the reference leads nowhere and
         // the run fails on it.
         b.page("", {});
         b.catalog("ViewerPreferences", ObjRef{9, 0});
       }, prints, -1, "object 9 0 R is not a dictionary", false},
  };
  for (const auto& c : cases) {
    Builder b;
    c.make(b);
    const auto before = objects(b.doc);
    // The trailer is not a numbered object, so the snapshot of the objects does not cover it.
    const Dict trailer = b.doc.trailer;
    const auto out = optimize(b.doc, c.settings, c.stop_at);
    EXPECT_EQ(out.error, c.error) << c.what;
    if (c.unchanged) {
      EXPECT_EQ(objects(b.doc), before) << c.what;
      EXPECT_EQ(b.doc.trailer, trailer) << c.what;
    }
  }
}

// The picture stage reports itself once with 0 of 0 even when it has nothing to do. The row above
// that stops at index 1 relies on this order.
TEST(OptimizePipeline, WithoutPicturesTheStagesAreImagesNoneThenCleanup) {
  Builder b;
  b.page("0 0 m 1 1 l S", {});
  const auto out = optimize(b.doc, OptimizeSettings::reduce_file_size());
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.stages, (std::vector<Stage>{Stage::images(0, 0), Stage::cleanup()}));
}

// Progress is reported before the first picture and after each one, so two pictures give three
// calls, from 0 of 2 to 2 of 2, and then the cleanup.
TEST(OptimizePipeline, PictureStagesCountEachImage) {
  Builder b;
  const ObjRef a = b.add(flate_image(600, 600));
  const ObjRef c = b.add(flate_image(600, 600));
  b.page(draw("A", 2, 2) + draw("C", 2, 2), xobjects({{"A", a}, {"C", c}}));
  const auto out = optimize(b.doc, OptimizeSettings::reduce_file_size());
  EXPECT_EQ(out.stages, (std::vector<Stage>{Stage::images(0, 2), Stage::images(1, 2),
                                            Stage::images(2, 2), Stage::cleanup()}));
  EXPECT_EQ(out.counts.images_downsampled, 2u);
}

TEST(OptimizePipeline, DiscardedDataTable) {
  // Every row runs with all four switches on, so a row also shows that the other switches cope
  // with a document that lacks their data.
  OptimizeSettings all;
  all.discard_tags = all.discard_print_settings = all.discard_thumbnails = all.discard_alternates = true;
  struct Case {
    std::string what;
    std::function<void(Builder&)> make;
    std::function<void(const Document&, const folium_optimize::OptimizeCounts&)> check;
  };
  const std::vector<Case> cases = {
      {"tags without a structure tree keep StructParents",
       [](Builder& b) { b.page("", {}, dict({{"StructParents", 0}})); },
       [](const Document& d, const auto& counts) {
         // StructParents goes together with a structure tree. With no tree in the catalog nothing
         // counts as tags, and the page keeps its entry.
         EXPECT_FALSE(counts.tags_removed);
         EXPECT_TRUE(d.get(d.get(1)->as_dict()->get("Kids")->as_array()->at(0).as_ref()->num)
                         ->as_dict()->contains("StructParents"));
       }},
      {"tags with a structure tree go with MarkInfo and StructParents",
       [](Builder& b) {
         // The three traces of tagging lie in different places: two in the catalog, which is
         // object 2, and one on the page.
         b.page("", {}, dict({{"StructParents", 0}}));
         b.catalog("StructTreeRoot", dict({{"Type", name("StructTreeRoot")}}));
         b.catalog("MarkInfo", dict({{"Marked", true}}));
       },
       [](const Document& d, const auto& counts) {
         EXPECT_TRUE(counts.tags_removed);
         EXPECT_FALSE(d.get(2)->as_dict()->contains("StructTreeRoot"));
         EXPECT_FALSE(d.get(2)->as_dict()->contains("MarkInfo"));
         EXPECT_FALSE(d.get(d.get(1)->as_dict()->get("Kids")->as_array()->at(0).as_ref()->num)
                          ->as_dict()->contains("StructParents"));
       }},
      {"print settings as a name", [](Builder& b) {
         // Preferences that are not a dictionary count as holding no print settings, and the run
         // goes through. That differs from the reference to a missing object in the table of
         // failures, which is an error.
         b.page("", {});
         b.catalog("ViewerPreferences", name("Duplex"));
       }, [](const Document&, const auto& counts) { EXPECT_EQ(counts.print_settings_removed, 0u); }},
      {"print settings as a number", [](Builder& b) {
         b.page("", {});
         b.catalog("ViewerPreferences", 4);
       }, [](const Document&, const auto& counts) { EXPECT_EQ(counts.print_settings_removed, 0u); }},
      {"print settings inside the catalog", [](Builder& b) {
         b.page("", {});
         b.catalog("ViewerPreferences", dict({{"Duplex", name("Simplex")}, {"NumCopies", 2},
                                              {"HideToolbar", true}}));
       }, [](const Document& d, const auto& counts) {
         // Duplex and NumCopies concern printing and are removed; HideToolbar concerns the window
         // and is the one entry left.
         EXPECT_EQ(counts.print_settings_removed, 2u);
         EXPECT_EQ(d.get(2)->as_dict()->get("ViewerPreferences")->as_dict()->size(), 1u);
       }},
      {"thumbnails and alternates", [](Builder& b) {
         const ObjRef thumb = b.add(flate_image(8, 8));
         Stream im = flate_image(8, 8);
         // Even an empty Alternates array counts as one removal, since it is the entry that is
         // discarded.
         im.dict.set("Alternates", Array{});
         const ObjRef alt = b.add(std::move(im));
         b.page(draw("Im", 1, 1), xobjects({{"Im", alt}}), dict({{"Thumb", thumb}}));
       }, [](const Document&, const auto& counts) {
         EXPECT_EQ(counts.thumbnails_removed, 1u);
         EXPECT_EQ(counts.alternates_removed, 1u);
       }},
  };
  for (const auto& c : cases) {
    Builder b;
    c.make(b);
    const auto out = optimize(b.doc, all);
    // Has to stop the test here, because the checks read counts and objects that mean something
    // only after a run without error.
    ASSERT_EQ(out.error, "") << c.what;
    c.check(b.doc, out.counts);
  }
}

// Streams are replaced where that makes them smaller, and left alone when they are short, of a
// protected type or behind filters that this step does not handle. A replaced stream must still
// decode to the same bytes.
TEST(OptimizePipeline, CompressedStreamsTable) {
  OptimizeSettings s;
  s.flate_unencoded = true;
  const std::string text(300, 'a');
  std::string hex;
  for (unsigned char ch : text) {
    static const char* digits = "0123456789ABCDEF";
    hex += digits[ch >> 4];
    hex += digits[ch & 15];
  }
  // Flate data of `text` wrapped in hexadecimal digits.
  const std::string payload = noise(300, 3);
  const Stream flate_text = Stream::flate({}, payload);
  std::string wrapped;
  // Reading the bytes as unsigned keeps the shifted value between 0 and 15; a negative char would
  // index before the digits.
  for (unsigned char ch : flate_text.data.view()) {
    static const char* digits = "0123456789ABCDEF";
    wrapped += digits[ch >> 4];
    wrapped += digits[ch & 15];
  }
  // The sign that ends hexadecimal data.
  wrapped += ">";
  struct Case {
    std::string what;
    Stream stream;
    bool replaced;
    // Empty for rows that stay as they are; the filter and the decoded data are then not looked
    // at.
    std::optional<Object> filter_after;
    std::string plain;  // the data once decoded, for a replaced stream
  };
  // The rows of 63 and 64 equal letters would both shrink, so what separates them is the smallest
  // length considered, 64 bytes. The 100 random bytes are long enough but would grow, as Flate
  // adds a header and a checksum.
  const std::vector<Case> cases = {
      {"a 100-byte stream whose Flate form is longer", raw({}, noise(100)), false, std::nullopt},
      {"a 63-byte stream", raw({}, std::string(63, 'a')), false, std::nullopt},
      {"a 64-byte stream that compresses", raw({}, std::string(64, 'a')), true, name("FlateDecode"), std::string(64, 'a')},
      {"XMP metadata", raw(dict({{"Type", name("Metadata")}}), text), false, std::nullopt},
      {"a cross-reference stream", raw(dict({{"Type", name("XRef")}}), text), false, std::nullopt},
      {"ASCIIHex over Flate", raw(dict({{"Filter", Array{name("ASCIIHexDecode"), name("FlateDecode")}}}), wrapped),
       true, Array{name("FlateDecode")}, payload},
      {"ASCIIHex alone", raw(dict({{"Filter", name("ASCIIHexDecode")}}), hex + ">"), false, std::nullopt},
      {"ASCII85 over Crypt", raw(dict({{"Filter", Array{name("ASCII85Decode"), name("Crypt")}}}), text), false,
       std::nullopt},
  };
  for (const auto& c : cases) {
    Builder b;
    b.page("", {});
    const ObjRef r = b.add(c.stream);
    const auto out = optimize(b.doc, s);
    ASSERT_EQ(out.error, "") << c.what;
    const Stream* after = b.doc.get(r.num)->as_stream();
    // Compares dictionary and data together, so a change to either one counts as a replacement.
    EXPECT_EQ(!(*after == c.stream), c.replaced) << c.what;
    if (c.filter_after) {
      EXPECT_EQ(*after->dict.get("Filter"), *c.filter_after) << c.what;
      EXPECT_EQ(after->decoded_strict().value(), std::vector<std::uint8_t>(c.plain.begin(), c.plain.end()))
          << c.what;
    }
  }
}

}  // namespace
