// The form-field listing: names, kinds, values, pages and actions.

#include <gtest/gtest.h>

#include "folium/render/inspect/inspector.hpp"
#include "structure_fixtures.hpp"

namespace {

using namespace structure_fixtures;
namespace in = folium_render::inspect;
using in::FieldKind;

// Walks /AcroForm /Fields as the summary does: one visited set, depth 0.
std::vector<in::Field> fields_of(const st::Structure& s) {
  in::Inspector inspector(s);
  std::vector<in::Field> out;
  std::unordered_set<st::ObjId> visited;
  auto cat = s.catalog();
  if (!cat) return out;
  const st::Object* form = (*cat)->get("AcroForm");
  const st::Dict* f = form ? inspector.dict(*form) : nullptr;
  const st::Object* list = f ? f->get("Fields") : nullptr;
  if (!list) return out;
  if (const st::Array* a = inspector.resolve(*list).as_array()) {
    for (const auto& node : *a) inspector.field(node, nullptr, out, visited, 0);
  }
  return out;
}

// Pages 3, 4 and 5, the fields at 10 and up, the widgets' /Annots given per page.
std::string form(const std::string& fields, std::vector<std::pair<std::uint32_t, std::string>> objs,
                 const std::string& annots3 = "", const std::string& annots5 = "") {
  PdfBuilder b;
  b.obj(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] >> >>");
  b.obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  b.obj(3, "<< /Type /Page /Parent 2 0 R /Annots [" + annots3 + "] >>");
  b.obj(4, "<< /Type /Page /Parent 2 0 R >>");
  b.obj(5, "<< /Type /Page /Parent 2 0 R /Annots [" + annots5 + "] >>");
  for (auto& [n, body] : objs) b.obj(n, body);
  return b.bytes();
}

TEST(InspectFields, NamesKindsAndValues) {
  auto pdf = form(
      "10 0 R 20 0 R 30 0 R 40 0 R 50 0 R 60 0 R 70 0 R",
      {
          // a.b.c of kind Text: only the terminal is listed.
          {10, "<< /T (a) /Kids [11 0 R] >>"},
          {11, "<< /T (b) /Parent 10 0 R /Kids [12 0 R] >>"},
          {12, "<< /T (c) /FT /Tx /V (hello) /Parent 11 0 R /Rect [0 0 10 10] >>"},
          // A radio group: two widget kids without /T.
          {20, "<< /T (choice) /FT /Btn /Ff 32768 /V /B /Kids [21 0 R 22 0 R] >>"},
          {21, "<< /Subtype /Widget /Parent 20 0 R /Rect [10 20 5 2] /AS /Off >>"},
          {22, "<< /Subtype /Widget /Parent 20 0 R /Rect [0 0 1 1] /AS /B >>"},
          // Type and flags inherited: a combo box.
          {30, "<< /T (p) /FT /Ch /Ff 131072 /Kids [31 0 R] >>"},
          {31, "<< /T (q) /V [(x) 5 (y)] /Rect [0 0 1 1] >>"},
          // A list box with several values; a push button with actions.
          {40, "<< /T (list) /FT /Ch /V [(x) (y)] /Rect [0 0 1 1] >>"},
          {50, "<< /T (push) /FT /Btn /Ff 65536 /Rect [0 0 1 1] /A << /S /JavaScript >> >>"},
          // Signed and unsigned signatures.
          {60, "<< /T (signed) /FT /Sig /V << /Type /Sig >> /Rect [0 0 1 1] /TU (  Sign here ) >>"},
          {70, "<< /T (unsigned) /FT /Sig /Rect [0 0 1 1] /AA << >> >>"},
      });
  for (auto& [side, s] : both(pdf)) {
    auto f = fields_of(*s);
    ASSERT_EQ(f.size(), 7u) << side;
    EXPECT_EQ(f[0].name, "a.b.c");
    EXPECT_EQ(f[0].kind, FieldKind::Text);
    EXPECT_EQ(f[0].value, "hello");
    EXPECT_EQ(f[0].rect, (in::Rect{0, 0, 10, 10}));

    EXPECT_EQ(f[1].name, "choice");
    EXPECT_EQ(f[1].kind, FieldKind::Radio);
    EXPECT_EQ(f[1].value, "B");
    EXPECT_EQ(f[1].rect, (in::Rect{5, 2, 10, 20}));  // the first widget's, normalised

    EXPECT_EQ(f[2].name, "p.q");
    EXPECT_EQ(f[2].kind, FieldKind::Combo);
    EXPECT_EQ(f[2].value, "x, y");

    EXPECT_EQ(f[3].kind, FieldKind::List);
    EXPECT_EQ(f[3].value, "x, y");
    EXPECT_FALSE(f[3].has_actions);

    EXPECT_EQ(f[4].kind, FieldKind::PushButton);
    EXPECT_TRUE(f[4].has_actions);
    EXPECT_EQ(f[4].value, std::nullopt);

    EXPECT_EQ(f[5].kind, FieldKind::Signature);
    EXPECT_EQ(f[5].value, "signed");
    EXPECT_EQ(f[5].tooltip, "Sign here");
    EXPECT_EQ(f[6].value, std::nullopt);
    EXPECT_TRUE(f[6].has_actions);
  }
}

TEST(InspectFields, InheritanceAndOddTrees) {
  auto pdf = form("10 0 R 20 0 R 30 0 R 40 0 R",
                  {
                      // The kid inherits /FT /Tx and /Ff 4096.
                      {10, "<< /T (parent) /FT /Tx /Ff 4096 /Kids [11 0 R] >>"},
                      {11, "<< /T (kid) /Rect [0 0 1 1] >>"},
                      // A field whose /Kids holds itself is listed once.
                      {20, "<< /T (self) /FT /Tx /Kids [20 0 R] >>"},
                      // No /T anywhere: the empty name.
                      {30, "<< /FT /Btn /Rect [0 0 1 1] >>"},
                      // A kid with an empty /T: named, with its parent's name.
                      {40, "<< /T (outer) /FT /Tx /Kids [41 0 R] >>"},
                      {41, "<< /T () /Rect [0 0 1 1] >>"},
                  });
  for (auto& [side, s] : both(pdf)) {
    auto f = fields_of(*s);
    ASSERT_EQ(f.size(), 4u) << side;
    EXPECT_EQ(f[0].name, "parent.kid");
    EXPECT_EQ(f[0].kind, FieldKind::Text);
    EXPECT_EQ(f[1].name, "self");
    EXPECT_EQ(f[2].name, "");
    EXPECT_EQ(f[2].kind, FieldKind::CheckBox);
    EXPECT_EQ(f[3].name, "outer");
  }
}

TEST(InspectFields, PagesComeFromPOrFromThePagesAnnots) {
  auto pdf = form("10 0 R 20 0 R 30 0 R 40 0 R 50 0 R",
                  {
                      // No /P, listed in page 3's /Annots (the third page): index 2.
                      {10, "<< /T (noP) /FT /Tx /Rect [0 0 1 1] >>"},
                      // /P names the second page.
                      {20, "<< /T (withP) /FT /Tx /Rect [0 0 1 1] /P 4 0 R >>"},
                      // /P is an index past the last page: the /Annots search decides.
                      {30, "<< /T (badP) /FT /Tx /Rect [0 0 1 1] /P 7 >>"},
                      // In the /Annots of the first and the third page: the first wins.
                      {40, "<< /T (twice) /FT /Tx /Rect [0 0 1 1] >>"},
                      // Widget kids found through their own references.
                      {50, "<< /T (kids) /FT /Btn /Kids [51 0 R] >>"},
                      {51, "<< /Subtype /Widget /Rect [0 0 1 1] /P 99 0 R >>"},
                  },
                  "40 0 R", "10 0 R 30 0 R 40 0 R 51 0 R");
  for (auto& [side, s] : both(pdf)) {
    auto f = fields_of(*s);
    ASSERT_EQ(f.size(), 5u) << side;
    EXPECT_EQ(f[0].page, 2u) << side;
    EXPECT_EQ(f[1].page, 1u) << side;
    EXPECT_EQ(f[2].page, 2u) << side;
    EXPECT_EQ(f[3].page, 0u) << side;
    EXPECT_EQ(f[4].page, 2u) << side;
  }
  // Nowhere to be found: no page, never an index past the page count.
  auto lost = form("10 0 R", {{10, "<< /T (lost) /FT /Tx /Rect [0 0 1 1] /P 3 >>"}});
  for (auto& [side, s] : both(lost)) {
    auto f = fields_of(*s);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].page, std::nullopt) << side;
  }
}

TEST(InspectFields, DeepTreesEndAtTheDepthLimit) {
  // A chain of 40 named nodes: the walk stops below depth 32 and lists nothing.
  std::vector<std::pair<std::uint32_t, std::string>> objs;
  for (int k = 0; k < 40; ++k) {
    objs.emplace_back(10 + k, "<< /T (n) /Kids [" + std::to_string(11 + k) + " 0 R] >>");
  }
  objs.emplace_back(50, "<< /T (leaf) /FT /Tx >>");
  auto s = lazy(form("10 0 R", objs));
  EXPECT_TRUE(fields_of(*s).empty());
}

}  // namespace
