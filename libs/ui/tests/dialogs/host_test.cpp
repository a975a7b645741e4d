// The dialog host built from fake services, without a window or an application: a dialog
// opened through it is drawn and answered through the widget registry, and its outcome's
// steps reach the services, the host's operations and the drafts by stage.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_services.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/look/modal.hpp"
#include "folium/ui/security/protect.hpp"
#include "ui_harness.hpp"
#include "screen_names.hpp"

namespace {

using namespace screen_test_names;
namespace dialogs = folium_ui::dialogs;

// A host over fakes: the operations log what they are asked.
struct FakeHost {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  dialogs::Services operations;
  std::optional<Dialog> dialog;
  dialogs::DraftStore drafts;
  dialogs::Host host{services, operations, dialog, drafts, {}, {}, {}};
  std::vector<std::string> log;
  mutable folium_ui::testing::Harness h{{1000, 800}};
  double now = 1;

  FakeHost() {
    operations.revert_active = [this] { log.push_back("revert"); };
    operations.apply_edit = [this](folium_engine::Edit edit) {
      log.push_back("edit " + edit.label().text());
      return true;
    };
    operations.execute = [this](std::string_view id) {
      log.push_back("command " + std::string(id));
      return true;
    };
    operations.dialog_changed = [this](const std::optional<Dialog>& now_open) {
      log.push_back("dialog " + (now_open ? now_open->text() : std::string("none")));
    };
  }
  void draw() {
    now += 0.05;
    folium_ui::testing::frame(h, now, [&](folium_ui::Ui&) {
      folium_ui::widgets::declare_modals(h.ctx(), {"dialog"});
      dialogs::draw_open(host, h.ctx());
    });
  }
  void settle() {
    for (int i = 0; i < 3; ++i) draw();
  }
  bool shows(std::string_view text) const {
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == Role::Label && n.label == text) return true;
    return false;
  }
  void press(std::string_view button) {
    const auto node = h.ctx().registry().find(Role::Button, button);
    ASSERT_TRUE(node.has_value()) << button;
    h.ctx().registry().queue({node->id, ActionKind::Click, {}});
    draw();
  }
};

TEST(DialogHost, RevertOpenedOverFakeServicesNamesTheDocumentAndReverts) {
  struct Case {
    std::string_view button;
    std::vector<std::string> log;
  } cases[] = {
      {"Cancel", {"dialog none"}},
      {"Revert", {"revert", "dialog none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    FakeHost rig;
    ASSERT_TRUE(rig.fake.open_shown(3, 0, "Budget.pdf"));
    rig.dialog = Dialog{"Revert"};
    rig.settle();
    EXPECT_TRUE(rig.shows("Revert to the previously saved version of \u201cBudget.pdf\u201d? "
                          "Changes since then can't be undone afterwards."));
    // While it stays open, the host only tells what follows the dialog that it still is.
    ASSERT_FALSE(rig.log.empty());
    for (const std::string& line : rig.log) EXPECT_EQ(line, "dialog Revert");
    rig.log.clear();
    rig.press(c.button);
    EXPECT_EQ(rig.log, c.log);
    EXPECT_FALSE(rig.dialog);
  }
}

// The outcome runs by stage on the host alone: the protection step applies its edit, starts
// its draft over and tells the notice; closing drops the open dialog before the command runs
// through the host's operations, and a step after the close sees the dialog that command left.
TEST(DialogHost, OutcomeStepsReachTheServicesOperationsAndDrafts) {
  FakeHost rig;
  auto* draft = rig.drafts.get<folium_ui::protect::ProtectDraft>(DialogId{"Protect"});
  ASSERT_NE(draft, nullptr);
  draft->password = draft->confirm = "s3cret";
  draft->protection.copy = true;
  rig.dialog = Dialog{"Protect"};
  dialogs::DialogOutcome o;
  o.dialog = *rig.dialog;
  o.close = true;
  o.command = "help.about";
  o.then(dialogs::Stage::AfterClose, [&](dialogs::StepContext& c) {
    rig.log.push_back("after " + (c.host.dialog ? c.host.dialog->text() : std::string("none")));
  });
  o.then(dialogs::Stage::WhileOpen, folium_ui::protect::apply_step());
  dialogs::apply_outcome(rig.host, o, rig.dialog);
  EXPECT_EQ(rig.log, (std::vector<std::string>{"edit Protect with password", "dialog none",
                                               "command help.about", "after none"}));
  EXPECT_EQ(rig.fake.notices,
            std::vector<std::string>{"Password protection will be applied when you save"});
  EXPECT_TRUE(draft->password.empty() && draft->confirm.empty());
  EXPECT_FALSE(draft->protection.copy);

  // Kept open, the dialog is the outcome's and no closing step runs.
  rig.log.clear();
  dialogs::DialogOutcome keep;
  keep.dialog = Dialog{"Protect"};
  keep.then(dialogs::Stage::OnClosing, [&](dialogs::StepContext&) { rig.log.push_back("closing"); });
  rig.dialog = keep.dialog;
  dialogs::apply_outcome(rig.host, keep, rig.dialog);
  EXPECT_EQ(rig.log, std::vector<std::string>{"dialog Protect"});
  EXPECT_EQ(rig.dialog, Dialog{"Protect"});
}

}  // namespace
