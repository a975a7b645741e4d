// Scripts driving the window: batches fed one per pass, the pass count and the tree each
// pass leaves, drags, keys, text and moves, and the widget queries (inspect, click and
// focus by id or label) against real widgets drawn in a window-less context.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <tuple>

#include "folium/cos/utf8.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/control_window.hpp"
#include <mutex>
#include <nlohmann/json.hpp>
#include "folium/ui/control/channel.hpp"
#include "folium/ui/control/input.hpp"
#include "folium/ui/control/queries.hpp"
#include "control/control_rig.hpp"
#include "loom/ui/gui/harness.hpp"
#include "screen_names.hpp"

namespace folium_ui::control {
namespace {

using namespace screen_test_names;
using loom_ui::gui::Rect;
using loom_ui::gui::WidgetFlags;
using nlohmann::json;

struct InputRig : testing::ControlRig {
  std::function<void(Ui&)> draw;
  void frame() {
    clock += 0.02;
    pass(draw);
  }
  // The reply and the passes after the one the request arrived in until it came.
  std::pair<Reply, int> answer(const std::string& method, const json& params = nullptr) {
    auto slot = send_only(method, params);
    for (int frames = 0; frames < 300; ++frames) {
      frame();
      if (auto reply = slot->wait(0)) return {*reply, frames};
    }
    ADD_FAILURE() << method << " got no answer";
    return {std::unexpected("no answer"), -1};
  }
  Reply ask(const std::string& method, const json& params = nullptr) {
    return answer(method, params).first;
  }
  std::string error(const std::string& method, const json& params = nullptr) {
    return testing::error_of(ask(method, params), method, params);
  }
  // The queued batches as they are (the drag and key tests read them back).
  std::vector<Batch> queued() {
    std::lock_guard lock(shared().lock);
    return {shared().injected.begin(), shared().injected.end()};
  }
};

InputEvent event_of(const Batch& batch, std::size_t i = 0) {
  return std::get<InputEvent>(batch.at(i));
}

TEST(ControlInput, DragsQueueTheirStepsOnePerPass) {
  InputRig rig;
  auto outcome = drag(rig.shared(), json{{"from", {0, 0}}, {"to", {10, 20}}, {"steps", 2}});
  ASSERT_TRUE(std::holds_alternative<AfterFrames>(outcome));
  EXPECT_EQ(std::get<AfterFrames>(outcome).frames, 6u);
  EXPECT_EQ(std::get<AfterFrames>(outcome).value, (json{{"dragged", {{0.0, 0.0}, {10.0, 20.0}}}}));
  const auto batches = rig.queued();
  ASSERT_EQ(batches.size(), 5u);
  using Kind = InputEvent::Kind;
  const std::tuple<Kind, float, float, bool> want[] = {{Kind::MouseMove, 0, 0, false},
                                                       {Kind::MouseButton, 0, 0, true},
                                                       {Kind::MouseMove, 5, 10, false},
                                                       {Kind::MouseMove, 10, 20, false},
                                                       {Kind::MouseButton, 10, 20, false}};
  for (std::size_t i = 0; i < 5; ++i) {
    const auto [kind, x, y, down] = want[i];
    ASSERT_EQ(batches[i].size(), 1u) << i;
    const InputEvent e = event_of(batches[i]);
    EXPECT_EQ(e.kind, kind) << i;
    EXPECT_EQ(e.pos.x, x) << i;
    EXPECT_EQ(e.pos.y, y) << i;
    if (kind == Kind::MouseButton) {
      EXPECT_EQ(e.down, down) << i;
    }
  }
  // The reply goes out once six passes have run.
  rig.shared().injected.clear();
  EXPECT_EQ(rig.answer("ui.drag", json{{"from", {0, 0}}, {"to", {10, 20}}, {"steps", 2}}).second, 6);

  // Steps: 0 raised to 1, past 200 cut to 200, anything else 8; a move per step.
  for (const auto& [steps, moves] : std::vector<std::pair<json, int>>{
           {0, 1}, {1000, 200}, {2.5, 8}, {-3, 8}, {"4", 8}, {nullptr, 8}}) {
    rig.shared().injected.clear();
    json params{{"from", {1, "a", 2}}, {"to", {3, 4}}};
    if (!steps.is_null()) params["steps"] = steps;
    auto dragged = drag(rig.shared(), params);
    ASSERT_TRUE(std::holds_alternative<AfterFrames>(dragged)) << steps;
    EXPECT_EQ(std::get<AfterFrames>(dragged).frames, static_cast<std::uint64_t>(moves + 4)) << steps;
    // "from" with a text among its numbers reads the two numbers.
    EXPECT_EQ(event_of(rig.queued().front()).pos, (loom_ui::gui::Vec2{1, 2}));
  }
  rig.shared().injected.clear();
  const std::string from = "ui.drag: from must be [x, y] in points";
  EXPECT_EQ(rig.error("ui.drag", json{{"from", {1, 2, 3}}, {"to", {1, 2}}}), from);
  EXPECT_EQ(rig.error("ui.drag", json{{"from", {1}}, {"to", {1, 2}}}), from);
  EXPECT_EQ(rig.error("ui.drag", json{{"from", "1,2"}, {"to", {1, 2}}}), from);
  EXPECT_EQ(rig.error("ui.drag", json{{"from", {1, 2}}}), "ui.drag: to must be [x, y] in points");
  EXPECT_EQ(rig.error("ui.drag", json{{"from", {1, 2}}, {"to", {3, 4}}, {"modifiers", {"meta"}}}),
            "ui.key: unknown modifier \"meta\" (command, shift, alt, ctrl)");
  EXPECT_EQ(rig.error("ui.drag", json{{"from", {1, 2}}, {"to", {3, 4}}, {"button", "Left"}}),
            "ui.drag: unknown button \"Left\" (primary, secondary, middle)");
  EXPECT_TRUE(rig.queued().empty());

  // A drag with Shift lets Shift go after the release, so later input is not shifted.
  (void)drag(rig.shared(), json{{"from", {1, 2}}, {"to", {3, 4}}, {"steps", 1}, {"modifiers", {"shift"}}});
  const Batch release = rig.queued().back();
  ASSERT_EQ(release.size(), 2u);
  EXPECT_EQ(event_of(release, 0).mods, static_cast<unsigned>(loom_ui::gui::Modifier::Shift));
  EXPECT_EQ(event_of(release, 1).kind, InputEvent::Kind::Modifiers);
  EXPECT_EQ(event_of(release, 1).mods, 0u);
}

TEST(ControlInput, AnIdleWindowRunsOnePassPerBatchAndKeepsTheLastTree) {
  InputRig rig;
  rig.draw = [](Ui& ui) { (void)ui.button("save", {10, 10, 90, 40}, "Save"); };
  rig.frame();
  ASSERT_FALSE(rig.h.ctx().needs_frame(rig.clock + 1));
  std::vector<Batch> three;
  for (float x : {100.f, 200.f, 300.f}) three.push_back({pointer_move({x, 5})});
  EXPECT_EQ(inject(rig.shared(), std::move(three)), 4u);
  rig.h.ctx().request_repaint();  // as the dispatcher asks when a reply waits
  int frames = 0;
  while (rig.h.frame_if_needed(rig.clock += 0.02, [&](Ui& ui) { rig.draw(ui); })) ++frames;
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(rig.h.ctx().mouse(), (loom_ui::gui::Vec2{300, 5}));
  EXPECT_EQ(passes(rig.shared()), 4u);

  // A pass that reports no tree keeps the last one and still counts.
  rig.h.ctx().set_accessibility(false);
  rig.draw = nullptr;
  rig.frame();
  EXPECT_EQ(passes(rig.shared()), 5u);
  const json listed = std::get<AnswerNow>(inspect(rig.shared(), json::object())).value;
  EXPECT_EQ(listed["count"], 1);
  EXPECT_EQ(listed["widgets"][0]["label"], "Save");
}

TEST(ControlInput, KeysTextAndMoves) {
  InputRig rig;
  std::vector<std::pair<loom_ui::gui::Key, unsigned>> pressed;
  std::u32string typed;
  rig.draw = [&](Ui& ui) {
    for (const auto& k : ui.ctx().frame_input().keys) pressed.emplace_back(k.key, k.mods);
    typed += ui.ctx().frame_input().text;
  };
  const unsigned ctrl = static_cast<unsigned>(loom_ui::gui::Modifier::Control);
  const unsigned shift = static_cast<unsigned>(loom_ui::gui::Modifier::Shift);
  auto [reply, after] = rig.answer("ui.key", json{{"key", "Enter"}, {"modifiers", {"ctrl", "shift"}}});
  EXPECT_EQ(reply, Reply(json{{"key", "Enter"}}));
  EXPECT_EQ(after, 3);
  EXPECT_EQ(pressed, (std::vector<std::pair<loom_ui::gui::Key, unsigned>>{{loom_ui::gui::Key::Enter, ctrl | shift}}));
  // The modifiers are let go with the key.
  EXPECT_EQ(rig.h.ctx().frame_input().mods, 0u);

  // Names and what they press: a string of modifiers is ignored; cmd is Ctrl; Copy is Ctrl+C;
  // F30 answers without a key, as the window system has none.
  const std::tuple<json, std::vector<std::pair<loom_ui::gui::Key, unsigned>>> keys[] = {
      {json{{"key", "K"}, {"modifiers", "ctrl"}}, {{loom_ui::gui::Key::K, 0}}},
      {json{{"key", "K"}, {"modifiers", {"cmd"}}}, {{loom_ui::gui::Key::K, ctrl}}},
      {json{{"key", "Num7"}}, {{loom_ui::gui::Key::Num7, 0}}},
      {json{{"key", "F25"}}, {{loom_ui::gui::Key::F25, 0}}},
      {json{{"key", "F30"}}, {}},
      {json{{"key", "Copy"}}, {{loom_ui::gui::Key::C, ctrl}}},
      {json{{"key", "ArrowDown"}, {"unused", 1}}, {{loom_ui::gui::Key::Down, 0}}},
      {json{{"key", "Backtick"}}, {{loom_ui::gui::Key::GraveAccent, 0}}},
  };
  for (const auto& [params, want] : keys) {
    pressed.clear();
    EXPECT_TRUE(rig.ask("ui.key", params)) << params;
    EXPECT_EQ(pressed, want) << params;
  }
  EXPECT_EQ(rig.error("ui.key", json{{"key", "Enter"}, {"modifiers", {"meta"}}}),
            "ui.key: unknown modifier \"meta\" (command, shift, alt, ctrl)");
  EXPECT_EQ(rig.error("ui.key", json{{"key", "Enter"}, {"modifiers", {"ctrl", 3}}}),
            "ui.key: unknown modifier \"\" (command, shift, alt, ctrl)");
  for (const char* unknown : {"Hyper", "F36", "F0", "enter", ""}) {
    const std::string message = rig.error("ui.key", json{{"key", unknown}});
    EXPECT_TRUE(message.starts_with("ui.key: unknown key \"" + std::string(unknown) + "\""))
        << message;
    EXPECT_NE(message.find("A, Enter, Escape, ArrowDown, F5, …"), std::string::npos);
  }
  EXPECT_EQ(rig.error("ui.key", json{{"modifiers", {"ctrl"}}}), "ui.key: missing string parameter key");

  // Text lands in one pass as typed, Unicode included.
  auto [typed_reply, typed_after] = rig.answer("ui.type", json{{"text", "Olá, 世界"}});
  EXPECT_EQ(typed_reply, Reply(json{{"typed", true}}));
  EXPECT_EQ(typed_after, 2);
  EXPECT_EQ(typed, U"Olá, 世界");
  EXPECT_EQ(rig.error("ui.type", json{{"text", 5}}), "ui.type: missing string parameter text");
  EXPECT_EQ(rig.error("ui.type", json{{"text", std::string(kTypeLimit + 1, 'a')}}),
            "ui.type: text is longer than 65536 characters");

  auto [moved, move_after] = rig.answer("ui.move", json{{"x", 12.5}, {"y", 40}});
  EXPECT_EQ(moved, Reply(json{{"moved", {12.5, 40.0}}}));
  EXPECT_EQ(move_after, 2);
  EXPECT_EQ(rig.h.ctx().mouse(), (loom_ui::gui::Vec2{12.5f, 40}));
  EXPECT_EQ(rig.error("ui.move", json{{"x", 1e39}, {"y", 1}}),
            "ui.move: x must be a finite coordinate in points");
  EXPECT_EQ(rig.error("ui.move", json{{"x", 1}}), "ui.move: y must be a finite coordinate in points");
}

TEST(ControlInput, ABrokenRecordDropsInputAndTheWaitTimesOut) {
  InputRig rig;
  // A holder that fails half-way marks the record broken.
  EXPECT_THROW(
      {
        SharedGuard guard(rig.shared());
        throw std::runtime_error("fault while holding the record");
      },
      std::runtime_error);
  ASSERT_TRUE(rig.shared().broken);
  EXPECT_EQ(passes(rig.shared()), 0u);
  EXPECT_EQ(rig.error("ui.click", json{{"label", "Save"}}), "control state poisoned");
  EXPECT_EQ(rig.error("ui.focus", json{{"label", "Save"}}), "control state poisoned");
  EXPECT_EQ(rig.ask("ui.inspect"), Reply(json{{"widgets", json::array()}}));
  auto slot = rig.send_only("ui.key", json{{"key", "A"}});
  rig.frame();
  EXPECT_TRUE(rig.queued().empty());
  rig.clock += 5.1;
  rig.frame();
  const auto reply = slot->wait(0);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->error(), timed_out("handling the input"));
  EXPECT_TRUE(reply->error().starts_with("handling the input did not happen within 5 s"));
}

// A small window: two "Save" buttons (one disabled), a check box, an icon button known by
// its tip, a secret field and a field that keeps what is typed into it.
struct Screen {
  int save_clicks = 0;
  int other_save_clicks = 0;
  bool twin_enabled = false;
  std::string typed;
  void draw(Ui& ui) {
    if (ui.button("save", {10, 10, 90, 40}, "Save").clicked) ++save_clicks;
    Ui twin = ui.child("twin", {100, 10, 190, 40});
    twin.set_enabled(twin_enabled);
    if (twin.button("save", {100, 10, 190, 40}, "Save").clicked) ++other_save_clicks;
    (void)ui.interact("check", {10, 50, 30, 70}, Role::CheckBox, "Wrap", {},
                      WidgetFlags{.toggled = true});
    auto icon = ui.interact("gear", {40, 50, 60, 70}, Role::Button, "");
    ui.ctx().registry().describe(icon.id, "Settings for saving");
    (void)ui.interact("password", {10, 80, 200, 100}, Role::TextField, "Password", {},
                      WidgetFlags{.secret = true}, "hunter2");
    auto field = ui.interact("name", {10, 110, 200, 130}, Role::TextField, "Ça va", {}, {}, typed);
    if (field.has_focus)
      for (char32_t c : ui.ctx().frame_input().text) folium_cos::utf8::append_utf8(typed, c);
    (void)ui.interact("label", {10, 140, 200, 160}, Role::Label, "Just text",
                      loom_ui::gui::Sense{false, false, false});
  }
};

std::string id_of(const json& listing, std::string_view label) {
  for (const auto& w : listing["widgets"])
    if (w.value("label", "") == label) return w["id"];
  return {};
}

TEST(ControlQueries, InspectListsTheTreeWithItsFilters) {
  InputRig rig;
  EXPECT_EQ(rig.ask("ui.inspect"), Reply(json{{"count", 0}, {"truncated", false}, {"widgets", json::array()}}));
  Screen screen;
  rig.draw = [&](Ui& ui) { screen.draw(ui); };
  rig.frame();
  const json all = *rig.ask("ui.inspect");
  EXPECT_EQ(all["count"], 7);
  EXPECT_EQ(all["truncated"], false);
  ASSERT_EQ(all["widgets"].size(), 7u);
  const json& save = all["widgets"][0];
  EXPECT_EQ(save["role"], "Button");
  EXPECT_EQ(save["depth"], 1);
  EXPECT_EQ(save["enabled"], true);
  EXPECT_EQ(save["clickable"], true);
  EXPECT_EQ(save["focusable"], true);
  EXPECT_EQ(save["rect"], json({10.0, 10.0, 90.0, 40.0}));
  EXPECT_FALSE(save.contains("toggled"));
  EXPECT_EQ(all["widgets"][1]["enabled"], false);
  EXPECT_EQ(all["widgets"][2]["toggled"], "true");
  EXPECT_EQ(all["widgets"][3]["label"], "Settings for saving");
  EXPECT_EQ(all["widgets"][3]["description"], "Settings for saving");
  // The secret field never shows what it holds, and no query finds it by that.
  EXPECT_FALSE(all["widgets"][4].contains("value"));
  EXPECT_EQ(all["widgets"][6]["clickable"], false);
  EXPECT_EQ(all.dump().find("hunter2"), std::string::npos);
  EXPECT_EQ((*rig.ask("ui.inspect", json{{"query", "hunter"}}))["count"], 0);

  const std::tuple<json, int, std::size_t, bool> filters[] = {
      {json{{"role", "BUTTON"}}, 3, 3, false},
      {json{{"query", "SAVING"}}, 1, 1, false},  // found in the tip only
      {json{{"query", "save"}}, 2, 2, false},
      {json{{"limit", 0}}, 7, 0, true},
      {json{{"limit", 2}}, 7, 2, true},
      {json{{"limit", -1}}, 7, 7, false},
      {json{{"limit", "10"}}, 7, 7, false},
      {json{{"focused", true}}, 0, 0, false},  // nothing has the focus
      {json{{"focused", false}}, 7, 7, false},
      {json{{"role", "Window"}}, 0, 0, false},  // the root is never listed
      {json{{"query", "ça"}}, 1, 1, false},
  };
  for (const auto& [params, count, listed, truncated] : filters) {
    const json answer = *rig.ask("ui.inspect", params);
    EXPECT_EQ(answer["count"], count) << params;
    EXPECT_EQ(answer["widgets"].size(), listed) << params;
    EXPECT_EQ(answer["truncated"], truncated) << params;
  }

  // Focus one widget: "focused" picks it alone, or everything else.
  const std::string check = id_of(all, "Wrap");
  EXPECT_EQ(rig.answer("ui.focus", json{{"id", check}}).second, 2);
  const json focused = *rig.ask("ui.inspect", json{{"focused", true}});
  ASSERT_EQ(focused["count"], 1);
  EXPECT_EQ(focused["widgets"][0]["id"], check);
  EXPECT_EQ(focused["widgets"][0]["focused"], true);
  EXPECT_EQ((*rig.ask("ui.inspect", json{{"focused", false}}))["count"], 6);
}

TEST(ControlQueries, ClickAndFocusFindTheirWidgetAndTheWidgetActs) {
  InputRig rig;
  Screen screen;
  rig.draw = [&](Ui& ui) { screen.draw(ui); };
  rig.frame();
  const json all = *rig.ask("ui.inspect");
  const std::string save = id_of(all, "Save");
  const Id save_id = std::stoull(save);

  // By label, any case; the disabled twin does not count. Two passes to the answer.
  auto [clicked, after] = rig.answer("ui.click", json{{"label", "SAVE"}});
  EXPECT_EQ(clicked, Reply(json{{"clicked", save}, {"label", "Save"}}));
  EXPECT_EQ(after, 2);
  EXPECT_EQ(screen.save_clicks, 1);
  // The id wins over the label; "+id" and the number are the same widget.
  EXPECT_TRUE(rig.ask("ui.click", json{{"id", "+" + save}, {"label", "nothing"}}));
  EXPECT_TRUE(rig.ask("ui.click", json{{"id", save_id}}));
  EXPECT_EQ(screen.save_clicks, 3);

  screen.twin_enabled = true;
  rig.frame();
  EXPECT_EQ(rig.error("ui.click", json{{"label", "Save"}}),
            "ui.click: 2 widgets are labelled \"Save\"; click one by id");
  screen.twin_enabled = false;
  rig.frame();
  const std::string twin = all["widgets"][1]["id"];
  EXPECT_EQ(rig.error("ui.click", json{{"id", twin}}), "ui.click: widget " + twin + " (Save) is disabled");

  const std::string id_message = "ui.click: id must be a widget id from ui.inspect";
  for (const json& bad : {json("-42"), json(42.5), json(""), json("4x"), json("+"), json(-42),
                          json(true), json("18446744073709551616"), json::object()})
    EXPECT_EQ(rig.error("ui.click", json{{"id", bad}}), id_message) << bad;
  EXPECT_EQ(rig.error("ui.click", json{{"id", 42}}),
            "ui.click: no widget with id 42 on screen (run ui.inspect again)");
  EXPECT_EQ(rig.error("ui.click", json{{"x", 5}}), "ui.click: pass id, label, or x and y");
  EXPECT_EQ(rig.error("ui.click"), "ui.click: pass id, label, or x and y");
  EXPECT_EQ(rig.error("ui.click", json{{"label", "Nope"}}),
            "ui.click: no enabled clickable widget labelled \"Nope\" (try ui.inspect with query)");
  EXPECT_EQ(rig.error("ui.click", json{{"label", "Just text"}}),
            "ui.click: no enabled clickable widget labelled \"Just text\" (try ui.inspect with query)");
  // Unicode case for a click, ASCII case only for the focus.
  EXPECT_TRUE(rig.ask("ui.click", json{{"label", "çA VA"}}));
  EXPECT_EQ(rig.error("ui.focus", json{{"label", "çA VA"}}),
            "ui.focus: no enabled focusable widget labelled \"çA VA\"");

  // A point click: move, press, release and one pass more; it reaches the button.
  auto [point, point_after] = rig.answer("ui.click", json{{"x", 50}, {"y", 25.5}});
  EXPECT_EQ(point, Reply(json{{"clicked", {50, 25.5}}}));
  EXPECT_EQ(point_after, 4);
  EXPECT_EQ(screen.save_clicks, 4);
  EXPECT_EQ(rig.error("ui.click", json{{"x", 50}, {"y", 25}, {"button", "side"}}),
            "ui.click: unknown button \"side\" (primary, secondary, middle)");

  // Focus, then typing goes into the focused field.
  EXPECT_EQ(rig.error("ui.focus"), "ui.focus: params must be an object");
  EXPECT_EQ(rig.error("ui.focus", json{{"id", save}, {"label", "Save"}}),
            "ui.focus: pass exactly one widget id or label");
  EXPECT_EQ(rig.error("ui.focus", json{{"label", 3}}), "ui.focus: pass exactly one widget id or label");
  EXPECT_EQ(rig.error("ui.focus", json{{"id", save}, {"x", 1}}), "ui.focus: unknown parameter \"x\"");
  EXPECT_EQ(rig.error("ui.focus", json{{"id", "x"}}), "ui.focus: id must be a widget id from ui.inspect");
  EXPECT_EQ(rig.error("ui.focus", json{{"id", 42}}),
            "ui.focus: no widget with id 42 on screen (run ui.inspect again)");
  EXPECT_EQ(rig.error("ui.focus", json{{"id", twin}}),
            "ui.focus: widget " + twin + " is disabled or not focusable");
  screen.twin_enabled = true;
  rig.frame();
  EXPECT_EQ(rig.error("ui.focus", json{{"label", "save"}}),
            "ui.focus: 2 widgets are labelled \"save\"; use a widget id");
  screen.twin_enabled = false;
  rig.frame();
  const std::string field = id_of(all, "Ça va");
  auto [focused, focus_after] = rig.answer("ui.focus", json{{"label", "Ça VA"}});
  EXPECT_EQ(focused, Reply(json{{"focus_requested", field}}));
  EXPECT_EQ(focus_after, 2);
  EXPECT_EQ(rig.h.ctx().focused(), std::stoull(field));
  EXPECT_TRUE(rig.ask("ui.type", json{{"text", "Olá"}}));
  EXPECT_EQ(screen.typed, "Olá");
  const json listed = *rig.ask("ui.inspect", json{{"query", "olá"}});
  ASSERT_EQ(listed["count"], 1);
  EXPECT_EQ(listed["widgets"][0]["value"], "Olá");
}

TEST(ControlTree, RepeatedIdsOrphansAndSelfParentsCannotLoop) {
  // A registry fault: the same id twice, a widget its own parent, two that are each
  // other's parent, and a parent that is no widget.
  std::vector<WidgetNode> widgets(5);
  const Id ids[] = {7, 8, 7, 9, 10};
  const Id parents[] = {1, 7, 1, 10, 9};
  for (std::size_t i = 0; i < 5; ++i) {
    widgets[i].id = ids[i];
    widgets[i].parent = parents[i];
    widgets[i].role = Role::Button;
    widgets[i].label = "w" + std::to_string(i);
  }
  widgets[1].parent = 8;  // its own parent
  const AccessTree tree = build_tree(widgets, Id{8});
  std::vector<std::pair<Id, int>> seen;
  walk(tree, [&](const TreeNode& n, int depth) { seen.emplace_back(n.widget.id, depth); });
  // The root, 7 (with its later record) and 8 under the root; 9 and 10 hang on each other.
  EXPECT_EQ(seen, (std::vector<std::pair<Id, int>>{{kRootNode, 0}, {7, 1}, {8, 1}}));
  EXPECT_EQ(tree.find(7)->widget.label, "w2");
  EXPECT_NE(tree.find(9), nullptr);
  EXPECT_EQ(tree.focus, Id{8});
}

TEST(ControlTree, ARebuiltTreeKeepsNothingOfTheLastPass) {
  // The window rebuilds its tree over the last pass's: a large pass, then a small one,
  // must read exactly as the small one built afresh.
  std::vector<WidgetNode> big(3000);
  for (std::size_t i = 0; i < big.size(); ++i) {
    // Ids far apart and ids that differ only in their high half both land in the index.
    big[i].id = i % 2 == 0 ? (Id{i} << 32) + 5 : 0x9E3779B97F4A7C15ull * (i + 1);
    big[i].parent = i == 0 ? 1 : big[i - 1].id;
    big[i].role = Role::TextField;
    big[i].label = "a long label that the next pass must not keep " + std::to_string(i);
    big[i].value = "typed " + std::to_string(i);
    big[i].description = "tip " + std::to_string(i);
  }
  AccessTree tree = build_tree(big, big[2999].id);
  for (const auto& w : big) ASSERT_NE(tree.find(w.id), nullptr) << w.id;
  EXPECT_EQ(tree.find(big[2999].id)->widget.value, "typed 2999");

  std::vector<WidgetNode> small(3);
  small[0].id = 40;
  small[0].parent = 1;
  small[0].role = Role::Group;
  small[1].id = 41;
  small[1].parent = 40;
  small[1].label = "Name";
  small[2].id = 42;
  small[2].parent = 40;
  small[2].value = "hunter2";
  small[2].flags.secret = true;
  rebuild_tree(tree, small, big[2999].id);
  const AccessTree fresh = build_tree(small, std::nullopt);

  auto listing = [](const AccessTree& t) {
    std::vector<std::tuple<Id, int, std::string, std::string, std::string>> out;
    walk(t, [&](const TreeNode& n, int depth) {
      out.emplace_back(n.widget.id, depth, n.widget.label, n.widget.value, n.widget.description);
    });
    return out;
  };
  EXPECT_EQ(listing(tree), listing(fresh));
  EXPECT_EQ(listing(tree).size(), 4u);
  EXPECT_EQ(tree.nodes.size(), 4u);
  EXPECT_EQ(tree.find(kRootNode)->widget.role, Role::Window);
  EXPECT_EQ(tree.find(kRootNode)->widget.label, "");
  EXPECT_EQ(tree.find(42)->widget.value, "");  // a secret field's value is never kept
  EXPECT_EQ(tree.find(big[10].id), nullptr);
  EXPECT_EQ(tree.focus, std::nullopt);  // the focused widget of the last pass is gone
}

}  // namespace
}  // namespace folium_ui::control
