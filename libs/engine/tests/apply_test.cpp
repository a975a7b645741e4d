// Applying edits, undo and redo with the fakes: round trips, history limits, permission
// refusals, security changes judged by qpdf, batches, faults and the dispatch's own steps.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <utility>

#include "folium/cos/names.hpp"
#include "folium/cos/writer.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/edit/added.hpp"
#include "folium/engine/data_text.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/engine/permissions.hpp"
#include "folium/engine/run_edit.hpp"
#include "folium/engine/sources.hpp"
#include "folium/engine/xfa_reactions.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/forms/author.hpp"
#include "folium/model/pages.hpp"
#include "folium/organize/outline.hpp"
#include "folium/testing/bmp.hpp"
#include "folium/xfa/overrides.hpp"
#include "folium/xfa/packets.hpp"
#include "helpers.hpp"
#include "folium/sign/pdf.hpp"

namespace folium_engine::test {
namespace {

using folium_testing::read_file;
using folium_testing::run_tool;
using folium_testing::TempDir;
using folium_testing::write_file;

// A session whose edits run against the real libraries, with the fakes of the libraries
// the session tests stand in for (signing, appearances) and a fixed processor count.
Session editing_session() { return test_session(); }

using namespace folium_cos::names;

// A one-colour picture file of `width` × `height` points.
Buffer picture_file(std::uint32_t width, std::uint32_t height) {
  return buffer_of(folium_testing::bmp_of_colour(width, height, 200, 40, 40));
}

// A one-pixel GIF.
Buffer gif_file() {
  // The length 43 is passed because the data holds zero bytes, at which a string built from the
  // bare literal would end. The literal is cut before `D` because a hex escape takes in every hex
  // digit that follows: `\x02D` would be read as one character, not as two bytes.
  return buffer_of(std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                               "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00"
                               "\x01\x00\x00\x02\x02" "D\x01\x00;",
                               43));
}

// The dictionary of annotation `index` of the page object `page`.
Dict annotation_of(const Store& store, std::uint32_t page, std::size_t index) {
  // A missing page, a page without /Annots and an index past the end give an empty dictionary
  // instead of a crash. The caller then finds no "Rect" or "AP" in it and fails on its own
  // assertion.
  const auto page_dict = store.dict(Object(ObjRef{page, 0}));
  if (!page_dict || !page_dict->get("Annots")) return {};
  // /Annots may be a reference to an array as well as an array, so it is resolved before it is
  // read as a list.
  const auto annots = store.resolve(*page_dict->get("Annots"));
  const auto* list = annots ? annots->as_array() : nullptr;
  if (!list || index >= list->size()) return {};
  return store.dict((*list)[index]).value_or(Dict{});
}

// One page (object 3) of `size` points with the page entries `extra`.
std::string page_pdf(const std::string& size, const std::string& extra = "") {
  // `size` is the pair "width height", as in "612 792", and `extra` is pasted unchanged into the
  // page dictionary. The page is the third object listed, which is why the stamp test asks
  // annotation_of for object 3.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + "] " + extra + " >>"},
      1);
}

// `pages` pages of text fields: page 0 holds the fields named.
std::string fields_pdf(int pages, const std::vector<std::string>& names) {
  // The fields are made by the real form library and the store is then written out whole, so the
  // tests get an ordinary file with fields in it. A failure is recorded by EXPECT and gives an
  // empty string, so the caller goes on with no file instead of half of one.
  auto store = Store::open(buffer_of(simple_pdf(pages)));
  EXPECT_TRUE(store);
  if (!store) return {};
  double y = 700;
  for (const std::string& name : names) {
    using folium_forms::author::NewField;
    EXPECT_TRUE(folium_forms::author::add_field(*store, 0, {72, y, 272, y + 20},
                                                {NewField::Text{}}, name));
    // Boxes are 20 points high and 30 apart, so neighbours never touch: the first starts at y =
    // 700, the second at 670, the seventh at 520.
    y -= 30;
  }
  const auto written = folium_cos::writer::write_full(*store, {});
  EXPECT_TRUE(written);
  return written ? std::string(written->begin(), written->end()) : std::string();
}

// These three small edits stand for different kinds of change in the tests below: set_info has the
// scope Info, rotate has Full and comment has Comments. They also need different permission bits,
// so swapping one for another changes what a test proves.
Edit set_info(std::string value) { return Edit::SetInfo{"Title", std::move(value)}; }
Edit rotate() { return Edit::RotatePages{{0}, 90}; }
Edit comment() {
  folium_annot::NewAnnotation a;
  a.contents = "hi";
  return Edit::AddAnnotation{a};
}

// Reads the bytes the session holds at this moment, without going through save_bytes. The id must
// belong to an open document, as the pointer from get is used unchecked.
std::string doc_bytes(const Session& s, DocId id) { return text_of(s.get(id)->bytes); }

// Output and error text are joined, so a caller can search for a phrase without knowing which
// stream qpdf wrote it to. The exit code is not looked at: a wrong password shows up as a phrase
// that is not found.
std::string show_encryption(const std::string& bytes, const std::string& password) {
  TempDir dir;
  write_file(dir / "f.pdf", bytes);
  auto r =
      run_tool({"qpdf", "--show-encryption", "--password=" + password, (dir / "f.pdf").string()});
  return r.out + r.err;
}

// ---- Stamps of the edit context ----

TEST(EditCtx, MetaGivesDistinctVersion4Identifiers) {
  // Seed and date are set by hand, so the names do not depend on the time at which the test runs.
  EditCtx ctx;
  ctx.seed = edit_seed(3, 7, 1700000000, 123456700);
  ctx.date = "D:20260105150700Z";
  // ^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$
  const auto is_uuid = [](const std::string& id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
      const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
      // One comparison refuses both faults: a dash at a place where a digit belongs, and another
      // character at places 8, 13, 18 or 23.
      if (dash != (id[i] == '-')) return false;
      if (!dash && !std::isxdigit(static_cast<unsigned char>(id[i]))) return false;
      if (!dash && std::isupper(static_cast<unsigned char>(id[i]))) return false;
    }
    // With the dashes counted, place 14 holds the version digit and place 19 the variant digit.
    // The loop has already made sure that both places exist and hold lower-case hex digits.
    return id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos;
  };
  const auto a = ctx.meta();
  const auto b = ctx.meta();
  EXPECT_TRUE(is_uuid(a.name)) << a.name;
  EXPECT_TRUE(is_uuid(b.name)) << b.name;
  // Tests the checker itself: this text has the right length and dashes but 5 as its version
  // digit, so a checker that looked at the shape alone would let it through.
  EXPECT_FALSE(is_uuid("00000000-0000-5000-8000-000000000000"));
  EXPECT_NE(a.name, b.name);
  EXPECT_EQ(a.date, ctx.date);
  // Two calls to meta leave the counter at 4. The names differ although seed and date stay the
  // same, so code that stops moving the counter would give two comments the same name.
  EXPECT_EQ(ctx.counter, 4u);
  // Another document or generation gives another seed.
  EXPECT_NE(edit_seed(3, 7, 1700000000, 0), edit_seed(3, 8, 1700000000, 0));
  // With no time to mix in, the first argument alone must still give another seed.
  EXPECT_NE(edit_seed(3, 7, std::nullopt, std::nullopt),
            edit_seed(4, 7, std::nullopt, std::nullopt));
}

// No random source is set here, so this covers the context's default one. The test of a failing
// random source replaces `ctx.random` instead.
TEST(EditCtx, EntropyGivesFreshBytes) {
  EditCtx ctx;
  const auto a = ctx.entropy();
  const auto b = ctx.entropy();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
}

// ---- Permissions and keys ----

TEST(Permissions, EachRowNeedsItsBits) {
  // `refused` is the phrase handed to EditError::not_permitted. It is compared when the edit is
  // refused, so rows that pass leave it empty.
  struct Row {
    Edit edit;
    std::uint32_t bits;
    bool passes;
    std::string refused;
  };
  const std::string pages =
      "the document's security settings don't allow page changes; open it with the owner password "
      "to make this change";
  // Rows come in groups that show which bits can stand in for each other. Turning a page passes
  // with the assemble or the modify bit, while setting the title with the assemble bit alone is
  // refused. Setting a field passes with the fill or the annotate bit. Taking the print bit out of
  // 0xf3c is enough to refuse a security change. A batch is refused for its one forbidden member,
  // and an empty batch needs no bit.
  const std::vector<Row> rows{
      {rotate(), PERMIT_ASSEMBLE, true, ""},
      {rotate(), PERMIT_MODIFY, true, ""},
      {rotate(), PERMIT_ANNOTATE | PERMIT_FILL, false, "page changes"},
      {Edit::ImportPages{}, PERMIT_ASSEMBLE, true, ""},
      {set_info("x"), PERMIT_ASSEMBLE, false, "changes to the document"},
      {set_info("x"), PERMIT_MODIFY, true, ""},
      {comment(), PERMIT_ANNOTATE, true, ""},
      {comment(), PERMIT_MODIFY, false, "comments"},
      {Edit::SetFieldValue{}, PERMIT_FILL, true, ""},
      {Edit::SetFieldValue{}, PERMIT_ANNOTATE, true, ""},
      {Edit::RunFormScript{}, PERMIT_MODIFY, false, "filling in form fields"},
      {Edit::Protect{}, 0xf3c, true, ""},
      {Edit::RemoveSecurity{}, 0xf3c & ~PERMIT_PRINT, false, "changing security"},
      {Edit::Flatten{}, PERMIT_ANNOTATE, false, "changes to the document"},
      {Edit::Batch{"b", {comment(), rotate()}}, PERMIT_ANNOTATE, false, "page changes"},
      {Edit::Batch{"b", {}}, 0, true, ""},
  };
  for (const auto& row : rows) {
    // The second member of Access is false here, so the bits alone decide.
    auto r = check_permission(row.edit, Access{row.bits, false});
    EXPECT_EQ(r.has_value(), row.passes) << row.edit.index();
    if (!r) {
      EXPECT_EQ(r.error(), EditError::not_permitted(row.refused)) << row.edit.index();
    }
    // With that member true every row passes with no bits at all, the security edits and the mixed
    // batch included.
    EXPECT_TRUE(check_permission(row.edit, Access{0, true}));
  }
  EXPECT_EQ(check_permission(rotate(), Access{0, false}).error().message(), pages);
}

// Two empty answers must be kept apart. `Keys{}` is the answer for removing security: from then on
// there are no passwords. `std::nullopt` is the answer for an edit that has no part in security,
// such as turning a page or an empty batch. A batch gives the keys of the Protect inside it.
TEST(Permissions, KeysAfterSecurityEdits) {
  Protection only_open;
  only_open.open_password = "open";
  // With an open password alone, that password fills both places of the pair.
  EXPECT_EQ(keys_after(Edit::Protect{only_open}), (Keys{"open", "open"}));
  Protection both = only_open;
  both.permissions_password = "owner";
  EXPECT_EQ(keys_after(Edit::Protect{both}), (Keys{"open", "owner"}));
  EXPECT_EQ(keys_after(Edit::RemoveSecurity{}), Keys{});
  EXPECT_EQ(keys_after(rotate()), std::nullopt);
  EXPECT_EQ(keys_after(Edit::Batch{"b", {Edit::Protect{both}, rotate()}}), (Keys{"open", "owner"}));
  EXPECT_EQ(keys_after(Edit::Batch{"b", {}}), std::nullopt);
}

// A batch of two comments keeps the narrow scope Comments, but one page turn among them widens it
// to Full, and so does having no members at all. A file attachment counts as Full although it is
// added as an annotation like the other comments.
TEST(Dispatch, ScopesAndScripts) {
  EXPECT_EQ(scope_of(set_info("x")), Scope::Info);
  EXPECT_EQ(scope_of(comment()), Scope::Comments);
  folium_annot::NewAnnotation attachment;
  attachment.shape = folium_annot::Shape::FileAttachment{};
  EXPECT_EQ(scope_of(Edit::AddAnnotation{attachment}), Scope::Full);
  EXPECT_EQ(scope_of(Edit::SetMeasurementScale{}), Scope::Full);
  EXPECT_EQ(scope_of(Edit::SetFieldValue{}), Scope::Fields);
  EXPECT_EQ(scope_of(Edit::AddImage{}), Scope::Content);
  EXPECT_EQ(scope_of(Edit::Batch{"b", {comment(), comment()}}), Scope::Comments);
  EXPECT_EQ(scope_of(Edit::Batch{"b", {comment(), rotate()}}), Scope::Full);
  EXPECT_EQ(scope_of(Edit::Batch{"b", {}}), Scope::Full);
  EXPECT_TRUE(uses_scripts(Edit::Batch{"b", {rotate(), Edit::RunScript{}}}));
  EXPECT_FALSE(uses_scripts(Edit::Batch{"b", {rotate(), comment()}}));
  EXPECT_TRUE(uses_scripts(Edit::ResetForm{}));  // the calculations run after a reset
  // `all` starts as false, so the true at the end must come from the ResetForm in the batch. That
  // edit adds no name: the two names come from the edits on either side of it, in batch order.
  std::vector<std::string> names;
  bool all = false;
  collect(
      Edit::Batch{"b",
                  {Edit::SetFieldValue{"a", {}}, Edit::ResetForm{}, Edit::SetFieldValue{"b", {}}}},
      names, all);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(all);
}

// ---- Apply, undo, redo ----

// The document is changed exactly when its store is not the one its file holds: undo and
// redo walk to and from the saved state, a save moves it, a new edit after undoing past
// the save leaves no way back to it, and recovered bytes are in no file at all.
TEST(Apply, ChangedUntilUndoReachesTheSavedState) {
  enum Step { Edit1, Undo, Redo, Save, Recover };
  struct Case {
    // `steps` and `modified` are read with the same index and no check of their lengths, so a new
    // row needs exactly as many flags as steps.
    const char* name;
    std::vector<Step> steps;
    std::vector<bool> modified;  // after each step
  };
  // In "saved after one edit" the save moves the unchanged state to after the first edit: undo
  // leaves it (true), redo comes back (false), a second edit leaves it (true) and its undo comes
  // back (false). In "a new edit past the save" the edit made after the undo throws away the redo
  // step that led to the saved state, so the last undo reaches the opened file, which is no longer
  // what is saved, and the flag stays true.
  const Case cases[] = {
      {"undo to the opened file", {Edit1, Undo, Redo, Undo}, {true, false, true, false}},
      {"two edits, two undos", {Edit1, Edit1, Undo, Undo, Redo}, {true, true, true, false, true}},
      {"saved after one edit", {Edit1, Save, Undo, Redo, Edit1, Undo}, {true, false, true, false, true, false}},
      {"a new edit past the save", {Edit1, Save, Undo, Edit1, Undo}, {true, false, true, true, true}},
      {"recovered", {Recover, Edit1, Undo}, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = editing_session();
    const DocId id = open_ok(s, simple_pdf(2));
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      switch (c.steps[i]) {
        case Edit1:
          ASSERT_TRUE(s.apply(id, rotate()));
          break;
        case Undo:
          ASSERT_TRUE(s.undo(id));
          break;
        case Redo:
          ASSERT_TRUE(s.redo(id));
          break;
        case Save: {
          // Saving takes two calls: save_bytes makes the bytes and mark_saved tells the session
          // that these bytes are now the file's.
          auto saved = s.save_bytes(id);
          ASSERT_TRUE(saved);
          ASSERT_TRUE(s.mark_saved(id, *saved, std::nullopt));
          break;
        }
        case Recover:
          s.mark_recovered(id, std::string("/home/x/r.pdf"));
          break;
      }
      EXPECT_EQ(s.get(id)->modified, c.modified[i]) << "after step " << i;
    }
  }
}

// Small files and files large enough that each edit's bytes share the file's own.
TEST(Apply, UndoRedoRoundTrip) {
  // The second size is 3 << 20 = 3,145,728 bytes of padding. Both sizes must pass the same checks,
  // as sharing bytes must not show in the result.
  for (const std::size_t padding : {std::size_t{0}, std::size_t{3} << 20}) {
    SCOPED_TRACE(padding);
    Session s = editing_session();
    const DocId id = open_ok(s, simple_pdf(2, padding));
    const std::string before = doc_bytes(s, id);
    ASSERT_TRUE(s.apply(id, rotate()));
    const std::string after = doc_bytes(s, id);
    EXPECT_NE(after, before);
    EXPECT_EQ(qpdf_check(after), "");
    // The pointer is taken once and read again after undo and redo, so the test relies on the
    // session keeping the document in the same place.
    const auto* doc = s.get(id);
    EXPECT_TRUE(doc->modified);
    EXPECT_EQ(doc->editor->undo.size(), 1u);
    EXPECT_EQ(doc->editor->undo.back().scope, Scope::Full);

    auto undone = s.undo(id);
    ASSERT_TRUE(undone);
    // Undo hands back the label of the step it took back, here that of the page turn.
    EXPECT_EQ(undone->text(), Edit(rotate()).label().text());
    EXPECT_EQ(doc_bytes(s, id), before);
    EXPECT_EQ(doc->editor->redo.size(), 1u);
    ASSERT_TRUE(s.redo(id));
    // Redo must bring back the very bytes the edit made the first time, not just a document with
    // the same content.
    EXPECT_EQ(doc_bytes(s, id), after);
    EXPECT_EQ(qpdf_check(doc_bytes(s, id)), "");
    EXPECT_EQ(doc->editor->undo.size(), 1u);
    EXPECT_TRUE(doc->editor->redo.empty());
    EXPECT_EQ(s.redo(id).error().message(), "nothing to redo");
    EXPECT_EQ(s.undo(DocId(99)).error().message(), "no such document");
    // A second edit over the first, saved: still one sound file.
    ASSERT_TRUE(s.apply(id, set_info("Again")));
    auto saved = s.save_bytes(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(qpdf_check(text_of(*saved)), "");
    // The saved file begins with the opened file byte for byte: both edits were written after it,
    // as an incremental update. A rewrite of the whole file would pass the qpdf check above and
    // fail here.
    EXPECT_EQ(text_of(*saved).substr(0, before.size()), before);
  }
}

TEST(Apply, HistoryHoldsAHundredSteps) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  // The loop runs 101 times, for t0 to t100, one step more than the history holds. The generation
  // counts all 101 edits, while the undo list stays at 100.
  for (int i = 0; i <= 100; ++i) ASSERT_TRUE(s.apply(id, set_info("t" + std::to_string(i))));
  const auto* doc = s.get(id);
  EXPECT_EQ(doc->editor->undo.size(), 100u);
  EXPECT_EQ(doc->generation, 101u);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(s.undo(id)) << i;
  EXPECT_EQ(s.undo(id).error().message(), "nothing to undo");
  EXPECT_EQ(doc->editor->redo.size(), 100u);
  // The oldest step was dropped: the title is that of the first edit, not the original.
  EXPECT_EQ(doc->info.title, std::optional<std::string>("t0"));
  // An edit made after undoing drops the 100 steps that could have been redone. Since all of them
  // had been undone, the new edit is the single step left to undo.
  ASSERT_TRUE(s.apply(id, set_info("new")));
  EXPECT_TRUE(doc->editor->redo.empty());
  EXPECT_EQ(doc->editor->undo.size(), 1u);
}

// Rewriting one large stream: steps that keep its bytes share one copy of them, and every
// undo still gives back the exact bytes of the state before. An added text box is one
// stream rewritten in place; letters drawn at random keep it large once compressed.
TEST(Apply, RewritesOfALargeStreamShareUnchangedBytes) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  const auto box = [](char seed) {
    folium_edit::added::TextContent text;
    text.rect = {10, 10, 600, 780};
    text.font_size = 1;
    // The same seed must draw the same letters, because the test sends box('a') three times and
    // counts on equal text. Unsigned arithmetic wraps by definition, so the sequence is the same
    // on every platform. The letter is taken from the top byte of the state, as the low bits of
    // such a generator repeat after short runs.
    std::uint32_t state = static_cast<unsigned char>(seed);
    for (std::size_t i = 0; i < 150000; ++i) {
      state = state * 1664525u + 1013904223u;
      // Every 500th character is a line break, the first at i = 499, which makes 300 lines out of
      // the 150000 characters.
      text.text += i % 500 == 499 ? '\n' : static_cast<char>('a' + (state >> 24) % 26);
    }
    return text;
  };
  const auto update = [&](char seed) {
    return Edit::UpdateContent{{0, 0}, folium_edit::added::Content{box(seed)}};
  };
  // `states` gets the bytes before the first edit and then those after each edit: five entries for
  // four edits. states[i] is therefore what undoing edit i must give back.
  std::vector<std::string> states{doc_bytes(s, id)};
  for (const Edit& edit : {Edit(Edit::AddText{0, box('a')}), Edit(update('a')), Edit(update('a')),
                           Edit(update('b'))}) {
    auto applied = s.apply(id, edit.clone());
    ASSERT_TRUE(applied) << applied.error().message();
    states.push_back(doc_bytes(s, id));
  }
  const auto* doc = s.get(id);
  const auto& undo = doc->editor->undo;
  ASSERT_EQ(undo.size(), 4u);
  // undo[i] holds the store before edit i: edits 1 and 2 kept the bytes of edit 0.
  const auto item = folium_edit::added::find(undo[1].store, 0, 0);
  ASSERT_TRUE(item);
  const std::uint32_t stream = item->id.num;
  const auto first = undo[1].store.slots.at(stream).object;
  // Makes sure the stream is still at least 65,536 bytes long as stored. If the text compressed to
  // less, the checks below would no longer be about a large stream.
  ASSERT_GE(first->as_stream()->data.size(), std::size_t{1} << 16);
  // What is compared is the slot's handle to the object. Edits 1 and 2 wrote the same text again
  // and must leave the first object in place, while edit 3 drew other letters, so the current
  // store must hold a different one.
  EXPECT_EQ(undo[2].store.slots.at(stream).object, first);
  EXPECT_EQ(undo[3].store.slots.at(stream).object, first);
  EXPECT_NE(doc->editor->store.slots.at(stream).object, first);
  // The test and the decrement are one expression: i starts at 4 and the body sees 3, 2, 1 and 0,
  // which is one undo for each edit and ends at the state before the first.
  for (std::size_t i = states.size() - 1; i-- > 0;) {
    ASSERT_TRUE(s.undo(id));
    EXPECT_EQ(doc_bytes(s, id), states[i]) << i;
    EXPECT_EQ(qpdf_check(doc_bytes(s, id)), "") << i;
  }
  // Starts at 1 because the undo loop has already brought the document back to states[0].
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(s.redo(id));
    EXPECT_EQ(doc_bytes(s, id), states[i]) << i;
  }
}

TEST(Apply, FreshDocumentHasNothingToUndo) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  EXPECT_EQ(s.undo(id).error().message(), "nothing to undo");
  EXPECT_EQ(s.redo(id).error().message(), "nothing to redo");
}

// The watermark's page is read from its file while the edit runs: a throw there is caught.
TEST(Apply, FaultInsideTheEditLeavesTheDocument) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf(2));
  const std::string before = doc_bytes(s, id);
  // The hook is set after the document is open. Set earlier, it would strike the opening of the
  // document itself; here it is the edit that meets it, when it opens the mark's file.
  s.faults.open_store = [](Buffer, const std::optional<std::string>&,
                           std::uint64_t) -> std::expected<Store, folium_cos::CosError> {
    throw std::runtime_error("boom");
  };
  const MarkFile mark{"mark.pdf", buffer_of(simple_pdf()), 0};
  auto r = s.apply(id, Edit::SetWatermark{{0}, "", mark, {}, false});
  ASSERT_FALSE(r);
  // The message carries the label of the edit and the text of the exception, and the exception
  // does not leave apply. The checks after it show that bytes, history and the changed flag are as
  // they were.
  EXPECT_EQ(r.error().message(),
            "Add watermark failed unexpectedly (boom); the document was not changed");
  EXPECT_EQ(doc_bytes(s, id), before);
  EXPECT_TRUE(s.get(id)->editor->undo.empty());
  EXPECT_FALSE(s.get(id)->modified);
}

TEST(Apply, BatchIsAtomic) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  const std::string before = doc_bytes(s, id);
  // The failing edit stands in the middle on purpose: the title has already been set when the
  // deletion fails, so the batch has something to take back. Page numbers in edits count from 0
  // and those in messages from 1, so index 8 is reported as page 9.
  auto r = s.apply(id, Edit::Batch{"Three", {set_info("one"), Edit::DeletePages{{8}}, rotate()}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), EditError(EditError::Organize{folium_organize::OrganizeError::no_such_page(8)}));
  EXPECT_EQ(r.error().message(), "page 9 does not exist");
  EXPECT_EQ(doc_bytes(s, id), before);
  EXPECT_TRUE(s.get(id)->editor->undo.empty());
  EXPECT_FALSE(s.get(id)->editor->store.is_edited(3));

  ASSERT_TRUE(s.apply(id, Edit::Batch{"Two", {set_info("one"), rotate()}}));
  // A batch that succeeds is one step in the history, and the single undo below takes back both of
  // its edits.
  EXPECT_EQ(s.get(id)->editor->undo.size(), 1u);
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(doc_bytes(s, id), before);
}

// The edit itself succeeds, but the document it leaves cannot be read again (once: the
// previous state then reads as before).
TEST(Apply, FailedRefreshKeepsThePreviousState) {
  Session s = editing_session();
  // The flag is held by a shared pointer because the hook keeps its own copy of the capture: the
  // test can switch the failure on later and see afterwards that it was used.
  auto unreadable = std::make_shared<bool>(false);
  s.faults.read_gate = [unreadable](const ReadAsk& ask)
      -> std::optional<folium_render::OpenError> {
    const auto refused = folium_render::OpenError::of(folium_render::OpenError::Kind::NotAPdf);
    // While the flag is up, inspecting the pages again is refused and the flag stays. Reading the
    // summary is refused too, but std::exchange lowers the flag at the same moment. The reads that
    // follow, which bring back the previous state, therefore pass.
    if (ask.kind == ReadKind::ReinspectPages && *unreadable) return refused;
    if (ask.kind == ReadKind::Summary && std::exchange(*unreadable, false)) return refused;
    return std::nullopt;
  };
  const DocId id = open_ok(s, simple_pdf());
  ASSERT_TRUE(s.apply(id, set_info("kept")));
  const std::string before = doc_bytes(s, id);
  *unreadable = true;
  auto r = s.apply(id, rotate());
  ASSERT_FALSE(r);
  // The flag is down again, which proves that the summary was asked for and refused. Without this
  // check the edit could have failed for another reason.
  EXPECT_FALSE(*unreadable);
  const auto* doc = s.get(id);
  EXPECT_EQ(doc_bytes(s, id), before);
  EXPECT_EQ(doc->editor->undo.size(), 1u);
  EXPECT_EQ(doc->info.title, std::optional<std::string>("kept"));
  EXPECT_EQ(doc->info.pages[0].rotation, 0);
  // The edit that failed does not count: the generation is still that of the first edit, and the
  // page has its old rotation.
  EXPECT_EQ(doc->generation, 1u);
}

TEST(Apply, CannotEditWithoutEditor) {
  Session s = editing_session();
  EXPECT_EQ(s.apply(DocId(5), rotate()).error().message(), "no such document");
}

// Having nothing to flatten is a success here, not an error, but it must leave no empty step in
// the undo list and must not mark the document as changed.
TEST(Apply, FlattenFillSignWithoutMarksChangesNothing) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  ASSERT_TRUE(s.apply(id, Edit::FlattenFillSign{}));
  EXPECT_TRUE(s.get(id)->editor->undo.empty());
  EXPECT_FALSE(s.get(id)->modified);
}

TEST(Apply, CommentsGetFreshNames) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  ASSERT_TRUE(s.apply(id, comment()));
  EXPECT_EQ(s.get(id)->editor->undo.back().scope, Scope::Comments);
  EXPECT_EQ(qpdf_check(doc_bytes(s, id)), "");
}

// Protecting a document rewrites it whole.
TEST(Apply, SignedDocumentRefusesRewrites) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  // The file has no signature in it. The list the document keeps is replaced by hand with one
  // signed field, which is enough for the refusal.
  s.get_mut(id)->signatures = std::make_shared<const std::vector<folium_sign::pdf::SignatureInfo>>(
      std::vector<folium_sign::pdf::SignatureInfo>{{.field_name = "Sig", .is_signed = true}});
  Protection p;
  p.open_password = "open";
  const Edit protect = Edit::Protect{p};
  auto r = s.apply(id, protect);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            protect.label().text() +
                " isn't possible in a signed document: it would rewrite the file and "
                "invalidate the signatures");
  EXPECT_TRUE(s.get(id)->editor->undo.empty());
}

TEST(Apply, RenamedFieldsNameTheLabelAndTheNote) {
  Session s = editing_session();
  // Both files have fields f1 to f7: the source's seven are renamed as they come in.
  std::vector<std::string> names;
  for (int i = 1; i <= 7; ++i) names.push_back("f" + std::to_string(i));
  const DocId id = open_ok(s, fields_pdf(1, names));
  // Both files hold the same seven names on their first page. No page range is given, so both
  // pages of the source come in: 1 + 2 = 3 pages.
  ASSERT_TRUE(
      s.apply(id, Edit::ImportPages{"b.pdf", buffer_of(fields_pdf(2, names)), std::nullopt, 1, false}));
  const auto* doc = s.get(id);
  EXPECT_EQ(doc->info.pages.size(), 3u);  // all pages of the source
  EXPECT_EQ(doc->editor->undo.back().label.text(), "Insert pages from b.pdf \u2014 fields renamed");
  const auto& repairs = doc->editor->store.repairs();
  ASSERT_FALSE(repairs.empty());
  // The note lists the first five renamed fields and counts the others: 7 - 5 = 2 more. A new name
  // is the old one with a number after it, so f1 becomes f1-1.
  EXPECT_EQ(repairs.back(),
            "inserted pages renamed 7 form fields to keep their names separate (f1 \u2192 f1-1, f2 "
            "\u2192 f2-1, "
            "f3 \u2192 f3-1, f4 \u2192 f4-1, f5 \u2192 f5-1, and 2 more); scripts that refer to "
            "the old names were "
            "not rewritten");
}

// ---- Protected documents ----

TEST(Protected, UserPasswordRefusesPageChangesOwnerAccepts) {
  const std::string file =
      qpdf_encrypt(simple_pdf(2), "user", "owner", {"--modify=none", "--assemble=n"});
  // One session opens the same file twice. The password given at opening is the one difference
  // between the two documents, so it alone decides whether the deletion passes.
  Session s = editing_session();
  const DocId restricted = open_ok(s, file, "r.pdf", "user");
  auto r = s.apply(restricted, Edit::DeletePages{{0}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "the document's security settings don't allow page changes; open it with the owner "
            "password to make "
            "this change");
  const DocId full = open_ok(s, file, "o.pdf", "owner");
  EXPECT_TRUE(s.apply(full, Edit::DeletePages{{0}}));
}

TEST(Protected, BatchOnAnnotateOnlyIsRefusedWhole) {
  const std::string file =
      qpdf_encrypt(simple_pdf(), "user", "owner", {"--modify=none", "--annotate=y"});
  Session s = editing_session();
  const DocId id = open_ok(s, file, "a.pdf", "user");
  const std::string before = doc_bytes(s, id);
  // The comment is applied alone first, to show that this document allows it. The batch is then
  // refused because of the page turn, and not because of the comment that comes first in it.
  ASSERT_TRUE(s.apply(id, comment()));
  ASSERT_TRUE(s.undo(id));
  auto r = s.apply(id, Edit::Batch{"Both", {comment(), rotate()}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), EditError::not_permitted("page changes"));
  // `before` was read ahead of the comment and its undo, so this also checks that the undo gave
  // back the exact bytes.
  EXPECT_EQ(doc_bytes(s, id), before);
}

// Passwords must travel with the history. Undoing the protection has to bring back three things
// together, the bytes, the editor's keys and the document's password. If one were left behind, the
// session would hold bytes that its own password does not fit.
TEST(Protected, ProtectUndoRedo) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  const std::string before = doc_bytes(s, id);
  Protection p;
  p.open_password = "open";
  p.permissions_password = "owner";
  ASSERT_TRUE(s.apply(id, Edit::Protect{p}));
  const auto* doc = s.get(id);
  EXPECT_EQ(doc->editor->keys, (Keys{"open", "owner"}));
  auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(qpdf_check(text_of(*saved), "open"), "");
  // The check above opened the file with the open password and this one uses the owner password,
  // so both are shown to work on the saved file.
  EXPECT_NE(show_encryption(text_of(*saved), "owner").find("file encryption method: AESv3"),
            std::string::npos);

  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(doc_bytes(s, id), before);
  EXPECT_EQ(doc->editor->keys, Keys{});
  EXPECT_EQ(doc->password, std::nullopt);
  // The current bytes open without any password again.
  Session other = editing_session();
  // A second session, which knows nothing of the passwords, has to be able to open the bytes.
  // open_ok is called without a password.
  open_ok(other, doc_bytes(s, id));

  ASSERT_TRUE(s.redo(id));
  EXPECT_EQ(doc->editor->keys, (Keys{"open", "owner"}));
  // After the redo, the document's password is the open password, not the owner one.
  EXPECT_EQ(doc->password, std::optional<std::string>("open"));
}

TEST(Protected, OpenPasswordOnlyLeavesNoOwnerPassword) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  Protection p;
  p.open_password = "open";
  ASSERT_TRUE(s.apply(id, Edit::Protect{p}));
  EXPECT_EQ(s.get(id)->editor->keys, (Keys{"open", "open"}));
  auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved);
  const std::string bytes = text_of(*saved);
  EXPECT_EQ(qpdf_check(bytes, "open"), "");
  const std::string shown = show_encryption(bytes, "open");
  // -4 as a 32-bit number is 0xFFFFFFFC, the same value that is read back from the reopened store
  // below: every bit is set but the lowest two.
  EXPECT_NE(shown.find("P = -4"), std::string::npos) << shown;
  EXPECT_NE(shown.find("User password = open"), std::string::npos) << shown;
  // Reopened with the one known password, the handler stays restricted.
  auto store = Store::open_with_password(*saved, std::string("open"));
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->security);
  // The document counts as restricted although its permission bits are set, so code that asks for
  // the owner's rights can't go by the bits alone.
  EXPECT_TRUE(store->security->restricted());
  EXPECT_EQ(static_cast<std::uint32_t>(store->security->permissions()), 0xFFFFFFFCu);
}

TEST(Protected, RemoveSecurity) {
  Session s = editing_session();
  const DocId plain = open_ok(s, simple_pdf());
  // Removing security from a document that has none is an error, not a success without effect.
  auto r = s.apply(plain, Edit::RemoveSecurity{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "the document isn't protected");

  const std::string file = qpdf_encrypt(simple_pdf(), "user", "owner", {});
  // Opened with the owner password, since removing security is itself a change that needs
  // permission.
  const DocId id = open_ok(s, file, "p.pdf", "owner");
  ASSERT_TRUE(s.apply(id, Edit::RemoveSecurity{}));
  EXPECT_EQ(s.get(id)->editor->keys, Keys{});
  auto saved = s.save_bytes(id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(qpdf_check(text_of(*saved)), "");
  EXPECT_NE(show_encryption(text_of(*saved), "").find("not encrypted"), std::string::npos);
}

// ---- Sources ----

TEST(Sources, RestrictedSourcesAndPdfDetection) {
  Session s = editing_session();
  const std::string file =
      qpdf_encrypt(simple_pdf(), "user", "owner", {"--modify=none", "--assemble=n"});
  // The same file gives three answers: refused for its settings with the user password, accepted
  // with the owner password, and reported as protected when no password is given.
  auto refused = open_source_with("a.pdf", buffer_of(file), std::string("user"), s.faults);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "couldn't use a.pdf: its security settings don't allow copying pages");
  EXPECT_TRUE(open_source_with("a.pdf", buffer_of(file), std::string("owner"), s.faults));
  EXPECT_EQ(open_source("a.pdf", buffer_of(file), s.faults).error().message(),
            "couldn't use a.pdf: it is password-protected");
  EXPECT_EQ(source_page_count(buffer_of(simple_pdf(3)), std::nullopt, s.faults), 3u);
  EXPECT_EQ(page_count_of("b.pdf", buffer_of(simple_pdf(3)), s.faults), 3u);
  EXPECT_EQ(page_count_of("a.pdf", buffer_of(file), s.faults).error().message(),
            "couldn't use a.pdf: it is password-protected");
  // A wrong password is a problem of its own kind, so a caller can tell it from a missing one and
  // ask again.
  EXPECT_EQ(combine_source_check(buffer_of(file), std::string("nope"), s.faults),
            (SourceProblem{SourceProblem::Kind::BadPassword, std::nullopt}));

  EXPECT_TRUE(looks_like_pdf(buffer_of(std::string(200, 'x') + simple_pdf())));
  // The five bytes `%PDF-` must lie within the first 1024 bytes. After 1019 other bytes they end
  // at 1024 and are found; after 1020 they end at 1025 and are not. The first four letters without
  // the dash are not enough.
  EXPECT_TRUE(looks_like_pdf(buffer_of(std::string(1019, 'x') + "%PDF-1.7")));
  EXPECT_FALSE(looks_like_pdf(buffer_of(std::string(1020, 'x') + "%PDF-1.7")));
  EXPECT_FALSE(looks_like_pdf(buffer_of("%PDF")));
}

// ---- Placement and the dispatch's own checks ----

TEST(Dispatch, StampClickedOnATurnedPageIsCentred) {
  Session s = editing_session();
  auto store = Store::open(buffer_of(page_pdf("612 792", "/Rotate 90")));
  ASSERT_TRUE(store);
  EditCtx ctx;
  Edit::AddStamp stamp;
  // A rectangle without width or height is a click: it gives the point (300, 400) and leaves the
  // size to the picture.
  stamp.rect = {300, 400, 300, 400};
  // 400 × 100 points, shrunk to fit 200 points and turned with the page.
  stamp.picture = MarkFile{"s.bmp", picture_file(400, 100), 0};
  ASSERT_TRUE(run_edit(*store, stamp, ctx, s.faults));
  const Dict annot = annotation_of(*store, 3, 0);
  const auto rect = folium_edit::added::nums(*store, annot.get("Rect"));
  ASSERT_EQ(rect.size(), 4u);
  // The 400 by 100 picture is halved to 200 by 50 so that its longer side fits, and the two sides
  // change places because the page is turned. Around (300, 400) that gives the rectangle from
  // (275, 300) to (325, 500).
  EXPECT_DOUBLE_EQ(rect[2] - rect[0], 50);
  EXPECT_DOUBLE_EQ(rect[3] - rect[1], 200);
  EXPECT_DOUBLE_EQ((rect[0] + rect[2]) / 2, 300);
  EXPECT_DOUBLE_EQ((rect[1] + rect[3]) / 2, 400);
  // The picture is drawn a quarter turn round, as the page is shown.
  const auto ap = annot.get("AP") ? store->dict(*annot.get("AP")) : std::nullopt;
  const auto normal = ap && ap->get("N") ? store->dict(*ap->get("N")) : std::nullopt;
  ASSERT_TRUE(normal);
  // This matrix takes (x, y) to (-y, x), a quarter turn counter-clockwise. /Rotate 90 shows the
  // page turned clockwise, so the two cancel and the reader sees the picture upright.
  EXPECT_EQ(folium_edit::added::nums(*store, normal->get("Matrix")),
            (std::vector<double>{0, 1, -1, 0, 0, 0}));
}

TEST(Dispatch, PictureWithoutRectangleIsShrunkAndCentred) {
  Session s = editing_session();
  auto store = Store::open(buffer_of(page_pdf("595 842")));
  ASSERT_TRUE(store);
  EditCtx ctx;
  // 600 × 400 points on an A4 page: shrunk to four fifths of its width.
  ASSERT_TRUE(run_edit(*store, Edit::AddImage{0, std::nullopt, "p.bmp", picture_file(600, 400)},
                       ctx, s.faults));
  const auto listed = folium_edit::added::list_added(*store);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  const auto* placed = std::get_if<folium_edit::added::PictureContent>(&(*listed)[0].content.form);
  ASSERT_NE(placed, nullptr);
  // Four fifths of 595 is 476, so the scale is 476 / 600 and the height 400 × 476 / 600 = 317.333.
  // The height has the wider tolerance because its expected value is rounded. The centre is that
  // of the page, 595 / 2 and 842 / 2.
  EXPECT_NEAR(placed->rect[2] - placed->rect[0], 476, 1e-9);
  EXPECT_NEAR(placed->rect[3] - placed->rect[1], 317.333, 1e-3);
  EXPECT_NEAR((placed->rect[0] + placed->rect[2]) / 2, 297.5, 1e-9);
  EXPECT_NEAR((placed->rect[1] + placed->rect[3]) / 2, 421, 1e-9);
  // A page the store does not have fails before anything is embedded.
  const std::size_t objects = store->object_numbers().size();
  EXPECT_FALSE(run_edit(*store, Edit::AddImage{3, std::nullopt, "p.bmp", picture_file(600, 400)},
                        ctx, s.faults));
  EXPECT_EQ(store->object_numbers().size(), objects);
}

// Two pages; the second draws two pictures.
std::string two_pictures_pdf() {
  // Objects are numbered by their place in the list below: 3 and 4 are the pages, 5 is this
  // content and 6 and 7 are the images. An object put in ahead of them shifts the numbers, and the
  // references written into the dictionaries must follow.
  const std::string draws = "q 10 0 0 10 0 0 cm /A Do Q q 10 0 0 10 20 20 cm /B Do Q";
  const std::string image =
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream";
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
       "/Resources << /XObject << /A 6 0 R /B 7 0 R >> >> >>",
       folium_testing::stream_object(draws),
       image, image},
      1);
}

TEST(Dispatch, RefusalTexts) {
  Session s = editing_session();
  auto opened = Store::open(buffer_of(two_pictures_pdf()));
  ASSERT_TRUE(opened);
  Store& store = *opened;
  // Shows first that the page with index 1 does have images. The refusal below is then about the
  // index 4, reported as image 5 of page 2, and not about a page without pictures.
  ASSERT_EQ(listed_page_images(store, 1)->size(), 2u);
  EditCtx ctx;
  const Edit missing = Edit::EditImage{1, 4, ImageEdit(ImageEdit::Rotate{1})};
  EXPECT_EQ(run_edit(store, missing, ctx, s.faults).error().message(), "page 2 has no image 5");
  EXPECT_EQ(
      run_edit(store, Edit::RunFormScript{"form1.b", "click"}, ctx, s.faults).error().message(),
      "this is not a laid-out XFA form, or JavaScript is off");
}

// A data file for an XFA form is read as the text its byte-order mark or XML declaration
// names; other encodings are refused by name.
TEST(Dispatch, XfaDataTextIsDecodedOrRefusedByItsEncoding) {
  // The name is compared and reported in lower case, so Shift_JIS in the declaration comes back as
  // shift_jis in the message.
  const std::string sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><xfa:data/>";
  EXPECT_EQ(
      decode_data_file(sjis).error().message(),
      "the data file's encoding \"shift_jis\" is not supported (UTF-8, UTF-16 and ISO-8859-1 are)");
  // The first two bytes are the mark of little-endian UTF-16, and the one byte after them is half
  // of a code unit, so the text can't be decoded.
  EXPECT_EQ(decode_data_file("\xFF\xFE\x41").error().message(),
            "the data file is not UTF-8, UTF-16 or ISO-8859-1 text");
  // The byte E9 is é in ISO-8859-1. In UTF-8 the same letter is the pair C3 A9, which is looked
  // for in the result.
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><d>\xE9</d>";
  const auto text = decode_data_file(latin);
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_NE(std::get<std::string>(*text).find("\xC3\xA9"), std::string::npos);
}

// Until the XFA library reads forms, no form holds XFA packets: a data file is imported as
// XFDF, whose reader refuses XML that is not XFDF, and nothing is said of XFA data.
TEST(Dispatch, DataFilesGoToTheXfdfReaderWhileNoFormHoldsXfa) {
  Session s = editing_session();
  Store store = Store::new_empty();
  EditCtx ctx;
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><d>\xE9</d>";
  auto imported = run_edit(store, Edit::ImportData{"d.xml", buffer_of(latin)}, ctx, s.faults);
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error().kind(), EditError::Kind::Data) << imported.error().message();
  EXPECT_TRUE(ctx.output.console.empty());
}

TEST(Dispatch, MeasurementEditsAreCarriedOut) {
  Session s;
  const DocId id = open_ok(s, simple_pdf());
  auto r = s.apply(id, Edit::SetMeasurementScale{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), EditError::Kind::Measure);
  EXPECT_EQ(r.error().message(), "viewport needs a positive rectangle and a name of at most 256 bytes");

  // One inch is 72 points and 2.54 cm, so a point is 2.54 / 72 cm. The line added below is 144 -
  // 72 = 72 points long and must read 2.54 cm.
  const auto cm = folium_measure::Scale::make(2.54 / 72, "cm", 2);
  ASSERT_TRUE(cm);
  ASSERT_TRUE(s.apply(id, Edit::SetMeasurementScale{0, {0, 0, 300, 300}, "Plan", *cm}));
  EXPECT_EQ(s.get(id)->editor->undo.back().label.text(), "Set measurement scale");
  // The point (10, 10) lies inside the 300 by 300 area just given a scale. The unit "cm" checked
  // below shows that the area's own scale was found and not the default one passed as a fallback.
  const auto scale = s.get(id)->measurement_scale_or(0, {10, 10}, folium_measure::Scale{});
  ASSERT_TRUE(scale);
  EXPECT_EQ(scale->unit, "cm");

  folium_measure::NewMeasurement line;
  line.points = {{72, 72}, {144, 72}};
  line.scale = *scale;
  ASSERT_TRUE(s.apply(id, Edit::AddMeasurement{line}));
  EXPECT_EQ(s.get(id)->editor->undo.back().label.text(), "Measure distance");
  const auto listed = s.get(id)->measurements();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->measurements.size(), 1u);
  EXPECT_EQ(listed->measurements[0].reading.value_text, "2.54 cm");
}

// ---- Form script reactions ----

// A runner over fields named by the test: each has one change, exit and validate event;
// validation fails when the value is "bad"; a field named "stop" fails its change event.
class FakeRunner : public xfa::Reactor {
 public:
  // The log belongs to the caller and is held by reference, so it must live at least as long as
  // the runner.
  FakeRunner(std::vector<std::string>& log, std::map<std::string, std::string> values)
      : log_(log), values_(std::move(values)) {}
  std::optional<std::uint64_t> by_som(const std::string& name) override {
    // A node is the place of its name in `names_`. Names are added at the end when first asked for
    // and never removed, so a node keeps its meaning for the whole run. A name the test gave no
    // value for has no node.
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return i;
    if (!values_.count(name)) return std::nullopt;
    names_.push_back(name);
    return names_.size() - 1;
  }
  std::optional<std::vector<std::string>> fields(std::uint64_t node) override {
    return std::vector<std::string>{values_[names_[node]]};
  }
  std::vector<xfa::Event> events_of(std::uint64_t node, const std::string& activity) override {
    // The field and the kind of event are packed into one number, three per field: the exit event
    // of node 1 is 1 × 3 + 1 = 4. `run` takes it apart again: 4 / 3 is node 1 and 4 % 3 is exit.
    // An activity other than change or exit counts as validate.
    const std::uint64_t kind = activity == "change" ? 0 : activity == "exit" ? 1 : 2;
    return {xfa::Event{node * 3 + kind, std::nullopt}};
  }
  xfa::RunResult run(const xfa::Event& event, const std::optional<std::string>& value) override {
    const std::string& name = names_[event.id / 3];
    static const char* KINDS[] = {"change", "exit", "validate"};
    // Written before the check for "stop", so an event that fails is in the log as well.
    log_.push_back(std::string(KINDS[event.id % 3]) + " " + name);
    if (name == "stop") return xfa::RunError{folium_feature::AnyError(Reason::diagnostic("the script failed"))};
    // A single blank fails validation just like "bad". That no alert appears for a blank is
    // therefore decided by the code under test and not by this runner.
    if (event.id % 3 == 2)
      return xfa::Outcome{
          value != std::optional<std::string>("bad") && value != std::optional<std::string>(" "),
          std::nullopt};
    return xfa::Outcome{};
  }
  std::optional<folium_feature::AnyError> calculates() override {
    log_.push_back("calculate");
    return std::nullopt;
  }
  std::optional<folium_feature::AnyError> finish() override {
    log_.push_back("finish");
    return std::nullopt;
  }
  void count_skipped() override { ++skipped; }
  int skipped = 0;

 private:
  std::vector<std::string>& log_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> names_;
};

// A one-page form with a text field of each name.
std::string text_fields_pdf(const std::vector<std::string>& names) {
  std::string refs;
  // Widgets are numbered from 4, right after the catalog, the page list and the page. The same
  // references go into /Fields and /Annots, as each object is both the field and its widget.
  for (std::size_t i = 0; i < names.size(); ++i) refs += std::to_string(4 + i) + " 0 R ";
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs + "] >>"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The row starts again after 100 fields, so y stays between 10 and 10 + 99 × 7 = 703, on the
    // 792-point page.
    const std::string y = std::to_string(10 + (i % 100) * 7);
    objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + names[i] +
                      ") /P 3 0 R /Rect [10 " + y + " 100 " + y + "] >>");
  }
  return folium_testing::write_pdf(objects, 1);
}

// The reactions over a runner standing in for the form's scripts, whose fields hold `values`.
struct Reacting {
  // The order of the members matters: the runner takes a reference to `log`, and members are built
  // in the order they are declared, so `log` has to come before `runner`. A copy of this struct
  // would still write to the log of the first one.
  std::vector<std::string> log;
  js::JsOutput output;
  FakeRunner runner;
  explicit Reacting(std::map<std::string, std::string> values) : runner(log, std::move(values)) {}
  void react(const std::vector<std::string>& names) { xfa::react(runner, names, output); }
};

TEST(Reactions, FieldsRunInOrderThenTheCalculationsOnce) {
  // A field goes through change, exit and validate before the next field starts. The calculations
  // wait until all three fields are done and run once, not once for each field.
  Reacting r({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  r.react({"a", "b", "c"});
  EXPECT_EQ(r.log, (std::vector<std::string>{"change a", "exit a", "validate a", "change b",
                                             "exit b", "validate b", "change c", "exit c",
                                             "validate c", "calculate", "finish"}));
  EXPECT_TRUE(r.output.empty());
}

TEST(Reactions, InvalidValuesGiveAlertsBlanksNone) {
  // The runner calls both values invalid, yet one alert is expected: an empty-looking field is not
  // reported to the user.
  Reacting r({{"Total", "bad"}, {"Blank", " "}});
  r.react({"Total", "Blank"});
  EXPECT_EQ(r.output.messages, std::vector<std::string>{"Total: the value is not valid"});
}

TEST(Reactions, AtMostAHundredAlertsPerEdit) {
  std::map<std::string, std::string> values;
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i) {
    values["f" + std::to_string(i)] = "bad";
    names.push_back("f" + std::to_string(i));
  }
  Reacting r(values);
  r.react(names);
  // Of the 120 invalid fields, 100 give an alert and the other 120 - 100 = 20 are counted by
  // count_skipped, so none is dropped without a trace.
  EXPECT_EQ(r.output.messages.size(), 100u);
  EXPECT_EQ(r.runner.skipped, 20);
}

TEST(Reactions, ErrorResultStopsTheRest) {
  // The failing field stands in the middle. What ran before it stays done, but field c, the
  // calculations and even `finish` are not reached. The message goes to the errors, apart from the
  // alerts about values.
  Reacting r({{"a", "1"}, {"stop", "2"}, {"c", "3"}});
  r.react({"a", "stop", "c"});
  EXPECT_EQ(r.log, (std::vector<std::string>{"change a", "exit a", "validate a", "change stop"}));
  EXPECT_EQ(r.output.errors, std::vector<std::string>{"the script failed"});
}

// A form that holds XFA, whose script template is kept, with a text field of each name.
struct XfaFixture {
  Session s = editing_session();
  DocId id;

  explicit XfaFixture(const std::vector<std::string>& names) {
    id = open_ok(s, text_fields_pdf(names));
    Document& doc = *s.get_mut(id);
    // The document is given an empty template while `info.xfa` stays false. The file has no
    // packets at this point; datasets_text puts them into the store when a test asks for them.
    doc.info.xfa = false;
    doc.template_ = std::make_shared<const folium_xfa::model::Template>();
  }
  Edit set(const std::string& name) {
    return Edit::SetFieldValue{name, folium_forms::FieldValue::text("1")};
  }
};

// The datasets packet text of the store's XFA entry, after it is given one when `give` holds.
std::string datasets_text(Store& store, bool give) {
  // With `give` set, the packets go straight into the store and not through the session, so they
  // make no undo step. Without it the function just reads, and a form with no packets gives an
  // empty string.
  const auto form = folium_xfa::script::acroform(store);
  if (give) {
    const std::string data =
        "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data>"
        "</xfa:data></xfa:datasets>";
    const std::string form_xml = "<template><subform/></template>";
    // The XFA entry is a flat array in which each packet's name is followed by a reference to its
    // stream, so names and streams must stay in pairs.
    folium_cos::object::Array xfa{
        folium_cos::object::PdfString{"template", false},
        store.add(folium_cos::object::Stream::from_raw({}, {form_xml.begin(), form_xml.end()})),
        folium_cos::object::PdfString{"datasets", false},
        store.add(folium_cos::object::Stream::from_raw({}, {data.begin(), data.end()}))};
    EXPECT_TRUE(form.has_value());
    const auto root = store.root();
    // The form dictionary may be an object of its own, updated by its number, or lie inside the
    // catalog, which then has to be updated instead. text_fields_pdf writes it inside the catalog.
    if (form->ref)
      (void)store.update_dict(form->ref->num, form->ref->gen,
                              [&](folium_cos::object::Dict& d) { d.set("XFA", xfa); });
    else
      (void)store.update_dict(root->num, root->gen, [&](folium_cos::object::Dict& d) {
        d.get_mut("AcroForm")->as_dict_mut()->set("XFA", xfa);
      });
  }
  const auto packets = folium_xfa::packets::read_packets(store);
  return packets && *packets ? (*packets)->text : std::string();
}

// An edit of an XFA form's fields writes the values back to its data, with scripts on or off;
// edits that change no field (the document information, a page's turn) write nothing back.
TEST(Reactions, OnlyFieldEditsWriteBackToTheXfaData) {
  XfaFixture f({"a"});
  // The text right after the packets were put in is the baseline. The title and the page turn must
  // leave it exactly as it is.
  const std::string empty = datasets_text(f.s.get_mut(f.id)->editor->store, true);
  ASSERT_TRUE(f.s.apply(f.id, set_info("x")));
  ASSERT_TRUE(f.s.apply(f.id, rotate()));
  EXPECT_EQ(datasets_text(f.s.get_mut(f.id)->editor->store, false), empty);
  for (const bool scripts_off : {false, true}) {
    f.s.javascript_off = scripts_off;
    auto filled = f.s.apply(f.id, f.set("a"));
    ASSERT_TRUE(filled) << filled.error().message();
    EXPECT_NE(datasets_text(f.s.get_mut(f.id)->editor->store, false).find("<a>1</a>"),
              std::string::npos)
        << scripts_off;
  }
  // Two edits that touch no field and two field edits make four steps. Writing the value back to
  // the data belongs to the field edit's own step and adds none.
  EXPECT_EQ(f.s.get(f.id)->editor->undo.size(), 4u);
  EXPECT_TRUE(f.s.save_bytes(f.id));
}

TEST(SessionDates, SettingsAndTodayThroughTheSession) {
  Session s;
  s.clock = [] { return std::int64_t{1777939200}; };  // 2026-05-05 00:00 UTC
  ASSERT_TRUE(dates::set_date_format(s.date_pattern, "d mmmm yyyy"));
  // The spaces around the code and its capitals are dropped: " PL " is kept as "pl".
  ASSERT_TRUE(dates::set_date_language(s.date_language, " PL "));
  EXPECT_EQ(s.date_language, std::optional<std::string>("pl"));
  EXPECT_EQ(dates::now_secs(s.clock), 1777939200);
  EXPECT_EQ(dates::set_date_format(s.date_pattern, "y/m/d").error().message(),
            "`y` is not a date code; use yy or yyyy");
  // A pattern that is refused leaves the earlier one in force.
  EXPECT_EQ(s.date_pattern, std::optional<std::string>("d mmmm yyyy"));
  EXPECT_FALSE(dates::stamp_by_line(s.clock, "Ana").empty());
  s.clock = [] { return std::int64_t{0}; };
  // The clock is replaced halfway through and the new one is used at once: second 0 is the first
  // of January 1970.
  EXPECT_EQ(dates::today(s.clock), (dates::Day{1970, 1, 1}));
}

TEST(Dispatch, NothingDoneIsAnError) {
  Session s = test_session();
  auto store = Store::open(buffer_of(simple_pdf()));
  ASSERT_TRUE(store);
  // A field already on page 0, and a picture button.
  using folium_forms::author::NewField;
  ASSERT_TRUE(
      folium_forms::author::add_field(*store, 0, {200, 200, 300, 220}, {NewField::Text{}}, "Name"));
  ASSERT_TRUE(folium_forms::author::add_field(*store, 0, {200, 300, 300, 350}, {NewField::Image{}},
                                              "Photo"));
  EditCtx ctx;
  // The page's added items: a text box, then a picture.
  folium_edit::added::TextContent text;
  text.text = "Hi";
  text.rect = {10, 10, 100, 40};
  // The order of these two calls fixes the indices used below: the text box is item 0 of the page,
  // the picture is item 1, and there is no item 2.
  ASSERT_TRUE(run_edit(*store, Edit::AddText{0, text}, ctx, s.faults));
  ASSERT_TRUE(run_edit(*store, Edit::AddImage{0, Rect{10, 50, 60, 100}, "p.bmp", picture_file(10, 10)},
                       ctx, s.faults));
  const std::vector<std::pair<Edit, std::string>> rows{
      {Edit::RemoveMarks{folium_edit::MarkKind::Watermark}, "there is nothing to remove"},
      {Edit::RemoveAllLinks{}, "there are no links to remove"},
      {Edit::CreateLinks{}, "no web addresses were found"},
      {Edit::DuplicateField{"Name", {0}}, "Name is already on those pages"},
      {Edit::ReplaceAddedImage{{0, 0}, "p.bmp", picture_file(10, 10)}, "that item is not an image"},
      {Edit::ReplaceAddedImage{{0, 2}, "p.bmp", picture_file(10, 10)}, "that item is not an image"},
  };
  // The rows run on one store, one after another, so they also rely on a refused edit leaving the
  // indices of the added items alone.
  for (const auto& [edit, message] : rows) {
    auto r = run_edit(*store, edit, ctx, s.faults);
    ASSERT_FALSE(r) << edit.index();
    EXPECT_EQ(r.error().message(), message);
  }
  // The same edit aimed at item 1, the picture, succeeds, so the refusals above come from the item
  // that was named.
  EXPECT_TRUE(run_edit(*store, Edit::ReplaceAddedImage{{0, 1}, "p.bmp", picture_file(10, 10)}, ctx,
                       s.faults));
  // A form without XFA packets: the picture is the button's icon alone.
  EXPECT_TRUE(run_edit(*store, Edit::SetFieldImage{"Photo", gif_file()}, ctx, s.faults));
}

TEST(Apply, EveryWrittenFilePassesQpdf) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf(2));
  Protection p;
  p.open_password = "open";
  // Protect has to stay last. The undo loop takes it off with its first step and from then on
  // checks the file without a password, while the redo loop uses the password listed beside each
  // edit.
  const std::vector<std::pair<Edit, std::string>> edits{
      {set_info("checked"), ""}, {rotate(), ""}, {comment(), ""}, {Edit::Protect{p}, "open"}};
  for (const auto& [edit, password] : edits) {
    ASSERT_TRUE(s.apply(id, edit)) << edit.index();
    EXPECT_EQ(qpdf_check(doc_bytes(s, id), password), "") << "after " << edit.index();
  }
  for (std::size_t i = edits.size(); i-- > 0;) {
    ASSERT_TRUE(s.undo(id));
    EXPECT_EQ(qpdf_check(doc_bytes(s, id)), "") << "undo " << i;  // before the protection
  }
  for (std::size_t i = 0; i < edits.size(); ++i) {
    ASSERT_TRUE(s.redo(id));
    EXPECT_EQ(qpdf_check(doc_bytes(s, id), edits[i].second), "") << "redo " << i;
  }
}

// A title is not drawn on any page, so the bytes used for display stay as they are both when it is
// set and when that is undone. Turning a page does change what is shown, and the last check makes
// sure the comparison can fail.
TEST(Apply, UndoingInformationKeepsTheDisplayBytes) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  const Buffer shown = s.get(id)->display_bytes;
  ASSERT_TRUE(s.apply(id, set_info("x")));
  EXPECT_EQ(s.get(id)->display_bytes, shown);
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(s.get(id)->display_bytes, shown);
  ASSERT_TRUE(s.apply(id, rotate()));
  EXPECT_NE(s.get(id)->display_bytes, shown);
}

TEST(Protected, FailingRandomSourceFailsTheProtection) {
  Session s = editing_session();
  auto store = Store::open(buffer_of(simple_pdf()));
  ASSERT_TRUE(store);
  EditCtx ctx;
  // The source returns an empty optional, which stands for random bytes that could not be had.
  // Keys must not be made without them, so the edit fails.
  ctx.random = [] { return std::optional<std::array<std::uint8_t, 32>>{}; };
  Protection p;
  p.open_password = "open";
  auto r = run_edit(*store, Edit::Protect{p}, ctx, s.faults);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), EditError::Kind::Failed);
  // No encryption is left set up on the store, so a later write of it would not come out half
  // protected.
  EXPECT_EQ(store->output_handler(), nullptr);
}

TEST(Apply, FailedUndoRefreshKeepsTheSwapAndShowsThePreviousBytes) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  ASSERT_TRUE(s.apply(id, rotate()));
  const std::string shown = doc_bytes(s, id);
  // Unlike the gate in FailedRefreshKeepsThePreviousState, this one refuses each time and does not
  // lower itself, so the state before the undo can't be read again either.
  s.faults.read_gate = [](const ReadAsk& ask) -> std::optional<folium_render::OpenError> {
    if (ask.kind != ReadKind::Summary && ask.kind != ReadKind::ReinspectPages) return std::nullopt;
    return folium_render::OpenError::of(folium_render::OpenError::Kind::NotAPdf);
  };
  auto r = s.undo(id);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), EditError::Kind::ReopenFailed);
  const auto* doc = s.get(id);
  EXPECT_EQ(doc_bytes(s, id), shown);
  // The undo is not taken back: its step has moved to the redo list, although the document still
  // shows the bytes from before. The generation has not moved.
  EXPECT_EQ(doc->editor->redo.size(), 1u);
  EXPECT_EQ(doc->generation, 1u);
}

// The tag edits and bookmarks from the structure go to the tagging library, whose refusals
// come back whole as the edits' own errors, the store untouched.
TEST(Dispatch, TagEditsAndHeadingsGoToTheTaggingLibrary) {
  Session s = test_session();
  auto store = Store::open(buffer_of(simple_pdf(2)));
  ASSERT_TRUE(store);
  // This change is made before the count is taken, so `edited` includes it. The comparison at the
  // end then sees just what the refused edits might have added.
  store->set(4, 3, folium_cos::object::Object(folium_cos::object::Dict{}));
  const auto edited = store->modified_objects().size();
  EditCtx ctx;
  using folium_a11y::A11yError;
  using folium_a11y::AltError;
  const std::vector<std::pair<Edit, EditError>> rows{
      {Edit::BookmarksFromStructure{},
       EditError::Outline{folium_organize::outline::OutlineError::of(
           folium_organize::outline::OutlineError::Kind::NoHeadings)}},
      {Edit::MarkDecorative{4}, EditError::Accessibility{A11yError(AltError::of(folium_a11y::AltErrorKind::NoTags))}},
      {Edit::SetAltText{4, "x"}, EditError::Accessibility{A11yError(AltError::of(folium_a11y::AltErrorKind::NoTags))}},
      {Edit::MoveTag{{5, 0}, {6, 0}, false},
       EditError::Accessibility{A11yError(folium_a11y::TagError::of(folium_a11y::TagErrorKind::NotSiblings))}},
  };
  for (const auto& [edit, error] : rows) {
    auto r = run_edit(*store, edit, ctx, s.faults);
    ASSERT_FALSE(r) << error.message();
    EXPECT_EQ(r.error(), error);
  }
  // Asking for bookmarks where there are no headings must not leave an empty outline in the
  // catalog.
  EXPECT_FALSE(folium_organize::outline::outline_root(*store));
  EXPECT_EQ(store->modified_objects().size(), edited);
}

// A text box whose text its font cannot draw (a Cyrillic letter) is noticed once.
TEST(Apply, UndrawnTextOfChangedAnnotationsOnly) {
  Session s = editing_session();
  const DocId id = open_ok(s, simple_pdf());
  folium_annot::NewAnnotation a;
  // D0 96 is the UTF-8 form of U+0416, the character the notice has to name.
  a.contents = "undrawn \xD0\x96";
  a.shape = folium_annot::shapes::TextBox{12, {72, 600, 300, 650}};
  ASSERT_TRUE(s.apply(id, Edit::AddAnnotation{a}));
  const auto* doc = s.get(id);
  ASSERT_EQ(doc->text_notices.size(), 1u);
  EXPECT_EQ(doc->text_notices[0].page, 0u);
  EXPECT_EQ(doc->text_notices[0].character, U'\u0416');
  // The text belongs to an annotation and not to a form field, so the notice names no field.
  EXPECT_EQ(doc->text_notices[0].field, std::nullopt);
  // Another comment leaves the marked one as it was: nothing new to report.
  ASSERT_TRUE(s.apply(id, comment()));
  // The list holds the notices of the latest edit and is not added to, so it is empty after an
  // edit that brings no undrawn text.
  EXPECT_TRUE(doc->text_notices.empty());
}

TEST(Apply, DocumentWithoutEditorCannotBeEdited) {
  Session s = editing_session();
  // Set before the file is opened, so the document can be read and shown but gets no editor. The
  // edit is then refused as CannotEdit, which is a different answer from the one for an unknown
  // document.
  s.faults.open_store = [](Buffer, const std::optional<std::string>&,
                             std::uint64_t) -> std::expected<Store, folium_cos::CosError> {
    return std::unexpected(folium_cos::CosError::not_pdf());
  };
  const DocId id = open_ok(s, simple_pdf());
  ASSERT_FALSE(s.get(id)->editor);
  auto r = s.apply(id, rotate());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), EditError::Kind::CannotEdit);
  EXPECT_EQ(s.undo(id).error().message(), "nothing to undo");
}

}  // namespace
}  // namespace folium_engine::test
