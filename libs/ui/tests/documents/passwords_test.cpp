// The two password prompts: retrying an open with what rode along, cancelling, and lifting
// restrictions with the permissions password. qpdf makes the encrypted files.

#include <gtest/gtest.h>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/documents/family.hpp"
#include "screen_names.hpp"
#include "folium/engine/protection.hpp"

namespace {

using namespace screen_test_names;

// Each test drives a fresh application through its password service: open_path or request_unlock
// puts up a prompt, submit_password or submit_unlock answers it, and the test reads the prompt,
// tabs, dialog and notice afterwards. Two application seams are replaced by recorders, so shown
// and finished count how often a waiting destination or recovery record is handed on.
struct Passwords : ::testing::Test {
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  std::vector<folium_ui::RemoteDestination> shown;
  std::vector<folium_ui::recovery::RecoveryMeta> finished;

  void SetUp() override {
    app->seams.apply_remote_destination = [this](const auto& d) { shown.push_back(d); };
    app->seams.finish_recovery = [this](const auto& r) { finished.push_back(r); };
  }
  // A one-page PDF encrypted by qpdf with these passwords and qpdf's extra arguments.
  std::string encrypted(const std::string& name, const std::string& user, const std::string& owner,
                        std::vector<std::string> extra = {}) {
    // Running qpdf happens here, so tests calling this helper start with FOLIUM_REQUIRE_TOOL.
    folium_testing::write_file(
        dir / name, folium_testing::qpdf_encrypt(folium_testing::blank_pdf(), user, owner, extra));
    return (dir / name).string();
  }
};

// The prompt is loaded by hand with a recovery record, a destination and a command. Three wrong
// answers must leave them waiting, and the right one must use each once.
TEST_F(Passwords, WrongAnswersKeepWhatWaitsUntilTheRightOneOpensOnce) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  opener_of(*app).open_path(encrypted("locked.pdf", "secret", "owner"));
  ASSERT_TRUE(document_files_of(*app).passwords().password_prompt);
  // A new prompt has no error; the message appears after the first wrong answer.
  EXPECT_FALSE(document_files_of(*app).passwords().password_prompt->error);
  // These fields can be set only after open_path, because opening the locked file is what creates
  // the prompt.
  document_files_of(*app).passwords().password_prompt->recovery = folium_ui::recovery::RecoveryMeta{"r1", "locked.pdf", {}};
  document_files_of(*app).passwords().password_prompt->destination =
      folium_ui::RemoteDestination{folium_render::inspect::RemoteDestination::Named{"Chapter2"}};
  document_files_of(*app).passwords().password_prompt->command = "file.properties";
  // An empty answer is a password too, and a wrong one.
  for (const std::string wrong : {"nope", "", "Secret"}) {
    // "Secret" differs from the real password by case alone, so the comparison must be
    // case-sensitive.
    document_files_of(*app).passwords().submit_password(wrong);
    // This has to be ASSERT, since the checks below dereference the prompt.
    ASSERT_TRUE(document_files_of(*app).passwords().password_prompt) << wrong;
    EXPECT_EQ(document_files_of(*app).passwords().password_prompt->error, "Incorrect password. Try again.");
    EXPECT_EQ(document_files_of(*app).passwords().password_prompt->command, "file.properties");
    EXPECT_TRUE(document_files_of(*app).passwords().password_prompt->recovery && document_files_of(*app).passwords().password_prompt->destination);
    EXPECT_TRUE(app->tabs.empty());
    // A wrong answer is reported inside the prompt and not as a notice.
    EXPECT_FALSE(app->notice.text);
  }
  document_files_of(*app).passwords().submit_password("secret");
  EXPECT_FALSE(document_files_of(*app).passwords().password_prompt);
  EXPECT_EQ(app->tabs.size(), 1u);
  // Four submissions were made in total, so a size above one would mean that a failed attempt had
  // also applied the destination.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (folium_ui::RemoteDestination{
                          folium_render::inspect::RemoteDestination::Named{"Chapter2"}}));
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].key, "r1");
  // The Properties dialog is the visible effect of the waiting file.properties command.
  EXPECT_EQ(app->dialog, Dialog::on_page("Properties", "Description"));
}

TEST_F(Passwords, CancellingKeepsARecoveryCopyOnOffer) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  opener_of(*app).open_path(encrypted("locked.pdf", "secret", "owner"));
  ASSERT_TRUE(document_files_of(*app).passwords().password_prompt);
  document_files_of(*app).passwords().password_prompt->recovery = folium_ui::recovery::RecoveryMeta{"r9", "locked.pdf", {}};
  // nullopt means cancel, whereas an empty string counts as an answer.
  document_files_of(*app).passwords().submit_password(std::nullopt);
  EXPECT_FALSE(document_files_of(*app).passwords().password_prompt);
  // The record returns to the recovery list, so the copy can still be offered later.
  ASSERT_EQ(document_files_of(*app).recovery().metas.size(), 1u);
  EXPECT_EQ(document_files_of(*app).recovery().metas[0].key, "r9");
  EXPECT_FALSE(app->notice.text);
  EXPECT_TRUE(app->tabs.empty());
  document_files_of(*app).passwords().submit_password("late");  // no prompt: nothing
  EXPECT_TRUE(app->tabs.empty());
}

TEST_F(Passwords, ThePermissionsPasswordLiftsRestrictionsOnce) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // The user password is empty, so the file opens without a prompt but stays restricted until the
  // owner password is given.
  const std::string path =
      encrypted("restricted.pdf", "", "owner", {"--modify=none", "--extract=n"});
  opener_of(*app).open_path(path);
  ASSERT_EQ(app->tabs.size(), 1u);
  const auto security = app->session.get(app->tabs[0]->view.doc)->security_summary();
  ASSERT_TRUE(security);
  EXPECT_FALSE(security->full_access);

  // nullopt here means that no command waits for the unlock.
  document_files_of(*app).passwords().request_unlock(std::nullopt);
  ASSERT_TRUE(document_files_of(*app).passwords().unlock_prompt);
  EXPECT_EQ(document_files_of(*app).passwords().unlock_prompt->name, "restricted.pdf");
  document_files_of(*app).passwords().submit_unlock(std::nullopt);  // cancel: nothing changes, nothing shown
  EXPECT_FALSE(document_files_of(*app).passwords().unlock_prompt);
  EXPECT_FALSE(app->notice.text);

  document_files_of(*app).passwords().request_unlock(std::string("file.properties"));
  // This stands in for text left in the input field. The submitted answer is the argument "wrong",
  // and a failed attempt must empty the field.
  document_files_of(*app).passwords().unlock_prompt->password = "typed";
  document_files_of(*app).passwords().submit_unlock(std::string("wrong"));
  ASSERT_TRUE(document_files_of(*app).passwords().unlock_prompt);
  EXPECT_EQ(document_files_of(*app).passwords().unlock_prompt->error, "Incorrect password. Try again.");
  EXPECT_TRUE(document_files_of(*app).passwords().unlock_prompt->password.empty());
  EXPECT_EQ(document_files_of(*app).passwords().unlock_prompt->command, "file.properties");
  document_files_of(*app).passwords().submit_unlock(std::string("owner"));
  EXPECT_FALSE(document_files_of(*app).passwords().unlock_prompt);
  // The waiting command runs after the unlock, and its dialog takes the place of a notice.
  EXPECT_EQ(app->dialog, Dialog::on_page("Properties", "Description"));
  EXPECT_FALSE(app->notice.text);
  // The summary is asked for again because security was fetched before the unlock.
  EXPECT_TRUE(app->session.get(app->tabs[0]->view.doc)->security_summary()->full_access);

  // With another tab in front the command does not run.
  auto other = FoliumApp::create();
  // This application has its own session, so the unlock above does not carry over to it.
  opener_of(*other).open_path(path);
  document_files_of(*other).passwords().request_unlock(std::string("file.properties"));
  // Clearing the active tab is enough to take the prompt's document out of the front.
  other->active_tab.reset();
  document_files_of(*other).passwords().submit_unlock(std::string("owner"));
  // With the command dropped, the notice is what tells the user that the unlock worked.
  EXPECT_EQ(other->notice.text, "Restrictions lifted");
  EXPECT_FALSE(other->dialog);
}

}  // namespace
