// Protect Using Password without a window: the strength classes, the problems in their
// order, the edit each choice makes and its permission value, the dialog driven through
// the registry with its masked fields, and the protection commands; the saved files are
// judged by qpdf.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/passwords.hpp"
#include <tuple>
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/control/channel.hpp"
#include "folium/ui/control/frames.hpp"
#include "folium/ui/control/queries.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/security/protect.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "dialogs/dialog_screen.hpp"
#include "folium/ui/documents/family.hpp"
#include "screen_names.hpp"

namespace protect_tests {

using namespace folium_engine;
using namespace screen_test_names;
using namespace folium_ui::protect;
namespace protect = folium_ui::protect;

// ---- Strength ----

TEST(ProtectStrength, ClassesAndLengthsGiveTheLevels) {
  // Length and class count both feed the level, so each row also gives the expected class count; a
  // failure then shows which of the two went wrong.
  struct Case {
    const char* password;
    Strength expected;
    int classes;
  };
  // The rows sit on the edges of the rule: one class stays weak even at twenty characters, two
  // reach medium at eight, three reach strong at twelve. Letters outside ASCII count by case as
  // well: the accented row has lower case, upper case, digits and blanks, so four classes in
  // twelve characters.
  const Case cases[] = {
      {"a", Strength::Weak, 1},
      {"abcDEF12345", Strength::Medium, 3},     // eleven of three classes
      {"abcDEF123456", Strength::Strong, 3},    // twelve
      {"aB1!xY2", Strength::Weak, 4},           // seven of four classes
      {"abcd1234", Strength::Medium, 2},        // eight lower case and digits
      {"abc1234", Strength::Weak, 2},           // seven
      {"12345678901234567890", Strength::Weak, 1},
      {"\u03b1\u03b2\u03b3\u0394\u0395\u0396\u03b4\u03b5", Strength::Medium, 2},  // Greek
      {"\u00e9t\u00e9 \u00c9T\u00c9 2024", Strength::Strong, 4},  // a blank is "other"
      {"\u0661\u0662\u0663", Strength::Weak, 0},  // Arabic-Indic digits: numeric, no class
  };
  for (const Case& c : cases) {
    EXPECT_EQ(protect::strength(c.password), c.expected) << c.password;
    EXPECT_EQ(protect::strength_classes(c.password), c.classes) << c.password;
  }
  EXPECT_EQ(protect::strength_color(Strength::Weak), (loom_ui::gui::Color{211, 47, 47, 255}));
}

// ---- Problems and the edit ----

TEST(ProtectDraft, ProblemsComeInTheirOrder) {
  struct Case {
    const char* password;
    const char* confirm;
    Compatibility level;
    std::optional<std::string_view> problem;
  };
  // The order is empty password, then mismatch, then characters the level can't take, so "abc"
  // with "abd" at RC4 reports the mismatch. The last row uses the two ends of printable ASCII, the
  // blank and the tilde, to show that an RC4 level accepts both.
  const Case cases[] = {
      {"", "", Compatibility::AesBits256, "Type a password."},
      {"", "abc", Compatibility::AesBits256, "Type a password."},  // confirm typed first
      {"abc", "", Compatibility::AesBits256, "The passwords don't match."},
      {"abc", "abd", Compatibility::Rc4Bits40, "The passwords don't match."},
      {"caf\u00e9", "caf\u00e9", Compatibility::Rc4Bits40,
       "This compatibility level supports only plain ASCII passwords."},
      {"caf\u00e9", "caf\u00e9", Compatibility::Rc4Bits128,
       "This compatibility level supports only plain ASCII passwords."},
      {"caf\u00e9", "caf\u00e9", Compatibility::AesBits128,
       "This compatibility level supports only plain ASCII passwords."},
      {"caf\u00e9", "caf\u00e9", Compatibility::AesBits256, std::nullopt},
      {"~ plain ~", "~ plain ~", Compatibility::Rc4Bits40, std::nullopt},
  };
  for (const Case& c : cases) {
    ProtectDraft d;
    d.password = c.password;
    d.confirm = c.confirm;
    d.protection.compatibility = c.level;
    EXPECT_EQ(d.problem(), c.problem) << c.password << " / " << c.confirm;
    // A draft with a problem makes no edit even when asked directly.
    EXPECT_EQ(d.edit().has_value(), !c.problem.has_value());
  }
}

TEST(ProtectDraft, DefaultsAndTheEditsPermissionValues) {
  // The RC4 dialog test leans on these defaults: it never touches copying or accessibility, yet
  // expects the first bit clear and the second set in the saved file.
  const ProtectDraft fresh;
  EXPECT_TRUE(fresh.for_viewing);
  EXPECT_FALSE(fresh.advanced_open);
  EXPECT_FALSE(fresh.protection.copy);
  EXPECT_TRUE(fresh.protection.accessibility);
  EXPECT_TRUE(fresh.protection.encrypt_metadata);
  EXPECT_EQ(fresh.protection.printing, Printing::HighResolution);
  EXPECT_EQ(fresh.protection.compatibility, Compatibility::AesBits256);
  EXPECT_EQ(fresh.protection.changes, Changes::NoChanges);

  struct Case {
    bool for_viewing;
    Printing printing;
    Changes changes;
    bool copy, readers;
    std::uint32_t p;
  };
  // The values are sums of the PDF permission bits. Low resolution printing is 4, commenting 32,
  // form filling 256 and accessibility 512, which makes 804; high resolution adds 2048 and copying
  // 16. Page assembly alone is 1024. The first row asks for nothing at all and still gives every
  // bit, because a password for viewing restricts nothing.
  const Case cases[] = {
      {true, Printing::NoPrinting, Changes::NoChanges, false, false, 0xFFFFFFFFu},
      {false, Printing::HighResolution, Changes::CommentingAndFilling, true, true,
       2052u | 288u | 528u | 512u},
      {false, Printing::LowResolution, Changes::CommentingAndFilling, false, true, 804u},
      {false, Printing::NoPrinting, Changes::PageAssembly, false, false, 1024u},
  };
  for (const Case& c : cases) {
    ProtectDraft d;
    // Both fields get the same text because edit() returns nothing while the draft has a problem.
    d.password = d.confirm = "s3cret-pass";
    d.for_viewing = c.for_viewing;
    d.protection.printing = c.printing;
    d.protection.changes = c.changes;
    d.protection.copy = c.copy;
    d.protection.accessibility = c.readers;
    const auto edit = d.edit();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->label().text(), "Protect with password");
    // The reference points into edit, so edit has to stay alive and unchanged until the checks
    // below are done.
    const auto& p = edit->get_if<folium_engine::Edit::Protect>()->protection;
    // One typed password fills exactly one of the two slots: the open password when protecting
    // viewing, the permissions password when protecting editing. Setting both, or the wrong one,
    // would change who can open the file.
    EXPECT_EQ(p.open_password.has_value(), c.for_viewing);
    EXPECT_EQ(p.permissions_password.has_value(), !c.for_viewing);
    EXPECT_EQ(c.for_viewing ? *p.open_password : *p.permissions_password, "s3cret-pass");
    EXPECT_EQ(p.permission_bits(), c.p);
  }
  // Each field is moved off its default first, so reset() has something to undo; the passwords
  // must go along with the choices.
  ProtectDraft d;
  d.password = d.confirm = "abc";
  d.for_viewing = false;
  d.advanced_open = true;
  d.reset();
  EXPECT_EQ(d.password, "");
  EXPECT_EQ(d.confirm, "");
  EXPECT_TRUE(d.for_viewing);
  EXPECT_FALSE(d.advanced_open);
}

// ---- The dialog through the registry ----

struct Rig : folium_ui::testing::DialogScreen {
  folium_testing::TempDir dir;

  // The draft is found by the dialog's id, not through an open dialog, so a test can read or fill
  // it before the command runs and after Apply has closed the dialog.
  ProtectDraft& protect_draft() { return *draft<ProtectDraft>(DialogId{"Protect"}); }

  // The hook keeps a pointer to this Rig, so the Rig must stay where it was built. It runs the
  // control step with the frame's context, which is what gives ui.inspect something to answer
  // from.
  Rig() {
    each_frame = [this] {
      // There is no channel until a test calls attach_control, so in the other tests the hook does
      // nothing.
      if (!control_of(*app).channel) return;
      folium_ui::ControlWindow window(*app);
      folium_ui::control::frame_step(window, h.ctx());
    };
  }
  // The bytes a save would write now, kept as a file for the outside judges.
  std::string saved(std::string_view name) {
    // Apply only records the protection as an edit; it becomes encryption when the bytes are made
    // here. The first tab is meant, as each test opens a single document.
    auto bytes = app->session.save_bytes(app->tabs.at(0)->view.doc);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    const auto path = dir / name;
    // EXPECT_TRUE doesn't leave the function, so a failed save must not be dereferenced. The path
    // is still returned, and the qpdf calls on it then fail as well.
    if (bytes)
      folium_testing::write_file(
          path, std::string_view(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size()));
    return path.string();
  }
};

TEST(ProtectDialog, TypedPasswordsStayOutOfTheRegistryAndApplyProtects) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Rig rig;
  rig.open(folium_testing::blank_pdf());
  // Planted before the dialog opens, so the empty password checked below proves that the command
  // resets the draft, not merely that nobody had filled it.
  rig.protect_draft().password = "left over";
  ASSERT_TRUE(rig.app->execute("protect.password"));
  ASSERT_EQ(rig.app->dialog, Dialog{"Protect"});
  EXPECT_EQ(rig.protect_draft().password, "");  // opened with the defaults
  rig.settle();
  EXPECT_TRUE(rig.shows("Protect Using Password"));
  EXPECT_TRUE(rig.shows("Anyone opening the document will need this password. It's applied "
                        "when you save."));
  // Fresh: no message, Apply disabled.
  EXPECT_FALSE(rig.shows("Type a password."));
  // An empty draft already has the problem "Type a password."; it is held back from the screen
  // until something is typed, but it blocks the button from the start.
  EXPECT_TRUE(rig.node(Role::Button, "Apply").flags.disabled);

  // Twelve characters of four classes, just long enough for the strong level; one character less
  // would show medium.
  rig.type_into("Type Password", "Tr0ub4dor&3x");
  EXPECT_TRUE(rig.shows("Strength: Strong"));
  // The mismatch shows as soon as the first field has text, since the empty second field already
  // differs from it.
  EXPECT_TRUE(rig.shows("The passwords don't match."));
  rig.type_into("Re-type Password", "Tr0ub4dor&3x");
  EXPECT_FALSE(rig.shows("The passwords don't match."));
  for (const char* field : {"Type Password", "Re-type Password"}) {
    const WidgetNode n = rig.node(Role::TextField, field);
    EXPECT_TRUE(n.flags.secret);
    EXPECT_EQ(n.value, "");
  }
  // Every node of the frame is searched, not just the two fields, because a label elsewhere could
  // repeat the text. Looking for the first nine characters also catches a copy that was cut short.
  for (const auto& n : rig.last()) {
    EXPECT_EQ(n.value.find("Tr0ub4dor"), std::string::npos) << n.label;
    EXPECT_EQ(n.label.find("Tr0ub4dor"), std::string::npos) << n.label;
  }
  // What ui.inspect answers about the same frame.
  rig.app->attach_control(rig.h.ctx());
  rig.draw();
  rig.draw();
  auto& shared = *control_of(*rig.app).channel->frames.shared;
  const auto listed = folium_ui::control::inspect(shared, nlohmann::json::object());
  // inspect may answer in another form than at once; std::get below would throw on that, so the
  // test stops here instead.
  ASSERT_TRUE(std::holds_alternative<folium_ui::control::AnswerNow>(listed));
  const std::string inspected = std::get<folium_ui::control::AnswerNow>(listed).value.dump();
  // Finding a field's label proves that the answer really covers the dialog. Without it, an empty
  // listing would pass the password check that follows.
  EXPECT_NE(inspected.find("Re-type Password"), std::string::npos);
  EXPECT_EQ(inspected.find("Tr0ub4dor"), std::string::npos);

  EXPECT_FALSE(rig.node(Role::Button, "Apply").flags.disabled);
  rig.click(Role::Button, "Apply");
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_EQ(rig.app->notice.text, "Password protection will be applied when you save");
  // Apply empties the draft as well, so the typed password doesn't linger there once the edit has
  // taken it over.
  EXPECT_EQ(rig.protect_draft().password, "");
  EXPECT_EQ(rig.protect_draft().confirm, "");

  const std::string path = rig.saved("viewing.pdf");
  // With --requires-password qpdf answers through its exit code: 0 means a password is needed, 2
  // that the file isn't encrypted, 3 that it is encrypted but opens as given. The tests below use
  // the other two.
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--requires-password", path}).exit_code, 0);
  const auto shown =
      folium_testing::run_tool({"qpdf", "--show-encryption", "--password=Tr0ub4dor&3x", path});
  // Revision 6 with AESv3 is 256-bit AES, the draft's default level, which this test leaves alone.
  EXPECT_NE(shown.out.find("R = 6"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("AESv3"), std::string::npos) << shown.out;
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", "--password=Tr0ub4dor&3x", path}).exit_code,
            0);
}

TEST(ProtectDialog, EditingAtRc4ShowsThePermissionsAndWritesTheirBits) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Rig rig;
  rig.open(folium_testing::blank_pdf());
  ASSERT_TRUE(rig.app->execute("protect.password"));
  rig.settle();
  rig.click(Role::CheckBox, "Editing");
  EXPECT_TRUE(rig.shows("The document opens without a password; this password is needed to "
                        "change the restrictions. It's applied when you save."));
  // The arrow is part of the button's label and turns when the section opens, so finding the other
  // label proves that the options are showing.
  rig.click(Role::Button, "Advanced Options \u2304");
  ASSERT_TRUE(rig.has(Role::Button, "Advanced Options \u2303"));
  // Everything but the metadata, then an RC4 level: back to everything, the other greyed.
  rig.click(Role::CheckBox, "All document contents except metadata");
  EXPECT_FALSE(rig.protect_draft().protection.encrypt_metadata);
  rig.click(Role::Button, "Compatibility");
  rig.click(Role::MenuItem, "Acrobat 5.0 and later (128-bit RC4)");
  // Draws a frame with the new level before the draft and the greyed box are read. PDF encryption
  // can leave metadata readable only from the AES levels on, so the earlier choice can't survive
  // the switch to RC4.
  rig.draw();
  EXPECT_TRUE(rig.protect_draft().protection.encrypt_metadata);
  EXPECT_TRUE(rig.node(Role::CheckBox, "All document contents except metadata").flags.disabled);
  // An accented password at RC4: the plain-ASCII problem keeps Apply disabled.
  rig.type_into("Type Password", "\xc3\xa9t\xc3\xa9");
  // The bytes are UTF-8 for an accented e on each side of a t. The t ends the hex escape; a letter
  // from a to f there would be read as part of it.
  rig.type_into("Re-type Password", "\xc3\xa9t\xc3\xa9");
  EXPECT_TRUE(rig.shows("This compatibility level supports only plain ASCII passwords."));
  EXPECT_TRUE(rig.node(Role::Button, "Apply").flags.disabled);
  // Both fields are emptied in the draft, so the next typing starts from nothing; an accented
  // letter left in either would keep Apply disabled.
  rig.protect_draft().password.clear();
  rig.protect_draft().confirm.clear();
  rig.type_into("Type Password", "perm-pass-1");
  rig.type_into("Re-type Password", "perm-pass-1");
  rig.click(Role::Button, "Printing allowed");
  rig.click(Role::MenuItem, "Low Resolution (150 dpi)");
  rig.click(Role::Button, "Changes allowed");
  rig.click(Role::MenuItem,
            "Commenting, filling in form fields, and signing existing signature fields");
  rig.draw();
  EXPECT_FALSE(rig.node(Role::CheckBox, "Enable copying of text, images, and other content")
                   .flags.toggled);
  rig.click(Role::Button, "Apply");
  EXPECT_EQ(rig.app->notice.text, "Password protection will be applied when you save");

  const std::string path = rig.saved("editing.pdf");
  // Encrypted, but no password is needed to open it.
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--requires-password", path}).exit_code, 3);
  // No password is passed: the open password is empty, so qpdf can read the encryption entry
  // straight away.
  const auto json = folium_testing::run_tool({"qpdf", "--json", "--json-key=encrypt", path});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const auto e = nlohmann::json::parse(json.out)["encrypt"];
  // P is a signed 32-bit number whose reserved bits are ones, so it reads as negative. The mask
  // 0xF3C keeps the eight permission bits: -3100 & 0xF3C is 804, which is low resolution printing
  // 4, commenting 32, form filling 256 and the default accessibility 512.
  EXPECT_EQ(e["parameters"]["P"].get<std::int64_t>() & 0xF3C, 804);
  EXPECT_EQ(e["parameters"]["R"].get<int>(), 3);
  EXPECT_EQ(e["parameters"]["method"].get<std::string>(), "RC4");
}

// ---- The commands ----

TEST(ProtectCommands, RemoveUnlockAndTheTabsTheyOpen) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Rig rig;
  // Protected by qpdf with an empty open password and no printing: restricted.
  const std::string locked =
      folium_testing::qpdf_encrypt(folium_testing::blank_pdf(), "", "owner", {"--print=none"});
  rig.open(locked);
  // The command counts as run although no dialog opens: on a restricted document it asks for the
  // permissions password and remembers its own name, to be run again after the unlock.
  ASSERT_TRUE(rig.app->execute("protect.password"));
  EXPECT_FALSE(rig.app->dialog);
  ASSERT_TRUE(document_files_of(*rig.app).passwords().unlock_prompt);
  EXPECT_EQ(document_files_of(*rig.app).passwords().unlock_prompt->command, "protect.password");
  // Dropped so that the next prompt can only come from protect.remove.
  document_files_of(*rig.app).passwords().unlock_prompt.reset();
  ASSERT_TRUE(rig.app->execute("protect.remove"));
  ASSERT_TRUE(document_files_of(*rig.app).passwords().unlock_prompt);
  EXPECT_EQ(document_files_of(*rig.app).passwords().unlock_prompt->command, "protect.remove");
  // Nothing may be announced yet, as the removal is still waiting for the password.
  EXPECT_EQ(rig.app->notice.text, std::nullopt);

  // The permissions password runs the waiting command again: the removal applies.
  document_files_of(*rig.app).passwords().submit_unlock(std::string("owner"));
  EXPECT_FALSE(document_files_of(*rig.app).passwords().unlock_prompt);
  EXPECT_EQ(rig.app->notice.text, "Security will be removed when you save");
  // Unrestricted now, the dialog opens at once.
  ASSERT_TRUE(rig.app->execute("protect.password"));
  EXPECT_EQ(rig.app->dialog, Dialog{"Protect"});
  // Closed without Apply, so the removal is the only security change in the bytes saved next.
  rig.app->dialog.reset();
  const std::string path = rig.saved("removed.pdf");
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--requires-password", path}).exit_code, 2);
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", path}).exit_code, 0);

  // Nothing to remove any more: no notice of success.
  rig.app->notice.text.reset();
  (void)rig.app->execute("protect.remove");
  EXPECT_NE(rig.app->notice.text, "Security will be removed when you save");

  ASSERT_TRUE(rig.app->execute("protect.properties"));
  EXPECT_EQ(rig.app->dialog, Dialog::on_page("Properties", "Security"));
  // Run while the Properties dialog is still set, so this also shows that the command switches the
  // page of an open dialog.
  ASSERT_TRUE(rig.app->execute("a11y.reading_options"));
  EXPECT_EQ(rig.app->dialog, Dialog::on_page("Properties", "Advanced"));
}

TEST(ProtectCommands, UnlockAsksWithoutACommand) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Rig rig;
  rig.open(
      folium_testing::qpdf_encrypt(folium_testing::blank_pdf(), "", "owner", {"--modify=none"}));
  ASSERT_TRUE(rig.app->execute("protect.unlock"));
  ASSERT_TRUE(document_files_of(*rig.app).passwords().unlock_prompt);
  // The prompt is there but names no command, so unlocking has nothing to run afterwards.
  EXPECT_EQ(document_files_of(*rig.app).passwords().unlock_prompt->command, std::nullopt);
}

}  // namespace protect_tests

namespace properties_tests {

namespace dialogs = folium_ui::dialogs;

TEST(PropertiesRows, SizesRevisionsFontsAndPermissions) {
  // The unit is chosen before rounding: 1048575 bytes is one short of a megabyte, so it stays in
  // KB and rounds up to 1024.0.
  EXPECT_EQ(dialogs::size_text(1048575), "1024.0 KB (1048575 bytes)");
  EXPECT_EQ(dialogs::size_text(1048576), "1.0 MB (1048576 bytes)");
  EXPECT_EQ(dialogs::size_text(512), "512 bytes (512 bytes)");
  // Newest first, without the current revision and at most twelve: of 20 revisions the buttons run
  // from 19 down to 8. A single revision has no earlier one to offer.
  const auto buttons = dialogs::revision_buttons(20);
  ASSERT_EQ(buttons.size(), 12u);
  EXPECT_EQ(buttons.front(), 19u);
  EXPECT_EQ(buttons.back(), 8u);
  EXPECT_TRUE(dialogs::revision_buttons(1).empty());
  folium_render::inspect::FontInfo font{"Helvetica", "Type1", "WinAnsiEncoding", true, true};
  EXPECT_EQ(dialogs::font_text(font), "Type1 \u00b7 WinAnsiEncoding \u00b7 Embedded subset");
  font.subset = font.embedded = false;
  // An absent encoding drops out together with its separator, so no empty part is left between the
  // dots.
  font.encoding.reset();
  EXPECT_EQ(dialogs::font_text(font), "Type1 \u00b7 Not embedded (substituted)");

  // Both summaries hold the same bits, since -3904 as an unsigned 32-bit number is 0xFFFFF0C0, and
  // all eight permission bits in it are clear. The owner is still allowed everything, so the rows
  // must look at the other members before the bits.
  folium_engine::SecuritySummary owner{"RC4, 40-bit", 0xFFFFF0C0u, true, true, false};
  for (const auto& [label, value] : dialogs::permission_rows(owner))
    EXPECT_TRUE(value == "Allowed" || value == "High resolution") << label;
  folium_engine::SecuritySummary user{"AES, 256-bit", static_cast<std::uint32_t>(-3904), false,
                                      false, false};
  for (const auto& [label, value] : dialogs::permission_rows(user))
    EXPECT_EQ(value, "Not allowed") << label;
}

}  // namespace properties_tests
