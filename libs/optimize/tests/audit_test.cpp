// The space audit: who owns shared objects, and how the rows add up.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "build.hpp"
#include "folium/cos/writer.hpp"
#include "folium/optimize/audit.hpp"

namespace {

using namespace optimize_testing;
namespace audit = folium_optimize::audit;
using audit::SpaceCategory;

// Uses the category's value as the row index, an order RowsAddUpTable checks; at() throws on a
// missing row instead of reading past the end.
std::uint64_t bytes_of(const std::vector<audit::SpaceUse>& rows, SpaceCategory c) {
  return rows.at(static_cast<std::size_t>(c)).bytes;
}

// Finds an owner by experiment: audit, enlarge the object, audit again and see which row grew.
// Several cases make the object reachable by two routes, so the table also fixes which claim wins.
TEST(OptimizeAudit, OwnersTable) {
  struct Case {
    std::string what;
    std::function<ObjRef(Builder&)> make;  // gives the object whose owner is checked
    SpaceCategory owner;
  };
  const auto font = [](Builder& b) { return b.add(dict({{"Type", name("Font")}, {"Subtype", name("Type1")}})); };
  const std::vector<Case> cases = {
      {"a font in the form's default resources", [&](Builder& b) {
         // The page lists the same font in its own resources, so page and form both reach it, and
         // the form has to win.
         const ObjRef f = font(b);
         b.page("BT /F1 9 Tf ET", dict({{"Font", dict({{"F1", f}})}}));
         b.catalog("AcroForm", dict({{"Fields", Array{}}, {"DR", dict({{"Font", dict({{"F1", f}})}})}}));
         return f;
       }, SpaceCategory::Forms},
      {"a font only a comment's appearance uses", [&](Builder& b) {
         // The font is reached only through the annotation, its appearance stream and that
         // stream's resources; the page's own resources are empty.
         const ObjRef f = font(b);
         const ObjRef ap = b.add(raw(dict({{"Subtype", name("Form")}, {"Resources", dict({{"Font", dict({{"F1", f}})}})}}), "BT ET"));
         const ObjRef a = b.add(dict({{"Subtype", name("FreeText")}, {"AP", dict({{"N", ap}})}}));
         b.page("", {}, dict({{"Annots", Array{a}}}));
         return f;
       }, SpaceCategory::Comments},
      {"a widget the structure tree refers to", [](Builder& b) {
         // Reached both from the page's Annots and from the structure tree; its bytes must stay
         // with the form.
         const ObjRef w = b.add(dict({{"Subtype", name("Widget")}, {"FT", name("Tx")}}));
         b.page("", {}, dict({{"Annots", Array{w}}}));
         b.catalog("StructTreeRoot", dict({{"K", dict({{"Obj", w}})}}));
         return w;
       }, SpaceCategory::Forms},
      {"a link the structure tree refers to", [](Builder& b) {
         // Built like the widget case, but a Link is expected under Comments instead of Forms.
         const ObjRef l = b.add(dict({{"Subtype", name("Link")}}));
         b.page("", {}, dict({{"Annots", Array{l}}}));
         b.catalog("StructTreeRoot", dict({{"K", dict({{"Obj", l}})}}));
         return l;
       }, SpaceCategory::Comments},
      {"the destination tree beats the old dictionary", [](Builder& b) {
         b.page("", {});
         const ObjRef tree = b.add(dict({{"Names", Array{}}}));
         b.catalog("Names", dict({{"Dests", tree}}));
         return tree;
       }, SpaceCategory::NamedDestinations},
      {"the old dictionary is then overhead", [](Builder& b) {
         b.page("", {});
         const ObjRef tree = b.add(dict({{"Names", Array{}}}));
         const ObjRef old = b.add(dict({{"x", Array{0}}}));
         // Both destination stores are present here, and the watched one is the old dictionary,
         // which must not join the tree in the NamedDestinations row.
         b.catalog("Names", dict({{"Dests", tree}}));
         b.catalog("Dests", old);
         return old;
       }, SpaceCategory::DocumentOverhead},
  };
  for (const auto& c : cases) {
    Builder b;
    const ObjRef watched = c.make(b);
    const auto before = audit::audit_space(b.doc, 0);
    // The watched object grows by a known amount: only its owner's row follows.
    Object grown = *b.doc.get(watched.num);
    // Every watched object is a plain dictionary, so there is a view to write to. The 5000 bytes
    // of padding clear the 4000 threshold below with room for small shifts.
    grown.dict_view_mut()->set("Padding", Object(folium_cos::object::PdfString{std::string(5000, 'x'), false}));
    b.doc.set(watched.num, 0, std::move(grown));
    const auto after = audit::audit_space(b.doc, 0);
    // The last category is not compared. For the others the check runs both ways: the owner's row
    // must grow by more than 4000 bytes, and no other row may.
    for (std::size_t i = 0; i + 1 < audit::kCategories; ++i) {
      const auto cat = static_cast<SpaceCategory>(i);
      EXPECT_EQ(bytes_of(after, cat) > bytes_of(before, cat) + 4000, cat == c.owner)
          << c.what << ": " << audit::label(cat);
    }
  }
}

// Each document holds a single image object, so the images row must not depend on how many pages
// draw it.
TEST(OptimizeAudit, AnImageOnTenPagesCountsOnce) {
  Builder one, ten;
  const ObjRef im1 = one.add(flate_image(50, 50));
  one.page("/Im Do", xobjects({{"Im", im1}}));
  const ObjRef im10 = ten.add(flate_image(50, 50));
  for (int i = 0; i < 10; ++i) ten.page("/Im Do", xobjects({{"Im", im10}}));
  EXPECT_EQ(bytes_of(audit::audit_space(one.doc, 0), SpaceCategory::Images),
            bytes_of(audit::audit_space(ten.doc, 0), SpaceCategory::Images));
  // Measured as the writer writes it, plus the cost of an object of its own.
  folium_cos::writer::Out written;
  folium_cos::writer::serialize(*one.doc.get(im1.num), written);
  EXPECT_EQ(bytes_of(audit::audit_space(one.doc, 0), SpaceCategory::Images), written.size() + 40);
}

TEST(OptimizeAudit, RowsAddUpTable) {
  struct Case {
    std::string what;
    bool content;
    std::size_t length;
  };
  for (const Case& c : std::vector<Case>{{"a file larger than its objects", true, 1000000},
                                         {"objects larger than the file", true, 10},
                                         {"nothing claimed and no length", false, 0}}) {
    Builder b;
    if (c.content) b.page(std::string(2000, ' '), {});
    const auto rows = audit::audit_space(b.doc, c.length);
    ASSERT_EQ(rows.size(), audit::kCategories) << c.what;
    std::uint64_t sum = 0;
    double percent = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Fixes the row order that bytes_of() relies on.
      EXPECT_EQ(rows[i].category, static_cast<SpaceCategory>(i)) << c.what;
      sum += rows[i].bytes;
      percent += rows[i].percent;
    }
    EXPECT_NEAR(percent, 100.0, 1e-9) << c.what;
    // Only the 1000000 case gets here: the file is larger than its objects, so the rows must sum
    // to its length exactly.
    if (c.length >= 1000) {
      EXPECT_EQ(sum, c.length) << c.what;
    }
    // The page's 2000 bytes of content alone exceed this length, so no bytes are left over for
    // overhead.
    if (c.length == 10) {
      EXPECT_EQ(bytes_of(rows, SpaceCategory::DocumentOverhead), 0u) << c.what;
    }
    // A total of 0 would leave the percentages undefined; the expected result is one byte in the
    // last row, carrying the full 100.
    if (!c.content) {
      EXPECT_EQ(sum, 1u) << c.what;
      EXPECT_EQ(rows.back().bytes, 1u) << c.what;
      EXPECT_DOUBLE_EQ(rows.back().percent, 100.0) << c.what;
    }
  }
}

// The trailer holds the catalog in place instead of by reference. The destination tree can still
// be reached through it, yet its row must stay at zero.
TEST(OptimizeAudit, ARootThatIsNoReferenceAttributesNothingOfTheCatalog) {
  Builder b;
  const ObjRef tree = b.add(dict({{"Names", Array{}}}));
  b.page("0 0 m", {});
  b.doc.trailer.set("Root", dict({{"Type", name("Catalog")}, {"Pages", ObjRef{1, 0}}, {"Names", dict({{"Dests", tree}})}}));
  const auto rows = audit::audit_space(b.doc, 0);
  ASSERT_EQ(rows.size(), audit::kCategories);
  EXPECT_EQ(bytes_of(rows, SpaceCategory::NamedDestinations), 0u);
}

}  // namespace
