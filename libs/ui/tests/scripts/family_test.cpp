// The scripts family built from fake services, with no window and no application: its
// commands open its dialogs, and what a run asks for reaches only the services it was
// given (printing and saving as commands, an address as a request to confirm).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "family_commands.hpp"
#include "fake_services.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "screen_names.hpp"

namespace script_family_tests {

using namespace screen_test_names;
using folium_engine::js::JsOutput;
using folium_ui::ScriptConsole;
using folium_ui::js_ui::RunBy;
namespace request = folium_js::request;

TEST(ScriptFamily, CommandsOpenTheScriptDialogs) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  ScriptConsole scripts(services);

  EXPECT_TRUE(scripts.run("tools.js_console", nullptr));
  EXPECT_EQ(fake.dialog, DialogId{"JsConsole"});
  // The document scripts editor starts from an empty draft.
  scripts.doc_draft = {"left over", "x"};
  EXPECT_TRUE(scripts.run("tools.document_js", nullptr));
  EXPECT_EQ(fake.dialog, DialogId{"DocumentJs"});
  EXPECT_TRUE(scripts.doc_draft.name.empty() && scripts.doc_draft.text.empty());
  EXPECT_FALSE(scripts.run("print.dialog", nullptr));

  auto registry = folium_ui::testing::registered(scripts);
  folium_ui::testing::expect_table_actions(registry, ScriptConsole::entries());
}

TEST(ScriptFamily, WhatARunAsksForGoesToTheServices) {
  struct Case {
    const char* name;
    folium_js::Request request;
    RunBy by;
    std::vector<std::string> commands;
    std::vector<std::string> urls;
    std::vector<std::string> lines;
  } cases[] = {
      {"print by the user", request::Print{}, RunBy::User, {"print.dialog"}, {}, {}},
      {"save by the user", request::Save{}, RunBy::User, {"file.save_as"}, {}, {}},
      {"print by the document", request::Print{}, RunBy::Document, {}, {},
       {"Error: a script may only print when a button is clicked; ignored"}},
      {"an address", request::LaunchUrl{"https://example.com/"}, RunBy::Document, {},
       {"https://example.com/"}, {}},
      // No tab shows the document: there is no page to go to.
      {"a page", request::Page{1}, RunBy::Document, {}, {}, {}},
  };
  for (const Case& c : cases) {
    FakeServices fake;
    folium_ui::services::Services services = fake.all();
    ScriptConsole scripts(services);
    scripts.handle(DocId{3}, JsOutput{{}, {}, {c.request}, {}}, c.by);
    EXPECT_EQ(fake.commands, c.commands) << c.name;
    EXPECT_EQ(fake.urls, c.urls) << c.name;
    EXPECT_EQ(scripts.console.output, c.lines) << c.name;
    EXPECT_TRUE(fake.notices.empty()) << c.name;
  }

  // The console runs its input on the active document only, and says why a run failed.
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  ScriptConsole scripts(services);
  scripts.console.input = "  1 + 1 ";
  scripts.run_console();
  EXPECT_TRUE(fake.scripts_run.empty());
  EXPECT_TRUE(scripts.console.output.empty());
  fake.active_doc = DocId{3};
  scripts.run_console();
  EXPECT_EQ(fake.scripts_run, std::vector<std::string>{"  1 + 1 "});
  ASSERT_EQ(scripts.console.output.size(), 2u);
  EXPECT_EQ(scripts.console.output[0], "> 1 + 1");
  EXPECT_TRUE(scripts.console.output[1].starts_with("Error: ")) << scripts.console.output[1];
  // A button's failed run is the notice, named by its field.
  scripts.run_button(DocId{3}, "total", "print();");
  EXPECT_EQ(fake.notices, std::vector<std::string>{"{name}: {e}"});
}

}  // namespace script_family_tests
