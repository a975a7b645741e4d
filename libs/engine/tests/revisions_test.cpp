// Unlocking with the permissions password, reopening a revision, reloading from new file
// bytes and reverting, on real files: encrypted ones made by qpdf, incremental revisions
// written by the object layer.

#include "folium/cos/writer.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/engine/revisions.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

// `simple_pdf` with one incremental update changing its title: two revisions.
std::string two_revisions() {
  // The update is appended after the original bytes, so the first revision stays in the result as
  // an unbroken prefix. The revision tests rely on this when they compare a reopened revision with
  // the start of the file.
  auto store = folium_cos::document::Document::open(buffer_of(simple_pdf()));
  EXPECT_TRUE(store.has_value());
  store_changes::set_info(*store, "Title", "Second");
  auto written = folium_cos::writer::write_incremental(*store, detail::write_options(std::nullopt));
  EXPECT_TRUE(written.has_value());
  return std::string(written->begin(), written->end());
}

// A store with no security handler counts as unrestricted, and testing that first keeps the call
// from being made on nothing.
bool restricted(const Store& store) { return store.security && store.security->restricted(); }

// The step holds a clone of the store and a copy of the keys as they are at the call. Keys swapped
// in the editor later don't reach it, so a test can take one step before a change and another
// after it. The caller pushes the step itself, which leaves the editor untouched here.
UndoItem step_of(const Editor& editor) {
  return UndoItem{Label::of("Rotate page"), editor.store.clone(), editor.keys, Scope::Full};
}

// Unlocking succeeds without checking the password when there is nothing to lift. For the
// unencrypted file the password given is not kept as an owner key either.
TEST(Unlock, DocumentsThatNeedNoUnlockingStayAsTheyAre) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  const DocId plain = open_ok(s, simple_pdf());
  EXPECT_TRUE(s.unlock(plain, "anything").has_value());
  EXPECT_FALSE(s.get(plain)->editor->keys.owner.has_value());

  // Opened with the owner password, the document has full access from the start, so even a wrong
  // password reports success. Keys and generation must then be exactly what they were.
  const DocId owned = open_ok(s, qpdf_encrypt(simple_pdf()), "aes.pdf", std::string("owner"));
  const Keys before = s.get(owned)->editor->keys;
  const auto generation = s.get(owned)->generation;
  EXPECT_TRUE(s.unlock(owned, "wrong").has_value());
  EXPECT_EQ(s.get(owned)->editor->keys, before);
  EXPECT_EQ(s.get(owned)->generation, generation);

  EXPECT_EQ(s.unlock(DocId(99), "owner").error().message(), "no such document");
}

TEST(Unlock, PermissionsPasswordLiftsTheRestrictionsOfTheStepsToo) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  const DocId id = open_ok(s, qpdf_encrypt(simple_pdf()), "aes.pdf", std::string("user"));
  Document& doc = *s.get_mut(id);
  ASSERT_TRUE(restricted(doc.editor->store));
  // Both steps are cloned while the store is still restricted, so the unlock has one restricted
  // store in each list to deal with besides the current one.
  doc.editor->undo.push_back(step_of(*doc.editor));
  doc.editor->redo.push_back(step_of(*doc.editor));

  auto wrong = s.unlock(id, "nope");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().kind(), EditError::Kind::WrongPassword);
  EXPECT_EQ(wrong.error().message(), "the password is incorrect");
  EXPECT_TRUE(restricted(doc.editor->store));

  // Unlocking doesn't count as a new generation, unlike a reload or a revert, which each add one.
  const auto generation = doc.generation;
  ASSERT_TRUE(s.unlock(id, "owner").has_value());
  EXPECT_FALSE(restricted(doc.editor->store));
  // The owner password joins the keys, while the document's own password remains the one it was
  // opened with.
  EXPECT_EQ(doc.editor->keys.owner, std::optional<std::string>("owner"));
  EXPECT_EQ(doc.password, std::optional<std::string>("user"));
  EXPECT_EQ(doc.generation, generation);
  // Undoing brings back the step's store: it must be unrestricted as well.
  EXPECT_FALSE(restricted(doc.editor->undo.back().store));
  EXPECT_FALSE(restricted(doc.editor->redo.back().store));
  EXPECT_EQ(doc.editor->undo.back().keys.owner, std::optional<std::string>("owner"));
  ASSERT_TRUE(doc.security_summary().has_value());
  EXPECT_TRUE(doc.security_summary()->full_access);

  // Undoing and redoing after the unlock leave the document unrestricted.
  ASSERT_TRUE(s.undo(id).has_value());
  EXPECT_FALSE(restricted(s.get(id)->editor->store));
  ASSERT_TRUE(s.redo(id).has_value());
  EXPECT_FALSE(restricted(s.get(id)->editor->store));
}

TEST(OpenRevision, OpensTheFileUpToARevisionEnd) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  const std::string file = two_revisions();
  ASSERT_EQ(revisions(file), 2);
  // The doubled extension is deliberate: both endings go before the revision is added, so
  // "a.pdf.pdf" gives "a (revision 2).pdf".
  const DocId id = open_ok(s, file, "a.pdf.pdf");
  // Revisions are numbered from 1, so with two of them 0 and 3 are the nearest numbers outside the
  // range on either side.
  for (std::size_t bad : {0u, 3u})
    EXPECT_EQ(open_revision(s, id, bad).error().message(), "the document has 2 revision(s)");
  EXPECT_EQ(open_revision(s, DocId(77), 1).error().message(), "no such document");

  auto second = open_revision(s, id, 2);
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(s.get(*second)->name, "a (revision 2).pdf");
  // A reopened revision has no path, so it isn't tied to the file it was taken from.
  EXPECT_FALSE(s.get(*second)->path.has_value());

  auto first = open_revision(s, id, 1);
  ASSERT_TRUE(first.has_value()) << first.error();
  const std::string first_bytes = text_of(s.get(*first)->bytes);
  // The list of ends counts from 0 and the revisions from 1, so entry 0 is where revision 1 stops.
  const auto first_end = s.get(id)->revision_ends().at(0);
  EXPECT_EQ(first_bytes, file.substr(0, first_end));
  // The cut must fall where the shorter file is complete by itself, not merely where the bytes
  // match.
  EXPECT_EQ(qpdf_check(first_bytes), "");
  EXPECT_EQ(s.get(*first)->info.title, std::optional<std::string>("Original"));
  EXPECT_EQ(s.get(*second)->info.title, std::optional<std::string>("Second"));

  // The ending is matched by case: "A.PDF" keeps its capitals and the revision is added after it.
  const DocId upper = open_ok(s, file, "A.PDF");
  EXPECT_EQ(s.get(*open_revision(s, upper, 2))->name, "A.PDF (revision 2).pdf");
}

TEST(Reload, ReplacesTheDocumentInPlace) {
  Session s = test_session();
  const DocId a = open_ok(s, simple_pdf(), "a.pdf");
  const DocId b = open_ok(s, simple_pdf(), "b.pdf");
  Document& doc = *s.get_mut(a);
  // A count of 5 shows that the reload carries on from the old document, giving 6, and doesn't
  // start afresh.
  doc.generation = 5;
  doc.modified = true;
  doc.editor->undo.push_back(step_of(*doc.editor));

  ASSERT_TRUE(s.reload(a, buffer_of(simple_pdf(3))).has_value());
  ASSERT_EQ(s.documents().size(), 2u);
  EXPECT_EQ(s.documents()[0].id, a);
  EXPECT_EQ(s.documents()[1].id, b);
  const Document& fresh = s.documents()[0];
  EXPECT_EQ(&fresh, &doc);  // the new version took the old one's place in memory
  EXPECT_EQ(fresh.info.pages.size(), 3u);
  EXPECT_EQ(fresh.name, "a.pdf");
  EXPECT_EQ(fresh.path, std::optional<std::string>("/tmp/a.pdf"));
  EXPECT_EQ(fresh.generation, 6u);
  // The autosave mark moves along with the generation, so the reloaded content doesn't look like
  // an edit still to be autosaved.
  EXPECT_EQ(fresh.autosaved_generation, 6u);
  EXPECT_TRUE(fresh.editor->undo.empty());
  EXPECT_FALSE(fresh.modified);
  // The opening used one identifier that no document keeps.
  const DocId next = open_ok(s, simple_pdf());
  // If b has identifier 2, the reload's opening takes 3 and the next document gets 4.
  EXPECT_EQ(next.value, b.value + 2);

  // A failed reload leaves the pages and the generation of the last good version in place.
  auto broken = s.reload(a, buffer_of("this is not a PDF"));
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().unreadable());
  EXPECT_EQ(s.get(a)->info.pages.size(), 3u);
  EXPECT_EQ(s.get(a)->generation, 6u);

  auto unknown = s.reload(DocId(999), buffer_of(simple_pdf()));
  ASSERT_FALSE(unknown.has_value());
  // An unknown document also reports as unreadable; only the kind tells it from damaged bytes.
  EXPECT_TRUE(unknown.error().unreadable());
  EXPECT_EQ(unknown.error().kind(), folium_render::OpenError::Kind::NotOpen);
}

TEST(Revert, ReopensTheSavedBytesWithTheBestPasswords) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  const DocId plain = open_ok(s, simple_pdf());
  {
    Document& doc = *s.get_mut(plain);
    const auto generation = doc.generation;
    ASSERT_TRUE(s.revert(plain).has_value());
    // Reverting adds to the generation even when there was no edit to throw away.
    EXPECT_EQ(doc.generation, generation + 1);
    EXPECT_TRUE(doc.editor->undo.empty());

    // This changes the store directly, without going through the session, so the refresh and the
    // modified flag have to follow by hand.
    store_changes::set_info(doc.editor->store, "Title", "Changed");
    ASSERT_TRUE(Steps::refresh(s, doc).has_value());
    doc.modified = true;
    ASSERT_TRUE(s.revert(plain).has_value());
    EXPECT_EQ(doc.info.title, std::optional<std::string>("Original"));
    EXPECT_FALSE(doc.modified);
  }

  // After a protection edit the keys hold passwords the saved file does not know; the
  // step from before it does.
  const DocId id = open_ok(s, qpdf_encrypt(simple_pdf()), "aes.pdf", std::string("owner"));
  Document& doc = *s.get_mut(id);
  const Keys original = doc.editor->keys;
  // The undo step is taken before the keys change and the redo step after. Of the three sets of
  // keys, only the one in the undo step still fits the saved file, so the revert has to look past
  // the current keys to find it.
  doc.editor->undo.push_back(step_of(*doc.editor));
  doc.editor->keys = Keys{std::string("new-open"), std::string("new-owner")};
  doc.editor->redo.push_back(step_of(*doc.editor));
  ASSERT_TRUE(s.revert(id).has_value());
  EXPECT_EQ(doc.editor->keys, original);
  EXPECT_TRUE(doc.editor->undo.empty());
  EXPECT_TRUE(doc.editor->redo.empty());
  EXPECT_EQ(doc.password, original.open);
  // The document must come back with the owner's rights, not just in readable form.
  EXPECT_FALSE(restricted(doc.editor->store));

  // No candidate opens the file: nothing changes.
  doc.editor->keys = Keys{std::string("x"), std::string("y")};
  const auto generation = doc.generation;
  // The previous revert emptied both lists, so no step is left to supply the old passwords.
  auto failed = s.revert(id);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind(), EditError::Kind::ReopenFailed);
  EXPECT_EQ(failed.error().get_if<EditError::ReopenFailed>()->reason.message(),
            "the saved file can't be opened");
  EXPECT_EQ(doc.generation, generation);

  EXPECT_EQ(s.revert(DocId(404)).error().kind(), EditError::Kind::NoSuchDocument);
}

TEST(Revert, DocumentsWithoutAnEditorGiveTheReason) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf());
  Document& doc = *s.get_mut(id);
  // Without its editor the document is still listed in the session, and the recorded reason is all
  // that can explain why it can't be edited.
  doc.editor.reset();
  doc.edit_error = Reason::diagnostic("the cross-reference table is damaged");
  // Unlocking an unencrypted file normally succeeds with any password, so the missing editor has
  // to be noticed before that shortcut is taken.
  for (const auto& result : {s.revert(id), s.unlock(id, "owner")}) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), EditError::cannot_edit(Reason::diagnostic("the cross-reference table is damaged")));
  }
  // Without the object layer's record there are no revisions to open.
  EXPECT_EQ(open_revision(s, id, 1).error().message(), "the document has 0 revision(s)");
}

}  // namespace
}  // namespace folium_engine::test
