// Applying redaction marks through the session: the document's bytes afterwards (which the
// recovery copy and the next save take) hold nothing of what was removed, in any object.

#include "helpers.hpp"

#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/testing/text_count.hpp"

namespace folium_engine::test {
namespace {

using folium_testing::occurrences;

// One page showing "Topsecretword" under a red mark with overlay text, and "Visible" beside.
std::string marked_pdf() {
  // The first text starts at (72, 700), inside the mark's rectangle of x 60 to 200 and y 690 to
  // 720. The second sits at y 400, well outside it, so it has to survive the redaction.
  const std::string content =
      "BT /F1 12 Tf 72 700 Td (Topsecretword) Tj ET\nBT /F1 12 Tf 72 400 Td (Visible) Tj ET";
  // Objects are numbered from 1 by their place in this list, and references such as "6 0 R" rely
  // on that. An entry put in the middle shifts every later number.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> /Annots [6 0 R] >>",
      folium_testing::stream_object(content),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Annot /Subtype /Redact /Rect [60 690 200 720] /IC [1 0 0] /OverlayText (b6) >>",
  });
}

// Every object of `bytes`, streams decoded, as one text.
std::string every_object(const Buffer& bytes) {
  auto doc = folium_cos::document::Document::open(bytes);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value. The failure is recorded here, before the empty text reaches the callers.
  EXPECT_TRUE(doc);
  if (!doc) return {};
  std::string out;
  // A trailer's Size is one more than the highest object number, and object 0 heads the free list,
  // so the loop runs from 1 to Size - 1.
  const auto size = doc->trailer.integer("Size").value_or(0);
  for (std::int64_t n = 1; n < size; ++n) {
    const auto object = doc->get(static_cast<std::uint32_t>(n));
    if (const auto* s = object->as_stream()) {
      // Page text may be stored compressed, where a plain search would miss it, so the decoded
      // bytes are added, up to a limit of 16,777,216. A stream that yields none adds just its
      // serialized form below.
      if (auto decoded = s->decoded_within(1 << 24))
        out.append(decoded->begin(), decoded->end());
    }
    // The serialized form brings in what lies outside stream data, such as titles, scripts and
    // annotation dictionaries.
    folium_cos::writer::Out text;
    folium_cos::writer::serialize(*object, text);
    out.append(text.begin(), text.end());
  }
  return out;
}

TEST(RedactSession, BytesAfterApplyAreOneRevisionWithoutTheRemovedWord) {
  Session s = test_session();
  const DocId id = open_ok(s, marked_pdf(), "m.pdf");
  // Without a mark found on opening, the later check for zero marks would prove nothing.
  ASSERT_EQ(s.get(id)->redaction_marks(), 1u);
  ASSERT_TRUE(s.apply(id, Edit::ApplyRedactions{}));
  EXPECT_EQ(s.get(id)->redaction_marks(), 0u);

  const auto snapshots = s.autosave_snapshots();
  ASSERT_EQ(snapshots.size(), 1u);
  const std::string recovery = text_of(snapshots[0].bytes);
  // Each revision of a PDF ends with its own startxref. A second one would mean an update appended
  // to the old bytes, which would still hold the removed word.
  EXPECT_EQ(occurrences(recovery, "startxref"), 1u);
  const std::string objects = every_object(snapshots[0].bytes);
  EXPECT_EQ(objects.find("Topsecretword"), std::string::npos);
  EXPECT_EQ(objects.find("/Redact "), std::string::npos);
  // Finding the word that stays shows that the search does reach page text, which gives the two
  // absence checks above their meaning.
  EXPECT_NE(objects.find("Visible"), std::string::npos);

  const auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(occurrences(text_of(*saved), "startxref"), 1u);
  EXPECT_EQ(every_object(*saved).find("Topsecretword"), std::string::npos);
  if (folium_testing::have_tool("qpdf")) {
    EXPECT_EQ(qpdf_check(text_of(*saved)), "");
  }

  // Undo brings the marked page back, in memory.
  ASSERT_TRUE(s.undo(id));
  // The mark count returning to 1 also shows that saving in between did not drop the undo step.
  EXPECT_EQ(s.get(id)->redaction_marks(), 1u);
}

// A file with an information dictionary, a script run on opening, an outline and text drawn
// invisibly beside "Visible".
std::string hidden_pdf() {
  // "3 Tr" selects the text rendering mode that neither fills nor strokes. "0 -40 Td" then moves
  // down from y 700 to 660, so the two words do not overlap.
  const std::string content =
      "BT /F1 12 Tf 72 700 Td (Visible) Tj 3 Tr 0 -40 Td (Inkless) Tj ET";
  // The information dictionary is the eighth object and no other object refers to it. The last
  // argument makes the trailer point to it.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R /OpenAction << /S /JavaScript /JS (app.alert\\('Scripted'\\)) >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
       "/Resources << /Font << /F1 5 0 R >> >> >>",
       folium_testing::stream_object(content),
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
       "<< /First 7 0 R /Last 7 0 R /Count 1 >>",
       "<< /Title (Chaptermark) /Parent 6 0 R >>",
       "<< /Title (Titleword) /Author (Authorname) >>"},
      1, "/Info 8 0 R");
}

TEST(RedactSession, RemovingAndSanitizingLeaveOneRevisionWithoutWhatWent) {
  using folium_redact::sanitize::Hidden;
  struct Row {
    const char* what;
    Edit edit;
    std::vector<const char*> gone;
    std::vector<const char*> kept;
  } rows[] = {
      {"some kinds", Edit::RemoveHidden{{Hidden::Metadata, Hidden::HiddenText}}, {"Titleword", "Authorname", "Inkless"},
       {"Chaptermark", "Scripted", "Visible"}},
      {"sanitizing", Edit::Sanitize{}, {"Titleword", "Authorname", "Inkless", "Chaptermark", "Scripted"}, {"Visible"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Session s = test_session();
    const DocId id = open_ok(s, hidden_pdf(), "h.pdf");
    const auto before = s.get(id)->hidden_info();
    // The scan gives one entry per kind, found or not, and the kind's numeric value is its index.
    // A new kind changes this 9 here and in the saved copy test.
    ASSERT_EQ(before.size(), 9u);
    // Two entries, Title and Author.
    EXPECT_EQ(before[static_cast<std::size_t>(Hidden::Metadata)].count, 2u);
    // Hidden text is counted in characters: "Inkless" has 7.
    EXPECT_EQ(before[static_cast<std::size_t>(Hidden::HiddenText)].count, 7u);
    EXPECT_EQ(before[static_cast<std::size_t>(Hidden::Bookmarks)].count, 1u);
    EXPECT_EQ(before[static_cast<std::size_t>(Hidden::Actions)].count, 1u);
    ASSERT_TRUE(s.apply(id, row.edit));
    // The recovery copy and the saved copy must both pass. The braced list holds its own copies of
    // the two buffers, so they outlive the temporary snapshot list.
    for (const auto& bytes : {s.autosave_snapshots().at(0).bytes, *s.save_bytes(id)}) {
      EXPECT_EQ(occurrences(text_of(bytes), "startxref"), 1u);
      const std::string objects = every_object(bytes);
      for (const char* word : row.gone) EXPECT_EQ(objects.find(word), std::string::npos) << word;
      for (const char* word : row.kept) EXPECT_NE(objects.find(word), std::string::npos) << word;
      if (folium_testing::have_tool("qpdf")) {
        EXPECT_EQ(qpdf_check(text_of(bytes)), "");
      }
    }
    // Undo is one step that brings everything back.
    ASSERT_TRUE(s.undo(id));
    // Compares the findings of all nine kinds, not just the four counted above.
    EXPECT_EQ(s.get(id)->hidden_info(), before);
  }
}

TEST(RedactSession, RemovingWhatIsNotThereSaysSoInItsOwnWords) {
  Session s = test_session();
  const DocId id = open_ok(s, marked_pdf(), "m.pdf");
  // This document has no outline, so the chosen kind matches nothing and the edit is refused.
  const auto refused = s.apply(id, Edit::RemoveHidden{{folium_redact::sanitize::Hidden::Bookmarks}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "this document has none of the chosen hidden information");
  // Sanitizing a document with nothing hidden still succeeds.
  EXPECT_TRUE(s.apply(id, Edit::Sanitize{}));
}

// The program's own scan of a sanitized, saved copy finds nothing of any kind: the save's
// modification date brings back no information dictionary.
TEST(RedactSession, ASanitizedSavedCopyScansClean) {
  using folium_redact::sanitize::Hidden;
  const struct Row {
    const char* what;
    Edit edit;
  } rows[] = {
      {"sanitizing", Edit::Sanitize{}},
      {"removing the metadata", Edit::RemoveHidden{{Hidden::Metadata}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Session s = test_session();
    // A fixed time gives the save a date to stamp, the very thing that could create an information
    // dictionary again.
    s.clock = [] { return std::int64_t{1709649000}; };
    const DocId id = open_ok(s, hidden_pdf(), "h.pdf");
    ASSERT_TRUE(s.apply(id, row.edit));
    const auto saved = s.save_bytes(id);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(Store::open(*saved)->trailer.get("Info"), nullptr);

    // A second session knows nothing of the first, so the scan rests on the saved bytes alone.
    Session again = test_session();
    const DocId back = open_ok(again, text_of(*saved), "saved.pdf");
    const auto scan = again.get(back)->hidden_info();
    ASSERT_EQ(scan.size(), 9u);
    EXPECT_EQ(scan[static_cast<std::size_t>(Hidden::Metadata)].count, 0u);
    // Removing just the metadata leaves the bookmark, the script and the invisible text, so zero
    // for every kind is required of the sanitized row alone.
    if (row.edit == Edit(Edit::Sanitize{})) {
      for (const auto& finding : scan)
        EXPECT_EQ(finding.count, 0u) << static_cast<int>(finding.kind);
    }
  }
}

// A document whose information stays keeps having its date stamped.
TEST(RedactSession, ADocumentKeepingItsInformationIsStillDated) {
  Session s = test_session();
  s.clock = [] { return std::int64_t{1709649000}; };
  const DocId id = open_ok(s, hidden_pdf(), "h.pdf");
  // Taking out bookmarks leaves the information dictionary in place, so the save still has
  // somewhere to write the date.
  ASSERT_TRUE(s.apply(id, Edit::RemoveHidden{{folium_redact::sanitize::Hidden::Bookmarks}}));
  const auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved);
  auto store = Store::open(*saved);
  ASSERT_TRUE(store);
  const auto info = store->dict(*store->trailer.get("Info"));
  ASSERT_TRUE(info && info->get("ModDate"));
  // 1709649000 seconds after the start of 1970 is 14:30:00 UTC on 5 March 2024.
  EXPECT_EQ(store->resolve(*info->get("ModDate"))->as_string()->to_text(), "D:20240305143000Z");
}

// A fax picture under part of a mark cannot be decoded: it goes whole, and the document
// tells so after the edit that applied the mark, and no longer after the next edit.
TEST(RedactSession, APictureRemovedWholeIsToldAfterApplying) {
  // Length 4 counts the four escaped bytes between the line breaks. The "\n" after the last one
  // also ends its hex escape, which would otherwise take in the "e" of "endstream".
  const std::string fax =
      "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
      "/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 64 /Rows 64 >> "
      "/Length 4 >>\nstream\n\x26\xA0\x01\x10\nendstream";
  // The picture is drawn from (100, 400) to (300, 600) and the mark ends at (200, 500), so it
  // covers one quarter of it.
  const std::string pdf = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /XObject << /Im1 5 0 R >> >> /Annots [6 0 R] >>",
      folium_testing::stream_object("q 200 0 0 200 100 400 cm /Im1 Do Q"),
      fax,
      "<< /Type /Annot /Subtype /Redact /Rect [100 400 200 500] /IC [0 0 0] >>",
  });
  Session s = test_session();
  const DocId id = open_ok(s, pdf, "fax.pdf");
  ASSERT_TRUE(s.apply(id, Edit::ApplyRedactions{}));
  // This refers to the document's own report, so it is read before the next edit. The last check
  // fetches the report again.
  const auto& report = s.get(id)->redaction_report;
  ASSERT_TRUE(report);
  // The same picture counts in both numbers: as removed, and as one that could not be decoded.
  EXPECT_EQ(report->images_removed, 1u);
  EXPECT_EQ(report->images_undecodable, 1u);
  ASSERT_TRUE(s.apply(id, Edit::RotatePages{{0}, 90}));
  EXPECT_FALSE(s.get(id)->redaction_report);
}

}  // namespace
}  // namespace folium_engine::test
