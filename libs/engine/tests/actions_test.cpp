// Guided actions: reading saved steps, the picker's order, the built-in actions, and one
// step of each family run on a session document with fake feature entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "folium/edit/tagged.hpp"
#include "folium/engine/actions.hpp"
#include "folium/model/pages.hpp"
#include "helpers.hpp"
#include "folium/testing/bbox_words.hpp"
#include "folium/sign/pdf.hpp"

namespace folium_engine::test {
namespace {

using actions::Kind;
using actions::Step;

// The notes' English lines, and which of them failed.
std::vector<std::string> texts(const std::vector<actions::StepNote>& notes) {
  std::vector<std::string> out;
  for (const auto& n : notes) out.push_back(n.text());
  return out;
}
std::vector<bool> failures(const std::vector<actions::StepNote>& notes) {
  std::vector<bool> out;
  for (const auto& n : notes) out.push_back(n.failed());
  return out;
}

// Variant numbers of the edits the steps' fakes stand in for.

TEST(ActionSteps, SavedIdsReadBackByteForByte) {
  struct Case {
    std::string_view id, text;
    std::optional<Step> want;
  };
  const Case cases[] = {
      {"add_footer", "x", Step{Kind::AddFooter, "x"}},
      {"sanitize", "x", Step{Kind::Sanitize, ""}},
      {"Sanitize", "", std::nullopt},
      {"run_javascript", "app.alert(1)", Step{Kind::RunJavascript, "app.alert(1)"}},
      {"recognize_text", "ignored", Step{Kind::RecognizeText, ""}},
      {"set_title ", "t", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Step::from_id(c.id, c.text), c.want) << c.id;
  // Every kind reads back from its own id.
  for (const Step& s : Step::all()) EXPECT_EQ(Step::from_id(s.id(), "")->kind, s.kind) << s.id();
}

TEST(ActionSteps, PickerOrderPutsTheHeaderBeforeTheFooter) {
  const auto all = Step::all();
  ASSERT_EQ(all.size(), 12u);
  std::vector<std::string_view> ids;
  for (const auto& s : all) {
    ids.push_back(s.id());
    EXPECT_TRUE(s.text.empty());
  }
  EXPECT_EQ(ids, (std::vector<std::string_view>{
                     "recognize_text", "reduce_file_size", "remove_hidden_information", "sanitize",
                     "flatten_comments", "flatten_fields", "add_watermark", "add_header",
                     "add_footer", "set_title", "detect_form_fields", "run_javascript"}));
  EXPECT_EQ(all[7].title(), "Add header");  // position 8
  EXPECT_EQ(all[8].title(), "Add footer");  // position 9
}

TEST(ActionSteps, BuiltInActionsInTheirOrder) {
  const auto list = actions::builtin();
  ASSERT_EQ(list.size(), 5u);
  const char* names[] = {"Prepare for Distribution", "Optimize Scanned Documents",
                         "Add Page Numbers", "Mark as Confidential", "Sanitize Documents"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(list[i].name, names[i]);
    EXPECT_TRUE(list[i].built_in);
  }
  EXPECT_EQ(list[2].steps, (std::vector<Step>{{Kind::AddFooter, "Page <<1>> of <<n>>"}}));
  EXPECT_EQ(list[3].steps, (std::vector<Step>{{Kind::AddWatermark, "CONFIDENTIAL"}}));
  EXPECT_EQ(list[0].steps.size(), 3u);
}

// The words pdftotext finds on one page of the document, with their boxes (top-down).
using Word = folium_testing::BoxWord;
std::vector<Word> words_on(const std::string& pdf, int page) {
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "w.pdf", pdf);
  const auto run = folium_testing::run_tool({"pdftotext", "-bbox", "-f", std::to_string(page), "-l",
                                             std::to_string(page), (dir / "w.pdf").string(), "-"});
  return folium_testing::bbox_words(run.out);
}

// The words of one line on the page, joined, and the line's box.
Word line_of(const std::vector<Word>& words, double y) {
  Word line{"", 1e9, 1e9, 0, 0};
  for (const Word& w : words) {
    if (std::abs(w.y0 - y) > 2) continue;
    line.text += (line.text.empty() ? "" : " ") + w.text;
    line.x0 = std::min(line.x0, w.x0);
    line.y0 = std::min(line.y0, w.y0);
    line.x1 = std::max(line.x1, w.x1);
    line.y1 = std::max(line.y1, w.y1);
  }
  return line;
}

TEST(ApplyStep, EditStepsWriteTheirTitleOrTheirFailureAndGoOn) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf(3));
  std::vector<actions::StepNote> notes;
  // Sanitizing first: it takes the document information, the title included.
  const Step steps[] = {{Kind::Sanitize, ""},
                        {Kind::AddWatermark, ""},
                        {Kind::SetTitle, "Quarterly"},
                        {Kind::AddFooter, "Page <<1>> of <<n>>"}};
  for (const auto& step : steps) {
    auto r = actions::apply_step(s, id, step, notes);
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_FALSE(r->has_value());
  }
  EXPECT_EQ(texts(notes), (std::vector<std::string>{"Sanitize document",
                                             "Add watermark: type the watermark text first",
                                             "Set document title", "Add footer"}));
  // Only the refused watermark failed, and its note keeps the edit's error as a value.
  EXPECT_EQ(failures(notes), (std::vector<bool>{false, true, false, false}));
  EXPECT_TRUE(notes[1].error.has_value());
  EXPECT_EQ(s.get(id)->info_value("Title"), "Quarterly");
  EXPECT_EQ(s.get(id)->marks, std::vector<folium_edit::MarkKind>{folium_edit::MarkKind::HeaderFooter});
  // The footer's fixed settings: every page, the centre footer slot only, 8 pt black.
  const std::string saved = text_of(*s.save_bytes(id));
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const auto words = words_on(saved, page);
    const auto footer =
        std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Page"; });
    ASSERT_NE(footer, words.end());
    const Word line = line_of(words, footer->y0);
    EXPECT_EQ(line.text, "Page " + std::to_string(page) + " of 3");
    EXPECT_GT(line.y0, 792 - 72);                    // at the foot of the page
    EXPECT_NEAR((line.x0 + line.x1) / 2, 306, 3);    // centred
    EXPECT_NEAR(line.y1 - line.y0, 8, 2);            // 8 pt
  }
  // A header goes to the centre header slot.
  ASSERT_TRUE(actions::apply_step(s, id, {Kind::AddHeader, "head"}, notes));
  const auto words = words_on(text_of(*s.save_bytes(id)), 1);
  const auto header =
      std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "head"; });
  ASSERT_NE(header, words.end());
  EXPECT_LT(header->y1, 72);
  EXPECT_NEAR((header->x0 + header->x1) / 2, 306, 3);
}

// Reducing the file size writes the optimiser's copy and opens it in place of the document,
// noting both sizes.
TEST(ApplyStep, ReducingTheFileSizeOpensTheSmallerCopyInPlaceOfTheDocument) {
  Session s = test_session();
  const std::string original = simple_pdf(2);
  const DocId old = open_ok(s, original, "scan.pdf");
  std::vector<actions::StepNote> notes;
  auto r = actions::apply_step(s, old, {Kind::ReduceFileSize, ""}, notes);
  ASSERT_TRUE(r.has_value()) << r.error().message();
  ASSERT_TRUE(r->has_value());
  EXPECT_EQ(s.get(old), nullptr);
  const Document* copy = s.get(**r);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "scan.pdf");
  EXPECT_EQ(copy->info.pages.size(), 2u);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text(), "Reduce file size: " + std::to_string(original.size()) + " \u2192 " +
                          std::to_string(copy->bytes->size()) + " bytes");
  EXPECT_EQ(s.documents().size(), 1u);
}

// Two pages, each drawing a small square that field detection takes for a check box.
std::string boxed_pages_pdf() {
  const std::string content = "BT /F1 12 Tf 72 720 Td (Hello) Tj ET 100 600 10 10 re S";
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>",
       folium_testing::stream_object(content),
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>"},
      1);
}

TEST(ApplyStep, OperationStepsReturnTheirErrorsWithoutALine) {
  Session s = test_session();
  const DocId id = open_ok(s, boxed_pages_pdf());
  std::vector<actions::StepNote> notes;

  // An engine that cannot be loaded ends the step with its message; an operation not
  // built yet refuses through the seam.
  s.faults.recognize_text = [](const ocr::OcrJob&)
      -> std::expected<std::vector<ocr::OcrPage>, folium_ocr::OcrError> {
    return std::unexpected(folium_ocr::OcrError::not_installed());
  };
  auto ocr = actions::apply_step(s, id, {Kind::RecognizeText, ""}, notes);
  ASSERT_FALSE(ocr.has_value());
  // The recognition library's error is kept whole, not flattened into a sentence.
  EXPECT_EQ(ocr.error(), EditError(EditError::Recognition{folium_ocr::OcrError::not_installed()}));
  EXPECT_EQ(ocr.error().message(), folium_ocr::OcrError::not_installed().message());
  // A signed document is never rewritten whole: the optimisation refuses.
  const auto signatures = s.get(id)->signatures;
  s.get_mut(id)->signatures = std::make_shared<const std::vector<folium_sign::pdf::SignatureInfo>>(
      std::vector<folium_sign::pdf::SignatureInfo>{{.field_name = "Sig", .is_signed = true}});
  auto small = actions::apply_step(s, id, {Kind::ReduceFileSize, ""}, notes);
  ASSERT_FALSE(small.has_value());
  EXPECT_EQ(small.error(), EditError(EditError::SignedNeedsIncremental{}));
  EXPECT_NE(s.get(id), nullptr);  // a failed optimisation leaves the document open
  EXPECT_TRUE(notes.empty());
  s.get_mut(id)->signatures = signatures;

  // With entries in place: the counts are summed and written plainly, and the words and
  // fields found go in as one undo step each.
  s.faults.recognize_text = [](const ocr::OcrJob& job)
      -> std::expected<std::vector<ocr::OcrPage>, folium_ocr::OcrError> {
    EXPECT_EQ(job.selected, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(job.options, (RecognizeOptions{"en", 300, true}));
    const folium_ocr::PlacedWord word{"word", {72, 700}, {28, 0}, {0, 12}};
    return std::vector<ocr::OcrPage>{
        {std::vector<folium_ocr::PlacedWord>(1200, word), std::nullopt, 0, 0},
        {std::vector<folium_ocr::PlacedWord>(34, word), std::nullopt, 1, 0}};
  };
  // The words go on their pages as the invisible text layer of the editing library.
  const auto layers = [&s, id] {
    std::vector<std::pair<std::size_t, std::size_t>> out;  // page, words
    Store& store = s.get_mut(id)->editor->store;
    const auto pages = folium_model::page_list(store);
    for (std::size_t page = 0; page < pages->size(); ++page)
      for (const auto& item : folium_edit::contents(store, (*pages)[page].reference.num)) {
        if (folium_edit::stream_tag(store, item) != std::optional<std::string>("OCR")) continue;
        const auto held = store.resolve(item);
        const auto data = held->as_stream()->decoded();
        const std::string ops(data->begin(), data->end());
        std::size_t words = 0;
        for (auto at = ops.find("(word) Tj"); at != std::string::npos;
             at = ops.find("(word) Tj", at + 1))
          ++words;
        out.emplace_back(page, words);
      }
    return out;
  };
  const std::size_t undo_before = s.get(id)->editor->undo.size();
  ASSERT_TRUE(actions::apply_step(s, id, {Kind::RecognizeText, ""}, notes));
  EXPECT_EQ(layers(), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1200}, {1, 34}}));
  ASSERT_TRUE(actions::apply_step(s, id, {Kind::DetectFormFields, ""}, notes));
  EXPECT_EQ(texts(notes), (std::vector<std::string>{"Recognize text: 1234 words", "Detect form fields: 2"}));
  EXPECT_EQ(s.get(id)->editor->undo.size(), undo_before + 2);
  // Both pages were looked at: each has its box's field.
  ASSERT_EQ(s.get(id)->fields->size(), 2u);
  EXPECT_EQ((*s.get(id)->fields)[0].widgets.at(0).page, std::optional<std::size_t>(0));
  EXPECT_EQ((*s.get(id)->fields)[1].widgets.at(0).page, std::optional<std::size_t>(1));
}

TEST(ApplyStep, ScriptsReportTheirErrorAndHonourTheSwitch) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf());
  std::vector<actions::StepNote> notes;
  ASSERT_TRUE(actions::apply_step(s, id, {Kind::RunJavascript, "var x = 1;"}, notes));
  auto thrown = actions::apply_step(s, id, {Kind::RunJavascript, "throw new Error('boom');"}, notes);
  ASSERT_TRUE(thrown.has_value()) << thrown.error().message();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].text(), "Run a JavaScript");
  EXPECT_FALSE(notes[0].failed());
  EXPECT_TRUE(notes[1].text().starts_with("Run a JavaScript: ")) << notes[1].text();
  EXPECT_NE(notes[1].script_error.find("boom"), std::string::npos) << notes[1].text();
  // A raised script is a failure by its kind, whatever its words.
  EXPECT_TRUE(notes[1].failed());

  s.javascript_off = true;
  auto off = actions::apply_step(s, id, {Kind::RunJavascript, "var x = 1;"}, notes);
  ASSERT_FALSE(off.has_value());
  EXPECT_EQ(off.error().message(), "JavaScript is turned off (Preferences \u25b8 JavaScript)");
  EXPECT_EQ(notes.size(), 2u);
}

TEST(ApplyStep, AMissingDocumentFailsEachStepKind) {
  Session s = test_session();
  for (const Step& step : Step::all()) {
    std::vector<actions::StepNote> notes;
    auto r = actions::apply_step(s, DocId(99), step, notes);
    const bool edit_kind = step.kind != Kind::RecognizeText && step.kind != Kind::ReduceFileSize &&
                           step.kind != Kind::DetectFormFields && step.kind != Kind::RunJavascript;
    if (step.kind == Kind::DetectFormFields) {
      // Detection finds nothing in a document that is not there, which is no failure.
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(texts(notes), std::vector<std::string>{"Detect form fields: 0"});
    } else if (edit_kind) {
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(notes[0].text(), std::string(step.title()) + ": no such document");
      EXPECT_TRUE(notes[0].failed());
    } else {
      EXPECT_FALSE(r.has_value()) << step.id();
    }
  }
}

}  // namespace
}  // namespace folium_engine::test
