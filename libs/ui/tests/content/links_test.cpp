// The link dialog without a window: the web addresses it accepts, the drafts of new and
// existing links and the edits their OK applies, the rows the body shows, the conversion of
// a drawn rectangle's corners, the two commands' notices, and the whole road from a drawn
// rectangle through the dialog into the document.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "canvas/app_fixture.hpp"
#include "fake_services.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/content/family.hpp"
#include "folium/ui/content/links.hpp"
#include "folium/ui/canvas/link_geometry.hpp"
#include "ui_harness.hpp"
#include "screen_names.hpp"

namespace link_dialog_tests {

using folium_annot::links::LinkAction;
using folium_annot::links::LinkItem;
using namespace screen_test_names;
using folium_ui::link_ui::DraftMode;
using folium_ui::link_ui::LinkDraft;
namespace link_ui = folium_ui::link_ui;

TEST(LinkDialog, OnlyCompleteWebAndMailAddressesAreAccepted) {
  struct Row {
    std::string_view typed;
    std::optional<std::string_view> address;
  };
  const Row rows[] = {
      {"https://", {}},
      {"  https://example.org/a  ", "https://example.org/a"},
      {"abc", {}},
      {"   abc   ", {}},
      {"example.org", "https://example.org"},
      {"http://example.org/x?y=1", "http://example.org/x?y=1"},
      {"mailto:ana@example.org", "mailto:ana@example.org"},
      // What would run a script, open a local file or leave the web is refused.
      {"javascript:alert(1)", {}},
      {"file:///etc/passwd", {}},
      {"ftp://x", {}},
      {"https://exa mple.org\x7f", {}},
  };
  for (const Row& row : rows) {
    const auto got = link_ui::web_address(row.typed);
    EXPECT_EQ(got.has_value(), row.address.has_value()) << row.typed;
    if (got && row.address) {
      EXPECT_EQ(*got, *row.address) << row.typed;
    }
    LinkDraft d = link_ui::new_draft(0, {10, 10, 50, 30});
    d.url = std::string(row.typed);
    EXPECT_EQ(link_ui::valid(d), row.address.has_value()) << row.typed;
    // A page target or a kept action needs no address.
    d.web = false;
    EXPECT_TRUE(link_ui::valid(d));
  }
}

TEST(LinkDialog, ANewLinkBecomesAnAddLinkWithTheTrimmedAddress) {
  LinkDraft d = link_ui::new_draft(2, {10, 20, 110, 40});
  EXPECT_EQ(d.mode, DraftMode::New);
  EXPECT_EQ(d.url, "https://");
  EXPECT_FALSE(d.visible);
  EXPECT_EQ(d.highlight, 1);
  EXPECT_FALSE(link_ui::edit_for(d));
  d.url = "  https://example.org/a ";
  const auto edit = link_ui::edit_for(d);
  ASSERT_TRUE(edit);
  const auto* add = edit->get_if<Edit::AddLink>();
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->page, 2u);
  EXPECT_EQ(add->rect, (std::array<double, 4>{10, 20, 110, 40}));
  EXPECT_EQ(add->action, LinkAction(LinkAction::Uri{"https://example.org/a"}));
  EXPECT_EQ(add->border, folium_annot::links::LinkStyle{});
  // "Go to a page view" leads to the page before the number shown; 0 to the first.
  d.web = false;
  for (const auto& [shown, index] : {std::pair{5u, 4u}, std::pair{1u, 0u}, std::pair{0u, 0u}}) {
    d.target_page = shown;
    const auto to_page = link_ui::edit_for(d);
    ASSERT_TRUE(to_page);
    EXPECT_EQ(to_page->get_if<Edit::AddLink>()->action,
              LinkAction(LinkAction::Page{index}));
  }
}

TEST(LinkDialog, AnExistingLinkOpensOnWhatItDoesAndKeepsWhatTheDialogDoesNotEdit) {
  auto item = [](std::size_t key, LinkAction action, double width) {
    LinkItem l;
    l.page_index = 1;
    l.annot_index = key;
    l.rect = {5, 6, 7, 8};
    l.action = std::move(action);
    l.style.width = width;
    l.style.visible = true;
    l.style.color = {1, 0, 0};
    return l;
  };
  const std::vector<LinkItem> links{
      item(0, LinkAction::Uri{"https://example.org"}, 1),
      item(1, LinkAction::Page{4}, 1.5),
      item(2, LinkAction::Other{"named destination"}, 3),
  };
  EXPECT_FALSE(link_ui::existing_draft(links, 0, 0));  // the keys belong to page 1
  const auto web = link_ui::existing_draft(links, 1, 0);
  ASSERT_TRUE(web);
  EXPECT_EQ(web->mode, DraftMode::Existing);
  EXPECT_TRUE(web->web);
  EXPECT_EQ(web->url, "https://example.org");
  const auto page = link_ui::existing_draft(links, 1, 1);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->web);
  EXPECT_EQ(page->target_page, 5u);
  EXPECT_EQ(link_ui::kThicknessNames[link_ui::thickness_choice(page->thickness)], "Medium");
  const auto named = link_ui::existing_draft(links, 1, 2);
  ASSERT_TRUE(named);
  EXPECT_TRUE(named->keep_action);
  EXPECT_EQ(named->url, "https://");
  // Saving it changes the appearance only: no action, the new colour.
  LinkDraft changed = *named;
  changed.color = {0, 1, 0};
  const auto edit = link_ui::edit_for(changed);
  ASSERT_TRUE(edit);
  const auto* set = edit->get_if<Edit::SetLink>();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->page, 1u);
  EXPECT_EQ(set->index, 2u);
  EXPECT_FALSE(set->action);
  EXPECT_FALSE(set->rect);
  ASSERT_TRUE(set->border);
  EXPECT_EQ(set->border->color, (folium_annot::Color{0, 1, 0}));
  EXPECT_EQ(set->border->width, 3);
  struct Thickness {
    double width;
    std::size_t shown;
  };
  for (const Thickness row : {Thickness{0.5, 0}, Thickness{1, 0}, Thickness{1.5, 1},
                              Thickness{2, 1}, Thickness{2.01, 2}, Thickness{9, 2}})
    EXPECT_EQ(link_ui::thickness_choice(row.width), row.shown) << row.width;
}

// The body drawn once over `draft` for `pages` pages, its widgets read back.
struct Body {
  folium_ui::testing::Harness h{{900, 900}};
  link_ui::BodyFlags flags;
  void draw(LinkDraft& draft, std::size_t pages, double now = 0) {
    folium_ui::testing::frame(h, now, [&](folium_ui::Ui& ui) {
      flags = link_ui::body(ui, draft, pages, {200, 0, 0, 255});
    });
  }
  std::optional<loom_ui::gui::WidgetNode> find(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  void act(Role role, std::string_view label, loom_ui::gui::ActionKind kind, std::string value = {}) {
    folium_ui::testing::act_on_widget(h, role, label, kind, std::move(value), [] {});
  }
};

TEST(LinkDialog, TheLineRowsShowOnlyForAVisibleRectangleWithTheirValuesKept) {
  Body b;
  LinkDraft d = link_ui::new_draft(0, {0, 0, 10, 10});
  d.thickness = 1.5;
  d.dashed = true;
  b.draw(d, 3);
  EXPECT_TRUE(b.find(Role::Button, "Link Type:"));
  EXPECT_EQ(b.find(Role::Button, "Link Type:")->value, "Invisible Rectangle");
  EXPECT_EQ(b.find(Role::Button, "Highlight Style:")->value, "Invert");
  for (std::string_view row : {"Line Thickness:", "Line Style:"})
    EXPECT_FALSE(b.find(Role::Button, row)) << row;
  d.visible = true;
  b.draw(d, 3, 0.1);
  ASSERT_TRUE(b.find(Role::Button, "Line Thickness:"));
  EXPECT_EQ(b.find(Role::Button, "Line Thickness:")->value, "Medium");
  EXPECT_EQ(b.find(Role::Button, "Line Style:")->value, "Dashed");
  d.visible = false;
  b.draw(d, 3, 0.2);
  d.visible = true;
  b.draw(d, 3, 0.3);
  EXPECT_EQ(b.find(Role::Button, "Line Thickness:")->value, "Medium");
  EXPECT_EQ(d.thickness, 1.5);
}

TEST(LinkDialog, OkWaitsForACompleteAddressTypedIntoTheRegisteredField) {
  Body b;
  LinkDraft d = link_ui::new_draft(0, {0, 0, 10, 10});
  b.draw(d, 3);
  EXPECT_EQ(b.find(Role::Button, "Create Link"), std::nullopt);
  ASSERT_TRUE(b.find(Role::Button, "OK"));
  EXPECT_TRUE(b.find(Role::Button, "OK")->flags.disabled);
  ASSERT_TRUE(b.find(Role::TextField, "Open a web page"));
  EXPECT_EQ(b.find(Role::TextField, "Open a web page")->value, "https://");
  b.act(Role::TextField, "Open a web page", loom_ui::gui::ActionKind::SetValue,
        " https://example.org/a ");
  b.draw(d, 3, 0.1);
  EXPECT_EQ(d.url, " https://example.org/a ");
  b.draw(d, 3, 0.2);
  EXPECT_FALSE(b.find(Role::Button, "OK")->flags.disabled);
  b.act(Role::Button, "OK", loom_ui::gui::ActionKind::Click);
  b.draw(d, 3, 0.3);
  EXPECT_TRUE(b.flags.ok);
  EXPECT_TRUE(b.flags.close);
}

TEST(LinkDialog, APageTargetIsBoundedByThePageCountAndAKeptActionHidesTheChoice) {
  Body b;
  LinkDraft d = link_ui::new_draft(0, {0, 0, 10, 10});
  d.web = false;
  d.target_page = 9;
  b.draw(d, 6);
  EXPECT_EQ(d.target_page, 6u);
  b.act(Role::TextField, "Page", loom_ui::gui::ActionKind::SetValue, "0");
  b.draw(d, 6, 0.1);
  EXPECT_EQ(d.target_page, 1u);
  // An existing link to page 5 opens on "Go to a page view" with 5.
  LinkItem to_five;
  to_five.action = LinkAction::Page{4};
  LinkDraft five = *link_ui::existing_draft({to_five}, 0, 0);
  b.draw(five, 6, 0.2);
  EXPECT_EQ(b.find(Role::TextField, "Page")->value.substr(0, 1), "5");
  EXPECT_FALSE(b.find(Role::TextField, "Page")->flags.disabled);
  EXPECT_TRUE(b.find(Role::TextField, "Open a web page")->flags.disabled);
  // A kept action shows neither choice.
  LinkDraft kept = five;
  kept.keep_action = true;
  b.draw(kept, 6, 0.3);
  EXPECT_FALSE(b.find(Role::TextField, "Open a web page"));
  EXPECT_FALSE(b.find(Role::TextField, "Page"));
  EXPECT_FALSE(b.find(Role::Button, "OK")->flags.disabled);
}

TEST(LinkDialog, TheCornersOfADrawnRectangleLandInUserSpace) {
  using folium_render::inspect::PageInfo;
  folium_ui::canvas::PageXform xf;
  xf.rect = {100, 50, 400, 350};
  struct Row {
    std::uint16_t rotation;
    std::array<float, 4> box;
    folium_ui::canvas::Vec2 at;
    std::optional<std::pair<double, double>> user;
  };
  const Row rows[] = {
      {0, {10, 20, 85, 95}, {100, 50}, std::pair{10.0, 95.0}},    // top-left: (x0, y1)
      {0, {10, 20, 85, 95}, {400, 350}, std::pair{85.0, 20.0}},   // bottom-right: (x1, y0)
      {90, {10, 20, 85, 95}, {100, 50}, std::pair{10.0, 20.0}},   // a quarter turn: (x0, y0)
      {0, {10, 20, 10, 95}, {100, 50}, std::nullopt},             // no width
      {0, {10, 95, 85, 20}, {100, 50}, std::nullopt},             // upside down
  };
  for (const Row& row : rows) {
    std::vector<PageInfo> pages(1);
    pages[0].visible_box = row.box;
    pages[0].size = {75, 75};
    pages[0].rotation = row.rotation;
    xf.size = {75, 75};
    const auto got = link_ui::to_user(xf, pages, 0, row.at);
    ASSERT_EQ(got.has_value(), row.user.has_value()) << row.rotation;
    if (!got) continue;
    EXPECT_NEAR(got->first, row.user->first, 1e-4);
    EXPECT_NEAR(got->second, row.user->second, 1e-4);
  }
  std::vector<PageInfo> one(1);
  EXPECT_FALSE(link_ui::to_user(xf, one, 1, {100, 50}));  // a page past the list
}

// A document of one page whose text holds `addresses`, open in the fake session and active.
std::string page_with(std::string_view text) {
  const std::string content = "BT /F1 12 Tf 72 720 Td (" + std::string(text) + ") Tj ET";
  return folium_testing::helvetica_page_pdf(content);
}

bool open_active(folium_ui::fakes::FakeServices& fake, const std::string& pdf) {
  auto id =
      fake.session_.open("links.pdf", std::nullopt, folium_testing::buffer_of(pdf), std::nullopt);
  if (!id) return false;
  fake.active_doc = *id;
  fake.on_session = true;
  return true;
}

TEST(LinkCommands, WebAddressesBecomeLinksAndAllLinksGoEachToldWithHowMany) {
  struct Row {
    std::string_view text;
    std::string_view created;
    std::string_view removed;
    std::size_t links;
  };
  const Row rows[] = {
      {"nothing to link here", "No unlinked web addresses were found in the text",
       "No links to remove", 0},
      {"see https://example.com now", "Created 1 link", "Removed 1 link", 1},
      {"https://a.example.org b.example www.example.com and ana@example.org",
       "Created {n} links", "Removed {n} links", 3},
  };
  for (const Row& row : rows) {
    folium_ui::fakes::FakeServices fake;
    ASSERT_TRUE(open_active(fake, page_with(row.text))) << row.text;
    folium_ui::services::Services services = fake.all();
    folium_ui::ContentTools content(services);
    ASSERT_TRUE(content.run("edit.links_from_urls", nullptr));
    ASSERT_EQ(fake.notices.size(), 1u) << row.text;
    EXPECT_EQ(fake.notices[0], row.created) << row.text;
    EXPECT_EQ(fake.applied.size(), row.links == 0 ? 0u : 1u) << row.text;
    const folium_engine::Document* doc = fake.session_.get(*fake.active_doc);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->links.size(), row.links) << row.text;
    // One undo step for all of them.
    if (row.links != 0) {
      EXPECT_EQ(doc->editor->undo.size(), 1u) << row.text;
    }
    fake.notices.clear();
    ASSERT_TRUE(content.run("edit.remove_links", nullptr));
    ASSERT_EQ(fake.notices.size(), 1u);
    EXPECT_EQ(fake.notices[0], row.removed) << row.text;
    EXPECT_TRUE(fake.session_.get(*fake.active_doc)->links.empty());
  }
  // Without a document neither command does anything.
  folium_ui::fakes::FakeServices none;
  folium_ui::services::Services services = none.all();
  folium_ui::ContentTools content(services);
  EXPECT_TRUE(content.run("edit.links_from_urls", nullptr));
  EXPECT_TRUE(content.run("edit.remove_links", nullptr));
  EXPECT_TRUE(none.notices.empty());
  EXPECT_TRUE(none.applied.empty());
}

TEST(LinkCommands, TheLinkToolIsChosenWithItsHint) {
  folium_ui::fakes::FakeServices fake;
  folium_ui::services::Services services = fake.all();
  folium_ui::ContentTools content(services);
  ASSERT_TRUE(content.run("edit.link", nullptr));
  EXPECT_EQ(fake.page_tool_chosen, folium_ui::PageTool::Link);
  EXPECT_EQ(fake.notices,
            std::vector<std::string>{"Drag a rectangle to create a link; double-click a link to edit it"});
}

// The whole application: a rectangle the Link tool left opens "Create Link" on it; the
// address typed and OK put the link into the document; a refused change is told with the
// edit's name and the link library's reason.
TEST(LinkDialog, ADrawnRectangleBecomesALinkThroughTheDialog) {
  folium_ui::testing::BlankPageApp a;
  a.frame();
  ASSERT_FALSE(a.app->tabs.empty());
  auto& view = a.view();
  folium_ui::canvas::tool_state(a.h.ctx(), view).new_link_request =
      folium_ui::canvas::ToolState::NewLink{0, {100, 600, 300, 640}};
  a.frame();
  ASSERT_TRUE(a.app->dialog);
  EXPECT_EQ(a.app->dialog->kind, folium_ui::DialogId{"LinkProps"});
  const auto* draft = folium_ui::dialogs::draft<LinkDraft>(*a.app, "LinkProps");
  ASSERT_NE(draft, nullptr);
  EXPECT_EQ(draft->rect, (std::array<double, 4>{100, 600, 300, 640}));
  a.frame();
  auto& reg = a.h.ctx().registry();
  ASSERT_TRUE(reg.find(Role::TextField, "Open a web page"));
  reg.queue({reg.find(Role::TextField, "Open a web page")->id,
             loom_ui::gui::ActionKind::SetValue, "https://example.org/a"});
  a.frame();
  a.frame();
  ASSERT_TRUE(reg.find(Role::Button, "OK"));
  reg.queue({reg.find(Role::Button, "OK")->id, loom_ui::gui::ActionKind::Click, {}});
  a.frame();
  a.frame();
  EXPECT_FALSE(a.app->dialog);
  const auto id = std::optional<folium_engine::DocId>(view.doc);
  const folium_engine::Document* doc = a.app->session.get(*id);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->links.size(), 1u);
  EXPECT_EQ(doc->links[0].action, LinkAction(LinkAction::Uri{"https://example.org/a"}));
  EXPECT_NEAR(doc->links[0].rect[0], 100, 1e-6);
  EXPECT_NEAR(doc->links[0].rect[3], 640, 1e-6);

  // A link that is not there: the session refuses, and the notice names the edit.
  LinkDraft missing = *link_ui::existing_draft(doc->links, 0, doc->links[0].annot_index);
  missing.key = 99;
  const auto edit = link_ui::edit_for(missing);
  ASSERT_TRUE(edit);
  const auto refused = a.app->session.apply(*id, *edit);
  ASSERT_FALSE(refused);
  EXPECT_FALSE(a.app->apply_edit(*edit));
  EXPECT_EQ(a.app->notice.text,
            std::optional<std::string>("Change link properties failed: " + refused.error().message()));
}

// The blank page with one web link to `uri` over (100, 600)-(300, 640), added as an edit
// between two frames; `linked` tells whether the application took the edit.
struct LinkedPage : folium_ui::testing::BlankPageApp {
  bool linked = false;
  explicit LinkedPage(std::string uri) {
    frame();
    linked = app->apply_edit(Edit::AddLink{0, {100, 600, 300, 640}, LinkAction::Uri{std::move(uri)}, {}});
    frame();
  }
};

// With the Link tool a selected link goes with Delete (one undo step) and Escape only
// drops the selection; with another tool the keys leave it alone.
TEST(LinkDialog, TheKeysOfASelectedLinkWithTheLinkTool) {
  LinkedPage a("https://example.org");
  auto& view = a.view();
  ASSERT_TRUE(a.linked);
  const auto* doc = a.app->session.get(view.doc);
  ASSERT_EQ(doc->links.size(), 1u);
  const std::uint64_t key = doc->links[0].annot_index;
  auto& selected = folium_ui::canvas::tool_state(a.h.ctx(), view).selected_link;
  struct Row {
    folium_ui::PageTool tool;
    loom_ui::gui::Key key;
    bool kept_selected;
    std::size_t links_after;
  };
  const Row rows[] = {
      {folium_ui::PageTool::Select, loom_ui::gui::Key::Delete, true, 1},
      {folium_ui::PageTool::Link, loom_ui::gui::Key::Escape, false, 1},
      {folium_ui::PageTool::Link, loom_ui::gui::Key::Delete, false, 0},
  };
  for (const Row& row : rows) {
    tools_of(*a.app).active_page_tool = row.tool;
    selected = std::pair<std::uint64_t, std::uint64_t>{0, key};
    a.frame();
    a.h.key(row.key);
    a.frame();
    a.frame();
    EXPECT_EQ(selected.has_value(), row.kept_selected) << static_cast<int>(row.key);
    EXPECT_EQ(a.app->session.get(view.doc)->links.size(), row.links_after)
        << static_cast<int>(row.key);
  }
  selected.reset();
}

// A link opened with the Link tool opens "Link Properties" on what it does.
TEST(LinkDialog, AnOpenedLinkShowsItsProperties) {
  LinkedPage a("https://example.org/b");
  auto& view = a.view();
  ASSERT_TRUE(a.linked);
  const std::uint64_t key = a.app->session.get(view.doc)->links.at(0).annot_index;
  folium_ui::canvas::tool_state(a.h.ctx(), view).link_props_request =
      std::pair<std::uint64_t, std::uint64_t>{0, key};
  a.frame();
  ASSERT_TRUE(a.app->dialog);
  EXPECT_EQ(a.app->dialog->kind, folium_ui::DialogId{"LinkProps"});
  const auto* draft = folium_ui::dialogs::draft<LinkDraft>(*a.app, "LinkProps");
  ASSERT_NE(draft, nullptr);
  EXPECT_EQ(draft->mode, DraftMode::Existing);
  EXPECT_EQ(draft->url, "https://example.org/b");
  EXPECT_FALSE(folium_ui::canvas::tool_state(a.h.ctx(), view).link_props_request);
  a.frame();
  EXPECT_TRUE(a.h.ctx().registry().find(Role::TextField, "Open a web page"));
}

}  // namespace link_dialog_tests
