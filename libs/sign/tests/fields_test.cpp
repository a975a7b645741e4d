// Signature fields found in field trees of every shape, and the small PDF value readers and
// formatters the signing and listing share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/sign/pdf.hpp"
#include "folium/testing/cos_documents.hpp"
#include "identities.hpp"

namespace {

using namespace signing_tests;
namespace pdf = folium_sign::pdf;
using folium_cos::object::Dict;
using folium_cos::object::ObjRef;
using folium_testing::open_objects;

// Keeps the order of the fields, so comparing two lists checks the tree order as well as the
// names.
std::vector<std::string> names(const std::vector<pdf::Field>& fields) {
  std::vector<std::string> out;
  for (const auto& f : fields) out.push_back(f.name);
  return out;
}

// Objects are numbered from 1 in the order they are listed, so the catalog is 1 0 R and the second
// string is 2 0 R.
TEST(SignatureFields, FoundInTreeOrder) {
  struct Case {
    std::string what;
    std::vector<std::string> objects;
    std::vector<std::string> names;
  };
  // A kid without /T is a widget of its parent, as object 5 is for B, and the /Tx field is left
  // out. Child has no /FT and inherits /Sig. The blank /T of object 4 adds no name part and no
  // entry, so its kid becomes Parent.Grandchild. In the cycle, object 3 names 2 as its kid, and
  // the walk must still end with each field listed once.
  const std::vector<Case> cases = {
      {"no AcroForm", {"<< /Type /Catalog >>"}, {}},
      {"no Fields", {"<< /Type /Catalog /AcroForm << >> >>"}, {}},
      {"fields and widgets",
       {"<< /Type /Catalog /AcroForm << /Fields [2 0 R 3 0 R 4 0 R] >> >>",
        "<< /FT /Sig /T (A) /Subtype /Widget >>", "<< /FT /Tx /T (Text) >>",
        "<< /FT /Sig /T (B) /Kids [5 0 R] >>", "<< /Subtype /Widget /Rect [0 0 1 1] >>"},
       {"A", "B"}},
      {"inherited type and names",
       {"<< /Type /Catalog /AcroForm << /Fields [2 0 R] >> >>",
        "<< /FT /Sig /T (Parent) /Kids [3 0 R 4 0 R] >>", "<< /T (Child) >>", "<< /T ( ) /Kids [5 0 R] >>",
        "<< /T (Grandchild) >>"},
       {"Parent", "Parent.Child", "Parent.Grandchild"}},
      {"a cycle",
       {"<< /Type /Catalog /AcroForm << /Fields [2 0 R] >> >>",
        "<< /FT /Sig /T (Loop) /Kids [3 0 R] >>", "<< /T (Inner) /Kids [2 0 R] >>"},
       {"Loop", "Loop.Inner"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = open_objects(c.objects);
    EXPECT_EQ(names(pdf::sig_fields(doc)), c.names);
  }
  // Object 2 is field and widget in one dictionary and holds a string as its value; object 3 keeps
  // its widget apart and points to a real signature dictionary.
  auto merged = open_objects({"<< /Type /Catalog /AcroForm << /Fields [2 0 R 3 0 R] >> >>",
                              "<< /FT /Sig /T (Both) /Subtype /Widget /V (text) >>",
                              "<< /FT /Sig /T (Signed) /V 4 0 R /Kids [5 0 R] >>",
                              "<< /Type /Sig >>", "<< /Subtype /Widget >>"});
  const auto fields = pdf::sig_fields(merged);
  ASSERT_EQ(fields.size(), 2u);
  ASSERT_EQ(fields[0].widgets.size(), 1u);
  // For a merged field the widget's reference is the field's own, 2 0 R; for the split one below
  // it is the kid, 5 0 R.
  EXPECT_EQ(fields[0].widgets[0].first, std::optional(ObjRef{2, 0}));
  EXPECT_EQ(fields[0].reference, std::optional(ObjRef{2, 0}));
  // A value is foreign when it is present but is no signature dictionary, so this field is neither
  // signed nor empty.
  EXPECT_TRUE(pdf::Field::has_foreign_value(fields[0].dict, merged));
  EXPECT_FALSE(pdf::Field::signature(fields[0].dict, merged));
  EXPECT_FALSE(pdf::Field::has_foreign_value(fields[1].dict, merged));
  ASSERT_TRUE(pdf::Field::signature(fields[1].dict, merged));
  EXPECT_EQ(pdf::Field::signature(fields[1].dict, merged)->name("Type"), "Sig");
  ASSERT_EQ(fields[1].widgets.size(), 1u);
  EXPECT_EQ(fields[1].widgets[0].first, std::optional(ObjRef{5, 0}));
}

TEST(PdfValues, FormatAndRead) {
  struct Fmt {
    double value;
    std::string text;
  };
  // At most two decimals, with trailing zeros and a bare point dropped: 12.3456 gives 12.35 and
  // 3.0 gives 3. A small negative keeps its sign as "-0".
  for (const Fmt& f : {Fmt{-0.001, "-0"}, Fmt{12.3456, "12.35"}, Fmt{2.5, "2.5"}, Fmt{40, "40"},
                       Fmt{1.5, "1.5"}, Fmt{3.0, "3"}, Fmt{100.0, "100"}, Fmt{0.004, "0"}}) {
    SCOPED_TRACE(f.value);
    EXPECT_EQ(pdf::fmt(f.value), f.text);
  }
  struct Hex {
    std::string in;
    std::optional<Bytes> out;
  };
  // Whitespace is skipped and a missing last digit counts as 0, so "4 1 4" reads as 41 40. Blank
  // input is a valid empty string, unlike "zz", which is refused.
  for (const Hex& h : {Hex{"4 1 4", Bytes{0x41, 0x40}}, Hex{"zz", std::nullopt}, Hex{" \n", Bytes{}},
                       Hex{"aBcD", Bytes{0xAB, 0xCD}}}) {
    SCOPED_TRACE(h.in);
    EXPECT_EQ(pdf::unhex(h.in), h.out);
  }
  // The fourth entry of R points to object 4, the number 7, so reading it needs the reference
  // resolved. #20 in the name is an escaped space.
  auto doc = open_objects({"<< /Type /Catalog /R [1 2.5 /x 4 0 R] /S (\\000 Text \\000) /N /A#20B "
                           "/E (  ) /L 4 0 R /Kids [4 0 R 3 (x)] >>",
                           "<< >>", "<< >>", "7"});
  const Dict catalog = *doc.dict(folium_cos::object::Object(ObjRef{1, 0}));
  // The name /x is passed over and the other entries are kept, so one odd entry does not void the
  // array.
  EXPECT_EQ(pdf::nums(doc, catalog, "R"), (std::optional<std::vector<double>>{{1, 2.5, 7}}));
  EXPECT_EQ(pdf::nums(doc, catalog, "S"), std::nullopt);
  // NULs and spaces are trimmed from both ends; a string that is blank after that, as E is, counts
  // as absent.
  EXPECT_EQ(pdf::text(doc, catalog, "S"), std::optional<std::string>("Text"));
  EXPECT_EQ(pdf::text(doc, catalog, "N"), std::optional<std::string>("A B"));
  EXPECT_EQ(pdf::text(doc, catalog, "E"), std::nullopt);
  EXPECT_EQ(pdf::text(doc, catalog, "R"), std::nullopt);
  // Only entries that are references are returned. L is itself a reference to a number and not an
  // array, so it gives none.
  EXPECT_EQ(pdf::refs(doc, catalog.get("Kids")), (std::vector<ObjRef>{{4, 0}}));
  EXPECT_TRUE(pdf::refs(doc, catalog.get("L")).empty());
}

TEST(PdfValues, DisplayDates) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Parts that are missing show as zeros, even the month and day of "D:2024". The prefix is
  // optional, a zone is shown only when given, and text after Z is dropped.
  const std::vector<Case> cases = {
      {"D:20240315143000+01'00'", "2024.03.15 14:30:00 +01'00'"},
      {"D:2024", "2024.00.00 00:00:00"},
      {"D:20240315143000Z", "2024.03.15 14:30:00 Z"},
      {"20240315", "2024.03.15 00:00:00"},
      {"D:20240315143000", "2024.03.15 14:30:00"},
      {"", "00.00.00 00:00:00"},
      {"D:20240315143000Zjunk", "2024.03.15 14:30:00 Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(pdf::display_date(c.in), c.out);
  }
}

TEST(PdfValues, AcroFormChangesAndAddedAnnotations) {
  const std::string older_catalog = "<< /Type /Catalog /AcroForm << /Fields [2 0 R] /DA (/Helv 0 Tf) >> >>";
  const std::vector<std::string> rest = {"<< /FT /Tx /T (Text) /Subtype /Widget >>",
                                         "<< /FT /Sig /T (S) /Subtype /Widget >>",
                                         "<< /Subtype /Widget >>", "<< /Subtype /Text >>"};
  // Swaps only object 1, so the fields and annotations keep the numbers 2 to 5 in both documents
  // being compared.
  auto with = [&](const std::string& catalog) {
    std::vector<std::string> objects = {catalog};
    objects.insert(objects.end(), rest.begin(), rest.end());
    return open_objects(objects);
  };
  auto older = with(older_catalog);
  struct Case {
    std::string catalog;
    std::string_view kind;
  };
  // Adding the signature field 3 with SigFlags, or changing nothing, stays a signature. A changed
  // /DA, a NeedAppearances entry or the added object 4, which has no /FT /Sig, turns the change
  // into form filling.
  const std::vector<Case> cases = {
      {older_catalog, "signature"},
      {"<< /Type /Catalog /AcroForm << /Fields [2 0 R 3 0 R] /DA (/Helv 0 Tf) /SigFlags 3 >> >>",
       "signature"},
      {"<< /Type /Catalog /AcroForm << /Fields [2 0 R] /DA (/Helv 12 Tf) >> >>", "form fill"},
      {"<< /Type /Catalog /AcroForm << /Fields [2 0 R] /DA (/Helv 0 Tf) /NeedAppearances true >> >>",
       "form fill"},
      {"<< /Type /Catalog /AcroForm << /Fields [2 0 R 4 0 R] /DA (/Helv 0 Tf) >> >>", "form fill"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.catalog);
    auto newer = with(c.catalog);
    EXPECT_EQ(pdf::acroform_kind(newer, older, *pdf::acroform(newer), std::nullopt), c.kind);
  }
  struct Annots {
    std::vector<ObjRef> refs;
    std::string_view kind;
  };
  // One ordinary widget outweighs a signature widget beside it, as 3 and 4 together show. An empty
  // list, a text annotation (5) and a number with no object (9) all count as comments.
  for (const Annots& a : {Annots{{}, "comments"}, Annots{{{3, 0}}, "signature"},
                          Annots{{{3, 0}, {4, 0}}, "form fill"}, Annots{{{5, 0}}, "comments"},
                          Annots{{{9, 0}}, "comments"}}) {
    EXPECT_EQ(pdf::added_annots(older, a.refs), a.kind);
  }
  EXPECT_FALSE(pdf::acroform(open_objects({"<< /Type /Catalog >>"})));
}

}  // namespace
