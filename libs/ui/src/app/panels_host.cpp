// The application's side of the tools panel and the inspector: the panels' host over the
// application's own state, and the panels' entry points for the application.

#include "folium/ui/panels/panels_host.hpp"

#include "folium/ui/command_registry.hpp"

#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/comments/comment_props.hpp"
#include "folium/ui/comments/panel.hpp"
#include "folium/ui/compare/family.hpp"
#include "folium/ui/forms/fields_tab.hpp"
#include "folium/ui/a11y/panel.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/content/content_panels.hpp"
#include "folium/ui/fill_sign/family.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/measure/family.hpp"
#include "folium/ui/measure/measure_ui.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/sign/panel.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/comments/stamp_palette.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/comments/prefs.hpp"

namespace folium_ui {

namespace {

// Holds only a reference to the application, so each call reads or changes its live state and
// nothing is cached between calls. The entry points at the end of the file build one on the stack
// for a single call. The closures from fields_tab and signatures_tab capture this object and
// therefore have to run before that call returns.
class AppPanelsHost final : public panels::PanelsHost {
 public:
  explicit AppPanelsHost(FoliumApp& app) : app_(app) {}

  services::Services& services() override { return services_of(app_); }
  std::optional<std::size_t> active_tab() const override { return app_.active_document(); }
  // An index past the open tabs gives null instead of reading outside the list. The pointer refers
  // to the view inside the tab, so it must not be kept once that tab may have closed.
  canvas::DocView* tab_view(std::size_t tab) override {
    return tab < app_.tabs.size() ? &app_.tabs[tab]->view : nullptr;
  }
  // The closure captures the application and not this host, so it may outlive the host but not the
  // application. It looks the active tab up on each call: if tab 0 is active when it is made and
  // tab 2 when it is called, it gives tab 2's view, and null when no document is active.
  std::function<canvas::DocView*()> active_view_source() override {
    return [&app = app_]() -> canvas::DocView* {
      const auto tab = app.active_document();
      return tab ? &app.tabs[*tab]->view : nullptr;
    };
  }

  // This and the other accessors that return a reference hand out the stored field itself, so an
  // assignment by the panel code changes the application's state at once, with no setter in
  // between.
  LeftPanel& left_panel() override { return dock_of(app_).state().left_panel; }
  bool& left_dock_open() override { return dock_of(app_).state().left_open; }
  // Adds a request to a list and shows nothing itself; requests already waiting there are kept.
  void reveal_tools_panel() override { dock_of(app_).state().pending_reveals.push_back(docking::Panel::Tools); }
  bool& all_tools_expanded() override { return dock_of(app_).state().all_tools_expanded; }
  Mode& mode() override { return app_.mode; }
  bool& form_preview() override { return tools_of(app_).form_preview; }
  // Changes the quick tool alone. The pointer tool, the comment tool and the page tool stay as
  // they are, unlike canvas::choose_select, which sets all four together.
  void drop_quick_tool() override { tools_of(app_).quick_tool = canvas::QuickTool::select(); }
  float stamp_palette(panels::Ui& ui, float top, const panels::Tokens& tokens) override {
    return panels::stamp_palette(services_of(app_).workspace, custom_stamps_of(app_), ui, top,
                                 tokens);
  }
  void measure_panel(panels::Ui& ui) override { measuring_of(app_).panel(ui); }
  void edit_sections(panels::Column& col, const panels::Tokens& tokens) override {
    content_ui::edit_sections(content_tools_of(app_), col, tokens);
  }
  bool command_does_work(std::string_view id) const override {
    return command_registry(app_).does_work(id);
  }
  std::optional<std::string> signature_entries(panels::Ui& ui, float y,
                                               const panels::Tokens& tokens,
                                               float* bottom) override {
    return fill_sign::signature_entries(ui, y, fill_sign_of(app_).state(), tokens, bottom);
  }

  std::optional<RightPanel> right_panel() const override { return dock_of(app_).state().right; }
  // In Read mode the panel remembered for reading is forgotten as well as the one now shown; in
  // other modes read_right keeps its value.
  void close_inspector() override {
    if (app_.mode == Mode::Read) dock_of(app_).state().read_right.reset();
    // This has to look at the open panel before the reset below empties it. The flag records that
    // the user closed the Comments tab, and canvas::start_quick_tool reads it so that choosing
    // another comment tool does not bring the tab back.
    if (dock_of(app_).state().right && *dock_of(app_).state().right == RightPanel::Comments)
      dock_of(app_).state().comments_closed = true;
    dock_of(app_).state().right.reset();
  }
  panels::InspectorState& inspector() override { return inspector_of(app_); }
  bool overlay_open() const override { return app_.dialog.has_value() || chrome_of(app_).state().palette_open; }
  std::optional<std::string> comments_header(
      panels::Ui& ui, float& right, float cy, const folium_render::inspect::DocInfo& info,
      canvas::DocView& view, bool hidden,
      const std::function<loom_ui::gui::Response(std::string_view, std::string_view)>& button)
      override {
    // The comment state is looked up by document, so each document has its own search text and
    // pending requests.
    comments::CommentView& tools = comment_tools_of(app_, view.doc);
    // Held in a local because the search button still has to be handled before the command is
    // returned.
    auto command = comments_panel::header_controls(ui, right, cy, info.annotations,
                                                   generation(view), view, tools, hidden);
    // Three states are kept in one optional: no value means the search box is closed, an empty
    // string means it is open with nothing typed, and other text is the current search. Testing it
    // as a boolean therefore asks whether the box is open, not whether there is text.
    auto& search = tools.search;
    if (button("search", i18n::t("Search comments")).clicked) {
      if (search) {
        // Closing discards the typed text, so the next click starts from an empty search.
        search.reset();
      } else {
        search = std::string();
        // Asked for only on opening, so that typing can start without another click.
        tools.focus_search = true;
      }
    }
    return command;
  }
  void comments_tab(panels::Column& body, const panels::Tokens& tokens,
                    const folium_render::inspect::DocInfo& info, canvas::DocView& view,
                    bool editable, float* scroll, float height,
                    std::optional<panels::NavAction>& nav,
                    std::optional<folium_engine::Edit>& edit) override {
    comments::CommentView& tools = comment_tools_of(app_, view.doc);
    auto listed = comments_panel::show(body.ui, body.y, tokens, info, generation(view), view,
                                       tools, comment_prefs_of(app_), editable,
                                       comments_panel::Scroll{scroll, height});
    // The two out parameters are written only when the list produced something. A value set
    // earlier by the caller survives a frame in which nothing was clicked here.
    if (listed.edit) edit = std::move(listed.edit);
    if (listed.nav)
      nav = panels::NavAction{panels::NavAction::Reveal{listed.nav->page, listed.nav->rect}};
    if (listed.copy) copy_text(*listed.copy);
    // The card menu's properties and make-default requests, taken so none outlives its frame.
    if (const auto p = std::exchange(tools.props_request, std::nullopt))
      comment_props_of(app_).open(p->first, p->second);
    if (const auto p = std::exchange(tools.default_request, std::nullopt))
      comment_props_of(app_).make_default(p->first, p->second);
  }
  // Draws the tab now, but returns the opening of a field as a closure for the caller to run
  // afterwards. An empty function means nothing was asked for, so the caller has to test it before
  // calling.
  std::function<void()> fields_tab(panels::Column& body, const panels::Tokens& tokens,
                                   const folium_render::inspect::DocInfo& info,
                                   canvas::DocView& view, std::optional<panels::NavAction>& nav,
                                   std::optional<folium_engine::Edit>& edit) override {
    // Static, so that the reference below has a lasting empty list to bind to when there is no
    // document or its fields are absent.
    static const prepare::Fields kNoFields;
    const folium_engine::Document* doc = services().documents.document(view.doc);
    const auto& form = doc && doc->fields ? *doc->fields : kNoFields;
    auto asked = panels::fields(body, tokens, info, form, generation(view), app_.is_preparing(),
                                prepare_view_of(app_, view.doc), nav, edit);
    if (!asked) return {};
    // The key is moved into the closure because the local it came from ends with this method; the
    // host is still reached through this.
    return [this, key = std::move(*asked)] { forms_of(app_).drafts().open(key.name, key.widget); };
  }
  // Follows fields_tab: the panel is drawn with an empty signature list if the document is not
  // found, and the chosen action is handed back to be run later.
  std::function<void()> signatures_tab(panels::Column& body, const panels::Tokens& tokens,
                                       canvas::DocView& view) override {
    static const folium_engine::SharedSignatures kNone;
    const folium_engine::Document* doc = services().documents.document(view.doc);
    auto action = sign_ui::panel(body, tokens, doc ? doc->signatures : kNone,
                                 signing_state_of(app_).signatures.expanded);
    if (!action) return {};
    // The closure is mutable because it moves the action out when it runs, so it is good for one
    // call only.
    return [this, act = std::move(*action)]() mutable { sign_ui::carry_out(app_, std::move(act)); };
  }
  std::function<void()> accessibility_tab(panels::Column& body, const panels::Tokens& tokens,
                                          canvas::DocView& view) override {
    Accessibility& a11y = accessibility_of(app_);
    auto action = a11y_ui::panel(body, tokens, a11y.state, view.doc);
    if (!action) return {};
    // Captures the accessibility state directly and not this host. The action is passed on without
    // being moved, so the closure keeps it intact.
    return [&a11y, act = std::move(*action)] { a11y.carry_out(act); };
  }
  // Needs no closure: its results leave through the edit and navigation parameters, which stay
  // untouched when the tab reports neither.
  void tags_tab(panels::Column& body, const panels::Tokens& tokens, canvas::DocView& view,
                std::optional<panels::NavAction>& nav,
                std::optional<folium_engine::Edit>& edit) override {
    auto out = accessibility_of(app_).tags_tab(body, tokens, view.doc);
    if (out.edit) edit = std::move(out.edit);
    if (out.page) nav = panels::NavAction{panels::NavAction::Page{*out.page}};
  }
  std::function<void()> compare_tab(panels::Column& body, const panels::Tokens& tokens,
                                    canvas::DocView& view) override {
    return comparing_of(app_).tab(body, tokens, view);
  }
  std::optional<std::uint64_t> compare_count(const canvas::DocView& view) const override {
    return comparing_of(app_).count(view);
  }
  // Does nothing when the shell supplies no clipboard function.
  void copy_text(const std::string& text) override {
    if (app_.shell.copy_text) app_.shell.copy_text(text);
  }
  bool set_layer_visible(folium_engine::DocId id, std::size_t index, bool visible) override {
    return app_.session.set_layer_visible(id, index, visible);
  }

 private:
  // The shown document's revision, which the tabs keep their rows for; 0 without one.
  std::uint64_t generation(const canvas::DocView& view) {
    const folium_engine::Document* doc = services().documents.document(view.doc);
    return doc ? doc->generation : 0;
  }

  FoliumApp& app_;
};

}  // namespace

namespace panels {

// In each of these entry points the inner call picks the overload that takes a host, because its
// first argument is now the host and not the application, so it does not call itself.
void left_panel(FoliumApp& app, Ui& ui, const Tokens& tokens) {
  AppPanelsHost host(app);
  left_panel(host, ui, tokens);
}

void all_tools(FoliumApp& app, Column& col, const Tokens& tokens) {
  AppPanelsHost host(app);
  all_tools(host, col, tokens);
}

void tool_detail(FoliumApp& app, Ui& ui, const Tokens& tokens,
                 const folium_engine::catalog::ToolGroup& group) {
  AppPanelsHost host(app);
  tool_detail(host, ui, tokens, group);
}

void right_panel(FoliumApp& app, Ui& ui) {
  AppPanelsHost host(app);
  right_panel(host, ui);
}

// The outcome is taken by value and moved on, so the caller's object is spent only if the caller
// moved it in.
void apply_outcome(FoliumApp& app, Outcome outcome) {
  AppPanelsHost host(app);
  apply_outcome(host, std::move(outcome));
}

void bookmark_action(FoliumApp& app, const BmAction& action) {
  AppPanelsHost host(app);
  bookmark_action(host, action);
}

}  // namespace panels

}  // namespace folium_ui
