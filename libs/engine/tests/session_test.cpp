// The session as a whole: identifiers, closing, recovery snapshots, warning lists, the
// render worker rule and blank documents.

#include <cmath>
#include <limits>

#include "folium/engine/open_warning.hpp"
#include "helpers.hpp"
#include "folium/engine/creating.hpp"

namespace folium_engine::test {
namespace {

TEST(SessionIds, GivenOutInOrderAndNeverReused) {
  Session s = test_session();
  EXPECT_TRUE(s.documents().empty());
  // An unknown identifier gives a null pointer, so callers can test for it.
  EXPECT_EQ(s.get(DocId(1)), nullptr);
  const DocId a = open_ok(s, simple_pdf(), "a.pdf");
  const DocId b = open_ok(s, simple_pdf(), "b.pdf");
  EXPECT_EQ(a, DocId(1));
  EXPECT_EQ(b, DocId(2));
  s.close(a);
  // The number of the closed document is not given out again: after 1 and 2 the next is 3, even
  // with 1 free. An identifier kept by a caller therefore can't come to mean another document.
  EXPECT_EQ(open_ok(s, simple_pdf(), "c.pdf"), DocId(3));
  EXPECT_EQ(DocId(7).debug(), "DocId(7)");
  // With `true` the text is spread over several lines, with an indented value and a trailing
  // comma.
  EXPECT_EQ(DocId(7).debug(true), "DocId(\n    7,\n)");
}

TEST(SessionIds, CloseKeepsOrderAndIgnoresUnknown) {
  Session s = test_session();
  const DocId a = open_ok(s, simple_pdf(), "a.pdf");
  const DocId b = open_ok(s, simple_pdf(), "b.pdf");
  const DocId c = open_ok(s, simple_pdf(), "c.pdf");
  // Closing an unknown identifier changes nothing and raises no error; all three documents are
  // still there.
  s.close(DocId(99));
  ASSERT_EQ(s.documents().size(), 3u);
  s.close(b);
  ASSERT_EQ(s.documents().size(), 2u);
  EXPECT_EQ(s.documents()[0].id, a);
  EXPECT_EQ(s.documents()[1].id, c);
  EXPECT_EQ(s.get(b), nullptr);
}

// What a screen holds of a document (its address, a reference to its name) stays valid
// while others open and close around it; the iteration keeps the opening order.
TEST(SessionIds, ADocumentKeepsItsPlaceWhileOthersOpenAndClose) {
  Session s = test_session();
  const DocId a = open_ok(s, simple_pdf(), "a.pdf");
  const DocId b = open_ok(s, simple_pdf(2), "b.pdf");
  const Document* held = s.get(a);
  // A reference into the document, not a copy: it stays readable only if the object itself is
  // neither moved nor destroyed.
  const std::string& name = held->name;
  Document* other = s.get_mut(b);
  std::vector<DocId> opened{a, b};
  // Forty more documents are enough to make a plain growing array move its elements, which would
  // break the pointers held above.
  for (int i = 0; i < 40; ++i) opened.push_back(open_ok(s, simple_pdf(), "more.pdf"));
  s.close(opened[5]);
  // The expected order loses the same entry as the session: 42 documents opened, 41 left.
  opened.erase(opened.begin() + 5);
  EXPECT_EQ(s.get(a), held);
  EXPECT_EQ(s.get_mut(b), other);
  EXPECT_EQ(name, "a.pdf");
  EXPECT_EQ(other->info.pages.size(), 2u);
  std::vector<DocId> order;
  for (const Document& doc : s.documents()) order.push_back(doc.id);
  EXPECT_EQ(order, opened);
  // Closing the held document leaves every other one where it was.
  s.close(a);
  EXPECT_EQ(s.get(a), nullptr);
  EXPECT_EQ(s.get_mut(b), other);
  // `opened` still lists the document just closed, hence the one less: 40 of 41.
  EXPECT_EQ(s.documents().size(), opened.size() - 1);
}

TEST(SessionSnapshots, ChangedDocumentsOnceAndRecoveredSkipped) {
  Session s = test_session();
  const DocId a = open_ok(s, simple_pdf(), "a.pdf");
  const DocId b = open_ok(s, simple_pdf(), "b.pdf");
  EXPECT_TRUE(s.autosave_snapshots().empty());  // nothing modified
  Document* doc = s.get_mut(a);
  // Both marks of a change are set by hand, the flag and the raised generation, because no edit is
  // applied here.
  doc->modified = true;
  doc->generation += 1;
  auto first = s.autosave_snapshots();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].id, a);
  EXPECT_EQ(first[0].name, "a.pdf");
  EXPECT_EQ(first[0].bytes, doc->bytes);  // shared, not copied
  EXPECT_FALSE(first[0].encrypted);
  // Nothing has changed since the first call, so the same state is not handed out twice.
  EXPECT_TRUE(s.autosave_snapshots().empty());

  // A recovered document counts as modified and takes the given path, yet it yields no snapshot
  // until it changes again.
  s.mark_recovered(b, std::string("/home/x/b.pdf"));
  const Document* rb = s.get(b);
  EXPECT_TRUE(rb->modified);
  EXPECT_EQ(rb->path, std::optional<std::string>("/home/x/b.pdf"));
  EXPECT_EQ(rb->generation, 1u);
  EXPECT_TRUE(s.autosave_snapshots().empty());
  s.mark_recovered(DocId(42), std::string("/nowhere"));  // unknown: nothing
}

TEST(SessionWarnings, FirstFiftyDistinctWin) {
  using folium_render::inspect::DocWarning;
  const auto page = [](std::uint64_t n) { return DocWarning::labels_range_twice(n); };
  const auto passed = [](std::string text) { return OpenWarning::passed(std::move(text)).warning(); };
  std::vector<DocWarning> list;
  std::vector<DocWarning> sixty;
  for (std::uint64_t i = 0; i < 60; ++i) sixty.push_back(page(i));
  // Of 60 different warnings the first 50 stay, numbers 0 to 49, and the later ones are dropped.
  note_warnings(list, sixty);
  ASSERT_EQ(list.size(), 50u);
  EXPECT_EQ(list.front(), page(0));
  EXPECT_EQ(list.back(), page(49));
  note_warnings(list, {page(3)});
  EXPECT_EQ(list.size(), 50u);
  std::vector<DocWarning> few;
  // The second "a" is left out and the others keep the order in which they came.
  note_warnings(few, {passed("a"), passed("b"), passed("a"), page(1)});
  EXPECT_EQ(few, (std::vector<DocWarning>{passed("a"), passed("b"), page(1)}));
}

TEST(SessionWorkers, CountRule) {
  // The values fit one worker fewer than there are processors, held between 1 and 7: 4 gives 3, 1
  // still gives 1, and 9 and 16 both give 7. A count of 0, which the standard library reports when
  // it can't tell, gives 3.
  const std::pair<unsigned, std::size_t> cases[] = {{0, 3},  {1, 1}, {2, 1}, {4, 3},
                                                    {16, 7}, {8, 7}, {9, 7}};
  for (auto [n, want] : cases) EXPECT_EQ(render_workers(n), want) << n;
}

TEST(SessionWorkers, PoolsFollowTheProcessorHook) {
  Session s = test_session();
  // The hook must be set before the document is opened, because opening it already creates its
  // pool.
  s.faults.processors = [] { return 1u; };
  const DocId id = open_ok(s, simple_pdf());
  Document* doc = s.get_mut(id);
  EXPECT_LE(doc->pool.threads(), 1u);
  EXPECT_FALSE(doc->pool.is_inline());
  // Releasing leaves the pool inline with no threads, and show_released gives the document workers
  // again; the two calls belong together.
  Steps::release_working(s, *doc);
  EXPECT_TRUE(doc->pool.is_inline());
  EXPECT_EQ(doc->pool.threads(), 0u);
  Steps::show_released(s, *doc);
  EXPECT_FALSE(doc->pool.is_inline());
}

TEST(SessionKeys, AdoptCopiesTheOpenPassword) {
  Session s = test_session();
  Document* doc = s.get_mut(open_ok(s, simple_pdf()));
  // The keys go into the editor alone, so the password found in the document and in its renderer
  // afterwards must come from adopt_keys. The open password is the one taken, not the owner's.
  doc->editor->keys = Keys{std::string("user"), std::string("owner")};
  detail::adopt_keys(*doc);
  EXPECT_EQ(doc->password, std::optional<std::string>("user"));
  ASSERT_TRUE(doc->render.password);
  EXPECT_EQ(*doc->render.password, "user");
}

TEST(SessionBlank, SizeAndCountLimits) {
  Session s = test_session();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double w, h;
    std::uint32_t n;
  };
  // Each case breaks one limit: a side below 3 or above 14400, a side that is infinite or not a
  // number, or a page count of 0 or above 10000. NaN needs its own case because comparisons such
  // as `w < 3` and `w > 14400` are both false for it.
  const Case bad[] = {{2, 100, 1},   {14401, 100, 1},  {100, inf, 1}, {std::nan(""), 100, 1},
                      {100, 100, 0}, {100, 100, 10001}};
  for (const auto& c : bad) {
    auto r = create_blank(s.new_files(), c.w, c.h, c.n);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "invalid page size or count");
  }
  // The limits themselves are allowed: a width of 3, a height of 14400 and 10000 pages.
  auto ok = create_blank(s.new_files(), 3, 14400, 10000);
  ASSERT_TRUE(ok.has_value()) << ok.error().message();
  // Asked for this late so that the limits above are checked even where qpdf is not installed.
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto small = create_blank(s.new_files(), 595, 842, 2);
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(qpdf_check(text_of(*small)), "");
  auto reopened = s.open("blank.pdf", std::nullopt, *small, std::nullopt);
  ASSERT_TRUE(reopened.has_value());
  EXPECT_EQ(s.get(*reopened)->info.pages.size(), 2u);
}

TEST(SessionBlank, TheStandardSeamMakesTheLetterPage) {
  Session s;  // the real creation library
  auto r = create_blank(s.new_files(), 612, 792, 1);
  ASSERT_TRUE(r.has_value()) << r.error().message();
  FOLIUM_REQUIRE_TOOL("qpdf");
  EXPECT_EQ(qpdf_check(text_of(*r)), "");
}

TEST(SessionConvert, TextImagesAndPdfs) {
  Session s;
  const auto buffer = [](std::string_view text) {
    return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  // The name has two dots, and the last ending decides the kind.
  auto text = convert_to_pdf(s.new_files(), "report.final.txt", buffer("Quarterly numbers\n"));
  ASSERT_TRUE(text.has_value()) << text.error().message();
  EXPECT_EQ(text->kind, folium_create::SourceKind::Text);
  auto opened = s.open("report.final.pdf", std::nullopt, text->bytes, std::nullopt);
  ASSERT_TRUE(opened.has_value());
  const auto* doc = s.get(*opened);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->info.pages.size(), 1u);

  // The content is plain text, but the name has no ending to go by, so the file is refused.
  auto readme = convert_to_pdf(s.new_files(), "README", buffer("plain words"));
  ASSERT_FALSE(readme.has_value());
  EXPECT_EQ(readme.error().message(),
            "couldn't use README: this file type can't be converted; use a PDF, an image or a .txt file");

  const auto pdf = buffer(simple_pdf());
  auto same = convert_to_pdf(s.new_files(), "a.pdf", pdf);
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->kind, folium_create::SourceKind::Pdf);
  // A PDF is passed through: the result holds the very same buffer, not a converted or copied one.
  EXPECT_EQ(same->bytes.get(), pdf.get());

  // The name and the header both say PDF, so the error must be about the damage and not about an
  // unsupported file type.
  auto damaged =
      convert_to_pdf(s.new_files(), "broken.pdf", buffer("%PDF-1.7\nnothing here at all"));
  ASSERT_FALSE(damaged.has_value());
  EXPECT_EQ(damaged.error().message().find("this file type"), std::string::npos);

  // The list of images is empty as well, but the message is about the resolution, which is just
  // above the limit of 1200.
  auto dpi = create_from_images(s.new_files(), {}, 1201.0);
  ASSERT_FALSE(dpi.has_value());
  EXPECT_EQ(dpi.error().message().find("image DPI must be finite and between 1 and 1200") !=
                std::string::npos,
            true)
      << dpi.error().message();
}

TEST(SessionGuard, FaultsBecomeMessages) {
  // guard turns an exception into an error value: a standard exception passes on its own text, and
  // anything else thrown, such as an int, becomes "unknown error". A normal return comes through
  // as the value.
  auto thrown = guard([]() -> int { throw std::runtime_error("boom"); });
  ASSERT_FALSE(thrown.has_value());
  EXPECT_EQ(thrown.error().message(), "boom");
  auto other = guard([]() -> int { throw 5; });
  EXPECT_EQ(other.error().message(), "unknown error");
  EXPECT_EQ(guard([] { return 3; }).value(), 3);
}

TEST(SessionUndrawn, SentencesQuoteAndEscape) {
  // Widgets marked as holding a character their font could not draw.
  auto store = Store::open(buffer_of(
      fields_pdf({{"Name", "/FLUndrawn <FEFF4E2D>"}, {"Say \"hi\"", "/FLUndrawn (\\n)"}}, 2)));
  ASSERT_TRUE(store);
  const auto out = undrawn_field_warnings(*store);
  // One warning for each marked widget, in the order of the fields.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].field(), "Name");
  // The mark is a UTF-16 string: FEFF is the byte order mark and 4E2D the character itself.
  EXPECT_EQ(out[0].character(), U'\u4E2D');
  EXPECT_EQ(out[0].message(),
            "form field \"Name\" holds \"\u4E2D\" (U+4E2D), which its font can't draw: it shows ? "
            "in its place");
  // The quotes in the field's name get a backslash, and the line break is written as \n so that
  // the sentence stays on one line. The PDF string (\n) stands for that single character, U+000A.
  EXPECT_EQ(out[1].message(),
            "form field \"Say \\\"hi\\\"\" holds \"\\n\" (U+000A), which its font can't draw: it "
            "shows ? in its place");
  // An apostrophe is escaped as the character, not in the name; a character past the
  // basic plane keeps all its digits.
  EXPECT_EQ(UndrawnField("it's", U'\'').message(),
            "form field \"it's\" holds \"\\'\" (U+0027), which its font can't draw: it shows ? "
            "in its place");
  EXPECT_EQ(UndrawnField("x", U'\U0001F600').message(),
            "form field \"x\" holds \"\U0001F600\" (U+1F600), which its font can't draw: it "
            "shows ? in its place");
}

}  // namespace
}  // namespace folium_engine::test
