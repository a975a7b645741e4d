// The print-ready document: what each content choice draws of the annotations, one form
// per source page, the sheet's drawing, encryption and information left behind, turned
// pages, and the numbers written into content streams.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "folium/cos/document.hpp"
#include "folium/cos/names.hpp"
#include "folium/model/pages.hpp"
#include "folium/print/impose.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace folium_print {
namespace {

using namespace folium_cos::names;

// Builds small PDF files in memory, runs them through impose and reads the result back to see what
// was drawn. one_page and annot write the source, settings_for describes the job, and imposed
// reopens the output, with a qpdf check where that tool is installed. form_on then follows a
// sheet's resources to a placed form and counts the annotation appearances in its content. Object
// numbers matter throughout, because the bodies refer to one another by their position in the
// list.
std::string stream_body(const std::string& dict, const std::string& data) {
  return folium_testing::stream_object(data, dict + " ");
}

// Becomes object 5 in one_page. Its 10 by 10 box is what gets fitted into an annotation's
// rectangle.
const std::string APPEARANCE =
    stream_body("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f");

// A one-page document (objects 1 catalog, 2 tree, 3 page, 4 content, 5 appearance) whose
// page lists the annotations given as bodies of objects 6, 7, ...
std::string one_page(const std::vector<std::string>& annots, const std::string& page_extra = "",
                     const std::string& trailer_extra = "") {
  std::string refs;
  // Five fixed objects come first, so annotation i is object 6 + i: two of them give "6 0 R 7 0 R
  // ". Adding a fixed object would shift these references.
  for (std::size_t i = 0; i < annots.size(); ++i) refs += std::to_string(6 + i) + " 0 R ";
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [" + refs +
          "] " + page_extra + " >>",
      stream_body("", "0 0 m 100 100 l S"), APPEARANCE};
  objects.insert(objects.end(), annots.begin(), annots.end());
  return folium_testing::write_pdf(objects, 1, trailer_extra);
}

// In the flags, 2 is Hidden and 4 is Print, so 6 sets both. The appearance is object 5 of
// whichever document holds the annotation, so that object has to suit the test.
std::string annot(const std::string& subtype, int flags, const std::string& extra = "") {
  return "<< /Type /Annot /Subtype /" + subtype + " /Rect [100 100 150 120] /F " +
         std::to_string(flags) + " /AP << /N 5 0 R >> " + extra + " >>";
}

Document open(std::string_view text, const std::optional<std::string>& password = std::nullopt) {
  auto doc = Document::open_with_password(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end())),
      password);
  // The message is evaluated only when the expectation fails, so error() is not asked of a
  // document that opened.
  EXPECT_TRUE(doc) << doc.error().message();
  return std::move(*doc);
}

// By default prints the first page, index 0, on a 612 by 792 sheet, which is the size of the page
// one_page writes.
Settings settings_for(Content content, Layout layout = Layout{},
                      std::vector<std::uint64_t> pages = {0}) {
  Settings s;
  s.pages = std::move(pages);
  s.layout = std::move(layout);
  s.paper = {612, 792};
  s.content = content;
  return s;
}

// The imposed file, checked by qpdf when it is installed.
Document imposed(Document source, const Settings& settings) {
  auto bytes = impose(std::move(source), settings);
  EXPECT_TRUE(bytes) << bytes.error().message();
  // EXPECT_TRUE lets the test run on, so a refusal yields an empty document here instead of
  // reading a result that is not there.
  if (!bytes) return Document::new_empty();
  const std::string text(bytes->begin(), bytes->end());
  if (folium_testing::have_tool("qpdf")) {
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "out.pdf", text);
    const auto check = folium_testing::run_tool({"qpdf", "--check", (dir / "out.pdf").string()});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  }
  // Opened without a password, so the output has to be readable without one.
  return open(text);
}

std::string decoded(const Document& doc, const Object& obj) {
  // Holds the resolved object while s points into it.
  const auto held = doc.resolve(obj);
  const auto* s = held->as_stream();
  if (!s) return {};
  auto bytes = s->decoded();
  // Something that is not a stream and a stream that cannot be decoded both give empty text, so
  // they show up as a failed search in the calling test.
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

const Dict* xobjects_of(const Document& doc, const Dict& holder) {
  const Object* res = holder.get("Resources");
  if (!res) return nullptr;
  // The dictionary returned lies inside this kept object. It stays valid until the next call on
  // the same thread, so use one result before asking for another.
  static thread_local folium_cos::document::SharedObject keep;
  keep = doc.resolve(*res);
  const Dict* d = keep->as_dict();
  if (!d) return nullptr;
  const Object* x = d->get("XObject");
  return x ? x->as_dict() : nullptr;
}

struct Form {
  std::string content;
  std::size_t drawn = 0;  // annotation appearances
};

// The form placed as `name` on sheet `sheet`.
Form form_on(const Document& out, std::size_t sheet, const std::string& name = "P0") {
  const auto pages = folium_model::pages(out);
  EXPECT_GT(pages.size(), sheet);
  // EXPECT_GT records the failure but does not stop, so the index is guarded again before use.
  if (pages.size() <= sheet) return {};
  const Dict* x = xobjects_of(out, pages[sheet].dict);
  EXPECT_NE(x, nullptr);
  if (!x || !x->get(name)) return {};
  const auto form = out.resolve(*x->get(name));
  Form f;
  f.content = decoded(out, *form);
  std::size_t at = 0;
  // Counts places where a name starting with /FLPrA occurs. Stepping one character past a hit
  // keeps find from returning the same one again.
  while ((at = f.content.find("/FLPrA", at)) != std::string::npos) {
    ++f.drawn;
    ++at;
  }
  return f;
}

TEST(Impose, FlagsAndSubtypesChooseWhatPrints) {
  struct Row {
    std::string annot;
    Content content;
    std::size_t drawn;
    const char* why;
  };
  // Each row holds one annotation and the number of appearances expected from it. Flags 6 print
  // nothing because Hidden outweighs Print, and a real 4.0 counts like the integer 4. An
  // appearance has to be a stream object of its own; where N is a dictionary of states, AS must
  // name one that exists.
  const std::vector<Row> rows{
      {annot("Text", 6), Content::DocumentAndMarkups, 0, "hidden but printable comment"},
      {annot("Text", 4), Content::DocumentAndMarkups, 1, "printable comment"},
      {annot("Widget", 0), Content::Document, 0, "widget without Print"},
      {annot("Widget", 4), Content::Document, 1, "printable widget"},
      {annot("Widget", 4), Content::FormFieldsOnly, 1, "widget with form fields only"},
      {annot("Stamp", 4), Content::DocumentAndStamps, 1, "stamp with stamps"},
      {annot("Stamp", 4), Content::DocumentAndMarkups, 1, "stamp with markups"},
      {annot("Stamp", 4), Content::Document, 0, "stamp with the document alone"},
      {annot("Highlight", 4), Content::DocumentAndStamps, 0, "highlight with stamps"},
      {annot("Highlight", 4), Content::DocumentAndMarkups, 1, "highlight with markups"},
      {annot("Link", 4), Content::DocumentAndMarkups, 0, "link"},
      {annot("Popup", 4), Content::DocumentAndMarkups, 0, "popup"},
      {"<< /Rect [0 0 5 5] /F 4.0 /AP << /N 5 0 R >> >>", Content::DocumentAndMarkups, 1,
       "no subtype, real flags"},
      {"<< /Subtype /Text /Rect [0 0 5] /F 4 /AP << /N 5 0 R >> >>", Content::DocumentAndMarkups, 0,
       "three-number rectangle"},
      {"<< /Subtype /Text /Rect [0 0 5 5] /F 4 /AP << /N << /Length 0 >> >> >>",
       Content::DocumentAndMarkups, 0, "appearance written inside the annotation"},
      {"<< /Subtype /Text /Rect [0 0 5 5] /F 4 /AP << >> >>", Content::DocumentAndMarkups, 0,
       "empty appearance dictionary"},
      {"<< /Subtype /Widget /Rect [0 0 5 5] /F 4 /AS /On /AP << /N << /On 5 0 R /Off 5 0 R >> >> "
       ">>",
       Content::Document, 1, "checkbox by its state"},
      {"<< /Subtype /Widget /Rect [0 0 5 5] /F 4 /AS /Maybe /AP << /N << /On 5 0 R >> >> >>",
       Content::Document, 0, "checkbox in a state without appearance"},
      {"<< /Subtype /Widget /Rect [0 0 5 5] /F 4 /AP << /N << /On 5 0 R /Off 5 0 R >> >> >>",
       Content::Document, 0, "checkbox without a state"},
  };
  for (const auto& r : rows) {
    const Document out = imposed(open(one_page({r.annot})), settings_for(r.content));
    const Form f = form_on(out, 0);
    EXPECT_EQ(f.drawn, r.drawn) << r.why;
    // The text "100 100 l" comes from the page's own content, object 4. It must be there for every
    // choice except form fields only, whatever became of the annotation.
    const bool page_content = f.content.find("100 100 l") != std::string::npos;
    EXPECT_EQ(page_content, r.content != Content::FormFieldsOnly) << r.why;
  }
}

TEST(Impose, AppearanceIsFittedIntoTheRectangle) {
  // The form's matrix doubles its box, so the fit has to be worked out from the transformed box:
  // 50 / 20 gives 2.5 across and 20 / 20 gives 1 upwards. The rectangle below names its upper
  // right corner first, so its corners must also be put in order to reach the offset 100 100.
  const std::string ap = stream_body("/Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 0 0]", "");
  const std::string text = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>", ap,
       "<< /Subtype /Widget /Rect [150 120 100 100] /F 4 /AP << /N 4 0 R >> >>"});
  const Form f = form_on(imposed(open(text), settings_for(Content::Document)), 0);
  // The box is 20 by 20 after its matrix; the rectangle 50 by 20 from (100, 100).
  EXPECT_NE(f.content.find("q 2.5 0 0 1 100 100 cm /FLPrA0 Do Q\n"), std::string::npos)
      << f.content;
  // No page content: nothing wraps it.
  EXPECT_EQ(f.content.find("q\n"), std::string::npos);
}

TEST(Impose, OnePageTwiceIsOneFormUnderTwoNames) {
  // Two pages per sheet with index 0 listed twice puts the same source page in both cells.
  const Document out =
      imposed(open(one_page({})), settings_for(Content::Document, Layout::multiple(2), {0, 0}));
  const auto pages = folium_model::pages(out);
  ASSERT_EQ(pages.size(), 1u);
  const Dict* x = xobjects_of(out, pages[0].dict);
  ASSERT_NE(x, nullptr);
  ASSERT_EQ(x->size(), 2u);
  // Equal references mean that the page's content is stored once and drawn twice.
  EXPECT_EQ(x->reference("P0"), x->reference("P1"));
  // Two missing references would compare equal as well, so this makes sure that there is one.
  ASSERT_TRUE(x->reference("P0"));
  const std::string content = decoded(out, *pages[0].dict.get("Contents"));
  EXPECT_NE(content.find("/P0 Do Q\n"), std::string::npos);
  EXPECT_NE(content.find("/P1 Do Q\n"), std::string::npos);
  // The form keeps the page's box and its content.
  const auto form = out.resolve(Object(*x->reference("P0")));
  EXPECT_EQ(form->as_stream()->dict.name("Subtype"), "Form");
}

TEST(Impose, SheetDrawsClipInverseViewAndStrokes) {
  // Takes the usual two-page grid and changes just its border, leaving the rows and columns as
  // Layout::multiple chose them.
  auto grid = std::get<Layout::Multiple>(Layout::multiple(2).mode);
  grid.border = true;
  const Document out = imposed(open(one_page({}, "/Rotate 90")),
                               settings_for(Content::Document, Layout{grid}, {0, 0}));
  const auto pages = folium_model::pages(out);
  ASSERT_EQ(pages.size(), 1u);
  // The clip is the display size, 792 by 612, because the 612 by 792 page is turned. In the matrix
  // 0 -1 1 0 0 612 the user origin (0, 0) lands at (0, 612), the upper left corner, where a
  // clockwise quarter turn puts the lower left one.
  const std::string content = decoded(out, *pages[0].dict.get("Contents"));
  // A page turned a quarter clockwise shows user (x, y) at display (y, 612 - x): the
  // inverse of its view, written after the clip.
  EXPECT_NE(content.find(" 0 0 792 612 re W n 0 -1 1 0 0 612 cm /P0 Do Q\n"), std::string::npos)
      << content;
  // The borders are stroked in black, half a point wide, inside a q of their own; the check on the
  // last two characters sees that the content ends by restoring the state.
  EXPECT_NE(content.find("q 0 G 0.5 w\n"), std::string::npos);
  EXPECT_NE(content.find(" re S\n"), std::string::npos);
  EXPECT_EQ(content.substr(content.size() - 2), "Q\n");
}

TEST(Impose, TurnedPageLeadsTheLayoutUpright) {
  const Document out = imposed(open(one_page({}, "/Rotate 90")), settings_for(Content::Document));
  const auto pages = folium_model::pages(out);
  ASSERT_EQ(pages.size(), 1u);
  const auto size = pages[0].display_size(out);
  EXPECT_DOUBLE_EQ(size.width, 792);  // the display size, 792 by 612, chose landscape
  EXPECT_DOUBLE_EQ(size.height, 612);
  // The turn is already in the drawing. A rotation left on the sheet would turn the page a second
  // time.
  EXPECT_EQ(pages[0].rotation(out), 0);
}

TEST(Impose, LeavesEncryptionAndInformationBehind) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
      stream_body("", "0 0 m 100 100 l S"), "<< /Title (Secret title) /Author (Someone) >>"};
  // The information dictionary is object 5, reached only through the trailer entry added here.
  const std::string with_info = folium_testing::write_pdf(objects, 1, "/Info 5 0 R");
  const std::string locked = folium_testing::qpdf_encrypt(with_info);
  const Document source = open(locked, std::string("user"));
  // Makes sure that the source really is encrypted; otherwise the checks on the output would prove
  // nothing.
  ASSERT_TRUE(source.trailer.contains("Encrypt"));
  // impose takes its document by value and source is const, so it is given a clone.
  auto bytes = impose(source.clone(), settings_for(Content::Document));
  ASSERT_TRUE(bytes) << bytes.error().message();
  const std::string text(bytes->begin(), bytes->end());
  const Document out = open(text);
  EXPECT_FALSE(out.trailer.contains("Encrypt"));
  EXPECT_FALSE(out.trailer.contains("Info"));
  // Searches the raw bytes too, since an object could remain in the file with no trailer entry
  // leading to it.
  EXPECT_EQ(text.find("Secret title"), std::string::npos);
  EXPECT_NE(form_on(out, 0).content.find("100 100 l"), std::string::npos);
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "out.pdf", text);
  // Asks qpdf as a second reader, so the result does not rest on the library's own parser alone.
  const auto shown =
      folium_testing::run_tool({"qpdf", "--show-encryption", (dir / "out.pdf").string()});
  EXPECT_NE(shown.out.find("File is not encrypted"), std::string::npos) << shown.out << shown.err;
}

TEST(Impose, LayoutRefusalsComeBackUnchanged) {
  Settings s = settings_for(Content::Document);
  // A sheet of 10 by 10 points is too small for the layout step, whose error must come out of
  // impose as it went in.
  s.paper = {10, 10};
  auto out = impose(open(one_page({})), s);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), PrintError(PrintError::Layout{PrintErrorKind::PaperSize}));
  // Index 4 does not exist in a one-page document. It is dropped, not reported as out of range,
  // which leaves no pages at all.
  s = settings_for(Content::Document, Layout{}, {4});
  EXPECT_EQ(impose(open(one_page({})), s).error(), PrintError(PrintError::NoPages{}));
}

TEST(Impose, DamagedContentIsLeftOut) {
  // Objects 40 and 41 do not exist and (x) is a string, so the content list keeps just streams 4
  // and 5. The annotation is object 6 and names object 5 as its appearance.
  const std::string text = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [4 0 R 40 0 R 5 0 R (x)] "
       "/Annots [41 0 R 6 0 R] >>",
       stream_body("", "1 0 0 RG"), stream_body("", "0 0 m 5 5 l S"), annot("Text", 4)});
  const Form f = form_on(imposed(open(text), settings_for(Content::DocumentAndMarkups)), 0);
  // The two streams are joined with a line break between them, which keeps the last operator of
  // one apart from the first number of the next. The q and Q around them confine the red stroke
  // colour set by the page.
  EXPECT_EQ(f.content, "q\n1 0 0 RG\n0 0 m 5 5 l S\n\nQ\n") << f.content;
  EXPECT_EQ(f.drawn, 0u);  // its appearance 5 is the content stream, which has no box
}

// Real files nobody here made: every one that opens gives a print-ready file qpdf accepts,
// with one sheet for every four pages.
TEST(Impose, CorpusFilesGiveFilesQpdfAccepts) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "the corpus is absent";
  std::size_t imposed_files = 0;
  for (const auto& path : files) {
    const std::string text = folium_testing::read_file(path);
    auto doc = Document::open(
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end())));
    // Files that do not open, for instance because they need a password, are passed over without a
    // failure.
    if (!doc) continue;
    // Counted before the document is moved into impose, since the count is needed again for the
    // sheet check.
    const std::size_t count = folium_model::pages(*doc).size();
    if (count == 0) continue;
    Settings s = settings_for(Content::DocumentAndMarkups, Layout::multiple(4), {});
    for (std::uint64_t i = 0; i < count; ++i) s.pages.push_back(i);
    auto bytes = impose(std::move(*doc), s);
    if (!bytes) {
      // Only a page size the grid cannot take, or a file whose attachments need the
      // password before it can be written anew, may refuse.
      EXPECT_TRUE(bytes.error().get_if<PrintError::Layout>() ||
                  bytes.error().get_if<PrintError::Cos>())
          << path << ": " << bytes.error().message();
      continue;
    }
    ++imposed_files;
    folium_testing::TempDir dir;
    folium_testing::write_file(dir / "out.pdf", std::string(bytes->begin(), bytes->end()));
    const auto check = folium_testing::run_tool({"qpdf", "--check", (dir / "out.pdf").string()});
    EXPECT_EQ(check.exit_code, 0) << path << ": " << check.out << check.err;
    const auto pages =
        folium_testing::run_tool({"qpdf", "--show-npages", (dir / "out.pdf").string()});
    // Adding 3 before dividing rounds up: 4 pages need 1 sheet and 5 pages need 2.
    EXPECT_EQ(pages.out, std::to_string((count + 3) / 4) + "\n") << path;
  }
  // Without this the test would pass even if every file had been skipped or refused.
  EXPECT_GT(imposed_files, 0u);
}

TEST(Impose, NumbersForContentStreams) {
  // PDF numbers have no exponent and no NaN, so 1e6 is expected as 1000000 and NaN as 0. The
  // expected texts carry at most four decimals without trailing zeros, and a value that rounds to
  // zero loses its minus sign: -0.00001 becomes "0".
  const std::vector<std::pair<double, std::string>> rows{
      {0.5, "0.5"},   {100, "100"},   {-0.00001, "0"},  {-0.0, "0"},         {1.23456, "1.2346"},
      {-2.5, "-2.5"}, {0.00004, "0"}, {1e6, "1000000"}, {std::nan(""), "0"}, {595.28, "595.28"}};
  for (const auto& [value, text] : rows) EXPECT_EQ(n(value), text) << value;
}

}  // namespace
}  // namespace folium_print
