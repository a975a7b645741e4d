// Resources nothing names: removed only when every reachable stream could be searched.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "build.hpp"
#include "folium/optimize/unused.hpp"

namespace {

using namespace optimize_testing;
namespace unused = folium_optimize::unused;
using folium_optimize::Stage;

const folium_optimize::Progress kGoOn = [](const Stage&) { return true; };

// Reads the Kids of object 1 afresh at each call, so pages that a row adds after the fixture was
// made are included.
std::vector<ObjRef> pages_of(const Document& doc) {
  std::vector<ObjRef> out;
  for (const Object& k : *doc.get(1)->as_dict()->get("Kids")->as_array()) out.push_back(*k.as_ref());
  return out;
}

// The references are object numbers within b and not pointers, so they stay valid when the fixture
// is returned from a function or its objects are replaced.
struct Fixture {
  Builder b;
  ObjRef page;
  ObjRef im1;
  ObjRef im2;
};

// A page whose XObject dictionary lists Im1 and Im2 while its content draws only Im1.
Fixture two_images(std::string content = draw("Im1", 1, 1)) {
  Fixture f;
  f.im1 = f.b.add(flate_image(8, 8));
  f.im2 = f.b.add(flate_image(8, 8));
  f.page = f.b.page(content, xobjects({{"Im1", f.im1}, {"Im2", f.im2}}));
  return f;
}

// A literal string; the flag that marks hexadecimal notation stays off.
Object str_of(std::string s) { return Object(folium_cos::object::PdfString{std::move(s), false}); }

// A stream reached from the catalog, so that it is searched like any other.
void used_from(Fixture& f, Stream s) {
  const ObjRef r = f.b.add(std::move(s));
  f.b.catalog("Extra", r);
}

// Counts the entries in the first page's own dictionary. The page must hold Resources and XObject
// directly, as no reference is followed on the way.
std::size_t remaining(const Fixture& f) {
  return f.b.doc.get(f.page.num)->as_dict()->get("Resources")->as_dict()->get("XObject")->as_dict()->size();
}

// Im2 is never drawn by the first page, so 1 means that its entry was removed. A 0 has two causes:
// the name was seen somewhere, or a reachable stream could not be searched and nothing at all was
// removed.
TEST(OptimizeUnused, EdgeRowsTable) {
  struct Case {
    std::string what;
    std::function<void(Fixture&)> change;
    std::size_t removed;
  };
  const auto used_from_catalog = used_from;
  const std::vector<Case> cases = {
      {"Im2 drawn nowhere", [](Fixture&) {}, 1},
      {"Im2 named on another page", [](Fixture& f) { f.b.page("/Im2 Do", {}); }, 0},
      {"Im2 inside a string of a form", [&](Fixture& f) {
         // The name stands inside a text string and is not an operand, yet it counts: the search
         // errs towards keeping an entry.
         const ObjRef form = f.b.add(raw(dict({{"Subtype", name("Form")}}), "(/Im2) Tj"));
         f.b.page("/F Do", xobjects({{"F", form}}));
       }, 0},
      {"Im2 in another stream such as a font", [&](Fixture& f) {
         used_from_catalog(f, raw({}, "junk/Im2 junk"));
       }, 0},
      {"the escaped name Im#31 keeps Im1 only", [](Fixture&) {}, 1},
      {"a filter that cannot be decoded", [&](Fixture& f) {
         used_from_catalog(f, raw(dict({{"Filter", name("NoSuchDecode")}}), "x"));
       }, 0},
      {"a Crypt filter", [&](Fixture& f) { used_from_catalog(f, raw(dict({{"Filter", name("Crypt")}}), "x")); }, 0},
      {"non-integer DecodeParms", [&](Fixture& f) {
         // The data itself is sound Flate; the unusable parameter alone makes the stream count as
         // unsearchable.
         Stream s = Stream::flate({}, std::string("abc"));
         s.dict.set("DecodeParms", dict({{"Predictor", name("x")}}));
         used_from_catalog(f, std::move(s));
       }, 0},
      {"external data", [&](Fixture& f) { used_from_catalog(f, raw(dict({{"F", str_of("a.bin")}}), "")); }, 0},
      {"data that fails to decode", [&](Fixture& f) {
         used_from_catalog(f, raw(dict({{"Filter", name("FlateDecode")}}), "not zlib at all"));
       }, 0},
      {"a JPEG reached from another key", [&](Fixture& f) {
         // A JPEG cannot be searched for names. Reached from the catalog it blocks the removal,
         // while the next row uses the same bytes as a page's picture, where they are no obstacle.
         used_from_catalog(f, raw(dict({{"Subtype", name("Image")}, {"Filter", name("DCTDecode")}}), "\xFF\xD8"));
       }, 0},
      {"a JPEG picture used as a picture only", [&](Fixture& f) {
         const ObjRef jpeg = f.b.add(raw(dict({{"Subtype", name("Image")}, {"Filter", name("DCTDecode")}}), "\xFF\xD8"));
         f.b.page("/J Do", xobjects({{"J", jpeg}}));
       }, 1},
      {"a shared Resources dictionary", [&](Fixture& f) {
         // The dictionary moves into an object of its own, which both pages then refer to. Neither
         // page names Im2, and it is kept all the same, because a shared dictionary is left alone.
         Object p = *f.b.doc.get(f.page.num);
         const ObjRef res = f.b.add(*p.as_dict()->get("Resources"));
         p.as_dict_mut()->set("Resources", res);
         f.b.doc.set(f.page.num, 0, std::move(p));
         f.b.page("", {}, dict({{"Resources", res}}));
       }, 0},
      {"a missing target is never a candidate", [&](Fixture& f) {
         Object p = *f.b.doc.get(f.page.num);
         // Object 999 does not exist. The expected 1 is Im2 alone, so the entry Gone is not
         // counted among the removed ones.
         p.as_dict_mut()->get_mut("Resources")->as_dict_mut()->get_mut("XObject")->as_dict_mut()->set("Gone", ObjRef{999, 0});
         f.b.doc.set(f.page.num, 0, std::move(p));
       }, 1},
  };
  for (const auto& c : cases) {
    // The row is recognised by the start of its label, so rewording that label would quietly give
    // it the plain content. In a PDF name #31 stands for the character 1, so /Im#31 must be read
    // as Im1; otherwise Im1 would be removed too and the count would be 2.
    Fixture f = c.what.starts_with("the escaped") ? two_images("/Im#31 Do") : two_images();
    c.change(f);
    auto removed = unused::remove_unused(f.b.doc, pages_of(f.b.doc), kGoOn);
    ASSERT_TRUE(removed) << c.what;
    EXPECT_EQ(*removed, c.removed) << c.what;
  }
}

TEST(OptimizeUnused, RemovedEntryLeavesTheOthersInOrder) {
  Fixture f = two_images();
  ASSERT_EQ(unused::remove_unused(f.b.doc, pages_of(f.b.doc), kGoOn), 1u);
  const Dict* x = f.b.doc.get(f.page.num)->as_dict()->get("Resources")->as_dict()->get("XObject")->as_dict();
  EXPECT_EQ(x->size(), 1u);
  EXPECT_TRUE(x->contains("Im1"));
  EXPECT_EQ(remaining(f), 1u);
}

TEST(OptimizeUnused, InheritedResourcesAreLeftAlone) {
  Fixture f = two_images();
  Object p = *f.b.doc.get(f.page.num);
  // Copied before the page loses the entry, since it is set on the page tree's root right after.
  const Object res = *p.as_dict()->get("Resources");
  p.as_dict_mut()->remove("Resources");
  f.b.doc.set(f.page.num, 0, std::move(p));
  Object tree = *f.b.doc.get(1);
  tree.as_dict_mut()->set("Resources", res);
  f.b.doc.set(1, 0, std::move(tree));
  // Im2 is unused here as well, but the dictionary now belongs to the tree and is merely inherited
  // by the page, so nothing is taken from it.
  EXPECT_EQ(unused::remove_unused(f.b.doc, pages_of(f.b.doc), kGoOn), 0u);
}

TEST(OptimizeUnused, EncryptedMetadataInTheClearGivesUp) {
  Fixture f = two_images();
  const ObjRef meta = f.b.add(raw(dict({{"Type", name("Metadata")}, {"Subtype", name("XML")}}), "<x/>"));
  f.b.catalog("Metadata", meta);
  // With this flag the metadata stays readable in an otherwise encrypted file. The search then
  // gives up and keeps Im2, though nothing names it.
  f.b.doc.trailer.set("Encrypt", dict({{"EncryptMetadata", false}}));
  EXPECT_EQ(unused::remove_unused(f.b.doc, pages_of(f.b.doc), kGoOn), 0u);
}

TEST(OptimizeUnused, OnceEveryNameIsSeenNoMoreStreamsAreDecoded) {
  // Both names occur in the page's content, so no candidate is left once it has been read.
  Fixture f = two_images(draw("Im1", 1, 1) + draw("Im2", 1, 1));
  // Past the first progress mark, but numbered after the page's content.
  used_from(f, Stream::flate({}, std::vector<std::uint8_t>((65u << 20), 0)));
  int calls = 0;
  auto removed = unused::remove_unused(f.b.doc, pages_of(f.b.doc), [&](const Stage&) {
    ++calls;
    return true;
  });
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, 0u);
  // Decoding the 65 MiB would pass the mark at 64 MiB and call the callback, so no call shows that
  // the search ended early.
  EXPECT_EQ(calls, 0) << "the large stream was decoded";
}

TEST(OptimizeUnused, ACallbackStopAtTheFirstMarkLeavesTheDocument) {
  Fixture f = two_images();
  // More than 64 MiB of decoded data: one large stream of zeros, Flate-encoded.
  used_from(f, Stream::flate({}, std::vector<std::uint8_t>((65u << 20), 0)));
  // A copy, so that the comparison at the end is with the page as it was before the run.
  const Object before = *f.b.doc.get(f.page.num);
  int calls = 0;
  auto removed = unused::remove_unused(f.b.doc, pages_of(f.b.doc), [&](const Stage& s) {
    EXPECT_EQ(s, Stage::cleanup());
    ++calls;
    return false;
  });
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message(), "the optimization was cancelled");
  // One false answer ends the work: no second call follows, and the unused Im2 is still listed on
  // the page.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(*f.b.doc.get(f.page.num), before);
}

}  // namespace
