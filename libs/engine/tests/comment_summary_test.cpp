// The comment summary: its text from comment lists, and the PDF the session makes of a
// real file's comments, read back by qpdf, pdftotext and pdfinfo.

#include <gtest/gtest.h>

#include "folium/create/create.hpp"
#include "folium/engine/comment_summary.hpp"
#include "folium/testing/text_count.hpp"
#include "helpers.hpp"

namespace folium_engine::test::summary {
namespace {

using folium_render::inspect::Annotation;
using folium_testing::occurrences;
using List = std::vector<Annotation>;

// Checks the summary of a document's comments in three layers: the plain text built from
// annotation lists, the names shown for kinds of comment, and the PDF a session makes of that
// text. List tests put together annotations with the small builders here and compare whole texts,
// author orders or counts. Session tests open a PDF, take a snapshot and pass it to
// summarize_comments. The result is then read back by outside tools, or the text is caught on its
// way to the page layout by a callback given in place of the usual one.
Annotation note(std::size_t page, std::optional<std::string> author = "Ann",
                std::optional<std::string> contents = std::nullopt) {
  Annotation a;
  a.subtype = "Text";
  a.page = page;
  a.author = std::move(author);
  a.contents = std::move(contents);
  a.modified = "2024-01-02 10:00";
  return a;
}

// The name is what a reply's in_reply_to is matched against, so a comment needs one before it can
// have replies in the summary.
Annotation named(Annotation a, std::string name) {
  a.name = std::move(name);
  return a;
}

// Answers the comment named `to`. Without contents a reply is written as its heading line alone,
// and without a name nothing can answer it in turn.
Annotation reply(std::string to, std::optional<std::string> contents = std::nullopt,
                 std::optional<std::string> name = std::nullopt) {
  Annotation a = note(0, "Bo", std::move(contents));
  a.in_reply_to = std::move(to);
  a.name = std::move(name);
  a.modified = "2024-01-03 11:00";
  return a;
}

TEST(CommentSummaryText, WritesTheWholeLayoutOfPageOrder) {
  struct Case {
    const char* what;
    List list;
    CommentOrder order;
    std::string text;
  };
  // Has neither author nor date, and contents that are empty but present. Empty contents must look
  // like absent ones, with no line of their own.
  Annotation callout = note(0, std::nullopt, "");
  callout.subtype = "FreeText";
  callout.intent = "FreeTextCallout";
  callout.modified.reset();
  // Texts are compared whole, so spaces and blank lines count. A page heading is written when the
  // page differs from that of the comment before, not once per page: pages 1, 1, 3, 1 give the
  // headings 1, 3, 1, and numbering starts again at 1 under each. The list isn't sorted by page
  // first.
  const Case cases[] = {
      {"no comments",
       {},
       CommentOrder::Page,
       "Summary of Comments on a.pdf\n\nThis document has no comments.\n"},
      {"only state replies count as none",
       [] {
         // A reply with a state records a review status and isn't a comment to show, so a list
         // holding nothing else reads as empty.
         Annotation s = reply("x");
         s.state = "Accepted";
         return List{s};
       }(),
       CommentOrder::Author, "Summary of Comments on a.pdf\n\nThis document has no comments.\n"},
      {"pages 1, 1, 3, 1",
       {note(0, "A", "one"), note(0, "B"), note(2, "C", "three"), note(0, "D")},
       CommentOrder::Page,
       "Summary of Comments on a.pdf\n\n"
       "Page: 1\nNumber: 1\n  Author: A  Subject: Sticky Note  Date: 2024-01-02 10:00\none\n\n"
       "Number: 2\n  Author: B  Subject: Sticky Note  Date: 2024-01-02 10:00\n\n"
       "Page: 3\nNumber: 1\n  Author: C  Subject: Sticky Note  Date: 2024-01-02 10:00\nthree\n\n"
       "Page: 1\nNumber: 1\n  Author: D  Subject: Sticky Note  Date: 2024-01-02 10:00\n\n"},
      {"absent author, date and empty contents",
       {callout},
       CommentOrder::Page,
       "Summary of Comments on a.pdf\n\nPage: 1\nNumber: 1\n  Author:   Subject: Callout  Date: "
       "\n\n"},
      {"other orders name the page on the comment's line",
       {note(4, "A")},
       CommentOrder::Date,
       "Summary of Comments on a.pdf\n\nNumber: 1\n  Author: A  Subject: Sticky Note  Page: 5  "
       "Date: 2024-01-02 10:00\n\n"},
      {"an unknown order byte is page order",
       {note(4, "A")},
       CommentOrder{9},
       "Summary of Comments on a.pdf\n\nPage: 5\nNumber: 1\n  Author: A  Subject: Sticky Note  "
       "Date: 2024-01-02 10:00\n\n"},
      {"replies nest and lose their carriage returns",
       {named(note(0, "A", "top"), "t"), reply("t", "first\r\nsecond", "r"),
        reply("r", "deep\r\nline\n"), reply("t")},
       CommentOrder::Page,
       "Summary of Comments on a.pdf\n\nPage: 1\nNumber: 1\n"
       "  Author: A  Subject: Sticky Note  Date: 2024-01-02 10:00\ntop\n"
       "    Author: Bo  Subject: Reply  Date: 2024-01-03 11:00\n    first\n    second\n"
       "        Author: Bo  Subject: Reply  Date: 2024-01-03 11:00\n        deep\n        line\n"
       "    Author: Bo  Subject: Reply  Date: 2024-01-03 11:00\n\n"},
      {"state replies and orphans are left out",
       [] {
         // This reply is dropped for its state although its parent exists. The other one is
         // dropped because nothing is named "gone".
         Annotation accepted = reply("t", "accepted");
         accepted.state = "Accepted";
         return List{named(note(0), "t"), accepted, reply("gone", "orphan")};
       }(),
       CommentOrder::Page,
       "Summary of Comments on a.pdf\n\nPage: 1\nNumber: 1\n"
       "  Author: Ann  Subject: Sticky Note  Date: 2024-01-02 10:00\n\n"},
      {"a form feed from the file starts no page",
       {note(0, "A\fB", "x\fy")},
       CommentOrder::Page,
       "Summary of Comments on a.pdf\n\nPage: 1\nNumber: 1\n  Author: A[U+000C]B  Subject: "
       "Sticky Note  Date: 2024-01-02 10:00\nx[U+000C]y\n\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(comment_summary("a.pdf", c.list, c.order), c.text) << c.what;
}

// The order of the authors in a summary.
std::vector<std::string> authors_in(const std::string& text) {
  // Walks the "Number: " marks, which top-level comments have and replies don't, so reply authors
  // stay out of the result.
  std::vector<std::string> out;
  for (auto at = text.find("Number: "); at != std::string::npos;
       at = text.find("Number: ", at + 1)) {
    // 8 is the length of "Author: ". For an absent author the text reads "Author:" and three
    // spaces, so the search for "  Subject" hits right at `from` and the name comes out empty.
    const auto from = text.find("Author: ", at) + 8;
    out.push_back(text.substr(from, text.find("  Subject", from) - from));
  }
  return out;
}

TEST(CommentSummaryText, SortsStablyByAuthorDateAndType) {
  // Carries an earlier date than the notes, so that date order has something to move.
  Annotation ink = note(0, "k");
  ink.subtype = "Ink";
  ink.modified = "2023-12-31 09:00";
  Annotation box = note(1, "b");
  box.subtype = "FreeText";
  // Without a date it must sort ahead of the dated comments.
  box.modified.reset();
  const List list{note(0, "adam"), note(0, "Zoe"), note(0, std::nullopt), ink, box, note(0, "Zoe")};
  struct Case {
    CommentOrder order;
    std::vector<std::string> authors;
  };
  // Names compare by byte: the empty one comes first, and capital "Zoe" precedes "adam". Comments
  // with equal keys keep their list order, as the four notes with the same date show, where
  // "adam", "Zoe", "" and "Zoe" stay as listed.
  const Case cases[] = {
      {CommentOrder::Page, {"adam", "Zoe", "", "k", "b", "Zoe"}},
      {CommentOrder::Author, {"", "Zoe", "Zoe", "adam", "b", "k"}},
      {CommentOrder::Date, {"b", "k", "adam", "Zoe", "", "Zoe"}},
      // "Pencil" < "Sticky Note" < "Text Box".
      {CommentOrder::Type, {"k", "adam", "Zoe", "", "Zoe", "b"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(authors_in(comment_summary("a", list, c.order)), c.authors)
        << static_cast<int>(c.order);
  // Numbers are given in list order and travel with their comments.
  const std::string by_author = comment_summary("a", list, CommentOrder::Author);
  // The comment without an author is printed first but keeps number 3, its place among the
  // comments of page 1. The text box is fifth in the list yet numbered 1, because it is the first
  // on page 2.
  EXPECT_NE(by_author.find("Number: 3\n  Author:   Subject"), std::string::npos) << by_author;
  EXPECT_NE(by_author.find("Number: 1\n  Author: b  Subject: Text Box  Page: 2"), std::string::npos)
      << by_author;
}

TEST(CommentSummaryText, RepliesAreBoundedByDepthAndWrittenOnce) {
  // A chain of 70 replies below a top-level comment: 65 levels are written.
  List chain{named(note(0), "r0")};
  // Reply i is named "r" plus i and answers the one before it, so each link goes one level deeper.
  for (int i = 1; i <= 70; ++i)
    chain.push_back(
        reply("r" + std::to_string(i - 1), "level " + std::to_string(i), "r" + std::to_string(i)));
  std::string text;
  // The last argument is the depth, counted from 0. Level i is written at depth i - 1, so depths 0
  // to 64 give 65 replies and depth 65 ends the descent.
  write_replies(text, chain, "r0", 0);
  EXPECT_EQ(occurrences(text, "Subject: Reply"), 65u);
  // Indentation is four spaces per level, which makes 260 spaces in front of level 65.
  EXPECT_NE(text.find(std::string(4 * 65, ' ') + "level 65\n"), std::string::npos);
  EXPECT_EQ(text.find("level 66"), std::string::npos);

  // Two replies named "x" answering "x" are each written once, not again at every level.
  const List loop{named(note(0), "x"), reply("x", "one", "x"), reply("x", "two", "x")};
  // "one" goes under the comment. It is itself named "x", so "two" then goes under "one", and back
  // at the upper level both are already written and skipped. Without that record the two would
  // nest in each other down to the depth limit.
  const std::string summary = comment_summary("a", loop, CommentOrder::Page);
  EXPECT_EQ(occurrences(summary, "Subject: Reply"), 2u) << summary;
  EXPECT_NE(summary.find("    one\n        Author: Bo  Subject: Reply  Date: 2024-01-03 11:00\n"
                         "        two\n"),
            std::string::npos)
      << summary;
  // A second top-level comment of the same name does not repeat them.
  const List twice{named(note(0), "x"), named(note(0), "x"), reply("x", "one")};
  // The record of written replies is shared by the whole summary, so the first comment of that
  // name gets the reply.
  EXPECT_EQ(occurrences(comment_summary("a", twice, CommentOrder::Page), "Subject: Reply"), 1u);

  std::string none;
  write_replies(none, {}, "x", 0);
  // This list does hold replies to "x", so the depth alone keeps them from being written.
  write_replies(none, loop, "x", 65);
  EXPECT_EQ(none, "");
}

TEST(CommentSummaryNames, NameKindsBySubtypeAndIntent) {
  // The kinds shown under a name of their own; every other subtype, one unknown among them,
  // is shown as it is written.
  const std::pair<const char*, const char*> renamed[] = {
      {"Text", "Sticky Note"},    {"FreeText", "Text Box"},         {"Ink", "Pencil"},
      {"Square", "Rectangle"},    {"Circle", "Oval"},               {"PolyLine", "Polygonal Line"},
      {"StrikeOut", "Strikethrough"}, {"Caret", "Inserted Text"},   {"Redact", "Redaction"},
      {"FileAttachment", "File Attachment"}};
  for (const auto& [subtype, name] : renamed) EXPECT_EQ(comment_type_name(subtype), name);
  // An empty subtype passes through as well and gives an empty name.
  for (const char* subtype : {"Line", "Polygon", "Highlight", "Underline", "Squiggly", "Stamp",
                              "Sound", "Movie", ""})
    EXPECT_EQ(comment_type_name(subtype), subtype);

  struct Case {
    const char* subtype;
    std::optional<std::string> intent;
    const char* kind;
  };
  // An intent refines the name of its subtype and is matched with exact case: a small w in
  // "Typewriter" is enough to fall back to the subtype's own name, as does an intent that isn't
  // known.
  const Case cases[] = {
      {"FreeText", "FreeTextCallout", "Callout"},
      {"FreeText", "FreeTextTypeWriter", "Typewriter"},
      // Not the PDF name: an unknown intent.
      {"FreeText", "FreeTextTypewriter", "Text Box"},
      {"FreeText", "Whatever", "Text Box"},
      {"Polygon", "PolygonCloud", "Cloud"},
      {"Line", std::nullopt, "Line"},
  };
  for (const Case& c : cases) {
    Annotation a;
    a.subtype = c.subtype;
    a.intent = c.intent;
    EXPECT_EQ(comment_kind(a), c.kind) << c.intent.value_or("-");
  }
}

// A two-page file whose comments carry names a content stream would misread, a reply,
// a reply to it and a review-state reply.
std::string commented_pdf() {
  // Objects are numbered by their place in the list: 3 and 4 are the pages, 5 to 9 the
  // annotations. 6 answers 5 and 7 answers 6, while 9 answers 5 with a state and must not show.
  // Replies point to object numbers through /IRT, so a reordering has to change those too. The
  // first author's name has parentheses, a backslash and "ET", the operator that ends a text
  // object, which tests the escaping.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 9 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [8 0 R] >>",
      "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (Zoe \\(lead\\) \\\\ ET) /NM (c1) "
      "/Contents (Check the totals) /M (D:20240102100000Z) >>",
      "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (Bo) /NM (r1) /IRT 5 0 R "
      "/Contents (Done\\r\\nsee p. 2) >>",
      "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (Zoe) /IRT 6 0 R "
      "/Contents (Thanks) /NM (r2) >>",
      "<< /Type /Annot /Subtype /Square /Rect [50 50 90 90] /T (adam) "
      "/Contents <FEFF00480069002000D64E2D> >>",
      "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /T (Bo) /IRT 5 0 R /State (Accepted) "
      "/StateModel (Review) /Contents (state reply) >>",
  });
}

// pdftotext's reading of the file, each run of spaces as one (it does not keep them).
std::string pdftotext(const std::string& bytes) {
  // The final "-" makes the tool write to standard output, which run_tool hands back.
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "s.pdf", bytes);
  const std::string out =
      folium_testing::run_tool({"pdftotext", "-q", (dir / "s.pdf").string(), "-"}).out;
  std::string text;
  // A space is dropped when the last character kept is also a space. Line breaks are left as they
  // are, so a searched phrase still has to stand on one line.
  for (char c : out)
    if (c != ' ' || text.empty() || text.back() != ' ') text.push_back(c);
  return text;
}

// The left edges pdftotext gives the words `word`, in reading order.
std::vector<double> word_lefts(const std::string& bytes, const std::string& word) {
  // With -bbox the tool writes each word as an element carrying its box, which shows the
  // indentation that plain text output may lose.
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "s.pdf", bytes);
  const std::string out =
      folium_testing::run_tool({"pdftotext", "-q", "-bbox", (dir / "s.pdf").string(), "-"}).out;
  std::vector<double> lefts;
  // Includes the end of the opening tag and the closing tag, so the word has to match whole and
  // not as part of a longer one.
  const std::string tail = "\">" + word + "</word>";
  for (auto at = out.find(tail); at != std::string::npos; at = out.find(tail, at + 1)) {
    // The nearest xMin before the match belongs to the same word. 6 is the length of `xMin="`, and
    // stod stops reading at the closing quote.
    const auto x = out.rfind("xMin=\"", at);
    lefts.push_back(std::stod(out.substr(x + 6)));
  }
  return lefts;
}

TEST(CommentSummarySession, MakesAPdfThatOutsideToolsRead) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("pdfinfo");
  Session s = test_session();
  const DocId id = open_ok(s, commented_pdf(), "report.pdf");
  // No layout is passed, so this goes the whole way to a real PDF.
  auto made = summarize_comments(*s.snapshot(id), CommentOrder::Page);
  ASSERT_TRUE(made.has_value()) << made.error().message();
  const std::string bytes = text_of(*made);
  EXPECT_EQ(qpdf_check(bytes), "");
  const std::string text = pdftotext(bytes);
  // The first line is a notice about the replaced characters. The last one shows both outcomes: Ö
  // is in Helvetica's encoding and is drawn, U+4E2D isn't and comes out as its code point.
  for (const char* line : {"Characters Helvetica can't draw are written as [U+XXXX] code points.",
                           "Summary of Comments on report.pdf", "Page: 1", "Number: 1",
                           "Author: Zoe (lead) \\ ET Subject: Sticky Note Date:",
                           "Check the totals", "Author: Bo Subject: Reply", "Done", "see p. 2",
                           "Author: Zoe Subject: Reply", "Thanks", "Page: 2",
                           "Author: adam Subject: Rectangle", "Hi \xC3\x96[U+4E2D]"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("state reply"), std::string::npos) << text;
  // The reply to the reply follows its parent's page and comes before the next page heading.
  EXPECT_LT(text.find("Check the totals"), text.find("Thanks"));
  EXPECT_LT(text.find("Thanks"), text.find("Page: 2"));
  // The layout keeps the text's indentation: a space of 11-point Helvetica is 3.058 points,
  // comments' lines start two spaces in and replies four spaces deeper per level.
  const auto authors = word_lefts(bytes, "Author:");
  // In reading order: Zoe's note, Bo's reply, Zoe's reply to that, and adam's square on page 2.
  ASSERT_EQ(authors.size(), 4u);
  // 72 points is the left margin. The expected edges are 78.116 for a comment, 84.232 for a reply
  // and 96.464 for a reply to a reply.
  EXPECT_NEAR(authors[0], 72 + 2 * 3.058, 0.1);
  EXPECT_NEAR(authors[1], 72 + 4 * 3.058, 0.1);
  EXPECT_NEAR(authors[2], 72 + 8 * 3.058, 0.1);
  EXPECT_NEAR(authors[3], 72 + 2 * 3.058, 0.1);
  // "see" opens the second line of Bo's reply, so this shows that further lines of a reply are
  // indented like its first.
  const auto see = word_lefts(bytes, "see");
  ASSERT_EQ(see.size(), 1u);
  EXPECT_NEAR(see[0], 72 + 4 * 3.058, 0.1);

  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "s.pdf", bytes);
  const std::string info = folium_testing::run_tool({"pdfinfo", (dir / "s.pdf").string()}).out;
  // pdfinfo prints the document's properties and not its page text, so the heading must also have
  // been stored as a property.
  EXPECT_NE(info.find("Summary of Comments on report.pdf"), std::string::npos) << info;
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;

  // In author order the page stands on each comment's line.
  auto by_author = summarize_comments(*s.snapshot(id), CommentOrder::Author);
  ASSERT_TRUE(by_author.has_value());
  const std::string sorted = pdftotext(text_of(*by_author));
  // Bytes decide again, so the capital Z comes before the small a.
  EXPECT_LT(sorted.find("Author: Zoe"), sorted.find("Author: adam")) << sorted;
  EXPECT_NE(sorted.find("Subject: Rectangle Page: 2"), std::string::npos) << sorted;
}

// The text a summary hands the document maker, which makes a blank page of it.
std::string summary_text(const Snapshot& doc) {
  // Declared outside the callback, which fills it by reference while summarize_comments runs.
  std::string given;
  const TextLayout layout = [&](const std::string& text, const TextPageSetup& page) -> LaidOutText {
    given = text;
    // A real blank page is returned so that the summary call succeeds; the test wants just the
    // text.
    return folium_create::blank(page.width, page.height, 1);
  };
  auto made = summarize_comments(doc, CommentOrder::Page, layout);
  EXPECT_TRUE(made.has_value()) << made.error().message();
  return given;
}

// A document whose comments are still being read (held back until the window lets them go)
// is summarised from the snapshot's own store at once: the summary lists what a whole open
// lists, and the document's reading is neither waited for nor let go.
TEST(CommentSummarySession, CommentsStillBeingReadComeFromTheSnapshotWithoutWaiting) {
  Session s = test_session();
  const std::string pdf = commented_pdf();
  // The yardstick: the same bytes opened in the ordinary way, under the same name because the name
  // appears in the heading.
  const std::string whole = summary_text(*s.snapshot(open_ok(s, pdf, "report.pdf")));
  ASSERT_NE(whole.find("Check the totals"), std::string::npos) << whole;

  // An hour is far longer than the test takes, so the held reading can't start by itself while the
  // checks run.
  auto start =
      std::make_shared<LaterStart>(std::chrono::steady_clock::now() + std::chrono::hours(1));
  PreparedOpen prepared = s.prepare_open("report.pdf", std::nullopt, std::nullopt);
  // Both settings have to be in place before run, which does the opening; adopt then puts the
  // result into the session and gives its id.
  prepared.reads_later = true;
  prepared.later_start = start;
  auto id = s.adopt(prepared.run(buffer_of(pdf)));
  ASSERT_TRUE(id) << id.error().message();
  // Without parts still pending, the comparison below would pass without showing anything.
  ASSERT_TRUE(s.get(*id)->later_parts.pending());
  const auto held = s.snapshot(*id);
  ASSERT_TRUE(held.has_value());
  EXPECT_TRUE(held->parts_pending);
  // Equal texts mean that the comments were found although the document hasn't listed them yet.
  EXPECT_EQ(summary_text(*held), whole);
  // Asked again after the summary: making it must neither finish the pending reading nor release
  // its start.
  EXPECT_TRUE(s.get(*id)->later_parts.pending());
  EXPECT_FALSE(start->released());
}

TEST(CommentSummarySession, ADocumentWithoutCommentsStillGivesASummary) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf(), "plain.pdf");
  auto made = summarize_comments(*s.snapshot(id), CommentOrder::Page);
  ASSERT_TRUE(made.has_value()) << made.error().message();
  EXPECT_EQ(qpdf_check(text_of(*made)), "");
  const std::string text = pdftotext(text_of(*made));
  // Even with nothing to list, the result is a valid PDF with the heading and a sentence saying
  // so.
  EXPECT_NE(text.find("Summary of Comments on plain.pdf"), std::string::npos) << text;
  EXPECT_NE(text.find("This document has no comments."), std::string::npos) << text;

  // No document has this id, so the failure comes from taking the snapshot, before a summary is
  // begun.
  auto gone = s.snapshot(DocId(999));
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().kind(), EditError::Kind::NoSuchDocument);
  EXPECT_EQ(gone.error().message(), "no such document");

  // Stands in for a layout that fails. The document itself is fine, as the first half of the test
  // shows, so the error can come from here alone.
  const TextLayout refusing = [](const std::string&, const TextPageSetup&) -> LaidOutText {
    return std::unexpected(folium_create::CreateError("invalid page size or count"));
  };
  auto refused = summarize_comments(*s.snapshot(id), CommentOrder::Page, refusing);
  ASSERT_FALSE(refused.has_value());
  // The layout's error is passed on under the Create kind and isn't swallowed or turned into an
  // empty file.
  EXPECT_EQ(refused.error().kind(), EditError::Kind::Create);
}

}  // namespace
}  // namespace folium_engine::test::summary
