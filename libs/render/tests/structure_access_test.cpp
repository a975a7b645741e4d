// Structure access over both sources: lookups and their messages, reference chains, the
// catalog, the page-tree walk and inherited page fonts.

#include <gtest/gtest.h>

#include "folium/model/pages.hpp"
#include "folium/testing/tools.hpp"
#include "structure_fixtures.hpp"

namespace {

using namespace structure_fixtures;
using st::ObjId;

std::string message_of(const std::expected<const st::Object*, st::StructError>& r) {
  return r ? std::string("ok") : r.error().message();
}

TEST(StructureAccess, WrongGenerationIsNotFoundOnBothSides) {
  auto pdf = with_pages({3}).obj(5, "<< /A 1 >>").obj(6, "(six)", 2).bytes();
  for (auto& [side, s] : both(pdf)) {
    ASSERT_TRUE(s) << side;
    EXPECT_EQ(message_of(s->get_object({5, 0})), "ok") << side;
    EXPECT_EQ(message_of(s->get_object({5, 1})), "object ID 5 1 not found") << side;
    EXPECT_EQ(message_of(s->get_object({6, 2})), "ok") << side;
    EXPECT_EQ(message_of(s->get_object({6, 0})), "object ID 6 0 not found") << side;
    // A number the file never had, and a free entry: not found either, never a null.
    EXPECT_EQ(message_of(s->get_object({40, 0})), "object ID 40 0 not found") << side;
    EXPECT_EQ(message_of(s->get_object({4, 0})), "object ID 4 0 not found") << side;
  }
}

TEST(StructureAccess, MembersOfObjectStreamsAnswerOnlyToGenerationZero) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  auto pdf = with_pages({3}, "/Extra 5 0 R").obj(5, "<< /Member true >>").bytes();
  folium_testing::write_file(dir / "in.pdf", pdf);
  auto r = folium_testing::run_tool({"qpdf", "--object-streams=generate", "--compress-streams=n",
                                     (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto packed = folium_testing::read_file(dir / "out.pdf");
  for (auto& [side, s] : both(packed)) {
    ASSERT_TRUE(s) << side;
    // qpdf renumbers; find the member by its content.
    std::optional<std::uint32_t> member;
    for (std::uint32_t n = 1; n < 20; ++n) {
      auto o = s->get_object({n, 0});
      if (o && (*o)->as_dict() && (*o)->as_dict()->contains("Member")) member = n;
    }
    ASSERT_TRUE(member) << side;
    EXPECT_EQ(message_of(s->get_object({*member, 1})),
              "object ID " + std::to_string(*member) + " 1 not found")
        << side;
  }
}

// Objects 10.. as a chain of `refs` references ending in a dictionary.
std::string chain(int refs) {
  auto b = with_pages({3}, "/Chain 10 0 R");
  for (int i = 0; i < refs - 1; ++i) b.obj(10 + i, std::to_string(11 + i) + " 0 R");
  b.obj(10 + refs - 1, "<< /End true >>");
  return b.bytes();
}

TEST(StructureAccess, ReferenceChainsEndAtTheirLimit) {
  const std::string LIMIT = "dereferencing object reached limit, may indicate a reference cycle";
  struct Case {
    int refs;  // references followed, counting the one we start from
    bool resolves;
  };
  for (auto c : {Case{1, true}, Case{127, true}, Case{128, false}, Case{300, false}}) {
    auto s = lazy(chain(c.refs));
    ASSERT_TRUE(s);
    auto r = s->dereference(st::Object(ObjId{10, 0}));
    if (c.resolves) {
      ASSERT_TRUE(r.has_value()) << c.refs << ": " << r.error().message();
      EXPECT_TRUE(r->object->as_dict()) << c.refs;
      EXPECT_EQ(r->id, (ObjId{static_cast<std::uint32_t>(10 + c.refs - 1), 0})) << c.refs;
    } else {
      ASSERT_FALSE(r.has_value()) << c.refs;
      EXPECT_EQ(r.error().message(), LIMIT) << c.refs;
    }
  }
  // A reference loop ends the same way.
  auto loop = lazy(with_pages({3}).obj(10, "11 0 R").obj(11, "10 0 R").bytes());
  auto r = loop->dereference(st::Object(ObjId{10, 0}));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), LIMIT);
  // An object that is no reference is handed back with no id.
  auto direct = loop->dereference(st::Object(5));
  ASSERT_TRUE(direct.has_value());
  EXPECT_FALSE(direct->id.has_value());
}

TEST(StructureAccess, CatalogMustBeReferencedDictionary) {
  struct Case {
    const char* trailer;
    const char* message;
  };
  const Case cases[] = {
      {"/Root << /Type /Catalog /Pages 2 0 R >>",
       "object has wrong type; expected type Reference but found type Dictionary"},
      {"/Root 7 0 R", "object has wrong type; expected type Dictionary but found type Integer"},
      {"/Info 1 0 R", "missing required dictionary key \"Root\""},
  };
  for (const auto& c : cases) {
    auto pdf = with_pages({3}).obj(7, "42").trailer(c.trailer).bytes();
    // The object layer refuses a file without a catalog, so build the view by hand
    // from a readable file with the trailer replaced.
    auto doc = folium_cos::document::Document::open(buffer(with_pages({3}).bytes()));
    ASSERT_TRUE(doc.has_value());
    auto parsed = folium_cos::document::Document::open(buffer(pdf));
    if (parsed) doc = std::move(parsed);
    doc->trailer.remove("Root");
    if (std::string(c.trailer).find("<<") != std::string::npos) {
      folium_cos::object::Dict cat;
      cat.set("Type", folium_cos::object::Object::name("Catalog"));
      cat.set("Pages", folium_cos::object::Object(folium_cos::object::ObjRef{2, 0}));
      doc->trailer.set("Root", folium_cos::object::Object(std::move(cat)));
    } else if (std::string(c.trailer).find("7 0 R") != std::string::npos) {
      doc->trailer.set("Root", folium_cos::object::Object(folium_cos::object::ObjRef{7, 0}));
    }
    auto s = st::LazyStructure::create(std::move(*doc));
    ASSERT_TRUE(s.has_value());
    auto cat = (*s)->catalog();
    ASSERT_FALSE(cat.has_value()) << c.trailer;
    EXPECT_EQ(cat.error().message(), c.message);
    EXPECT_TRUE((*s)->page_ids().empty());
  }
}

// A page the object layer's walk read for its entries answers the view's look-ups of its
// entries as the page read whole does, and a page nested too deep for the view still fails
// the view as its conversion does, whichever entry is asked first and however often.
TEST(StructureAccess, PagesTheWalkSkimmedAnswerEntriesAsReadWhole) {
  struct Case {
    std::string name;
    std::string page;
  };
  const Case cases[] = {
      {"resources and a value nested within the view's limit",
       "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> /Annots [5 0 R]"
       " /Deep " + std::string(40, '[') + std::string(40, ']') + " >>"},
      {"a value nested past the view's limit",
       "<< /Type /Page /Parent 2 0 R /Annots [5 0 R] /Deep " + std::string(110, '[') +
           std::string(110, ']') + " >>"},
      {"nothing but the walk's entries", "<< /Type /Page /Parent 2 0 R /Annots 6 0 R >>"},
      {"an entry of the walk's nested within the view's limit",
       "<< /Type /Page /Parent 2 0 R /Contents " + std::string(40, '[') + std::string(40, ']') +
           " >>"},
      {"an entry of the walk's nested past the view's limit",
       "<< /Type /Page /Parent 2 0 R /Contents " + std::string(110, '[') + std::string(110, ']') +
           " >>"},
  };
  const std::vector<std::string_view> keys = {"Annots", "Type", "Resources",
                                              "Deep",   "Nope", "CropBox"};
  for (const auto& c : cases) {
    const auto pdf = with_pages({3})
                         .obj(3, c.page)
                         .obj(5, "<< /Subtype /Widget /FT /Tx >>")
                         .obj(6, "[5 0 R]")
                         .bytes();
    for (const auto first : keys) {
      const std::string what = c.name + ", " + std::string(first) + " first";
      auto store = folium_cos::document::Document::open(buffer(pdf));
      ASSERT_TRUE(store.has_value());
      ASSERT_EQ(folium_model::page_list(*store)->size(), 1u);
      // A view over a copy under another decoding limit, as the summary's is; and one over
      // the same bytes opened anew, whose pages no walk has read.
      auto copy = store->clone();
      copy.decode_limit = 256u << 20;
      auto skimmed = st::LazyStructure::create(std::move(copy));
      auto fresh = folium_cos::document::Document::open(buffer(pdf));
      ASSERT_TRUE(fresh.has_value());
      auto whole = st::LazyStructure::create(std::move(*fresh));
      ASSERT_TRUE(skimmed && whole);
      std::vector<std::string_view> order{first};
      for (const auto key : keys)
        if (key != first) order.push_back(key);
      // Each asked twice over: what the view remembers of a page answers as the first asks.
      for (std::size_t i = 0; i < keys.size(); ++i) order.push_back(order[i]);
      for (const auto key : order) {
        const auto a = (*skimmed)->get_entry({3, 0}, key);
        const auto b = (*whole)->get_entry({3, 0}, key);
        ASSERT_EQ(a.has_value(), b.has_value()) << what << ": " << key;
        if (!a) continue;
        ASSERT_EQ(*a != nullptr, *b != nullptr) << what << ": " << key;
        if (*a) {
          EXPECT_EQ(**a, **b) << what << ": " << key;
        }
      }
      EXPECT_EQ((*skimmed)->conversion_failed(), (*whole)->conversion_failed()) << what;
    }
  }
}

// Objects at hand are asked first; what they lack is loaded from the document.
TEST(StructureAccess, KeptObjectsAnswerBeforeLoading) {
  auto pdf = with_pages({3}).obj(5, "<< /A 1 >>").obj(6, "<< /B 2 >>").bytes();
  auto doc = folium_cos::document::Document::open(buffer(pdf));
  ASSERT_TRUE(doc.has_value());
  std::vector<std::uint32_t> asked;
  auto kept = [&asked](const folium_cos::document::Document&,
                       std::uint32_t num) -> folium_cos::document::SharedObject {
    asked.push_back(num);
    if (num != 5) return nullptr;
    folium_cos::object::Dict d;
    d.set("A", folium_cos::object::Object(7));
    return std::make_shared<const folium_cos::object::Object>(std::move(d));
  };
  auto s = st::LazyStructure::create(std::move(*doc), kept);
  ASSERT_TRUE(s.has_value());
  for (int twice = 0; twice < 2; ++twice) {
    auto five = (*s)->get_dictionary({5, 0});
    ASSERT_TRUE(five.has_value());
    const auto* a = (*five)->get("A");
    ASSERT_TRUE(a && a->as_int());
    EXPECT_EQ(*a->as_int(), 7);
    auto six = (*s)->get_dictionary({6, 0});
    ASSERT_TRUE(six.has_value());
    const auto* b = (*six)->get("B");
    ASSERT_TRUE(b && b->as_int());
    EXPECT_EQ(*b->as_int(), 2);
  }
  EXPECT_EQ(asked, (std::vector<std::uint32_t>{5, 6}));  // each object once
  EXPECT_FALSE((*s)->conversion_failed());
}

// Views that share conversions take what an earlier view converted from the same file,
// convert what their own document edited, and give the values a private view gives.
TEST(StructureAccess, SharedConversionsServeUneditedObjectsOfTheSameFile) {
  auto pdf = with_pages({3}).obj(5, "<< /A 1 >>").obj(6, "<< /B 2 >>").bytes();
  auto doc = folium_cos::document::Document::open(buffer(pdf));
  ASSERT_TRUE(doc.has_value());
  auto first = st::LazyStructure::create(doc->clone(), nullptr, true);
  ASSERT_TRUE(first.has_value());
  auto five = (*first)->get_dictionary({5, 0});
  auto six = (*first)->get_dictionary({6, 0});
  ASSERT_TRUE(five && six);

  folium_cos::document::Document edited = doc->clone();
  ASSERT_TRUE(edited.update_dict(
      5, 0, [](folium_cos::object::Dict& d) { d.set("A", folium_cos::object::Object(9)); }));
  std::vector<std::uint32_t> asked;
  auto kept = [&asked](const folium_cos::document::Document&,
                       std::uint32_t num) -> folium_cos::document::SharedObject {
    asked.push_back(num);
    return nullptr;
  };
  auto second = st::LazyStructure::create(edited.clone(), kept, true);
  ASSERT_TRUE(second.has_value());
  auto six_again = (*second)->get_dictionary({6, 0});
  ASSERT_TRUE(six_again.has_value());
  EXPECT_EQ(*six_again, *six);  // the very object the first view converted
  auto five_edited = (*second)->get_dictionary({5, 0});
  ASSERT_TRUE(five_edited.has_value());
  EXPECT_EQ(*(*five_edited)->get("A")->as_int(), 9);
  EXPECT_EQ(asked, (std::vector<std::uint32_t>{5}));  // only the edited object is loaded

  // Another opening of the same bytes is another file: nothing is shared with it, and
  // the original store still reads its own object 5.
  auto reopened = folium_cos::document::Document::open(buffer(pdf));
  ASSERT_TRUE(reopened.has_value());
  auto third = st::LazyStructure::create(std::move(*reopened), nullptr, true);
  auto six_other = (*third)->get_dictionary({6, 0});
  ASSERT_TRUE(six_other.has_value());
  EXPECT_NE(*six_other, *six);
  EXPECT_EQ(**six_other, **six);
  auto fourth = st::LazyStructure::create(doc->clone(), nullptr, true);
  EXPECT_EQ(*(*(*fourth)->get_dictionary({5, 0}))->get("A")->as_int(), 1);
}

TEST(StructureAccess, PageTreeWalkListsEachPlaceInOrder) {
  // Kids of the second node point back to the root; page 5 is listed twice, and is a page
  // at both places.
  auto pdf = PdfBuilder()
                 .obj(1, "<< /Type /Catalog /Pages 2 0 R >>")
                 .obj(2, "<< /Type /Pages /Kids [4 0 R 3 0 R 5 0 R 7 0 R] >>")
                 .obj(3, "<< /Type /Pages /Kids [2 0 R 6 0 R 5 0 R (junk) 99 0 R] >>")
                 .obj(4, "<< /Type /Page >>")
                 .obj(5, "<< /Type /Page >>")
                 .obj(6, "<< /Type /Page >>")
                 .obj(7, "<< /Type /Outlines >>")
                 .bytes();
  for (auto& [side, s] : both(pdf)) {
    // Over the object layer the pages are the page model's, to which a node of any other
    // type without /Kids (the /Outlines here) is a page too.
    const auto want = side == std::string("lazy")
                          ? std::vector<ObjId>{{4, 0}, {6, 0}, {5, 0}, {5, 0}, {7, 0}}
                          : std::vector<ObjId>{{4, 0}, {6, 0}, {5, 0}, {5, 0}};
    EXPECT_EQ(s->page_ids(), want) << side;
  }
}

TEST(StructureAccess, PageTreeDepthIsBounded) {
  // Node k (object 10 + k) is at depth k; the page hangs below node `levels`.
  auto deep = [](int levels) {
    PdfBuilder b;
    b.obj(1, "<< /Type /Catalog /Pages 10 0 R >>");
    for (int k = 0; k < levels; ++k) {
      b.obj(10 + k, "<< /Type /Pages /Kids [" + std::to_string(11 + k) + " 0 R] >>");
    }
    b.obj(10 + levels, "<< /Type /Page >>");
    return b.bytes();
  };
  EXPECT_EQ(lazy(deep(256))->page_ids().size(), 1u);
  // Over the object layer the page model's walk keeps its own stack and goes deeper.
  EXPECT_EQ(lazy(deep(257))->page_ids().size(), 1u);
  EXPECT_EQ(qpdf(deep(256))->page_ids().size(), 1u);
  EXPECT_EQ(qpdf(deep(257))->page_ids().size(), 0u);
}

std::vector<std::string> font_names(const st::Structure& s, ObjId page) {
  std::vector<std::string> out;
  auto fonts = s.get_page_fonts(page);
  EXPECT_TRUE(fonts.has_value()) << fonts.error().message();
  if (!fonts) return out;
  for (const auto& [name, dict] : *fonts) {
    const st::Object* base = dict->get("BaseFont");
    out.push_back(name + "=" + (base && base->as_name() ? base->as_name()->bytes : "?"));
  }
  return out;
}

TEST(StructureAccess, PageFontsAreInheritedByReferenceNearestFirst) {
  auto pdf = PdfBuilder()
                 .obj(1, "<< /Type /Catalog /Pages 2 0 R >>")
                 // The root's resources are referenced: inherited.
                 .obj(2, "<< /Type /Pages /Kids [3 0 R] /Resources 20 0 R >>")
                 // The middle node's resources are direct: not inherited.
                 .obj(3,
                      "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] "
                      "/Resources << /Font << /FM 30 0 R >> >> >>")
                 .obj(4, "<< /Type /Page /Parent 3 0 R /Resources << /Font << /F1 31 0 R >> >> >>")
                 .obj(5, "<< /Type /Page /Parent 3 0 R >>")
                 .obj(20, "<< /Font 21 0 R >>")
                 .obj(21, "<< /F1 32 0 R /F2 33 0 R /Bad 99 0 R /Num 7 >>")
                 .obj(30, "<< /Type /Font /BaseFont /Middle >>")
                 .obj(31, "<< /Type /Font /BaseFont /Own >>")
                 .obj(32, "<< /Type /Font /BaseFont /RootF1 >>")
                 .obj(33, "<< /Type /Font /BaseFont /RootF2 >>")
                 .bytes();
  for (auto& [side, s] : both(pdf)) {
    EXPECT_EQ(font_names(*s, {4, 0}), (std::vector<std::string>{"F1=Own", "F2=RootF2"})) << side;
    EXPECT_EQ(font_names(*s, {5, 0}), (std::vector<std::string>{"F1=RootF1", "F2=RootF2"})) << side;
  }
}

TEST(StructureAccess, ParentChainsEndInTheirErrors) {
  // A page below a chain of `nodes` - 1 distinct parents (objects 10, 11, ...).
  auto chain_of = [](int nodes) {
    auto b = with_pages({3});
    for (int k = 0; k < nodes; ++k) {
      std::string parent = k + 1 < nodes ? " /Parent " + std::to_string(11 + k) + " 0 R" : "";
      b.obj(10 + k, std::string("<< /Type /") + (k == 0 ? "Page" : "Pages") + parent + " >>");
    }
    return b.bytes();
  };
  for (auto& [side, s] : both(chain_of(100))) EXPECT_TRUE(s->get_page_fonts({10, 0})) << side;
  for (auto& [side, s] : both(chain_of(101))) {
    auto r = s->get_page_fonts({10, 0});
    ASSERT_FALSE(r.has_value()) << side;
    EXPECT_EQ(
        r.error().message(),
        "object graph traversal reached the nesting-depth limit, may indicate a reference cycle");
  }
  auto loop = with_pages({3})
                  .obj(10, "<< /Type /Page /Parent 11 0 R >>")
                  .obj(11, "<< /Type /Pages /Parent 12 0 R >>")
                  .obj(12, "<< /Type /Pages /Parent 11 0 R >>")
                  .bytes();
  for (auto& [side, s] : both(loop)) {
    auto r = s->get_page_fonts({10, 0});
    ASSERT_FALSE(r.has_value()) << side;
    EXPECT_EQ(r.error().message(), "reference cycle with object ID 11 0") << side;
  }
}

TEST(StructureAccess, UnreadableObjectMarksTheViewAsFailed) {
  // Object 5's entry points into the middle of nowhere.
  auto pdf = with_pages({3}).obj(5, "<< /A 1 >>").bytes();
  auto at = pdf.find("5 0 obj");
  ASSERT_NE(at, std::string::npos);
  pdf.replace(at, 7, "5 0 xxx");
  auto s = lazy(pdf);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->conversion_failed());
  EXPECT_TRUE(s->get_object({3, 0}).has_value());
  EXPECT_FALSE(s->conversion_failed());
  auto r = s->get_object({5, 0});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "object ID 5 0 not found");
  EXPECT_TRUE(s->conversion_failed());
}

// An object only checked answers as a lookup would, fails the view as its conversion
// would, and is not kept: each check converts it again until a lookup keeps it, and from
// then on the check gives the kept object.
TEST(StructureAccess, CheckedObjectsAnswerAsLookupsWithoutBeingKept) {
  std::string deep = std::string(101, '[') + "1" + std::string(101, ']');
  auto pdf = with_pages({3}).obj(5, "<< /Kids [3 0 R 3 0 R] >>").obj(6, deep).obj(7, "8 0 R")
                 .obj(8, "<< /End true >>").bytes();
  struct Case {
    ObjId id;
    bool answers;
    bool fails_view;
  };
  for (const Case c : {Case{{5, 0}, true, false}, Case{{7, 0}, true, false},
                       Case{{40, 0}, false, false}, Case{{5, 1}, false, false},
                       Case{{6, 0}, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.id.num << " " << c.id.gen);
    auto s = lazy(pdf);
    ASSERT_TRUE(s);
    const auto first = s->checked(c.id);
    EXPECT_EQ(first != nullptr, c.answers);
    EXPECT_EQ(s->conversion_failed(), c.fails_view);
    EXPECT_EQ(s->get_object(c.id).has_value(), c.answers);
    if (!c.answers) continue;
    // Not kept: the lookup converted its own, which a check then gives.
    const auto again = s->checked(c.id);
    EXPECT_NE(first.get(), *s->get_object(c.id));
    EXPECT_EQ(again.get(), *s->get_object(c.id));
    EXPECT_TRUE(*first == *again);
  }
  // A reference stays a reference, as `get_object` gives it.
  auto s = lazy(pdf);
  ASSERT_TRUE(s);
  const auto ref = s->checked({7, 0});
  ASSERT_TRUE(ref && ref->as_ref());
  EXPECT_EQ(*ref->as_ref(), (ObjId{8, 0}));
}

// A node checked for its references tells what its conversion would hold there, before and
// after a lookup kept it, and fails the view where its conversion would.
TEST(StructureAccess, CheckedReferencesAnswerAsTheConversionWould) {
  std::string deep = std::string(101, '[') + "1" + std::string(101, ']');
  auto pdf = with_pages({3})
                 .obj(5, "<< /Kids [3 0 R 3 0 R] >>")
                 .obj(6, deep)
                 .obj(7, "8 0 R")
                 .obj(8, "<< /End true >>")
                 .obj(9, "<< /Kids 10 0 R /Count 1 >>")
                 .obj(10, "[3 0 R]")
                 .obj(11, "<< /Kids [3 0 R] /Deep " + deep + " >>")
                 .bytes();
  struct Case {
    ObjId id;
    bool answers;
    std::optional<ObjId> itself;
    std::optional<ObjId> under_key;
    bool fails_view;
  };
  for (const Case c : {Case{{5, 0}, true, std::nullopt, std::nullopt, false},
                       Case{{7, 0}, true, ObjId{8, 0}, std::nullopt, false},
                       Case{{9, 0}, true, std::nullopt, ObjId{10, 0}, false},
                       Case{{10, 0}, true, std::nullopt, std::nullopt, false},
                       Case{{40, 0}, false, std::nullopt, std::nullopt, false},
                       Case{{5, 1}, false, std::nullopt, std::nullopt, false},
                       Case{{6, 0}, false, std::nullopt, std::nullopt, true},
                       Case{{11, 0}, false, std::nullopt, std::nullopt, true}}) {
    SCOPED_TRACE(testing::Message() << c.id.num << " " << c.id.gen);
    for (const bool looked_up_first : {false, true}) {
      auto s = lazy(pdf);
      ASSERT_TRUE(s);
      if (looked_up_first) (void)s->get_object(c.id);
      const auto refs = s->checked_references(c.id, "Kids");
      ASSERT_EQ(refs.has_value(), c.answers);
      EXPECT_EQ(s->conversion_failed(), c.fails_view);
      EXPECT_EQ(s->get_object(c.id).has_value(), c.answers);
      if (!refs) continue;
      EXPECT_EQ(refs->itself, c.itself);
      EXPECT_EQ(refs->under_key, c.under_key);
      // The check agrees with `checked`, which converts.
      const auto whole = s->checked(c.id);
      ASSERT_TRUE(whole);
      EXPECT_EQ(whole->as_ref() != nullptr, c.itself.has_value());
    }
  }
}

TEST(StructureAccess, DeeplyNestedObjectFailsConversion) {
  std::string deep = std::string(101, '[') + "1" + std::string(101, ']');
  auto s = lazy(with_pages({3}).obj(5, deep).bytes());
  ASSERT_TRUE(s);
  auto r = s->get_object({5, 0});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "object ID 5 0 not found");
  EXPECT_TRUE(s->conversion_failed());
}

TEST(StructureAccess, EncryptionFlagFollowsTheTrailer) {
  for (auto& [side, s] : both(with_pages({3}).bytes())) EXPECT_FALSE(s->encrypted()) << side;
}

}  // namespace

TEST(StructureAccess, AnEntryReadAloneAnswersAsItsDictionary) {
  const std::string deep = std::string(100, '[') + "1" + std::string(100, ']');
  struct Case {
    const char* what;
    std::string page;  // object 3
    std::uint32_t object;
    const char* key;
  };
  const Case cases[] = {
      {"an entry", "<< /Type /Page /Parent 2 0 R /Annots [8 0 R] /Resources << /F 1 >> >>", 3,
       "Annots"},
      {"a missing entry", "<< /Type /Page /Parent 2 0 R >>", 3, "Annots"},
      {"a nested entry", "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 9 0 R >> >> >>",
       3, "Resources"},
      {"a dictionary too deep to convert", "<< /Type /Page /Parent 2 0 R /Deep " + deep + " >>", 3,
       "Parent"},
      {"a stream", "<< /Type /Page /Parent 2 0 R >>", 5, "Length"},
      {"a reference to a dictionary", "<< /Type /Page /Parent 2 0 R >>", 6, "A"},
      {"an object that is not there", "<< /Type /Page /Parent 2 0 R >>", 40, "A"},
  };
  for (const Case& c : cases) {
    auto build = [&] {
      return with_pages({3})
          .obj(3, c.page)
          .stream(5, "", "data")
          .obj(6, "7 0 R")
          .obj(7, "<< /A 1 >>")
          .obj(8, "<< /Subtype /Text >>")
          .bytes();
    };
    auto alone = lazy(build());
    auto whole = lazy(build());
    ASSERT_TRUE(alone && whole) << c.what;
    const st::ObjId id{c.object, 0};
    auto entry = alone->get_entry(id, c.key);
    auto dict = whole->get_dictionary(id);
    ASSERT_EQ(entry.has_value(), dict.has_value()) << c.what;
    if (entry) {
      const st::Object* expected = (*dict)->get(c.key);
      ASSERT_EQ(*entry == nullptr, expected == nullptr) << c.what;
      if (expected) {
        EXPECT_EQ(**entry, *expected) << c.what;
      }
      // Read again, and after the whole dictionary: the same value.
      auto again = alone->get_entry(id, c.key);
      ASSERT_TRUE(again) << c.what;
      EXPECT_EQ(*again, *entry) << c.what;
      ASSERT_TRUE(alone->get_dictionary(id)) << c.what;
    } else {
      EXPECT_EQ(entry.error().message(), dict.error().message()) << c.what;
    }
    EXPECT_EQ(alone->conversion_failed(), whole->conversion_failed()) << c.what;
  }
}
