// The quick bar's side of the application: the window's tool choices it shows and changes,
// the Fill & Sign entries and the comment tool's controls drawn into it, and the command
// side of the tools it starts.

#include <algorithm>
#include <optional>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/canvas/text.hpp"
#include "folium/ui/comments/quick_controls.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/fill_sign/family.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/comments/prefs.hpp"

namespace folium_ui::canvas {

namespace quick_bar_host {

// Mask for one bit of the document's permissions, tested in restyle_target: permissions of 0x24
// contain it, 0x04 do not.
constexpr std::uint32_t kModifyAnnotations = 0x20;

// The comment to restyle: the active tab's selected comment, when the document takes the
// change and the comment is made by the tool in use.
std::optional<std::pair<std::size_t, std::size_t>> restyle_target(FoliumApp& app,
                                                                  CommentTool tool) {
  const auto tab = app.active_document();
  if (!tab || *tab >= app.tabs.size()) return std::nullopt;
  const DocView& view = app.tabs[*tab]->view;
  if (!view.selected_comment) return std::nullopt;
  // The selection is a page and an index, not a pointer, so the comment has to be found again
  // among the document's current annotations.
  const auto [page, index] = *view.selected_comment;
  const folium_engine::Document* doc = app.session.get(view.doc);
  if (doc == nullptr || !doc->editor) return std::nullopt;
  // The bit matters only for a document that has a security summary without full access. No
  // summary, or full access, lets the change through whatever the permissions say.
  if (const auto s = doc->security_summary();
      s && !s->full_access && (s->permissions & kModifyAnnotations) == 0)
    return std::nullopt;
  for (const auto& a : doc->info.annotations) {
    // The first annotation matching both numbers decides the answer; every path after this line
    // returns.
    if (a.page != page || a.index != index) continue;
    if (a.in_reply_to) return std::nullopt;
    const auto made_by = comments::tool_for(a.subtype, a.intent);
    if (!made_by) return std::nullopt;
    // A comment reported as Line can be restyled while either the Line or the Arrow tool is in
    // use. Any other pairing needs the same tool on both sides.
    const bool line_or_arrow =
        *made_by == CommentTool::Line && (tool == CommentTool::Line || tool == CommentTool::Arrow);
    if (*made_by != tool && !line_or_arrow) return std::nullopt;
    return std::pair{static_cast<std::size_t>(page), static_cast<std::size_t>(index)};
  }
  // Reached when the selection matches no annotation, for example because the comment is gone.
  return std::nullopt;
}

// Gives the quick bar direct access to the window's tool state. It stores only the application
// reference, and quick_bar builds a new one for each call.
class Host final : public QuickBarHost {
 public:
  explicit Host(FoliumApp& app) : app_(app) {}

  QuickTool tool() const override { return tools_of(app_).quick_tool; }
  // Brings the quick tool into line after the pointer tool was changed elsewhere: Select with a
  // Hand pointer becomes Hand, and the reverse. A comment or fill tool matches neither branch and
  // is left alone.
  void follow_pointer() override {
    if (tools_of(app_).quick_tool.kind == QuickTool::Kind::Select && tools_of(app_).pointer.tool == PointerTool::Hand)
      tools_of(app_).quick_tool = QuickTool::hand();
    else if (tools_of(app_).quick_tool.kind == QuickTool::Kind::Hand &&
             tools_of(app_).pointer.tool == PointerTool::Select)
      tools_of(app_).quick_tool = QuickTool::select();
  }
  void pick_pointer(bool hand) override {
    tools_of(app_).quick_tool = hand ? QuickTool::hand() : QuickTool::select();
    tools_of(app_).pointer.tool = hand ? PointerTool::Hand : PointerTool::Select;
    tools_of(app_).active_page_tool = PageTool::None;
    // A pointer tool ends the comment tool; kept, it would still draw on the next drag.
    tools_of(app_).comment_tool.reset();
  }
  // Select and Hand are page tools by type but count here as pointers, so they give false just as
  // None does.
  bool own_page_tool() const override {
    return tools_of(app_).active_page_tool != PageTool::None && tools_of(app_).active_page_tool != PageTool::Select &&
           tools_of(app_).active_page_tool != PageTool::Hand;
  }
  // The group is used directly as an index, so it must be one that quick_tools has.
  // start_quick_tool stores the last tool chosen for each group there.
  CommentTool group_tool(std::uint8_t group) const override {
    return tools_of(app_).quick_tools[static_cast<std::size_t>(group)];
  }
  double fill_text_size() const override { return app_.prefs.fill_text_size; }
  void set_fill_text_size(double size) override { app_.prefs.fill_text_size = size; }
  // A signature or initials that exist take 56, a missing one 34: 68 with neither, 90 with one,
  // 112 with both.
  float fill_entries_height() const override {
    return (signing_state_of(app_).signature ? 56.0f : 34.0f) + (signing_state_of(app_).initials ? 56.0f : 34.0f);
  }
  std::optional<std::string> fill_entries(loom_ui::gui::Ui& region, float y,
                                          const theme::Tokens& tokens) override {
    return fill_sign::signature_entries(region, y, fill_sign_of(app_).state(), tokens);
  }
  // There is one gap fewer than there are controls: three controls take three sides and two gaps.
  float controls_height(CommentTool tool) const override {
    const auto n = static_cast<float>(comments::control_count(tool));
    return n * comments::kControlSide + (n - 1) * comments::kControlGap;
  }
  void controls(loom_ui::gui::Ui& column, loom_ui::gui::Vec2 at, CommentTool tool) override {
    // A value comes back only when a colour was chosen. It then also goes to the selected comment
    // if restyle_target accepts it; otherwise the document is not edited.
    if (const auto colour = comments::quick_bar_controls(column, at, tool, comment_prefs_of(app_),
                                                         tools_of(app_).keep_tool_selected))
      if (const auto target = restyle_target(app_, tool)) {
        folium_engine::Edit::SetAnnotationStyle edit;
        edit.page = target->first;
        edit.index = target->second;
        edit.stroke = *colour;
        app_.apply_edit(folium_engine::Edit{std::move(edit)});
      }
  }
  void run(std::string_view id) override { app_.execute(id); }

 private:
  FoliumApp& app_;
};

}  // namespace quick_bar_host

void quick_bar(FoliumApp& app, const theme::Tokens& tokens, loom_ui::gui::Rect area) {
  quick_bar_host::Host host(app);
  // The context is dereferenced without a test, so it must be set before the bar is drawn.
  quick_bar(host, *app.ctx, tokens, area);
}

// Returns true when the command names a comment or fill tool, even if no text was marked. For any
// other command it returns false and has changed nothing, so the caller can try something else.
bool start_quick_tool(FoliumApp& app, std::string_view command) {
  if (const auto t = comment_tool_of(command)) {
    tools_of(app).quick_tools[tool_info(*t).group] = *t;
    tools_of(app).quick_tool = QuickTool::of(*t);
    // Keeps the part after the first dot: "comment.ink" becomes "ink". Without a dot, find gives
    // npos, adding one wraps to zero, and the whole command is kept.
    tools_of(app).comment_tool = std::string(command.substr(command.find('.') + 1));
    // Neither Select nor Hand, so follow_pointer will not replace the tool just chosen.
    tools_of(app).pointer.tool = PointerTool::Other;
    tools_of(app).active_page_tool = PageTool::None;
    // The Comments tab comes up unless another tab is chosen or the user closed it.
    if (!dock_of(app).state().right && !dock_of(app).state().comments_closed)
      app.choose_right_panel(RightPanel::Comments);
    // A markup tool chosen over selected text marks it at once.
    if (const auto kind = markup_kind_of(*t); kind && app.active_document()) {
      DocView& view = app.tabs[*app.active_document()]->view;
      if (const auto* doc = app.session.get(view.doc))
        if (auto quads = view.selection_quads(doc->info.pages)) {
          view.text_selection.reset();
          (void)app.apply_edit(folium_engine::Edit{folium_engine::Edit::AddAnnotation{
              comments::markup_comment(quads->first, quads->second, *kind, &comment_prefs_of(app), command)}});
        }
    }
    return true;
  }
  if (const auto f = fill_tool_of(command)) {
    tools_of(app).quick_tool = QuickTool::of(*f);
    tools_of(app).comment_tool.reset();
    tools_of(app).pointer.tool = PointerTool::Other;
    return true;
  }
  return false;
}

// All four fields change together, so no earlier comment or page tool stays active behind the
// Select pointer.
void choose_select(FoliumApp& app) {
  tools_of(app).quick_tool = QuickTool::select();
  tools_of(app).comment_tool.reset();
  tools_of(app).active_page_tool = PageTool::None;
  tools_of(app).pointer.tool = PointerTool::Select;
}

}  // namespace folium_ui::canvas
