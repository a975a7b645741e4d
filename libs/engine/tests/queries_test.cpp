// The document queries of the panels: the shown name from real /Info and viewer
// preferences, drags turned into moves, accessibility fixes, counts that need no editor,
// the neutral answers without a store, and the address search over real page text.

#include <algorithm>

#include "folium/a11y/alt.hpp"
#include "folium/a11y/check.hpp"
#include "folium/a11y/tags.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/queries.hpp"
#include "folium/optimize/audit.hpp"
#include "folium/organize/boxes.hpp"
#include "folium/preflight/preflight.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

// Fills in just the name and the kind, which is what the queries tested here look a field up by;
// the rest keeps its defaults.
folium_forms::Field named_field(std::string name, folium_forms::FieldKind kind) {
  folium_forms::Field f;
  f.name = std::move(name);
  f.kind = kind;
  return f;
}

// One page (optionally rotated) with an /Info title and an optional DisplayDocTitle.
std::string titled_pdf(const std::optional<std::string>& title, bool show_title, int rotate = 0,
                       const std::string& media = "0 0 612 792", const std::string& annots = "") {
  // The position in this list is the object number: 1 catalog, 2 page tree, 3 information
  // dictionary, 4 page. The references in the strings are written by hand, so an object added in
  // the middle means renumbering them.
  std::vector<std::string> objects;
  objects.push_back(std::string("<< /Type /Catalog /Pages 2 0 R") +
                    (show_title ? " /ViewerPreferences << /DisplayDocTitle true >>" : "") + " >>");
  objects.push_back("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  // The title goes into a PDF literal string as it is, so a caller must not pass backslashes or
  // unbalanced parentheses. Without a title the dictionary still exists but has no /Title, which
  // tests a missing entry rather than a missing dictionary.
  objects.push_back(title ? "<< /Title (" + *title + ") >>" : "<< /Producer (tests) >>");
  objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + media + "] /Rotate " +
                    std::to_string(rotate) + annots + " >>");
  std::string out = folium_testing::write_pdf(objects, 1);
  // The writer's trailer gets its /Info entry afterwards. Searching from the end finds the
  // trailer's /Root, which comes after the objects and the cross-reference table, so the insertion
  // moves none of the offsets recorded there.
  out.insert(out.rfind("/Root 1 0 R"), "/Info 3 0 R ");
  return out;
}

// The title is trimmed and used only if the file asks for it to be shown. Placeholders are matched
// without regard to case and as a whole title, so "Untitled report" passes; "about:blank" and
// "data:" addresses count as placeholders too. In the other cases the file name is shown.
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
    Session s = test_session();
    const DocId id = open_ok(s, titled_pdf(c.title, c.show), "file.pdf");
    EXPECT_EQ(s.get(id)->display_name(), c.expected) << c.title.value_or("(none)");
  }
  Session s = test_session();
  const DocId id = open_ok(s, titled_pdf("Quarterly report", true), "file.pdf");
  Document& doc = *s.get_mut(id);
  EXPECT_EQ(doc.info_value("Title"), std::optional<std::string>("Quarterly report"));
  // The title is read through the editor's store each time, not kept beside it, so dropping the
  // editor brings the file name back even though the file asks for its title.
  doc.editor.reset();
  EXPECT_EQ(doc.display_name(), "file.pdf");
  EXPECT_FALSE(doc.info_value("Title").has_value());
}

// A drag is measured on the page as shown, with y going down, while the move it becomes is in the
// page's own space, with y going up and the page's rotation undone.
TEST(Queries, DragsBecomeMovesInUserSpace) {
  Session s = test_session();
  const DocId id = open_ok(s, titled_pdf(std::nullopt, false, 90, "0 0 595 842"));
  const Document& doc = *s.get(id);
  // The page is 595 by 842 and turned by 90 degrees, so it is shown 842 wide and 595 high.
  ASSERT_EQ(doc.info.pages[0].size, (std::array<float, 2>{842, 595}));
  // A drag across the full shown width. On a page turned clockwise by 90 degrees the page's own
  // upward direction points to the right on screen, so (842, 0) becomes (0, 842).
  auto move = doc.object_move_offset(0, 842, 0);
  ASSERT_TRUE(move.has_value());
  EXPECT_NEAR(move->first, 0, 1e-9);
  EXPECT_NEAR(move->second, 842, 1e-3);
  move = doc.object_move_offset(0, 0, 0);
  ASSERT_TRUE(move.has_value());
  // An exact comparison is fine for a drag of nothing, even if the conversion gives a negative
  // zero, because -0.0 equals 0.0.
  EXPECT_EQ(*move, (std::pair<double, double>{0, 0}));
  // Pages are counted from 0 in the call and from 1 in the message, so index 1 of a one-page file
  // is reported as page 2.
  EXPECT_EQ(doc.object_move_offset(1, 1, 1).error().message(), "page 2 does not exist");
  EXPECT_EQ(doc.object_move_offset(0, std::numeric_limits<double>::infinity(), 0).error().kind(),
            folium_edit::EditErrorKind::MoveNotFinite);

  const DocId upright = open_ok(s, titled_pdf(std::nullopt, false, 0, "0 0 612 792"));
  // Without rotation only the vertical direction changes: 79.2 down on screen is -79.2 in the
  // page's space.
  move = s.get(upright)->object_move_offset(0, 61.2, 79.2);
  ASSERT_TRUE(move.has_value());
  EXPECT_NEAR(move->first, 61.2, 1e-3);
  EXPECT_NEAR(move->second, -79.2, 1e-3);
}

// A fix is only an edit that is handed back. Nothing changes until the session applies it, which
// is why the same document can be asked for one fix after another here.
TEST(Queries, AccessibilityFixes) {
  using folium_a11y::Rule;
  Session s = test_session();
  const DocId id = open_ok(s, titled_pdf(std::nullopt, false), "Report.pdf");
  const Document& doc = *s.get(id);

  // With no text typed and no title in the file, the title is taken from the file name without its
  // extension. The batch also turns on showing the title, because the title rule concerns both.
  auto title = doc.accessibility_fix(Rule::Title, std::nullopt);
  ASSERT_TRUE(title.has_value());
  const auto* batch = title->get_if<Edit::Batch>();
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->name, "Set document title");
  ASSERT_EQ(batch->edits.size(), 2u);
  EXPECT_EQ(*batch->edits[0].get_if<Edit::SetInfo>(), (Edit::SetInfo{"Title", "Report"}));
  EXPECT_TRUE(batch->edits[1].get_if<Edit::SetInitialView>()->view.display_doc_title);

  auto typed = doc.accessibility_fix(Rule::Title, std::string("  Annual  "));
  EXPECT_EQ(*typed->get_if<Edit::Batch>()->edits[0].get_if<Edit::SetInfo>(),
            (Edit::SetInfo{"Title", "Annual"}));

  // Typed text is trimmed first, so spaces alone count as no language given and get the message
  // that asks for one, not the one about a malformed tag.
  EXPECT_EQ(doc.accessibility_fix(Rule::PrimaryLanguage, std::string("   ")).error().message(),
            "give the document language (for example en-US)");
  auto lang = doc.accessibility_fix(Rule::PrimaryLanguage, std::string(" en-US "));
  ASSERT_TRUE(lang.has_value());
  EXPECT_EQ(lang->get_if<Edit::SetInitialView>()->view.lang,
            std::optional<std::string>("en-US"));
  EXPECT_EQ(doc.accessibility_fix(Rule::PrimaryLanguage, std::string("english!!")).error().message(),
            "\"english!!\" is not a language tag: write letters and digits in hyphen-separated "
            "parts of at most 8, the first of 2 or 3 letters, such as en-US or pt-BR");
  // The session refuses such a language whichever way it comes, and writes nothing.
  for (const char* typed : {"english!!", "pt-BR", "en-US"}) {
    // Starts from the document's present view and changes the language alone, so the other
    // settings of the view can't be the reason for a refusal.
    InitialView view = doc.initial_view();
    view.lang = typed;
    const auto applied = s.apply(id, Edit(Edit::SetInitialView{view}));
    EXPECT_EQ(applied.has_value(), std::string_view(typed) != "english!!") << typed;
    // After the refused "english!!" the language must still be empty, which shows that the check
    // runs before anything is written.
    EXPECT_EQ(s.get(id)->initial_view().lang.value_or(""),
              std::string_view(typed) == "english!!" ? "" : typed)
        << typed;
    if (applied) {
      // Only an edit that was applied can be undone. Undoing it takes the language away again, so
      // each round starts from a document without one.
      ASSERT_TRUE(s.undo(id));
    }
  }

  // A title kept only in the XMP packet is the fix's title, not the file's name.
  const std::string xmp =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt><rdf:li "
      "xml:lang=\"x-default\">Kept in XMP</rdf:li></rdf:Alt></dc:title></rdf:Description>"
      "</rdf:RDF></x:xmpmeta>";
  // This file has no information dictionary of its own here, only the XMP stream in object 4, so a
  // title other than "File name" can come only from that packet.
  const DocId kept = open_ok(
      s,
      folium_testing::write_pdf({"<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                 folium_testing::stream_object(xmp, "", " /Type /Metadata /Subtype /XML")}),
      "File name.pdf");
  auto xmp_fix = s.get(kept)->accessibility_fix(Rule::Title, std::nullopt);
  ASSERT_TRUE(xmp_fix.has_value());
  EXPECT_EQ(*xmp_fix->get_if<Edit::Batch>()->edits[0].get_if<Edit::SetInfo>(),
            (Edit::SetInfo{"Title", "Kept in XMP"}));

  EXPECT_EQ(doc.accessibility_fix(Rule::TaggedPdf, std::nullopt).error().message(),
            "\"Tagged PDF\" has no automatic fix");
  EXPECT_EQ(doc.accessibility_fix(Rule::AppropriateNesting, std::nullopt).error().message(),
            "\"Appropriate nesting\" has no automatic fix");

  const DocId three = open_ok(s, simple_pdf(3));
  auto tabs = s.get(three)->accessibility_fix(Rule::TabOrder, std::nullopt);
  ASSERT_TRUE(tabs.has_value());
  // One edit covers all three pages, by index from 0, and sets their tab order to follow the
  // document structure.
  EXPECT_EQ(*tabs->get_if<Edit::SetTabOrder>(),
            (Edit::SetTabOrder{{0, 1, 2}, folium_forms::TabOrder::Structure}));

  // An existing title is kept; a name ending in ".PDF.pdf" loses both.
  const DocId named = open_ok(s, titled_pdf("Kept", false), "x.PDF.pdf");
  // The title the fix's first step sets.
  const auto fixed_title = [&] {
    // The fix is a temporary that lives until the end of this statement. The lambda returns the
    // title by value, so the text is copied out before the batch it sits in is gone.
    return s.get(named)
        ->accessibility_fix(Rule::Title, std::nullopt)
        ->get_if<Edit::Batch>()
        ->edits[0]
        .get_if<Edit::SetInfo>()
        ->value;
  };
  EXPECT_EQ(fixed_title(), "Kept");
  // Without an editor the file's own title can't be read, so the fix falls back to the file name.
  // That is the branch that strips both extensions and leaves "x".
  s.get_mut(named)->editor.reset();
  EXPECT_EQ(fixed_title(), "x");
}

// The rules without an automatic fix name themselves, by number, in the message.
TEST(Queries, RulesWithoutAFixAreNamedInTheirMessage) {
  using folium_a11y::Rule;
  // The numbers are those of the rule enumeration, written out so that a renumbering shows up as a
  // wrong name. The gaps are 4, 5 and 10, as many as the rules the test above gets a fix for:
  // title, primary language and tab order.
  const std::pair<int, const char*> names[] = {{0, "Accessibility permission flag"},
                                               {1, "Image-only PDF"},
                                               {2, "Tagged PDF"},
                                               {3, "Logical Reading Order"},
                                               {6, "Bookmarks"},
                                               {7, "Color contrast"},
                                               {8, "Tagged content"},
                                               {9, "Tagged annotations"},
                                               {11, "Character encoding"},
                                               {12, "Tagged multimedia"},
                                               {13, "Screen flicker"},
                                               {14, "Scripts"},
                                               {15, "Timed responses"},
                                               {16, "Navigation links"},
                                               {17, "Tagged form fields"},
                                               {18, "Field descriptions"},
                                               {19, "Figures alternate text"},
                                               {20, "Nested alternate text"},
                                               {21, "Associated with content"},
                                               {22, "Hides annotation"},
                                               {23, "Other elements alternate text"},
                                               {24, "Rows"},
                                               {25, "TH and TD"},
                                               {26, "Headers"},
                                               {27, "Regularity"},
                                               {28, "Summary"},
                                               {29, "List items"},
                                               {30, "Lbl and LBody"},
                                               {31, "Appropriate nesting"}};
  // The table has 29 rows, and with the three gaps that makes 32. A rule added to the enumeration
  // stops the build here until it gets a row or a fix.
  static_assert(std::size(names) + 3 == folium_a11y::RULE_COUNT);
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf(), "r.pdf");
  const Document& doc = *s.get(id);
  for (const auto& [number, name] : names) {
    const auto rule = static_cast<Rule>(number);
    EXPECT_EQ(folium_a11y::rule_name(rule), name) << number;
    // Text is passed along so that a refusal can't be put down to missing input; these rules have
    // no fix whatever is typed.
    auto fix = doc.accessibility_fix(rule, std::string("typed text"));
    ASSERT_FALSE(fix.has_value()) << number;
    EXPECT_EQ(fix.error().message(), "\"" + std::string(name) + "\" has no automatic fix") << number;
  }
}

// Covers the answers that come from the store, those kept on the document itself, and what is left
// of both once the editor is gone.
TEST(Queries, CountsAndNeutralAnswers) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf(), "r.pdf");
  Document& doc = *s.get_mut(id);
  // These helpers write into the store directly, not through the session's edits, so the document
  // does not learn of the changes by itself. It needs the refresh below before its counts and its
  // signed state are right.
  store_changes::add_annotation(doc.editor->store, 0, "Redact", "one");
  store_changes::add_annotation(doc.editor->store, 0, "Redact", "two");
  store_changes::add_annotation(doc.editor->store, 0, "Text", "note");
  store_changes::add_signature_field(doc.editor->store, "Empty", false);
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  // Two of the three annotations are redaction marks; the text note is not counted. A signature
  // field that nobody has signed does not make the document signed either.
  EXPECT_EQ(doc.redaction_marks(), 2u);
  EXPECT_FALSE(doc.is_signed());
  store_changes::add_signature_field(doc.editor->store, "Signed", true);
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  EXPECT_TRUE(doc.is_signed());
  // The annotations and fields added above exist only in memory. Revisions are counted in the
  // file's bytes, so there is still one.
  EXPECT_EQ(doc.revision_ends().size(), 1u);
  EXPECT_TRUE(doc.repair_log().empty());
  // The page boxes are read from the document: each page has all five.
  const auto boxes = doc.page_boxes();
  ASSERT_FALSE(boxes.empty());
  // By the PDF rules a page without a crop box uses its media box, and one without an art box uses
  // its crop box, so all three agree on a page that sets only the media box.
  EXPECT_EQ(boxes.front().crop, boxes.front().media);
  EXPECT_EQ(boxes.front().art, boxes.front().media);
  // The measuring library answers for a readable file: it holds no measurements.
  const auto listed = doc.measurements();
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_TRUE(listed->measurements.empty());
  EXPECT_TRUE(listed->unsupported.empty());

  // The fields a form query looks at are those of the document's list, and a check style
  // only a check box's or a radio button's.
  doc.fields = std::make_shared<const std::vector<folium_forms::Field>>(
      std::vector<folium_forms::Field>{named_field("Name", folium_forms::FieldKind::Text),
                                       named_field("Agree", folium_forms::FieldKind::CheckBox)});
  // A field of the wrong kind and a field that is not in the list give the same empty answer, so a
  // caller can't tell the two apart from this query.
  EXPECT_FALSE(doc.field_check_style("Name").has_value());
  EXPECT_FALSE(doc.field_check_style("Missing").has_value());
  EXPECT_TRUE(doc.field_check_style("Agree").has_value());

  // Without an editor: the neutral answers, and the redaction count still holds.
  doc.editor.reset();
  // The count was stored by the last refresh, so it outlives the editor. The queries below read
  // the store when asked and have nothing to read any more.
  EXPECT_EQ(doc.redaction_marks(), 2u);
  EXPECT_EQ(doc.measurements().error().message(), "the document can't be read");
  EXPECT_EQ(doc.editable_objects(0).error().message(), "the document can't be read");
  EXPECT_EQ(doc.measurement_to_user(0, {{1, 2}}).error().message(), "the document can't be read");
  EXPECT_TRUE(doc.page_boxes().empty());
  EXPECT_TRUE(doc.revision_ends().empty());
  EXPECT_FALSE(doc.pdfa_verify(folium_preflight::Level::A2b).has_value());
  EXPECT_EQ(doc.standards(), folium_preflight::Declared{});
  // The list of fields is still in place and still holds this check box. The answer is empty
  // because the style has to be read from the store.
  EXPECT_FALSE(doc.field_check_style("Agree").has_value());
  EXPECT_FALSE(doc.accessibility_check({}).has_value());
  EXPECT_EQ(doc.initial_view(), InitialView{});
}

// Every query the feature libraries answer gives their answer over the editor's store, and
// without an editor the neutral answer.
struct FeatureQueries {
  using P = Document::Points;
  // The members are initialised in the order they are declared, and each one needs those before
  // it: the session opens the document, and the reference points into that session. Reordering
  // them would use a member before it exists.
  Session s = test_session();
  DocId id = open_ok(s, titled_pdf("Annual", true), "d.pdf");
  Document& doc = *s.get_mut(id);
  const P pts{{1, 2}};

  FeatureQueries() {
    // The list is replaced as a whole because it is shared as constant data. It holds one field
    // with a check style, a radio button this time, and one without.
    doc.fields = std::make_shared<const std::vector<folium_forms::Field>>(
        std::vector<folium_forms::Field>{named_field("Name", folium_forms::FieldKind::Text),
                                         named_field("Agree", folium_forms::FieldKind::Radio)});
  }

  // A readable one-page file: each answer is one the neutral answer is not.
  void expect_answers_with_the_store() {
    // A factor of 0.5 marks the scale given as the fallback. Getting it back from the scale query
    // shows that the page has no scale of its own at that point and that the caller's value was
    // used.
    folium_measure::Scale half;
    half.x_factor = 0.5;
    // True because the file was made with the setting on. A default view would not show that the
    // store was read.
    EXPECT_TRUE(doc.initial_view().display_doc_title);
    EXPECT_EQ(doc.info_value("Title"), std::optional<std::string>("Annual"));
    EXPECT_EQ(doc.page_boxes().size(), 1u);
    EXPECT_FALSE(doc.audit_space().empty());
    // The list has nine entries even for this small file, so its length says nothing about how
    // much hidden information was found.
    EXPECT_EQ(doc.hidden_info().size(), 9u);
    EXPECT_TRUE(doc.measurements().has_value());
    EXPECT_TRUE(doc.measurement_paths(0).has_value());
    // One point goes in and one comes out; the conversions keep the number of points in both
    // directions.
    EXPECT_EQ(doc.measurement_to_user(0, pts).value().size(), 1u);
    EXPECT_EQ(doc.measurement_to_view(0, pts).value().size(), 1u);
    EXPECT_EQ(doc.measurement_scale_or(0, {5, 6}, half).value().x_factor, 0.5);
    EXPECT_TRUE(doc.editable_objects(0).has_value());
    EXPECT_TRUE(doc.field_check_style("Agree").has_value());
    EXPECT_TRUE(doc.accessibility_check({}).has_value());
    EXPECT_TRUE(doc.pdfa_verify(folium_preflight::Level::A3b).has_value());
    // A field the document's list does not hold has no look.
    EXPECT_FALSE(doc.field_look("Missing").has_value());
  }

  // Without an editor each query gives its neutral answer.
  void expect_neutral_answers_without_an_editor() {
    folium_measure::Scale half;
    half.x_factor = 0.5;
    const folium_a11y::Options no_contrast;
    // The reset is not undone, so this method has to run after the one that expects real answers.
    // From here on three kinds of neutral answer appear: an empty list or value, a default object,
    // and, for queries that can report an error, the same "can't be read" message.
    doc.editor.reset();
    const std::string unreadable = "the document can't be read";
    EXPECT_EQ(doc.initial_view(), InitialView{});
    EXPECT_FALSE(doc.info_value("Title").has_value());
    EXPECT_TRUE(doc.page_boxes().empty());
    EXPECT_TRUE(doc.repair_log().empty());
    EXPECT_TRUE(doc.revision_ends().empty());
    EXPECT_TRUE(doc.audit_space().empty());
    EXPECT_TRUE(doc.hidden_info().empty());
    EXPECT_EQ(doc.measurements().error().message(), unreadable);
    EXPECT_EQ(doc.measurement_paths(0).error().message(), unreadable);
    EXPECT_EQ(doc.measurement_to_user(0, pts).error().message(), unreadable);
    EXPECT_EQ(doc.measurement_to_view(0, pts).error().message(), unreadable);
    EXPECT_EQ(doc.measurement_scale_or(0, {5, 6}, half).error().message(), unreadable);
    EXPECT_FALSE(doc.comment_props(0, 0).has_value());
    EXPECT_EQ(doc.editable_objects(0).error().message(), unreadable);
    // "Name" is in the document's list, unlike "Missing" above, so the empty answer here is due to
    // the absent editor and not to an unknown field.
    EXPECT_FALSE(doc.field_look("Name").has_value());
    EXPECT_FALSE(doc.field_check_style("Agree").has_value());
    EXPECT_TRUE(doc.field_actions("Name").empty());
    EXPECT_TRUE(doc.document_scripts().empty());
    EXPECT_FALSE(doc.accessibility_check(no_contrast).has_value());
    EXPECT_TRUE(doc.tags().empty());
    EXPECT_TRUE(doc.figures().empty());
    EXPECT_FALSE(doc.pdfa_verify(folium_preflight::Level::A3b).has_value());
    EXPECT_EQ(doc.standards(), folium_preflight::Declared{});
  }
};

TEST(Queries, FeatureQueriesAnswerOverTheStoreAndNeutrallyWithoutIt) {
  FeatureQueries d;
  d.expect_answers_with_the_store();
  d.expect_neutral_answers_without_an_editor();
}

TEST(Queries, RepairNotesOfADamagedFile) {
  Session s = test_session();
  std::string broken = simple_pdf();
  // The word "startxref" has nine letters and a line break follows, so adding 10 lands on the
  // first digit of the offset. Three characters are replaced by three, so the length of the file
  // stays the same and only the pointer to the table is wrong.
  broken.replace(broken.rfind("startxref") + 10, 3, "999");  // a wrong table offset
  const DocId id = open_ok(s, broken);
  // The damaged file must still open for editing, with the repair noted in the log; a refusal to
  // open it would fail here.
  ASSERT_TRUE(s.get(id)->editor.has_value());
  EXPECT_FALSE(s.get(id)->repair_log().empty());
}

TEST(Queries, PdfaQuestionsGoToThePreflight) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf());
  // The PDF/A library itself answers: a plain file has no XMP metadata.
  const auto issues = s.get(id)->pdfa_verify(folium_preflight::Level::A2b);
  ASSERT_TRUE(issues.has_value());
  ASSERT_FALSE(issues->empty());
  EXPECT_EQ(issues->front().clause, "6.6.2.1");
  EXPECT_EQ(s.get(id)->standards(), folium_preflight::Declared{});

  // The level asked is the level checked: a file that says it is PDF/A-2b meets that claim,
  // and is not identified as PDF/A-3b.
  const std::string xmp =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
      "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"><pdfaid:part>2</pdfaid:part>"
      "<pdfaid:conformance>B</pdfaid:conformance></rdf:Description></rdf:RDF></x:xmpmeta>";
  // The claim in the XMP packet is all this file offers. It is not a complete PDF/A file, so the
  // checks below look for one clause and not for an empty list of issues.
  const DocId claimed = open_ok(
      s, folium_testing::write_pdf({"<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>",
                                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                    folium_testing::stream_object(xmp, "", " /Type /Metadata /Subtype /XML")}));
  // Tells whether the check at this level reports clause 6.6.4, the one about the file's PDF/A
  // identification. Issues under other clauses are ignored. A missing answer is recorded as a
  // failure and returns false, since ASSERT can't be used in a lambda that returns a value.
  const auto not_identified = [&](folium_preflight::Level level) {
    const auto found = s.get(claimed)->pdfa_verify(level);
    EXPECT_TRUE(found.has_value());
    if (!found) return false;
    return std::ranges::any_of(*found, [](const folium_preflight::Issue& i) { return i.clause == "6.6.4"; });
  };
  EXPECT_FALSE(not_identified(folium_preflight::Level::A2b));
  EXPECT_TRUE(not_identified(folium_preflight::Level::A3b));
  ASSERT_TRUE(s.get(claimed)->standards().pdfa.has_value());
  // The declared standard is a part and a conformance letter as written in the packet, 2 and "B".
  // It reports the claim and does not say that the file lives up to it.
  EXPECT_EQ(s.get(claimed)->standards().pdfa->first, 2);
  EXPECT_EQ(s.get(claimed)->standards().pdfa->second, "B");
}

// The file has a title and asks for it to be shown, so the title rule passes; it has no structure
// tree, so the tagging rule fails. Colour contrast is skipped under the default options, yet it
// still has its entry, because the report holds one result for each rule.
TEST(Queries, TheAccessibilityCheckRunsOverTheOpenDocument) {
  Session s = test_session();
  const DocId id = open_ok(s, titled_pdf("Annual", true), "Annual.pdf");
  const auto report = s.get(id)->accessibility_check(folium_a11y::Options{});
  ASSERT_TRUE(report.has_value());
  ASSERT_EQ(report->results.size(), folium_a11y::RULE_COUNT);
  EXPECT_EQ(report->result(folium_a11y::Rule::Title)->status, folium_a11y::Status::Passed);
  EXPECT_EQ(report->result(folium_a11y::Rule::TaggedPdf)->status, folium_a11y::Status::Failed);
  EXPECT_EQ(report->result(folium_a11y::Rule::ColorContrast)->status, folium_a11y::Status::Skipped);
}

// ---- Finding web addresses ----

std::string text_page(const std::string& content, const std::string& annots = "") {
  // Objects are numbered by position: 3 is the font, 4 the page, 5 its content. The encoding
  // matters to the test below, which relies on byte 240 (octal) being read as a no-break space.
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
      "/Contents 5 0 R" +
          annots + " >>",
      folium_testing::stream_object(content)};
  return folium_testing::write_pdf(objects, 1);
}

// A recogniser taking every run of characters that starts with "www." up to a space.
std::vector<folium_annot::links::UrlMatch> www_runs(const std::u32string& text,
                                                    std::u32string* seen) {
  // The text handed in is copied out before the search, so a test can check how the page's lines
  // were joined. A null pointer means nobody wants it.
  if (seen) *seen = text;
  std::vector<folium_annot::links::UrlMatch> out;
  for (std::size_t at = text.find(U"www."); at != std::u32string::npos;
       at = text.find(U"www.", at + 1)) {
    std::size_t end = text.find(U' ', at);
    if (end == std::u32string::npos) end = text.size();
    std::string address;
    // Narrowing each character to one byte is enough because the addresses in these tests are
    // plain ASCII.
    for (std::size_t i = at; i < end; ++i) address += static_cast<char>(text[i]);
    out.push_back({at, end, address});
    at = end - 1;
  }
  return out;
}

TEST(FindUrls, AddressesOnTheirLinesAndNotUnderLinks) {
  Session s = test_session();
  std::u32string seen;
  // Each search overwrites `seen`, so it has to be compared before the next call to find_urls.
  const UrlFinder www = [&](const std::u32string& text) { return www_runs(text, &seen); };
  const std::string content =
      "BT /F1 12 Tf 72 720 Td (see www.example.com now) Tj ET\n"
      "BT /F1 12 Tf 72 700 Td (www.second.org) Tj ET\n"
      "BT /F1 12 Tf 72 680 Td (a\240b\011c) Tj ET";
  // The three lines have baselines 720, 700 and 680. The first two hold an address each; the third
  // has none and is there for its no-break space and tab.
  const DocId id = open_ok(s, text_page(content));
  auto found = find_urls(*s.snapshot(id), www);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].address, "www.example.com");
  EXPECT_EQ(found[0].page, 0u);
  ASSERT_EQ(found[0].rects.size(), 1u);
  // Copied, not referenced, because `found` is assigned anew further down while these numbers are
  // still needed to place the links.
  const auto box = found[0].rects[0];
  // The rectangle is left, bottom, right, top in the page's space. It must begin to the right of
  // 72, where the line starts, because "see " comes before the address, and it must enclose
  // letters standing on the baseline at 720.
  EXPECT_GT(box[0], 72);
  EXPECT_LT(box[1], 721);
  EXPECT_GT(box[3], 726);
  EXPECT_GT(found[0].rects[0][1], found[1].rects[0][1]);  // the second line lies lower
  // Lines join with one space, and a no-break space and a tab are searched as plain ones.
  EXPECT_EQ(seen, U"see www.example.com now www.second.org a b c");

  // A link over the first address hides it; one just beside it does not (the written
  // rectangle's numbers are rounded, so it keeps half a point off the address's edge).
  const auto linked = [&](std::array<double, 4> rect) {
    Edit::CreateLinks made;
    made.links.push_back({0, {rect}, "https://example.net"});
    EXPECT_TRUE(s.apply(id, made));
    auto found_now = find_urls(*s.snapshot(id), www);
    EXPECT_TRUE(s.undo(id));
    return found_now;
  };
  // The link is one point smaller than the address on each side, so a link need not cover the
  // address completely to hide it.
  found = linked({box[0] + 1, box[1] + 1, box[2] - 1, box[3] - 1});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].address, "www.second.org");
  // The link begins half a point to the right of the first address, at the same height. Both
  // addresses are found, so sharing a line with a link is not enough to be left out.
  EXPECT_EQ(linked({box[2] + 0.5, box[1], box[2] + 50, box[3]}).size(), 2u);

  // A page with an empty content stream has no text to search, and the result is an empty list
  // rather than an error.
  const DocId blank_doc = open_ok(s, text_page(""));
  EXPECT_TRUE(find_urls(*s.snapshot(blank_doc), www).empty());
}

}  // namespace
}  // namespace folium_engine::test
