// Saving and signing: incremental and complete writes judged by qpdf, adopting saved
// bytes, signed documents, the dates stamped, and new documents.

#include <cstdlib>
#include <ctime>

#include <algorithm>

#include "folium/cos/writer.hpp"
#include "folium/create/create.hpp"
#include "folium/testing/mutool_info.hpp"
#include "folium/engine/signing.hpp"
#include "helpers.hpp"
#include "folium/engine/creating.hpp"

namespace folium_engine::test {
namespace {

// The /ModDate of the document information, read back through the object layer.
std::string mod_date_of(const Buffer& bytes) {
  // Each way of failing returns a sentence that can't equal a date, so an EXPECT_EQ on the result
  // prints the reason instead of stopping the test run.
  auto store = Store::open(bytes);
  if (!store) return "unreadable: " + store.error().message();
  const auto* info = store->trailer.get("Info");
  if (!info) return "no /Info";
  auto dict = store->dict(*info);
  if (!dict || !dict->get("ModDate")) return "no /ModDate";
  auto date = store->resolve(*dict->get("ModDate"));
  return date->as_string() ? date->as_string()->to_text() : "not a string";
}

// Writes `bytes` over `target` through a temporary file beside it, as the user interface
// saves, so that a failed write never costs the original.
void save_through_temp(const std::filesystem::path& target, const Buffer& bytes) {
  // The temporary file shares the target's directory, so the rename stays on one file system and
  // replaces the target in one step.
  const auto temp = target.string() + ".tmp";
  folium_testing::write_file(temp, text_of(bytes));
  std::filesystem::rename(temp, target);
}

// Runs the full round of an ordinary save: change, refresh, save_bytes, write to disk, mark_saved,
// reopen. save_bytes leaves the session's state as it was; mark_saved is what makes the document
// adopt the bytes, so the checks on doc.bytes and the store's source come after it.
TEST(Save, IncrementalSaveKeepsTheOriginalAndPassesQpdf) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  const std::string pdf = simple_pdf(2);
  const auto path = dir / "doc.pdf";
  folium_testing::write_file(path, pdf);
  Session s = test_session();
  s.clock = [] { return std::int64_t{1709649000}; };  // 2024-03-05 14:30:00 UTC
  const DocId id = open_ok(s, pdf);
  Document& doc = *s.get_mut(id);

  // Nothing changed: exactly the bytes the store was read from.
  EXPECT_EQ(s.save_bytes(id).value(), doc.editor->store.source());

  // These helpers change the store directly and skip Session::apply, so the test itself must call
  // refresh to rebuild doc.info and set the modified flag. Page indexes start at 0: {1} turns the
  // second page, the one read back as pages[1], and the note goes on the first.
  store_changes::rotate_pages(doc.editor->store, {1}, 270);
  store_changes::add_annotation(doc.editor->store, 0, "Text", "note");
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  doc.modified = true;
  auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved.has_value()) << saved.error().message();
  const std::string out = text_of(*saved);
  // The saved text must start with the original file, byte for byte. Together with the revision
  // count of 2, this shows that the changes were appended as one update.
  EXPECT_EQ(out.compare(0, pdf.size(), pdf), 0);
  EXPECT_EQ(revisions(out), 2);
  EXPECT_EQ(mod_date_of(*saved), "D:20240305143000Z");
  EXPECT_EQ(qpdf_check(out), "");
  save_through_temp(path, *saved);

  // Passing nullopt gives no new path; the bytes alone are adopted. The document object stays the
  // same through this call, so the reference `doc` taken earlier can still be used.
  ASSERT_TRUE(s.mark_saved(id, *saved, std::nullopt).has_value());
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(doc.bytes, *saved);
  EXPECT_EQ(doc.editor->store.source(), *saved);
  // Adopting the bytes leaves the store with no slots of its own and the saved file as its source,
  // while the rotation and the note are now read from that file.
  EXPECT_TRUE(doc.editor->store.slots.empty());
  EXPECT_EQ(doc.info.pages[1].rotation, 270);
  EXPECT_EQ(doc.info.annotations.size(), 1u);

  // The file on disk reopens with the changes.
  Session again = test_session();
  const DocId back = open_ok(again, folium_testing::read_file(path));
  EXPECT_EQ(again.get(back)->info.pages[1].rotation, 270);
}

TEST(Save, FullRewritePassesQpdfAndRefusesSignedDocuments) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  // A clock fixed at 0 makes the stamped date predictable: the start of 1970 in UTC.
  s.clock = [] { return std::int64_t{0}; };
  const DocId id = open_ok(s, simple_pdf(2));
  Document& doc = *s.get_mut(id);
  store_changes::set_info(doc.editor->store, "Author", "Someone");
  // The field is added unsigned. It counts as one entry in doc.signatures but does not block a
  // full rewrite, which is what the first half of the test needs.
  store_changes::add_signature_field(doc.editor->store, "Empty", false);
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  ASSERT_EQ(doc.signatures->size(), 1u);
  auto full = s.save_full_bytes(id);
  ASSERT_TRUE(full.has_value()) << full.error().message();
  const std::string out = text_of(*full);
  EXPECT_EQ(qpdf_check(out), "");
  // A rewrite holds a single revision, where an incremental save of the same changes would hold
  // two.
  EXPECT_EQ(revisions(out), 1);
  EXPECT_EQ(mod_date_of(*full), "D:19700101000000Z");

  // With `true` the field counts as signed. From here save_full_bytes must refuse, because a
  // rewrite moves the bytes that a signature covers, while save_bytes still works on the same
  // document.
  store_changes::add_signature_field(doc.editor->store, "Signed", true);
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  auto refused = s.save_full_bytes(id);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "this document is signed: rewriting it would invalidate its signatures (save it "
            "incrementally instead)");
  EXPECT_TRUE(s.save_bytes(id).has_value());
}

TEST(Save, UnknownDocuments) {
  Session s = test_session();
  const DocId none(5);
  EXPECT_EQ(s.save_bytes(none).error().message(), "no such document");
  EXPECT_EQ(s.save_full_bytes(none).error().message(), "no such document");
  // The bytes passed are a readable PDF, so the error can come from the unknown identifier alone.
  EXPECT_EQ(s.mark_saved(none, buffer_of(simple_pdf()), std::nullopt).error().message(),
            "no such document");
  EXPECT_EQ(s.snapshot(none).error().message(), "no such document");
}

TEST(Save, MarkSavedNamesAndFailures) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf(), "old.pdf");
  Document& doc = *s.get_mut(id);
  const Buffer before = doc.bytes;
  // Read before the failing call below. The later check expects exactly one more than this after
  // one failed and one successful mark_saved, so a failure must not raise the generation.
  const std::uint64_t generation = doc.generation;

  // Bytes that can't be reopened must leave the document untouched: the name stays old.pdf and the
  // bytes stay equal to `before`, even though a new path was passed along.
  auto bad = s.mark_saved(id, buffer_of("not a pdf"), std::string("/tmp/x/new.pdf"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind(), EditError::Kind::ReopenFailed);
  EXPECT_EQ(doc.name, "old.pdf");
  EXPECT_EQ(doc.bytes, before);

  // The display name comes from the last part of the path, so /tmp/x/new.pdf gives new.pdf, while
  // doc.path keeps the whole path.
  ASSERT_TRUE(s.mark_saved(id, before, std::string("/tmp/x/new.pdf")).has_value());
  EXPECT_EQ(doc.name, "new.pdf");
  EXPECT_EQ(doc.path, std::optional<std::string>("/tmp/x/new.pdf"));
  EXPECT_EQ(doc.generation, generation + 1);
  // A path that ends in a slash has no last part to use as a name, so the whole path serves as the
  // name and the name doesn't end up empty.
  ASSERT_TRUE(s.mark_saved(id, before, std::string("/tmp/x/")).has_value());
  EXPECT_EQ(doc.name, "/tmp/x/");
  // After the reopen the document has a worker pool again and does not draw inline.
  EXPECT_FALSE(doc.pool.is_inline());
}

TEST(Save, EncryptedDocumentsReopenWithTheirPasswords) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  const DocId id = open_ok(s, qpdf_encrypt(simple_pdf()), "aes.pdf", std::string("user"));
  Document& doc = *s.get_mut(id);
  store_changes::set_info(doc.editor->store, "Title", "Secret");
  // Scope::Info is enough here because the title is the one thing that changed; the pages need no
  // refresh.
  ASSERT_TRUE(Steps::refresh_scoped(s, doc, Scope::Info).has_value());
  auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved.has_value());
  // The saved file is still encrypted, so qpdf needs the open password to check it.
  EXPECT_EQ(qpdf_check(text_of(*saved), "user"), "");
  // No password is passed to mark_saved: it reopens the encrypted bytes with the keys the document
  // holds. The title and the security summary read afterwards show that this worked and that the
  // encryption survived the save.
  ASSERT_TRUE(s.mark_saved(id, *saved, std::nullopt).has_value());
  EXPECT_EQ(doc.info.title, std::optional<std::string>("Secret"));
  auto summary = doc.security_summary();
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->method, "AES, 256-bit");

  // Keys with an open password and no permissions password (as after protecting with
  // only an open password) reopen saved bytes with the open password.
  doc.editor->keys = Keys{std::string("user"), std::nullopt};
  EXPECT_TRUE(s.mark_saved(id, *saved, std::nullopt).has_value());
  // A document without encryption has no security summary at all, not an empty one.
  EXPECT_FALSE(s.get(open_ok(s, simple_pdf()))->security_summary().has_value());
}

TEST(Sign, SignAndMarkSignedClearsUndo) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // The key and its self-signed certificate are made on the spot, so the test depends on no stored
  // key file.
  auto key = folium_sign::keys::PrivateKey::generate_p256();
  ASSERT_TRUE(key.has_value());
  auto cert = folium_sign::x509::Certificate::self_signed(
      folium_sign::x509::Name::build("Session Signer", "", "", "", ""), *key,
      folium_sign::der::Time::from_unix(0), 5, std::vector<std::uint8_t>{1});
  ASSERT_TRUE(cert.has_value()) << cert.error().message();
  const folium_sign::pkcs12::DigitalId signer{*key, *cert, {}, {}};

  Session s = test_session();
  s.clock = [] { return std::int64_t{0}; };
  const DocId id = open_ok(s, simple_pdf());
  Document& doc = *s.get_mut(id);
  // One entry is put by hand on the undo list and one on the redo list. Without them both lists
  // would be empty from the start, and the checks after mark_signed would prove nothing.
  doc.editor->undo.push_back(
      UndoItem{Label::of("Rotate page"), doc.editor->store.clone(), {}, Scope::Full});
  doc.editor->redo.push_back(
      UndoItem{Label::of("Rotate page"), doc.editor->store.clone(), {}, Scope::Full});

  // The session's own features sign through the signing library: one incremental update
  // after the file's bytes, dated by the session's clock.
  auto signed_bytes = folium_engine::sign(*s.snapshot(id), signer, {}, s.faults.sign_inner);
  ASSERT_TRUE(signed_bytes.has_value()) << signed_bytes.error().message();
  const std::string out = text_of(*signed_bytes);
  // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means the
  // signed file begins with the original bytes.
  EXPECT_EQ(out.rfind(simple_pdf(), 0), 0u);
  EXPECT_NE(out.find("/SubFilter /ETSI.CAdES.detached"), std::string::npos);
  EXPECT_NE(out.find("/M (D:19700101000000Z)"), std::string::npos);  // the signing date
  EXPECT_EQ(qpdf_check(out), "");
  // sign works from a snapshot and returns new bytes; the document counts as signed once
  // mark_signed adopts them. Both lists are then emptied, since their entries hold stores from
  // before the signature.
  ASSERT_TRUE(s.mark_signed(id, *signed_bytes, std::nullopt).has_value());
  EXPECT_TRUE(doc.editor->undo.empty());
  EXPECT_TRUE(doc.editor->redo.empty());
  EXPECT_EQ(s.undo(id).error().message(), "nothing to undo");
  EXPECT_EQ(s.redo(id).error().message(), "nothing to redo");
  ASSERT_EQ(doc.signatures->size(), 1u);
  // The signature list is read from the adopted bytes, so the entry found here is the field that
  // signing added, and it is enough to make a full rewrite fail.
  EXPECT_TRUE(doc.signatures->front().is_signed);
  EXPECT_EQ(s.save_full_bytes(id).error().kind(), EditError::Kind::SignedNeedsIncremental);

  // Signing without the session's entry goes through the same library.
  Session other_session;
  other_session.clock = [] { return std::int64_t{0}; };
  const DocId other = open_ok(other_session, simple_pdf());
  // The last argument is left out, unlike in the first call, and the date still follows the clock
  // of the session the snapshot came from.
  auto really_signed = folium_engine::sign(*other_session.snapshot(other), signer, {});
  ASSERT_TRUE(really_signed.has_value()) << really_signed.error().message();
  EXPECT_NE(text_of(*really_signed).find("/M (D:19700101000000Z)"), std::string::npos);
}

TEST(Dates, SigningDateAndModificationDate) {
  Session s;
  s.clock = [] { return std::int64_t{0}; };
  EXPECT_EQ(s.signing_date(), "D:19700101000000Z");
  s.clock = [] { return std::int64_t{1709649000}; };
  EXPECT_EQ(s.signing_date(), "D:20240305143000Z");

  // Without the hook the local time carries its offset.
  const char* old = std::getenv("TZ");
  // The value is copied because a later setenv may invalidate the pointer that getenv returned.
  // After this, `old` serves as a test for null and is not read through again.
  const std::string saved_tz = old ? old : "";
  // POSIX counts TZ offsets westward, the reverse of the sign in a PDF date: "<+01>-1" is one hour
  // east of UTC and must give +01'00', and "<-0530>5:30" below must give -05'30'.
  setenv("TZ", "<+01>-1", 1);
  // tzset makes the C library take up the changed variable before the next date is formed.
  tzset();
  Session local;
  const std::string east = local.signing_date();
  setenv("TZ", "<-0530>5:30", 1);
  tzset();
  const std::string west = local.signing_date();
  setenv("TZ", "UTC", 1);
  tzset();
  const std::string utc = local.signing_date();
  // The zone is put back before the expectations, so later tests run in the zone they started
  // with. A variable that was unset is unset again, because an empty TZ would mean UTC and not the
  // system's zone.
  if (old)
    setenv("TZ", saved_tz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_TRUE(east.ends_with("+01'00'")) << east;
  EXPECT_TRUE(west.ends_with("-05'30'")) << west;
  EXPECT_TRUE(utc.ends_with("Z")) << utc;
  // The current time can't be predicted, so the length stands in for the form: "D:", 14 digits and
  // a 7-character offset make 23 characters.
  EXPECT_EQ(east.size(), std::string("D:19700101000000+01'00'").size());
}

// A one-page file that refers to numbers it holds no object for, in one place each; the
// page draws a grey square, and `/X1 Do` where its resources name a missing one.
struct Dangling {
  // Names the case in the test's trace, so that a failure tells which file it came from.
  const char* where;
  // The bodies of the objects in order, numbered from 1: the second entry is what `2 0 R` refers
  // to.
  std::vector<std::string> objects;
  // Numbers that no object in the file has. A save must not give any of them to a new object, or
  // an old reference would suddenly lead to it.
  std::vector<std::uint32_t> missing;
};

std::vector<Dangling> dangling_files() {
  // The matrix puts /X1 on the square from (300, 300) to (500, 500), well away from the grey one.
  // If a new object took the number /X1 refers to and could be drawn, it would show up there.
  const std::string content = "0.5 g 50 50 100 100 re f q 200 0 0 200 300 300 cm /X1 Do Q";
  const std::string stream =
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
  const std::string pages = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R ";
  // In the catalog case the objects end at 4 and /Type refers to 5, so counting on from the last
  // object would hand out a taken number at once. In the first case 5 is free but 6 and 8 are not.
  // In the annotation case the objects end at 5, and the references to 7 and 9 hang on an
  // annotation, not on the page or the catalog.
  return {
      {"page resources",
       {"<< /Type /Catalog /Pages 2 0 R >>", pages,
        page + "/Resources << /XObject << /X1 6 0 R /X2 8 0 R >> >> >>", stream},
       {6, 8}},
      {"catalog",
       {"<< /Pages 2 0 R /Type 5 0 R /Extra 7 0 R >>", pages,
        page + "/Resources << >> >>", stream},
       {5, 7}},
      {"annotation",
       {"<< /Type /Catalog /Pages 2 0 R >>", pages,
        page + "/Resources << >> /Annots [5 0 R] >>", stream,
        "<< /Type /Annot /Subtype /Square /Rect [400 400 500 500] /AP << /N 7 0 R >> "
        "/Popup 9 0 R >>"},
       {6, 7, 8, 9}},
  };
}

// The first page as pdftoppm draws it with the annotations hidden.
std::string page_pixels_without_comments(const std::string& pdf) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "p.pdf", pdf);
  // No output name is given, so pdftoppm writes the image to standard output and run_tool returns
  // it as text. At 36 dots per inch the 612 by 792 point page is 306 by 396 pixels, and pages are
  // compared by these bytes exactly.
  auto r = folium_testing::run_tool({"pdftoppm", "-q", "-r", "36", "-hide-annotations", "-f",
                                     "1", "-l", "1", (dir / "p.pdf").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// What qpdf shows of object `num`.
std::string qpdf_object(const std::string& pdf, std::uint32_t num) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "p.pdf", pdf);
  // The exit code is left to the caller, which accepts an empty answer as well as "null" for an
  // object that is not there.
  auto r = folium_testing::run_tool(
      {"qpdf", "--show-object=" + std::to_string(num), (dir / "p.pdf").string()});
  return r.out;
}

TEST(Save, CommentsNeverTakeTheNumberOfAMissingObjectTheFileRefersTo) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftoppm");
  folium_annot::NewAnnotation box;
  box.color = {1, 0, 0};
  // The rectangle covers the same area as the missing /X1. Its own drawing is hidden in the
  // comparison, so any change in the pixels there comes from the page's content.
  box.shape = folium_annot::shapes::Rectangle{{300, 300, 500, 500}};
  for (const auto& file : dangling_files()) {
    SCOPED_TRACE(file.where);
    const std::string original = folium_testing::write_pdf(file.objects, 1);
    const std::string pixels = page_pixels_without_comments(original);
    // Two failed drawings would both be empty and compare equal, so the comparison counts for
    // something only if the first one gave an image.
    ASSERT_FALSE(pixels.empty());
    Session s = test_session();
    const DocId id = open_ok(s, original);
    // Two annotations take more new numbers than one would, which makes it more likely to run into
    // the gaps when numbers are handed out wrongly.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(s.apply(id, Edit::AddAnnotation{box}));

    auto saved = s.save_bytes(id);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    const std::string incremental = text_of(*saved);
    EXPECT_GT(revisions(incremental), 1);
    EXPECT_EQ(qpdf_check(incremental), "");
    EXPECT_EQ(page_pixels_without_comments(incremental), pixels);
    for (std::uint32_t n : file.missing) {
      const std::string shown = qpdf_object(incremental, n);
      // qpdf may show a missing object as "null" or print nothing; any other text means that a new
      // object took the number.
      EXPECT_TRUE(shown.empty() || shown.rfind("null", 0) == 0) << n << ": " << shown;
    }

    auto full = s.save_full_bytes(id);
    ASSERT_TRUE(full.has_value()) << full.error().message();
    const std::string whole = text_of(*full);
    EXPECT_EQ(revisions(whole), 1);
    EXPECT_EQ(qpdf_check(whole), "");
    EXPECT_EQ(page_pixels_without_comments(whole), pixels);
    // The rewrite names no missing object at all: what pointed at one is null.
    auto store = Store::open(*full);
    ASSERT_TRUE(store.has_value());
    // The binary search below relies on these numbers being in ascending order.
    const auto numbers = store->object_numbers();
    for (std::uint32_t n : numbers) {
      // collect_refs calls the function for the references it finds in the object, and the number
      // of each must be among the file's own.
      folium_cos::writer::collect_refs(*store->get(n), [&](const folium_cos::object::ObjRef& r) {
        EXPECT_TRUE(std::binary_search(numbers.begin(), numbers.end(), r.num))
            << n << " refers to missing " << r.num;
      });
    }
  }
}

// Page trees that the session reads with repairs and other readers read otherwise.
struct Damaged {
  const char* what;
  std::string pdf;
};

std::vector<Damaged> damaged_trees() {
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
  // The first tree loops: object 4 is a kid of object 2 and lists object 2 as its own kid. The
  // second has two pages but a /Count of 0. In the third the catalog points at object 3, a page,
  // while the real tree root is object 2.
  return {
      {"a kid that leads back to the root",
       folium_testing::write_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page,
                                  "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"})},
      {"a /Count of none",
       folium_testing::write_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 0 >>", page, page})},
      {"a page listed as the tree",
       folium_testing::write_pdf({"<< /Type /Catalog /Pages 3 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page})},
  };
}

// The page count another reader finds: qpdf's, or mutool's.
int pages_read_by(const std::string& tool, const std::string& pdf) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "p.pdf", pdf);
  if (tool == "qpdf") {
    auto r = folium_testing::run_tool({"qpdf", "--show-npages", (dir / "p.pdf").string()});
    // stoi throws when qpdf printed no number, and that becomes -1. The caller has made sure that
    // the expected count is above zero, so -1 can't match it.
    try {
      return std::stoi(r.out);
    } catch (...) {
      return -1;
    }
  }
  const auto info = folium_testing::mutool_info(pdf, "");
  return info.exit_code != 0 ? -1 : info.pages;
}

// The first save of a repaired document, or of one whose page tree other readers read
// otherwise, writes the structure the program reads whole: qpdf and mutool then read as many
// pages as the program does, and the next save is incremental again.
TEST(Save, ARepairedDocumentsFirstSaveWritesItRepaired) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  folium_annot::NewAnnotation box;
  box.shape = folium_annot::shapes::Rectangle{{100, 100, 200, 200}};
  for (const auto& damaged : damaged_trees()) {
    SCOPED_TRACE(damaged.what);
    Session s = test_session();
    const DocId id = open_ok(s, damaged.pdf);
    // The expected count is what the session itself finds after its repairs, not a fixed number;
    // the other readers are measured against it.
    const std::size_t pages = s.get(id)->info.pages.size();
    ASSERT_GT(pages, 0u);
    ASSERT_TRUE(s.apply(id, Edit::AddAnnotation{box}));
    auto saved = s.save_bytes(id);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    const std::string out = text_of(*saved);
    // One revision shows that save_bytes wrote the file whole here, although it appends an update
    // for an undamaged document.
    EXPECT_EQ(revisions(out), 1);
    EXPECT_EQ(qpdf_check(out), "");
    EXPECT_EQ(pages_read_by("qpdf", out), static_cast<int>(pages));
    EXPECT_EQ(pages_read_by("mutool", out), static_cast<int>(pages));

    ASSERT_TRUE(s.mark_saved(id, *saved, std::nullopt).has_value());
    // The adopted bytes need no repair, so the log is empty, and the next save can append again:
    // the whole file plus one update makes 2 revisions.
    EXPECT_TRUE(s.get(id)->repair_log().empty());
    EXPECT_EQ(s.get(id)->info.pages.size(), pages);
    ASSERT_TRUE(s.apply(id, Edit::AddAnnotation{box}));
    auto again = s.save_bytes(id);
    ASSERT_TRUE(again.has_value()) << again.error().message();
    EXPECT_EQ(revisions(text_of(*again)), 2);
  }
  // A signed one stays incremental, to keep its signatures.
  Session s = test_session();
  const DocId id = open_ok(s, damaged_trees().front().pdf);
  Document& doc = *s.get_mut(id);
  // The signed field is added to the looping tree, which would otherwise be rewritten. The count
  // of 2 at the end shows that keeping the signature comes before writing the structure repaired.
  store_changes::add_signature_field(doc.editor->store, "Signed", true);
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved.has_value()) << saved.error().message();
  EXPECT_EQ(revisions(text_of(*saved)), 2);
}

TEST(WriteNew, NewStoresAreWrittenWhole) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s;
  s.clock = [] { return std::int64_t{0}; };
  auto store = folium_create::blank(612, 792, 3);
  ASSERT_TRUE(store.has_value());
  // A store made by folium_create has no earlier file to append to, so it is written whole, with
  // the date taken from the session's clock through new_files().
  auto bytes = write_new(s.new_files(), *store);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(qpdf_check(text_of(*bytes)), "");
  EXPECT_EQ(mod_date_of(*bytes), "D:19700101000000Z");
}

}  // namespace
}  // namespace folium_engine::test
