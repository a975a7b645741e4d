// The commands' rules: their ids and stored values, the enablement rules and the label of
// the moment.

#include <gtest/gtest.h>

#include <folium/engine/commands.hpp>

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>
#include <vector>

#include "alloc_count.hpp"
#include "command_ids.hpp"

// Counts global allocations made while `g_counting` is set on this thread, to show that
// the enablement rules allocate nothing.
namespace {
// Checks the rule table, the id lookup, the enablement rules and the changing labels against
// DocumentFacts filled by hand, so no PDF is opened. It also replaces the program's global
// operator new and delete: while g_counting is set on a thread, an allocation made there raises
// g_allocations. Counting is switched on just around the calls to be measured, either directly or
// through alloc_count::start and stop, which the session tests use. Most rule checks change one or
// two facts and then ask again, so a wrong answer points at the fact just set.
thread_local bool g_counting = false;
// The flag is per thread but the total is shared, hence atomic.
std::atomic<std::size_t> g_allocations{0};
// Uses malloc because operator new would call back into this function. malloc(0) may return null,
// which would look like running out of memory, so a request for 0 bytes asks for 1.
void* counted_malloc(std::size_t n) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

// These replacements hold for the whole test program. Memory from any of them comes from malloc,
// so the matching deletes below must all use free.
void* operator new(std::size_t n) { return counted_malloc(n); }
void* operator new[](std::size_t n) { return counted_malloc(n); }
// The nothrow form reports failure as null. An exception leaving a noexcept function would end the
// program, so it is caught here.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counted_malloc(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counted_malloc(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// Clears the total before the flag goes up, so counts from an earlier use don't leak in.
// Allocations on other threads aren't seen, as their own flag stays down.
void alloc_count::start() {
  g_allocations = 0;
  g_counting = true;
}
// Lowers the flag before the total is read, so what the caller allocates afterwards, such as a
// failure message, isn't counted.
std::size_t alloc_count::stop() {
  g_counting = false;
  return g_allocations.load();
}

namespace {

using namespace folium_engine::commands;
using K = Enablement::Kind;
using folium_engine::command_test::ids_of_kinds;
using namespace folium_engine::command_test;

TEST(CommandRules, IdsAreUniqueAndEveryKindIsStored) {
  std::set<std::string_view> ids;
  std::size_t always = 0;
  for (const CommandRule& c : COMMAND_RULES) {
    // insert gives false in second when the id is already in the set, so a duplicate is named by
    // the message.
    EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    if (c.enablement.kind == K::Always) ++always;
  }
  EXPECT_EQ(ids.size(), 188u);
  EXPECT_EQ(always, 30u);

  // Stored values: 3 to 19 without 13; Mark by its kind.
  std::set<std::uint8_t> stored;
  for (const CommandRule& c : COMMAND_RULES) stored.insert(c.enablement.stored_value());
  // Comparing whole sets catches both a value that has gone missing from the table and a new one
  // that has turned up.
  EXPECT_EQ(stored, (std::set<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16,
                                            17, 18, 19}));
}

TEST(CommandRules, LookupIsExact) {
  ASSERT_NE(rule("file.open"), nullptr);
  // Compares addresses: the lookup returns a pointer into the table, not to a copy. The first and
  // last entries show that the search covers both ends.
  EXPECT_EQ(rule("file.open"), &COMMAND_RULES.front());
  EXPECT_EQ(rule("help.about"), &COMMAND_RULES.back());
  // A trailing space, a different case, a leading space, an empty id and a mere prefix each have
  // to miss.
  for (const char* id : {"file.open ", "File.open", " file.open", "", "file"})
    EXPECT_EQ(rule(id), nullptr) << id;
}

// A null pointer stands for no active document.
std::set<std::string_view> enabled_ids(const DocumentFacts* doc) {
  std::set<std::string_view> out;
  for (const CommandRule& c : COMMAND_RULES)
    if (is_enabled(c, doc)) out.insert(c.id);
  return out;
}

// Built from numbers, so the tests below also tie 0 and 1 to the header/footer and watermark
// commands.
const auto kHeaderFooter = static_cast<folium_edit::MarkKind>(0);
const auto kWatermark = static_cast<folium_edit::MarkKind>(1);

TEST(Enablement, NoDocumentUnreadableDocumentAndPlainDocument) {
  EXPECT_EQ(enabled_ids(nullptr), ids_of_kinds({K::Always}));
  EXPECT_EQ(enabled_ids(nullptr).size(), 30u);

  DocumentFacts viewed_only;  // open, but the object layer could not read it
  // Both facts are set on purpose: while editable is false they mustn't turn on the form or
  // comment commands.
  viewed_only.has_fields = viewed_only.has_comments = true;
  EXPECT_EQ(enabled_ids(&viewed_only),
            ids_of_kinds({K::Always, K::Document, K::CoverPage, K::Copy}));

  DocumentFacts plain;
  plain.editable = true;
  const auto on = enabled_ids(&plain);
  EXPECT_TRUE(on.contains("edit.text"));
  EXPECT_TRUE(on.contains("protect.password"));
  for (const char* off :
       {"form.clear", "comment.flatten", "form.flatten", "redact.apply", "protect.remove",
        "protect.unlock", "edit.undo", "edit.redo", "file.revert", "edit.header_footer.update"})
    EXPECT_FALSE(on.contains(off)) << off;
}

TEST(Enablement, PermissionBitsOfARestrictedDocument) {
  DocumentFacts doc;
  doc.editable = true;
  doc.restricted = true;
  doc.encrypted = true;
  // The sum is 0x410. The first bit carries the export commands, the second bookmark.add and
  // page.rotate; unlocking is offered because other permissions are still missing.
  doc.permissions = 0x10 | 0x400;  // copy and assemble, not modify
  auto on = enabled_ids(&doc);
  for (const char* id : {"export.text", "export.docx", "edit.snapshot", "bookmark.add",
                         "page.rotate", "protect.unlock", "protect.remove", "protect.password"})
    EXPECT_TRUE(on.contains(id)) << id;
  for (const char* id : {"edit.text", "comment.note", "measure.distance", "form.detect"})
    EXPECT_FALSE(on.contains(id)) << id;

  doc.permissions = 0x8;  // modify alone also allows assembling
  EXPECT_TRUE(is_enabled(*rule("bookmark.add"), &doc));
  EXPECT_FALSE(is_enabled(*rule("export.text"), &doc));
  // With no bit set, neither assembling nor modifying is left to allow the bookmark.
  doc.permissions = 0;
  EXPECT_FALSE(is_enabled(*rule("bookmark.add"), &doc));

  // Fill needs fields and either fill-in or annotate.
  doc.has_fields = true;
  doc.permissions = 0x100;
  EXPECT_TRUE(is_enabled(*rule("form.clear"), &doc));
  doc.permissions = 0x20;
  EXPECT_TRUE(is_enabled(*rule("form.clear"), &doc));
  EXPECT_TRUE(is_enabled(*rule("comment.note"), &doc));
  // Modifying alone doesn't allow filling, so form.clear goes off although fields exist.
  // Flattening the form follows the modify bit and stays on.
  doc.permissions = 0x8;
  EXPECT_FALSE(is_enabled(*rule("form.clear"), &doc));
  EXPECT_TRUE(is_enabled(*rule("form.flatten"), &doc));

  // All eight bits granted: nothing left to unlock.
  doc.permissions = 0xF3C;
  // 0xF3C is 0x3C (0x4, 0x8, 0x10, 0x20) plus 0xF00 (0x100, 0x200, 0x400, 0x800).
  EXPECT_FALSE(is_enabled(*rule("protect.unlock"), &doc));
  // One missing bit of the eight is enough to offer unlocking, and the set bits outside 0xF3C
  // don't make up for it.
  doc.permissions = 0xFFFFFFFF & ~0x800u;
  EXPECT_TRUE(is_enabled(*rule("protect.unlock"), &doc));
  doc.restricted = false;  // opened with the owner password
  // Zero permissions count for nothing once restricted is false. encrypted is still true, which
  // keeps protect.remove on.
  doc.permissions = 0;
  EXPECT_FALSE(is_enabled(*rule("protect.unlock"), &doc));
  EXPECT_TRUE(is_enabled(*rule("edit.text"), &doc));
  EXPECT_TRUE(is_enabled(*rule("protect.remove"), &doc));
}

TEST(Enablement, ListsMarksAndStacks) {
  DocumentFacts doc;
  doc.editable = true;
  EXPECT_FALSE(is_enabled(*rule("edit.header_footer.update"), &doc));
  const folium_edit::MarkKind marks[] = {kHeaderFooter};
  doc.marks = marks;
  EXPECT_TRUE(is_enabled(*rule("edit.header_footer.update"), &doc));
  EXPECT_TRUE(is_enabled(*rule("edit.header_footer.remove"), &doc));
  EXPECT_FALSE(is_enabled(*rule("edit.watermark.update"), &doc));
  // A mark turns on the commands of its own kind and no longer those of the kind it replaced.
  const folium_edit::MarkKind watermark[] = {kWatermark};
  doc.marks = watermark;
  EXPECT_TRUE(is_enabled(*rule("edit.watermark.remove"), &doc));
  EXPECT_FALSE(is_enabled(*rule("edit.header_footer.update"), &doc));
  doc.marks = marks;
  doc.restricted = true;
  // Having the mark isn't enough: with copying as the sole permission, the update stays off.
  doc.permissions = 0x10;
  EXPECT_FALSE(is_enabled(*rule("edit.header_footer.update"), &doc));
  doc.restricted = false;

  doc.has_comments = true;
  EXPECT_TRUE(is_enabled(*rule("comment.flatten"), &doc));
  doc.has_redaction_marks = true;
  EXPECT_TRUE(is_enabled(*rule("redact.apply"), &doc));

  EXPECT_EQ(current_label("edit.undo", "Undo", &doc), "Undo");
  const std::string rotate = "Rotate pages";
  // The fact is a pointer to the step's text, with null for no step, so the string has to outlive
  // its use here.
  doc.newest_undo = &rotate;
  EXPECT_TRUE(is_enabled(*rule("edit.undo"), &doc));
  EXPECT_TRUE(is_enabled(*rule("file.revert"), &doc));
  EXPECT_FALSE(is_enabled(*rule("edit.redo"), &doc));
  EXPECT_EQ(current_label("edit.undo", "Undo", &doc), "Undo Rotate pages");
  EXPECT_EQ(current_label("file.revert", "Revert", &doc), "Revert");
  EXPECT_EQ(current_label("edit.redo", "Redo", &doc), "Redo");
  const std::string braces = "Set {} values";  // a step text with braces is not a template
  doc.newest_redo = &braces;
  EXPECT_EQ(current_label("edit.redo", "Redo", &doc), "Redo Set {} values");
  EXPECT_EQ(current_label("edit.undo", "Undo", nullptr), "Undo");
  // newest_undo still points at a step, but a document that can't be edited shows the plain label.
  doc.editable = false;
  EXPECT_EQ(current_label("edit.undo", "Undo", &doc), "Undo");
}

TEST(Enablement, AllocatesNothing) {
  DocumentFacts doc;
  doc.editable = true;
  doc.restricted = true;
  // 0x3C grants four of the eight permission bits and leaves the upper four out, so the sweep
  // meets both granted and refused permissions.
  doc.permissions = 0x3C;
  doc.has_fields = doc.has_comments = doc.has_redaction_marks = true;
  const folium_edit::MarkKind marks[] = {kHeaderFooter};
  doc.marks = marks;
  const std::string step = "Rotate pages";
  doc.newest_undo = doc.newest_redo = &step;
  std::size_t enabled = 0;
  // The counter sees an allocation made while counting.
  g_allocations = 0;
  g_counting = true;
  // The volatile pointer keeps the compiler from removing the new and delete pair. Without this
  // probe, a zero further down could just mean that the counter isn't hooked in.
  int* volatile probe = new int(1);
  delete probe;
  g_counting = false;
  ASSERT_EQ(g_allocations.load(), 1u);
  g_allocations = 0;
  g_counting = true;
  for (const CommandRule& c : COMMAND_RULES) enabled += is_enabled(c, &doc) + is_enabled(c, nullptr);
  // The lookup is measured as well, with ids that are in the table and with the word "nothing".
  for (const char* id : {"file.open", "edit.undo", "nothing"}) enabled += rule(id) != nullptr;
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0u);
  EXPECT_GT(enabled, 0u);
}

}  // namespace
