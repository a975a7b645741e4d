#pragma once
// A FoliumApp whose dialogs are drawn in a harness without a window and driven through the
// widget registry, for the tests of the dialogs and of the screens the dialog host shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/app/family_entries.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/dialogs/properties.hpp"
#include "folium/ui/look/icons.hpp"
#include "ui_harness.hpp"

namespace folium_ui::testing {

struct DialogScreen {
  mutable Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;
  // What a test's frame does before the keys and the dialogs, as the frame logic would.
  std::function<void()> each_frame;

  explicit DialogScreen(loom_ui::gui::Vec2 size = {1200, 1000}) : h(size) {
    icons::install_decoder(h.ctx());
    app->ctx = &h.ctx();
  }
  void draw() {
    now += 0.05;
    frame(h, now, [&](Ui&) {
      if (each_frame) each_frame();
      app->handle_keys(h.ctx());
      dialogs::show(*app, h.ctx());
    });
  }
  void settle() {
    for (int i = 0; i < 3; ++i) draw();
  }
  // The draft the kind holds, of type T.
  template <class T>
  T* draft(DialogId kind) {
    return dialogs::draft<T>(*app, kind);
  }
  // The parts of the Properties draft, none while there is none.
  dialogs::InfoDraft* info_draft() {
    auto* props = draft<dialogs::PropertiesDraft>(DialogId{"Properties"});
    return props ? &props->info : nullptr;
  }
  dialogs::ViewDraft* view_draft() {
    auto* props = draft<dialogs::PropertiesDraft>(DialogId{"Properties"});
    return props ? &props->view : nullptr;
  }
  const std::vector<WidgetNode>& last() const { return h.ctx().registry().last_frame(); }
  std::optional<WidgetNode> find(Role role, std::string_view label) const {
    return h.ctx().registry().find(role, label);
  }
  bool has(Role role, std::string_view label) const { return find(role, label).has_value(); }
  WidgetNode node(Role role, std::string_view label) const {
    auto n = find(role, label);
    EXPECT_TRUE(n.has_value()) << label;
    return n.value_or(WidgetNode{});
  }
  bool shows(std::string_view text) const {
    for (const auto& n : last())
      if (n.role == Role::Label && n.label == text) return true;
    return false;
  }
  void act(Role role, std::string_view label, ActionKind kind, std::string value = {}) {
    h.ctx().registry().queue({node(role, label).id, kind, std::move(value)});
    // The registry holds what a widget showed when it was drawn: one more frame shows the
    // change.
    draw();
    draw();
  }
  void click(Role role, std::string_view label) { act(role, label, ActionKind::Click); }
  void type(std::string_view text) {
    for (unsigned char c : text)
      h.ctx().input().push({.kind = InputEvent::Kind::Text, .codepoint = c});
  }
  void type_into(std::string_view field, std::string_view text) {
    act(Role::TextField, field, ActionKind::Focus);
    type(text);
    draw();
    draw();
  }
  // Opens `bytes` in a new tab that takes the focus.
  folium_engine::DocId open(const std::string& bytes, const std::string& name = "doc.pdf") {
    const bool opened =
        opener_of(*app)
            .open_bytes_with_focus(name, std::nullopt, folium_testing::bytes_of(bytes), true)
            .has_value();
    EXPECT_TRUE(opened) << name;
    return opened ? app->tabs.back()->view.doc : folium_engine::DocId{};
  }
  void command(std::string_view id) {
    EXPECT_TRUE(app->execute(id)) << id;
    settle();
  }
  const folium_engine::Document& doc() const { return *app->session.get(app->tabs[0]->view.doc); }
  // Writes document `id` to `path` as the session saves it now, for outside tools to judge;
  // false when the session could not save it.
  bool save(folium_engine::DocId id, const std::filesystem::path& path) const {
    auto bytes = app->session.save_bytes(id);
    if (!bytes) return false;
    folium_testing::write_file(
        path, std::string_view(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size()));
    return true;
  }
  bool save_first_tab(const std::filesystem::path& path) const {
    return save(app->tabs[0]->view.doc, path);
  }
};

// What qpdf's JSON says of the file at `path`, its objects under their numbers.
inline folium_testing::ToolResult qpdf_json(const std::filesystem::path& path) {
  return folium_testing::run_tool({"qpdf", "--json", "--json-key=qpdf", path.string()});
}

}  // namespace folium_ui::testing
