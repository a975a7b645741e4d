// Attachments: the entries listed for file specifications, and reading their bytes
// back through qpdf with every failure as a message.

#include <gtest/gtest.h>

#include "inspect/attachment_read.hpp"
#include "folium/render/inspect/inspector.hpp"
#include "folium/testing/tools.hpp"
#include "structure_fixtures.hpp"

namespace {

using namespace structure_fixtures;
namespace in = folium_render::inspect;

// The text is 5027 bytes, and the long run of one letter makes its deflated form far shorter, so a
// stored length can't pass for a decoded one. The distinct ending shows up a result that was cut
// short.
const std::string REPORT = std::string(5000, 'r') + "end of the quarterly report";

// Object numbers link the cases: a name-tree key leads to a file specification, whose /EF /F leads
// to the stream. Pages 3 and 4 are page indices 0 and 1, and only page 3 gets /Annots. The tests
// depend on these numbers, so change them together.
std::string attachments_pdf() {
  auto b = with_pages({3, 4}, "/Names << /EmbeddedFiles 10 0 R >>");
  // The last element is a plain integer, so index 3 exists in the array but holds no annotation.
  b.obj(3, "<< /Type /Page /Parent 2 0 R /Annots [30 0 R 31 0 R 32 0 R 5] >>");
  // The root has both /Kids and /Names, and its keys are not sorted, so a lookup has to read both
  // lists without relying on order. The key "bad" maps to a number instead of a file
  // specification.
  b.obj(10,
        "<< /Kids [20 0 R] /Names [(report) 11 0 R (plain) 13 0 R (ext) 15 0 R "
        "(noef) 16 0 R (nostream) 17 0 R (bad) 5] >>");
  b.obj(20, "<< /Names [(bomb) 21 0 R (broken) 23 0 R] >>");
  // /F and /UF differ in case to show which one the listing picks, and the blanks around /Desc
  // show that it is trimmed.
  b.obj(11,
        "<< /Type /Filespec /F (REPORT.PDF) /UF (report.pdf) /EF << /F 12 0 R >> "
        "/Desc ( Quarterly ) >>");
  b.flate_stream(12, "/Type /EmbeddedFile", REPORT);
  b.obj(13, "<< /F (plain.txt) /EF << /F 14 0 R >> >>");
  // The declared /Size of 999 disagrees on purpose with the 23 bytes stored, which tells apart
  // code that uses the declaration from code that counts bytes.
  b.stream(14, "/Params << /Size 999 >>", "stored bytes, no filter");
  b.obj(15, "<< /F (external.pdf) >>");
  b.obj(16, "<< /F (x) /EF << >> >>");
  b.obj(17, "<< /F (y) /EF << /F 19 0 R >> >>");
  b.obj(19, "<< /NotAStream true >>");
  b.obj(21, "<< /F (bomb.bin) /EF << /F 22 0 R >> >>");
  // 4 MiB of zeros deflate to a small fraction of that, so only a check on the decoded output can
  // stop this stream.
  b.flate_stream(22, "", std::string(4 << 20, '\0'));
  b.obj(23, "<< /F (broken.bin) /EF << /F 24 0 R >> >>");
  b.stream(24, "/Filter /FlateDecode", "this is not deflate data at all");
  b.obj(30, "<< /Type /Annot /Subtype /FileAttachment /FS 11 0 R /Contents (note) >>");
  b.obj(31, "<< /Type /Annot /Subtype /FileAttachment /FS 33 0 R >>");
  b.obj(32, "<< /Type /Annot /Subtype /Text >>");
  // This specification has no /F or /UF of its own and shares stream 14 with plain.txt.
  b.obj(33, "<< /EF << /F 14 0 R >> >>");
  return b.bytes();
}

in::AttachmentSource named(std::string key) {
  return {in::AttachmentSource::Named{std::move(key)}};
}
// Both numbers count from zero: the page's place in the document, then the element's place in that
// page's /Annots.
in::AttachmentSource annot(std::size_t page, std::size_t index) {
  return {in::AttachmentSource::Annotation{page, index}};
}

// The entry as the listing makes it, over either source.
in::Attachment listed(const st::Structure& s, const std::string& proposed, std::uint32_t spec,
                      in::AttachmentSource source) {
  in::Inspector inspector(s);
  // The specification goes in as an unresolved reference, and independently of the source. Callers
  // must pass a pair that belongs together, since the source is what later leads back to the
  // bytes.
  return inspector.attachment(proposed, st::Object(st::ObjId{spec, 0}), std::move(source));
}

TEST(InspectAttachments, EntriesNameTheirFilesAndSizes) {
  auto pdf = attachments_pdf();
  // The expected size is computed by deflating the same text, so no compressed length is fixed
  // here that would change with the encoder.
  auto compressed = folium_cos::object::Stream::flate({}, REPORT).data.size();
  for (auto& [side, s] : both(pdf)) {
    auto report = listed(*s, "report", 11, named("report"));
    EXPECT_EQ(report.name, "report.pdf") << side;  // /UF before /F
    EXPECT_EQ(report.description, "Quarterly") << side;
    EXPECT_EQ(report.size, compressed) << side;  // no /Params /Size: the stored length
    auto plain = listed(*s, "plain", 13, named("plain"));
    EXPECT_EQ(plain.name, "plain.txt") << side;
    // The declared size is reported as it stands, although the stream holds 23 bytes.
    EXPECT_EQ(plain.size, 999u) << side;
    auto ext = listed(*s, "ext", 15, named("ext"));
    EXPECT_EQ(ext.size, std::nullopt) << side;
    // An annotation's file without a name keeps the proposed one.
    auto unnamed = listed(*s, "attachment", 33, annot(0, 1));
    EXPECT_EQ(unnamed.name, "attachment") << side;
    EXPECT_EQ(unnamed.source, annot(0, 1)) << side;
    in::Inspector inspector(*s);
    // A number in place of a file specification still gives an entry, with the proposed name and
    // no size.
    auto not_spec = inspector.attachment("odd", st::Object(5), named("odd"));
    EXPECT_EQ(not_spec.name, "odd");
    EXPECT_EQ(not_spec.size, std::nullopt);
  }
}

TEST(InspectAttachments, DataRoundTripsAndQpdfAgrees) {
  auto pdf = attachments_pdf();
  auto s = lazy(pdf);
  auto bytes = buffer(pdf);
  auto report = in::attachment_data(bytes, std::nullopt, listed(*s, "report", 11, named("report")));
  ASSERT_TRUE(report.has_value()) << report.error().message();
  EXPECT_EQ(std::string(report->begin(), report->end()), REPORT);
  // The same file reached through the annotation on the first page.
  auto via_annot = in::attachment_data(bytes, std::nullopt, listed(*s, "note", 11, annot(0, 0)));
  ASSERT_TRUE(via_annot.has_value()) << via_annot.error().message();
  EXPECT_EQ(*via_annot, *report);
  // Without /Filter the stored bytes come back unchanged.
  auto plain = in::attachment_data(bytes, std::nullopt, listed(*s, "plain", 13, named("plain")));
  ASSERT_TRUE(plain.has_value()) << plain.error().message();
  EXPECT_EQ(std::string(plain->begin(), plain->end()), "stored bytes, no filter");

  // qpdf's own attachment tool reads the same bytes from a well-formed tree.
  FOLIUM_REQUIRE_TOOL("qpdf");
  // Here the tree is a single flat node written directly in the catalog, without the odd entries
  // of the shared fixture.
  auto b = with_pages({3}, "/Names << /EmbeddedFiles << /Names [(report) 11 0 R] >> >>");
  b.obj(11, "<< /Type /Filespec /F (report.pdf) /UF (report.pdf) /EF << /F 12 0 R >> >>");
  b.flate_stream(12, "/Type /EmbeddedFile", REPORT);
  auto single = b.bytes();
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "a.pdf", single);
  // The option takes the name-tree key "report", not the file name "report.pdf".
  auto judged =
      folium_testing::run_tool({"qpdf", "--show-attachment=report", (dir / "a.pdf").string()});
  ASSERT_EQ(judged.exit_code, 0) << judged.err;
  auto ours = in::attachment_data(buffer(single), std::nullopt,
                                  listed(*lazy(single), "report", 11, named("report")));
  ASSERT_TRUE(ours.has_value()) << ours.error().message();
  EXPECT_EQ(std::string(ours->begin(), ours->end()), judged.out);
}

TEST(InspectAttachments, FailuresAreMessages) {
  auto pdf = attachments_pdf();
  auto s = lazy(pdf);
  auto bytes = buffer(pdf);
  struct Case {
    in::Attachment entry;
    std::string message;
  };
  // Entries are built by hand so that they can disagree with the PDF. Where a specification is
  // reached, the name must match what the listing gives, or the mismatch would hide the failure
  // under test.
  auto entry = [](std::string name, std::optional<std::uint64_t> size, in::AttachmentSource src) {
    return in::Attachment{size, std::move(name), std::nullopt, std::move(src)};
  };
  // The annotation cases count against two pages and four /Annots elements: page 5 and index 9 are
  // out of range, index 3 is the integer, index 2 is a text annotation without /FS, and page index
  // 1 has no /Annots. The last two cases change the name alone and then the size alone, so both
  // are shown to be compared.
  const Case cases[] = {
      {entry("gone", {}, named("gone")), "attachment not found"},
      {entry("external.pdf", {}, named("ext")), "the file is not embedded (external reference)"},
      {entry("x", {}, named("noef")), "no embedded stream"},
      {entry("y", {}, named("nostream")),
       "object has wrong type; expected type Stream but found type Dictionary"},
      {entry("bad", {}, named("bad")), "bad file specification"},
      {entry("x", {}, annot(5, 0)), "page not found"},
      {entry("x", {}, annot(0, 9)), "annotation not found"},
      {entry("x", {}, annot(0, 3)), "annotation not found"},
      {entry("attachment", {}, annot(0, 2)), "annotation has no file"},
      {entry("x", {}, annot(1, 0)), "missing required dictionary key \"Annots\""},
      // The entry no longer matches the file at its place.
      {entry("other.pdf", listed(*s, "report", 11, named("report")).size, named("report")),
       "attachment not found"},
      {entry("report.pdf", 3, named("report")), "attachment not found"},
  };
  for (const auto& c : cases) {
    auto r = in::attachment_data(bytes, std::nullopt, c.entry);
    ASSERT_FALSE(r.has_value()) << c.message;
    EXPECT_EQ(r.error().message(), c.message);
  }
  // A file that does not parse gives qpdf's own message.
  auto junk =
      in::attachment_data(buffer("not a pdf at all"), std::nullopt, entry("x", {}, named("x")));
  ASSERT_FALSE(junk.has_value());
  // The wording belongs to qpdf, so the test only asks that there is some.
  EXPECT_FALSE(junk.error().message().empty());
  // Catalogs without the tree.
  const std::pair<const char*, const char*> trees[] = {
      {"", "no /Names"},
      {"/Names 7", "no /Names"},
      {"/Names << >>", "no /EmbeddedFiles"},
      {"/Names << /EmbeddedFiles [1 2] >>", "no /EmbeddedFiles"},
  };
  // A value of the wrong type reads like a missing one: /Names 7 gives the same message as no
  // /Names.
  for (const auto& [extra, message] : trees) {
    auto r = in::attachment_data(buffer(with_pages({3}, extra).bytes()), std::nullopt,
                                 entry("x", {}, named("x")));
    ASSERT_FALSE(r.has_value()) << extra;
    EXPECT_EQ(r.error().message(), message) << extra;
  }
}

TEST(InspectAttachments, DecodingStopsAtItsLimit) {
  auto pdf = attachments_pdf();
  auto s = lazy(pdf);
  auto bomb = listed(*s, "bomb", 21, named("bomb"));
  // The limit is 1048576 bytes against 4194304 decoded ones.
  auto small = folium_render::inspect::detail::attachment_data_within(buffer(pdf), std::nullopt,
                                                                      bomb, 1 << 20);
  ASSERT_FALSE(small.has_value());
  EXPECT_EQ(small.error().message(), "decoded stream data exceeds the limit of 1048576 bytes");
  // The kind lets a caller tell a reached limit from damaged data without comparing message texts.
  EXPECT_EQ(small.error().kind, folium_render::structure::StructError::Kind::DecodeLimit);
  // Exactly at the limit is still fine.
  auto exact = folium_render::inspect::detail::attachment_data_within(buffer(pdf), std::nullopt,
                                                                      bomb, 4 << 20);
  ASSERT_TRUE(exact.has_value()) << exact.error().message();
  EXPECT_EQ(exact->size(), std::size_t{4} << 20);
  // A file stored without a filter is held to the limit as well.
  auto plain = listed(*s, "plain", 13, named("plain"));
  auto stored = in::attachment_data(buffer(pdf), std::nullopt, plain, 8);
  ASSERT_FALSE(stored.has_value());
  EXPECT_EQ(stored.error().message(), "decoded stream data exceeds the limit of 8 bytes");
  EXPECT_EQ(stored.error().kind, folium_render::structure::StructError::Kind::DecodeLimit);
  // 23 is the exact stored length. The declared 999 would be over this limit, so success shows
  // that the actual bytes are what counts.
  auto fits = in::attachment_data(buffer(pdf), std::nullopt, plain, 23);
  ASSERT_TRUE(fits.has_value()) << fits.error().message();
  EXPECT_EQ(std::string(fits->begin(), fits->end()), "stored bytes, no filter");
  // qpdf's decoding error is handed on.
  auto broken =
      in::attachment_data(buffer(pdf), std::nullopt, listed(*s, "broken", 23, named("broken")));
  ASSERT_FALSE(broken.has_value());
  EXPECT_FALSE(broken.error().message().empty());
}

}  // namespace
