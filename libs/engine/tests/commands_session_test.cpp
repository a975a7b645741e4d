// The enablement rules and current labels on documents opened in a session.

#include <gtest/gtest.h>

#include <folium/engine/commands.hpp>

#include <set>

#include "alloc_count.hpp"
#include "command_ids.hpp"
#include "helpers.hpp"

namespace {

using namespace folium_engine;
using namespace folium_engine::commands;
using folium_engine::test::open_ok;
using folium_engine::test::test_session;
using K = Enablement::Kind;
using folium_engine::command_test::ids_of_kinds;
using namespace folium_engine::command_test;

// Opens real PDFs in a session and checks which commands the rules turn on for them. A check
// either compares the whole set of enabled ids with the set picked out by kind, or asks about
// single ids through rule(). The tests go from no active document, through password-protected
// files, to a document whose editor, marks and annotations are changed in place between the
// checks. Each test makes its own session, so ids and document state aren't shared.
std::set<std::string_view> enabled_ids(const Session& s, std::optional<DocId> id) {
  std::set<std::string_view> out;
  for (const CommandRule& c : COMMAND_RULES)
    if (is_enabled(c, s, id)) out.insert(c.id);
  return out;
}

// simple_pdf encrypted by qpdf (AES-256) with a user password "user", owner "owner".
std::string encrypted_pdf(const std::vector<std::string>& permissions) {
  return folium_testing::qpdf_encrypt(test::simple_pdf(2), "user", "owner", permissions);
}

TEST(SessionEnablement, NoOrUnknownActiveDocument) {
  Session s = test_session();
  EXPECT_EQ(enabled_ids(s, std::nullopt), ids_of_kinds({K::Always}));
  const DocId id = open_ok(s, test::simple_pdf());
  // One document is open, so the next id up belongs to none. A stale or unknown id has to act like
  // no active document.
  EXPECT_EQ(enabled_ids(s, DocId(id.value + 1)), ids_of_kinds({K::Always}));
  // With no document behind the id, the label passed in comes back unchanged.
  EXPECT_EQ(current_label("edit.undo", "Undo", s, DocId(99)), "Undo");
  EXPECT_TRUE(is_enabled(*rule("edit.text"), s, id));
  EXPECT_FALSE(is_enabled(*rule("protect.remove"), s, id));
}

TEST(SessionEnablement, RestrictedDocuments) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  // Copying and assembling granted, modifying not (qpdf applies the options in order).
  const auto copy_only =
      encrypted_pdf({"--modify=none", "--assemble=y", "--extract=y", "--annotate=n"});
  // The last argument is the password. Opening as the user puts the permissions in force, so the
  // export and bookmark commands come from the two granted ones.
  const DocId restricted = open_ok(s, copy_only, "copy.pdf", "user");
  auto on = enabled_ids(s, restricted);
  for (const char* id :
       {"export.text", "export.docx", "bookmark.add", "protect.unlock", "protect.remove"})
    EXPECT_TRUE(on.contains(id)) << id;
  // These two need modifying and annotating, which were both denied above.
  for (const char* id : {"edit.text", "comment.note"}) EXPECT_FALSE(on.contains(id)) << id;

  // The same file opened with the owner password: nothing is restricted.
  const DocId owner = open_ok(s, copy_only, "owner.pdf", "owner");
  // Same bytes, other password: the restriction depends on how the file was opened. Removing
  // protection stays possible in both cases because the file is still encrypted.
  EXPECT_TRUE(is_enabled(*rule("edit.text"), s, owner));
  EXPECT_FALSE(is_enabled(*rule("protect.unlock"), s, owner));
  EXPECT_TRUE(is_enabled(*rule("protect.remove"), s, owner));

  // Every permission granted to the user: there is nothing to unlock.
  const DocId all = open_ok(s, encrypted_pdf({}), "all.pdf", "user");
  EXPECT_FALSE(is_enabled(*rule("protect.unlock"), s, all));
  EXPECT_TRUE(is_enabled(*rule("edit.text"), s, all));
}

TEST(SessionEnablement, DocumentWithoutEditorStacksAndMarks) {
  Session s = test_session();
  const DocId id = open_ok(s, test::simple_pdf());
  // A reference into the session's own document, so changes made through it show in the next
  // is_enabled call with the same id.
  Document& doc = *s.get_mut(id);
  ASSERT_TRUE(doc.editor);

  EXPECT_EQ(current_label("edit.undo", "Undo", s, id), "Undo");
  EXPECT_FALSE(is_enabled(*rule("file.revert"), s, id));
  // The step holds the current store and keys and changes nothing on the page. Its presence and
  // its label are what the rules look at.
  doc.editor->undo.push_back(
      UndoItem{Label::of("Rotate pages"), doc.editor->store, doc.editor->keys, Scope::Full});
  EXPECT_TRUE(is_enabled(*rule("edit.undo"), s, id));
  EXPECT_TRUE(is_enabled(*rule("file.revert"), s, id));
  EXPECT_FALSE(is_enabled(*rule("edit.redo"), s, id));
  EXPECT_EQ(current_label("edit.undo", "Undo", s, id), "Undo Rotate pages");
  // Revert is enabled by the undo step but doesn't take the step's text into its label.
  EXPECT_EQ(current_label("file.revert", "Revert", s, id), "Revert");

  EXPECT_FALSE(is_enabled(*rule("edit.header_footer.update"), s, id));
  doc.marks.push_back(folium_edit::MarkKind::HeaderFooter);
  EXPECT_TRUE(is_enabled(*rule("edit.header_footer.update"), s, id));
  EXPECT_FALSE(is_enabled(*rule("edit.watermark.update"), s, id));

  EXPECT_FALSE(is_enabled(*rule("redact.apply"), s, id));
  EXPECT_FALSE(is_enabled(*rule("comment.flatten"), s, id));
  folium_render::inspect::Annotation redact;
  // One annotation of this subtype turns on both commands, since it counts as a redaction mark and
  // as a comment.
  redact.subtype = "Redact";
  doc.info.annotations.push_back(redact);
  EXPECT_TRUE(is_enabled(*rule("redact.apply"), s, id));
  EXPECT_TRUE(is_enabled(*rule("comment.flatten"), s, id));

  // Every rule but Encrypted reads the document without allocating.
  std::size_t enabled = 0;
  // The counter is defined in commands_test.cpp. No expectation stands between start and stop,
  // because one could allocate and spoil the count.
  alloc_count::start();
  for (const CommandRule& c : COMMAND_RULES)
    if (c.enablement.kind != K::Encrypted)
      enabled += is_enabled(c, s, id) + is_enabled(c, s, std::nullopt);
  EXPECT_EQ(alloc_count::stop(), 0u);
  // A rule adds 0, 1 or 2 to the sum, and the pass without a document gives 30, one for each
  // Always rule. Passing 100 therefore shows that the pass with the document reached enabled rules
  // too.
  EXPECT_GT(enabled, 100u);

  // The undo stack goes away with the editor, so the label below falls back to plain "Undo"
  // although a step was pushed earlier.
  doc.editor.reset();
  doc.edit_error = Reason::diagnostic("the file could not be read");
  EXPECT_EQ(enabled_ids(s, id), ids_of_kinds({K::Always, K::Document, K::CoverPage, K::Copy}));
  EXPECT_EQ(current_label("edit.undo", "Undo", s, id), "Undo");
}

}  // namespace
