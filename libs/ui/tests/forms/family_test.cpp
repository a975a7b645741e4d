// The forms family built from fake services, with no window and no application: its
// commands change the shown document through the documents service alone, drop the typing
// they would otherwise commit into a changed form, arm the field tools through the
// workspace, carry out pressed buttons and signature fields through the services and the
// hooks it is given, and every command it declares is one the table runs.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "family_commands.hpp"
#include "fake_services.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/forms/focus.hpp"
#include "screen_names.hpp"

namespace forms_family_tests {

using namespace screen_test_names;
using folium_ui::Forms;
using folium_ui::canvas::QuickTool;
using folium_ui::forms_ui::Focus;

TEST(FormsFamily, DocumentCommandsRunOnFakeServicesAlone) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  Forms forms(services);
  ASSERT_TRUE(fake.open_shown(3, 1));
  folium_ui::canvas::DocView* view = &fake.the_view;

  // Clearing drops the field being typed in before the form is reset.
  forms.filling()[view->doc].focus = Focus{.name = "Name", .text = "half typed"};
  EXPECT_TRUE(forms.run("form.clear", view));
  EXPECT_FALSE(forms.filling()[view->doc].focus);
  ASSERT_EQ(fake.applied.size(), 1u);
  EXPECT_NE(fake.applied[0].get_if<Edit::ResetForm>(), nullptr);

  // Flattening commits the typing first.
  fake.applied.clear();
  EXPECT_TRUE(forms.run("form.flatten", view));
  EXPECT_EQ(fake.commits, 1);
  ASSERT_EQ(fake.applied.size(), 1u);
  ASSERT_NE(fake.applied[0].get_if<Edit::Flatten>(), nullptr);
  EXPECT_EQ(*fake.applied[0].get_if<Edit::Flatten>(), (Edit::Flatten{false, true}));

  // Each tab order names every page of the document.
  const struct {
    std::string_view id;
    folium_forms::TabOrder order;
  } orders[] = {
      {"form.tab_order.row", folium_forms::TabOrder::Rows},
      {"form.tab_order.column", folium_forms::TabOrder::Columns},
      {"form.tab_order.structure", folium_forms::TabOrder::Structure},
  };
  for (const auto& c : orders) {
    fake.applied.clear();
    EXPECT_TRUE(forms.run(c.id, view)) << c.id;
    ASSERT_EQ(fake.applied.size(), 1u) << c.id;
    const auto* set = fake.applied[0].get_if<Edit::SetTabOrder>();
    ASSERT_NE(set, nullptr) << c.id;
    EXPECT_EQ(set->order, c.order) << c.id;
    EXPECT_EQ(set->pages, (folium_engine::Pages{0, 1, 2})) << c.id;
  }

  // Without a tab (the home tab) nothing is applied, and a document gone adds no undo step.
  fake.applied.clear();
  EXPECT_TRUE(forms.run("form.clear", nullptr));
  EXPECT_TRUE(forms.run("form.tab_order.row", nullptr));
  folium_ui::canvas::DocView gone;
  gone.doc = folium_engine::DocId{999};
  EXPECT_TRUE(forms.run("form.tab_order.row", &gone));
  EXPECT_TRUE(fake.applied.empty());

  EXPECT_TRUE(forms.run("form.fields", view));
  EXPECT_EQ(fake.panels, std::vector<folium_ui::RightPanel>{folium_ui::RightPanel::Fields});
  EXPECT_FALSE(forms.run("form.nothing", view));
}

TEST(FormsFamily, FieldToolsArmThroughTheWorkspace) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  Forms forms(services);
  ASSERT_TRUE(fake.open_shown(1, 0));
  forms.filling()[fake.the_view.doc].focus = Focus{.name = "Name"};

  EXPECT_TRUE(forms.run("form.add.checkbox", &fake.the_view));
  ASSERT_TRUE(fake.armed_tool);
  EXPECT_TRUE(fake.armed_tool->is(QuickTool::Kind::Field));
  EXPECT_EQ(fake.armed_tool->sub, "form.add.checkbox");
  EXPECT_EQ(fake.tools, std::vector<std::string>{"form"});
  EXPECT_FALSE(forms.filling()[fake.the_view.doc].focus);
  ASSERT_EQ(fake.notices.size(), 1u);
  EXPECT_EQ(fake.notices[0], "Click on the page to add a {tool}, or drag to set its size");

  // An id that names no field tool arms nothing.
  fake.armed_tool.reset();
  EXPECT_FALSE(forms.start_field_tool("form.add.nothing"));
  EXPECT_FALSE(fake.armed_tool);
}

TEST(FormsFamily, PreparingDetectsFieldsOnlyInAFormThatMayChangeAndHasNone) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  Forms forms(services);
  ASSERT_TRUE(fake.open_shown(1, 0));

  // A document that may not be changed shows the form tools and detects nothing.
  fake.changeable = false;
  EXPECT_TRUE(forms.run("form.prepare", &fake.the_view));
  EXPECT_EQ(fake.tools, std::vector<std::string>{"form"});
  EXPECT_EQ(fake.panels, std::vector<folium_ui::RightPanel>{folium_ui::RightPanel::Fields});
  EXPECT_EQ(fake.detections, 0);

  // One that may starts with what detection finds; finding nothing says so.
  fake.changeable = true;
  fake.detected = {"Text1", "Text2"};
  EXPECT_TRUE(forms.run("form.prepare", &fake.the_view));
  EXPECT_EQ(fake.detections, 1);
  EXPECT_TRUE(forms.run("form.detect", &fake.the_view));
  EXPECT_EQ(fake.detections, 2);
  ASSERT_FALSE(fake.notices.empty());
  EXPECT_EQ(fake.notices.back(), "No form fields were detected");

  // Without a document there is nothing to detect in.
  fake.active_doc.reset();
  EXPECT_TRUE(forms.run("form.detect", nullptr));
  EXPECT_EQ(fake.detections, 2);
}

TEST(FormsFamily, DeclaredCommandsAreTableIdsWithActions) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  Forms forms(services);
  auto registry = folium_ui::testing::registered(forms);
  folium_ui::testing::expect_table_actions(registry, Forms::entries());
}

TEST(FormsFamily, PressedButtonsAndSignatureFieldsReachOnlyTheServicesAndHooks) {
  using folium_forms::af::ButtonAction;
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  Forms forms(services);
  ASSERT_TRUE(fake.open_shown(1, 0));
  struct Asked {
    std::vector<std::string> scripts, images, signed_fields, shown;
    std::vector<std::uint32_t> pages;
  } asked;
  forms.hook({[&](folium_engine::DocId, const std::string& field, const std::string& script) {
                asked.scripts.push_back(field + ": " + script);
              },
              [&](std::string field) { asked.images.push_back(std::move(field)); },
              [&](std::uint32_t page, std::string field) {
                asked.pages.push_back(page);
                asked.signed_fields.push_back(std::move(field));
              },
              [&](const std::string& field) { asked.shown.push_back(field); }});
  folium_ui::canvas::DocView& view = fake.the_view;
  folium_ui::forms_ui::FormView& form = forms.filling()[view.doc];
  const auto press = [&](ButtonAction action) {
    form.pending_button = std::pair{std::string("Go"), std::move(action)};
    forms.run_button(view, form);
    EXPECT_FALSE(form.pending_button);
  };

  press(ButtonAction{ButtonAction::Named{"Print"}});
  press(ButtonAction{ButtonAction::Named{"SaveAs"}});
  EXPECT_EQ(fake.commands, (std::vector<std::string>{"file.print", "file.save_as"}));
  press(ButtonAction{ButtonAction::Uri{"https://example.org/"}});
  EXPECT_EQ(fake.urls, std::vector<std::string>{"https://example.org/"});
  press(ButtonAction{ButtonAction::Script{"app.alert(1)"}});
  EXPECT_EQ(asked.scripts, std::vector<std::string>{"Go: app.alert(1)"});
  press(ButtonAction{ButtonAction::ImportIcon{}});
  EXPECT_EQ(asked.images, std::vector<std::string>{"Go"});
  press(ButtonAction{ButtonAction::Alert{"Hello {there}"}});
  ASSERT_FALSE(fake.notices.empty());
  EXPECT_EQ(fake.notices.back(), "Hello {there}") << "the document's words, as written";
  press(ButtonAction{ButtonAction::ResetForm{}});
  ASSERT_TRUE(view.queued_edit);
  EXPECT_NE(view.queued_edit->get_if<Edit::ResetForm>(), nullptr);

  // A refusal is told, and nothing is carried out without a pressed button.
  fake.notices.clear();
  form.button_refusal = folium_ui::forms_ui::ButtonRefusal{
      folium_ui::forms_ui::ButtonRefusal::Kind::ReadOnly, "Locked"};
  forms.run_button(view, form);
  EXPECT_FALSE(form.button_refusal);
  EXPECT_EQ(fake.notices, std::vector<std::string>{"{name} is read-only"});

  // An unsigned field is signed on the shown page; the request is taken once.
  view.page = 0;
  form.sign_request = "Approval";
  forms.sign_request(view, form);
  forms.sign_request(view, form);
  EXPECT_EQ(asked.signed_fields, std::vector<std::string>{"Approval"});
  EXPECT_EQ(asked.pages, std::vector<std::uint32_t>{0});
  EXPECT_TRUE(asked.shown.empty());
}

}  // namespace forms_family_tests
