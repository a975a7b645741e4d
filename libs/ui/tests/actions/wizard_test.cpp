// The Action Wizard without a window, pressed through the widget registry: the list with
// the chosen action's steps, the opening commands, the editor's rules for names and
// steps, and the settings form of saved actions.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dialogs/dialog_screen.hpp"
#include "folium/ui/actions/actions_ui.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "screen_names.hpp"

namespace actions_wizard_tests {

using folium_engine::actions::Action;
using folium_engine::actions::Kind;
using folium_engine::actions::Step;
using namespace screen_test_names;

constexpr const char* kBuiltIn[] = {"Prepare for Distribution", "Optimize Scanned Documents",
                                    "Add Page Numbers", "Mark as Confidential",
                                    "Sanitize Documents"};
constexpr const char* kConflict = "An action with this name already exists.";
constexpr const char* kNoSteps = "Add the steps this action runs, in order.";

struct Wizard : folium_ui::testing::DialogScreen {
  void open(std::string_view command = "actions.wizard") {
    this->command(command);
    ASSERT_TRUE(app->dialog && app->dialog->kind == DialogId{"ActionWizard"});
  }
  bool selected(std::string_view name) const { return node(Role::Button, name).flags.selected; }
  bool button(std::string_view label) const { return has(Role::Button, label); }
  bool save_enabled() const { return !node(Role::Button, "Save").flags.disabled; }
  void set(std::string_view field, std::string value) {
    act(Role::TextField, field, ActionKind::SetValue, std::move(value));
  }
  // Opens the editor on a new action holding one step of the first kind.
  void new_action(std::string name) {
    click(Role::Button, "New Action…");
    set("Action name:", std::move(name));
    click(Role::Button, "Add Step");
  }
};

Action saved(std::string name, std::vector<Step> steps = {{Kind::Sanitize, ""}}) {
  return Action{std::move(name), "mine", std::move(steps), false};
}

TEST(ActionWizardList, ShowsTheFiveBuiltInActionsAndTheChosenOnesSteps) {
  Wizard w;
  w.open();
  for (const char* name : kBuiltIn) EXPECT_TRUE(w.button(name)) << name;
  EXPECT_TRUE(w.selected("Prepare for Distribution"));
  EXPECT_FALSE(w.button("Edit…"));
  EXPECT_FALSE(w.button("Delete"));
  EXPECT_TRUE(w.shows("1. Remove hidden information"));
  EXPECT_TRUE(w.shows("3. Flatten form fields"));
  EXPECT_TRUE(w.button("Start"));
  EXPECT_TRUE(w.button("Close"));

  w.click(Role::Button, "Add Page Numbers");
  EXPECT_TRUE(w.shows("1. Add footer: Page <<1>> of <<n>>"));
  EXPECT_TRUE(w.shows("Number every page in the footer."));

  // The opening commands choose their action and drop an unfinished edit.
  w.click(Role::Button, "New Action…");
  ASSERT_TRUE(folium_ui::action_wizard_of(*w.app).wizard().editing);
  w.app->dialog.reset();
  w.open("actions.optimize_scans");
  EXPECT_FALSE(folium_ui::action_wizard_of(*w.app).wizard().editing);
  EXPECT_TRUE(w.selected("Optimize Scanned Documents"));
  EXPECT_TRUE(w.shows("1. Recognize text"));
  EXPECT_TRUE(w.shows("2. Reduce file size"));
  w.app->dialog.reset();
  w.open("actions.distribution");
  EXPECT_TRUE(w.selected("Prepare for Distribution"));
  // The plain command keeps the choice.
  w.click(Role::Button, "Mark as Confidential");
  w.click(Role::Button, "Close");
  EXPECT_FALSE(w.app->dialog);
  w.open();
  EXPECT_TRUE(w.selected("Mark as Confidential"));
}

TEST(ActionWizardList, SavedActionsCanBeEditedAndDeleted) {
  Wizard w;
  folium_ui::action_wizard_of(*w.app).actions() = {
      saved("Weekly"), saved("Add Page Numbers", {{Kind::SetTitle, "T"}})};
  w.open();
  // Listed after the built-in ones; the one named like a built-in action is listed twice.
  std::size_t twice = 0;
  for (const auto& n : w.last())
    if (n.role == Role::Button && n.label == "Add Page Numbers") ++twice;
  EXPECT_EQ(twice, 2u);
  folium_ui::action_wizard_of(*w.app).wizard().selected = "Add Page Numbers";
  w.settle();
  // Its details are the built-in action's, but Edit and Delete act on the saved one.
  EXPECT_TRUE(w.shows("1. Add footer: Page <<1>> of <<n>>"));
  ASSERT_TRUE(w.button("Edit…"));
  w.click(Role::Button, "Edit…");
  ASSERT_TRUE(folium_ui::action_wizard_of(*w.app).wizard().editing);
  EXPECT_EQ(folium_ui::action_wizard_of(*w.app).wizard().editing->previous, "Add Page Numbers");
  EXPECT_EQ(folium_ui::action_wizard_of(*w.app).wizard().editing->draft.steps,
            (std::vector<Step>{{Kind::SetTitle, "T"}}));
  w.click(Role::Button, "Cancel");
  EXPECT_FALSE(folium_ui::action_wizard_of(*w.app).wizard().editing);

  w.click(Role::Button, "Weekly");
  EXPECT_TRUE(w.shows("mine"));
  w.click(Role::Button, "Delete");
  ASSERT_EQ(folium_ui::action_wizard_of(*w.app).actions().size(), 1u);
  EXPECT_EQ(folium_ui::action_wizard_of(*w.app).actions()[0].name, "Add Page Numbers");
  EXPECT_TRUE(w.selected("Prepare for Distribution"));
}

TEST(ActionWizardEditor, SavesATrimmedNameAndTheDescriptionAsTyped) {
  Wizard w;
  folium_ui::action_wizard_of(*w.app).actions() = {saved("First")};
  w.open();
  w.click(Role::Button, "New Action…");
  EXPECT_TRUE(w.shows("New Action"));
  EXPECT_TRUE(w.shows(kNoSteps));
  w.set("Action name:", "  Weekly  ");
  w.set("Description:", " every week ");
  // The chooser's kind is added with an empty text; kinds with a text get a field.
  folium_ui::action_wizard_of(*w.app).wizard().add_choice = 99;  // read as the last kind
  w.click(Role::Button, "Add Step");
  folium_ui::action_wizard_of(*w.app).wizard().add_choice = 7;
  w.click(Role::Button, "Add Step");
  EXPECT_TRUE(w.shows("1. Run a JavaScript"));
  EXPECT_TRUE(w.shows("2. Add header"));
  w.set("2. Add header", "Draft");
  EXPECT_TRUE(w.save_enabled());
  w.click(Role::Button, "Save");

  EXPECT_FALSE(folium_ui::action_wizard_of(*w.app).wizard().editing);
  ASSERT_EQ(folium_ui::action_wizard_of(*w.app).actions().size(), 2u);
  const Action& a = folium_ui::action_wizard_of(*w.app).actions()[1];
  EXPECT_EQ(a.name, "Weekly");
  EXPECT_EQ(a.description, " every week ");
  EXPECT_EQ(a.steps, (std::vector<Step>{{Kind::RunJavascript, ""}, {Kind::AddHeader, "Draft"}}));
  EXPECT_FALSE(a.built_in);
  EXPECT_EQ(folium_ui::action_wizard_of(*w.app).wizard().selected, "Weekly");
  EXPECT_TRUE(w.shows("2. Add header: Draft"));
  EXPECT_EQ(folium_ui::action_wizard_of(*w.app).wizard().add_choice, 7u);  // kept for the next time

  // Editing keeps the action's place; an unchanged name is no conflict.
  w.click(Role::Button, "First");
  w.click(Role::Button, "Edit…");
  EXPECT_TRUE(w.shows("Edit Action"));
  EXPECT_FALSE(w.shows(kConflict));
  w.set("Description:", "changed");
  w.click(Role::Button, "Save");
  ASSERT_EQ(folium_ui::action_wizard_of(*w.app).actions().size(), 2u);
  EXPECT_EQ(folium_ui::action_wizard_of(*w.app).actions()[0].name, "First");
  EXPECT_EQ(folium_ui::action_wizard_of(*w.app).actions()[0].description, "changed");
}

TEST(ActionWizardEditor, SaveWaitsForAFreeNameAndAStep) {
  Wizard w;
  folium_ui::action_wizard_of(*w.app).actions() = {saved("Mine"), saved("Other")};
  w.open();
  struct Case {
    const char* name;
    bool conflict;
  };
  // Built-in names are taken whatever the steps; spaces alone are no name but no conflict.
  for (const Case& c : {Case{"Sanitize Documents", true}, Case{"Mine", true}, Case{"   ", false},
                        Case{"mine", false}}) {
    w.new_action(c.name);
    EXPECT_EQ(w.shows(kConflict), c.conflict) << c.name;
    EXPECT_EQ(w.save_enabled(), std::string(c.name) == "mine") << c.name;
    w.click(Role::Button, "Cancel");
  }

  // Renaming a saved action to another saved action's name is a conflict.
  w.click(Role::Button, "Mine");
  w.click(Role::Button, "Edit…");
  w.set("Action name:", "Other");
  EXPECT_TRUE(w.shows(kConflict));
  EXPECT_FALSE(w.save_enabled());
  w.set("Action name:", "Mine");
  EXPECT_TRUE(w.save_enabled());
  // Removing the last step disables Save.
  w.click(Role::Button, "Remove");
  EXPECT_TRUE(w.shows(kNoSteps));
  EXPECT_FALSE(w.save_enabled());
  EXPECT_FALSE(w.shows(kConflict));
  w.click(Role::Button, "Save");  // inert
  EXPECT_TRUE(folium_ui::action_wizard_of(*w.app).wizard().editing);
  EXPECT_EQ(folium_ui::action_wizard_of(*w.app).actions()[0].steps.size(), 1u);
}

TEST(ActionWizardSettings, SavedActionsReadBackAsWritten) {
  using nlohmann::json;
  // The malformed rows: steps that are not [known id, ...] go; elements without a string
  // name or a steps array go; an object instead of the array gives nothing.
  const json rows = json::parse(R"([
    {"name": "A", "steps": [["add_watermark"], ["recognize_text", "x"], ["nope", "y"],
                            "flatten_fields", [3]]},
    {"name": 4, "steps": []},
    {"name": "no steps"},
    {"name": "B", "description": "d", "steps": []},
    {"name": "B", "description": 7, "steps": [["set_title", "T"], ["sanitize", "s"]]}
  ])");
  const auto read = folium_ui::actions_ui::decode(rows);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].description, "");
  EXPECT_EQ(read[0].steps,
            (std::vector<Step>{{Kind::AddWatermark, ""}, {Kind::RecognizeText, ""}}));
  EXPECT_TRUE(read[1].steps.empty());
  EXPECT_EQ(read[2].name, "B");  // duplicate names stay
  EXPECT_EQ(read[2].steps, (std::vector<Step>{{Kind::SetTitle, "T"}, {Kind::Sanitize, ""}}));
  EXPECT_TRUE(folium_ui::actions_ui::decode(json::object()).empty());

  // Written back byte for byte as the settings have always held them.
  EXPECT_EQ(folium_ui::actions_ui::to_json(read[2]).dump(),
            R"({"description":"","name":"B","steps":[["set_title","T"],["sanitize",""]]})");

  // Deleting every saved action writes an empty array.
  Wizard w;
  folium_ui::action_wizard_of(*w.app).actions() = {saved("Only")};
  w.open();
  w.click(Role::Button, "Only");
  w.click(Role::Button, "Delete");
  EXPECT_NE(w.app->persist().find(R"("actions":[])"), std::string::npos);
}

}  // namespace actions_wizard_tests
