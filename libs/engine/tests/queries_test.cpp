// The document queries of the panels: the shown name from real /Info and viewer
// preferences, drags turned into moves, accessibility fixes, counts that need no editor,
// the neutral answers without a store, and the address search over real page text.

#include "folium/engine/edit.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

// One page (optionally rotated) with an /Info title and an optional DisplayDocTitle.
std::string titled_pdf(const std::optional<std::string>& title, bool show_title, int rotate = 0,
                       const std::string& media = "0 0 612 792", const std::string& annots = "") {
  std::vector<std::string> objects;
  objects.push_back(std::string("<< /Type /Catalog /Pages 2 0 R") +
                    (show_title ? " /ViewerPreferences << /DisplayDocTitle true >>" : "") + " >>");
  objects.push_back("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  objects.push_back(title ? "<< /Title (" + *title + ") >>" : "<< /Producer (tests) >>");
  objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + media + "] /Rotate " +
                    std::to_string(rotate) + annots + " >>");
  std::string out = folium_testing::write_pdf(objects, 1);
  out.insert(out.rfind("/Root 1 0 R"), "/Info 3 0 R ");
  return out;
}

TEST(Queries, ShownNameIsTheTitleWhenAskedAndNotAPlaceholder) {
  struct Case {
    std::optional<std::string> title;
    bool show;
    std::string expected;
  };
  const std::vector<Case> cases{
      {" Quarterly report ", true, "Quarterly report"},
      {"Untitled", true, "file.pdf"},
      {"UNTITLED", true, "file.pdf"},
      {"about:blank", true, "file.pdf"},
      {"data:application/pdf", true, "file.pdf"},
      {"Untitled report", true, "Untitled report"},
      {"   ", true, "file.pdf"},
      {std::nullopt, true, "file.pdf"},
      {"Quarterly report", false, "file.pdf"},
  };
  for (const auto& c : cases) {
    Session s = fake_session();
    const DocId id = open_ok(s, titled_pdf(c.title, c.show), "file.pdf");
    EXPECT_EQ(s.get(id)->display_name(), c.expected) << c.title.value_or("(none)");
  }
  Session s = fake_session();
  const DocId id = open_ok(s, titled_pdf("Quarterly report", true), "file.pdf");
  Document& doc = *s.get_mut(id);
  EXPECT_EQ(doc.info_value("Title"), std::optional<std::string>("Quarterly report"));
  doc.editor.reset();
  EXPECT_EQ(doc.display_name(), "file.pdf");
  EXPECT_FALSE(doc.info_value("Title").has_value());
}

TEST(Queries, DragsBecomeMovesInUserSpace) {
  Session s = fake_session();
  const DocId id = open_ok(s, titled_pdf(std::nullopt, false, 90, "0 0 595 842"));
  const Document& doc = *s.get(id);
  ASSERT_EQ(doc.info.pages[0].size, (std::array<float, 2>{842, 595}));
  auto move = doc.object_move_offset(0, 842, 0);
  ASSERT_TRUE(move.has_value());
  EXPECT_NEAR(move->first, 0, 1e-9);
  EXPECT_NEAR(move->second, 842, 1e-3);
  move = doc.object_move_offset(0, 0, 0);
  ASSERT_TRUE(move.has_value());
  EXPECT_EQ(*move, (std::pair<double, double>{0, 0}));
  EXPECT_EQ(doc.object_move_offset(1, 1, 1).error(), "the page no longer exists");
  EXPECT_EQ(doc.object_move_offset(0, std::numeric_limits<double>::infinity(), 0).error(),
            "the move must be finite and non-zero");

  const DocId upright = open_ok(s, titled_pdf(std::nullopt, false, 0, "0 0 612 792"));
  move = s.get(upright)->object_move_offset(0, 61.2, 79.2);
  ASSERT_TRUE(move.has_value());
  EXPECT_NEAR(move->first, 61.2, 1e-3);
  EXPECT_NEAR(move->second, -79.2, 1e-3);
}

TEST(Queries, AccessibilityFixes) {
  using folium_a11y::Rule;
  Session s = fake_session();
  const DocId id = open_ok(s, titled_pdf(std::nullopt, false), "Report.pdf");
  const Document& doc = *s.get(id);

  auto title = doc.accessibility_fix(Rule::Title, std::nullopt);
  ASSERT_TRUE(title.has_value());
  const auto* batch = title->get_if<Edit::Batch>();
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->name, "Set document title");
  ASSERT_EQ(batch->edits.size(), 2u);
  EXPECT_EQ(*batch->edits[0].get_if<Edit::SetInfo>(), (Edit::SetInfo{"Title", "Report"}));
  EXPECT_TRUE(batch->edits[1].get_if<Edit::SetInitialView>()->view.display_doc_title);

  auto typed = doc.accessibility_fix(Rule::Title, std::string("  Annual  "));
  EXPECT_EQ(*typed->get_if<Edit::Batch>()->edits[0].get_if<Edit::SetInfo>(), (Edit::SetInfo{"Title", "Annual"}));

  EXPECT_EQ(doc.accessibility_fix(Rule::PrimaryLanguage, std::string("   ")).error(),
            "give the document language (for example en-US)");
  auto lang = doc.accessibility_fix(Rule::PrimaryLanguage, std::string(" en-US "));
  ASSERT_TRUE(lang.has_value());
  EXPECT_EQ(lang->get_if<Edit::SetInitialView>()->view.language, std::optional<std::string>("en-US"));

  EXPECT_EQ(doc.accessibility_fix(Rule::TaggedPdf, std::nullopt).error(), "\"Tagged PDF\" has no automatic fix");
  EXPECT_EQ(doc.accessibility_fix(Rule::AppropriateNesting, std::nullopt).error(),
            "\"Appropriate nesting\" has no automatic fix");

  const DocId three = open_ok(s, simple_pdf(3));
  auto tabs = s.get(three)->accessibility_fix(Rule::TabOrder, std::nullopt);
  ASSERT_TRUE(tabs.has_value());
  EXPECT_EQ(*tabs->get_if<Edit::SetTabOrder>(), (Edit::SetTabOrder{{0, 1, 2}, 2}));

  // An existing title is kept; a name ending in ".PDF.pdf" loses both.
  const DocId named = open_ok(s, titled_pdf("Kept", false), "x.PDF.pdf");
  EXPECT_EQ(s.get(named)->accessibility_fix(Rule::Title, std::nullopt)->get_if<Edit::Batch>()->edits[0]
                .get_if<Edit::SetInfo>()->value,
            "Kept");
  s.get_mut(named)->editor.reset();
  EXPECT_EQ(s.get(named)->accessibility_fix(Rule::Title, std::nullopt)->get_if<Edit::Batch>()->edits[0]
                .get_if<Edit::SetInfo>()->value,
            "x");
}

TEST(Queries, CountsAndNeutralAnswers) {
  Session s = fake_session();
  const DocId id = open_ok(s, simple_pdf(), "r.pdf");
  Document& doc = *s.get_mut(id);
  fakes::add_annotation(doc.editor->store, 0, "Redact", "one");
  fakes::add_annotation(doc.editor->store, 0, "Redact", "two");
  fakes::add_annotation(doc.editor->store, 0, "Text", "note");
  fakes::add_signature_field(doc.editor->store, "Empty", false);
  ASSERT_TRUE(s.refresh(doc).has_value());
  EXPECT_EQ(doc.redaction_marks(), 2u);
  EXPECT_FALSE(doc.is_signed());
  fakes::add_signature_field(doc.editor->store, "Signed", true);
  ASSERT_TRUE(s.refresh(doc).has_value());
  EXPECT_TRUE(doc.is_signed());
  EXPECT_EQ(doc.revision_ends().size(), 1u);
  EXPECT_TRUE(doc.repair_log().empty());
  // Until the measuring library lands its questions are answered as for an unreadable file.
  EXPECT_EQ(doc.measurements().error(), "the document can't be read");

  // The fields a form query looks at are those of the document's list.
  QueryFeatures with = QueryFeatures::defaults();
  with.field_check_style = [](const Store&, const folium_forms::Field&) {
    return std::optional(folium_forms::author::CheckStyle::Star);
  };
  doc.fields = std::make_shared<const std::vector<folium_forms::Field>>(std::vector<folium_forms::Field>{
      {"Name", folium_forms::Field::Kind::Text, {}, {}}, {"Agree", folium_forms::Field::Kind::CheckBox, {}, {}}});
  EXPECT_FALSE(doc.field_check_style("Name", with).has_value());
  EXPECT_FALSE(doc.field_check_style("Missing", with).has_value());
  EXPECT_EQ(doc.field_check_style("Agree", with), std::optional(folium_forms::author::CheckStyle::Star));

  // Without an editor: the neutral answers, and the redaction count still holds.
  doc.editor.reset();
  EXPECT_EQ(doc.redaction_marks(), 2u);
  EXPECT_EQ(doc.measurements(with).error(), "the document can't be read");
  EXPECT_EQ(doc.editable_objects(0, with).error(), "the document can't be read");
  EXPECT_EQ(doc.measurement_to_user(0, {{1, 2}}, with).error(), "the document can't be read");
  EXPECT_TRUE(doc.page_boxes(with).empty());
  EXPECT_TRUE(doc.revision_ends().empty());
  EXPECT_TRUE(doc.pdfa_verify(2, with).empty());
  EXPECT_TRUE(doc.standards(with).empty());
  EXPECT_FALSE(doc.field_check_style("Agree", with).has_value());
  EXPECT_FALSE(doc.accessibility_check({}, with).has_value());
  EXPECT_EQ(doc.initial_view(with), InitialView{});
}

TEST(Queries, RepairNotesOfADamagedFile) {
  Session s = fake_session();
  std::string broken = simple_pdf();
  broken.replace(broken.rfind("startxref") + 10, 3, "999");  // a wrong table offset
  const DocId id = open_ok(s, broken);
  ASSERT_TRUE(s.get(id)->editor.has_value());
  EXPECT_FALSE(s.get(id)->repair_log().empty());
}

TEST(Queries, PdfaQuestionsGoToThePreflight) {
  Session s = fake_session();
  const DocId id = open_ok(s, simple_pdf());
  QueryFeatures with = QueryFeatures::defaults();
  std::uint8_t asked = 0;
  with.pdfa_verify = [&](const Store&, std::uint8_t part) {
    asked = part;
    return std::vector<folium_preflight::Issue>{{"6.1.2", "no output intent"}};
  };
  with.pdfa_declared = [](const Store&) { return std::vector<folium_preflight::Standard>{{"PDF/A-2b"}}; };
  EXPECT_EQ(s.get(id)->pdfa_verify(3, with).size(), 1u);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(s.get(id)->standards(with).at(0).name, "PDF/A-2b");
}

// ---- Finding web addresses ----

std::string text_page(const std::string& content, const std::string& annots = "") {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
      "/Contents 5 0 R" + annots + " >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  return folium_testing::write_pdf(objects, 1);
}

// A recogniser taking every run of characters that starts with "www." up to a space.
std::vector<folium_annot::links::UrlMatch> www_runs(const std::u32string& text, std::u32string* seen) {
  if (seen) *seen = text;
  std::vector<folium_annot::links::UrlMatch> out;
  for (std::size_t at = text.find(U"www."); at != std::u32string::npos; at = text.find(U"www.", at + 1)) {
    std::size_t end = text.find(U' ', at);
    if (end == std::u32string::npos) end = text.size();
    std::string address;
    for (std::size_t i = at; i < end; ++i) address += static_cast<char>(text[i]);
    out.push_back({at, end, address});
    at = end - 1;
  }
  return out;
}

TEST(FindUrls, AddressesOnTheirLinesAndNotUnderLinks) {
  Session s = fake_session();
  std::u32string seen;
  s.queries.find_urls = [&](const std::u32string& text) { return www_runs(text, &seen); };
  const std::string content =
      "BT /F1 12 Tf 72 720 Td (see www.example.com now) Tj ET\n"
      "BT /F1 12 Tf 72 700 Td (www.second.org) Tj ET\n"
      "BT /F1 12 Tf 72 680 Td (a\240b) Tj ET";
  const DocId id = open_ok(s, text_page(content));
  auto found = s.find_urls(id);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].address, "www.example.com");
  EXPECT_EQ(found[0].page, 0u);
  ASSERT_EQ(found[0].rects.size(), 1u);
  const auto box = found[0].rects[0];
  EXPECT_GT(box[0], 72);
  EXPECT_LT(box[1], 721);
  EXPECT_GT(box[3], 726);
  EXPECT_GT(found[0].rects[0][1], found[1].rects[0][1]);  // the second line lies lower
  // Lines join with one space, and a no-break space is searched as a plain one.
  EXPECT_EQ(seen, U"see www.example.com now www.second.org a b");

  // A link over the first address hides it; one that only touches its edge does not.
  Document& doc = *s.get_mut(id);
  doc.links = {{0, {box[0] + 1, box[1] + 1, box[2] - 1, box[3] - 1}}};
  found = s.find_urls(id);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].address, "www.second.org");
  doc.links = {{0, {box[2], box[1], box[2] + 50, box[3]}}, {1, {box[0], box[1], box[2], box[3]}}};
  EXPECT_EQ(s.find_urls(id).size(), 2u);

  EXPECT_TRUE(s.find_urls(DocId(321)).empty());
  const DocId blank_doc = open_ok(s, text_page(""));
  EXPECT_TRUE(s.find_urls(blank_doc).empty());
}

}  // namespace
}  // namespace folium_engine::test
