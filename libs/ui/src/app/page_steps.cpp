#include "folium/ui/app/page_steps.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "folium/ui/camera/capture.hpp"
#include "folium/ui/comments/layer.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/content/on_page.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "folium/ui/fill_sign/on_page.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/measure/measure_ui.hpp"
#include "look/gui_names.hpp"

namespace folium_ui {

namespace {

using canvas::DocView;
using canvas::PageCx;
using canvas::PageTurn;
using canvas::RouteInput;

// Preparing a form's view of one page, while the mode is on over the tab's record.
std::optional<prepare::PageArgs> preparing(const RouteInput& in, const PageTurn& turn) {
  if (!in.preparing || in.fields == nullptr || in.pages == nullptr || in.prepare_tools == nullptr)
    return std::nullopt;
  prepare::PageArgs args{turn.response, turn.page, turn.xform, in.pages, in.fields,
                         std::nullopt, in.permissions.may_modify};
  if (in.tool.is(canvas::QuickTool::Kind::Field))
    args.tool = prepare::FieldTool::from_command(in.tool.sub);
  return args;
}

// The tab's record of the comment tools; without one, as for a view made by hand, a record
// that lasts no longer than the step.
template <class Body>
auto with_comment_tools(const RouteInput& in, Body body) {
  comments::CommentView frame_only;
  return body(in.comment_tools != nullptr ? *in.comment_tools : frame_only);
}

}  // namespace

void install_page_steps(canvas::PageSteps& steps) {
  // Preparing a form takes the pointer first; its boxes are painted over the page.
  steps.first.push_back([](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx&,
                           DocView& view) {
    const auto args = preparing(in, turn);
    if (!args) return false;
    auto& flags = canvas::tool_state(ui.ctx(), view).prepare_flags;
    return prepare::page_input(ui, *args, view, *in.prepare_tools, flags);
  });
  // The placing tools after the stamps: the camera page's corners, Fill & Sign, then
  // measuring.
  steps.placing.push_back([](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx&,
                             DocView& view) { return camera_ui::corners_step(ui, in, turn, view); });
  steps.placing.push_back(fill_sign::page_step);
  steps.placing.push_back(
      [](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx&, DocView& view) {
        return measure_ui::page_step(ui, in, turn, view);
      });
  // Form filling with Select.
  steps.form.push_back([](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx& cx,
                          DocView& view) {
    return in.fields != nullptr && forms_ui::field_step(ui, in, turn, cx, view, *in.fields);
  });
  // Object selection (a picture's grip wins over a group gesture; a group gesture over
  // single objects), added content, then the text blocks of "Edit text & images" and its
  // pictures after them, where a grip on the selected picture wins over the text under it.
  steps.editing.push_back(
      [](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx&, DocView& view) {
        return !edit_text_ui::image_grip(ui, in, turn) && object_ui::page_step(ui, in, turn, view);
      });
  steps.editing.push_back(
      [](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx&, DocView& view) {
        return content_ui::page_step(ui, in, turn, view);
      });
  steps.editing.push_back(
      [](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx&, DocView& view) {
        const bool text_used = edit_text_ui::text_block_layer(
            ui, in, turn, view, edit_text_ui::image_grip(ui, in, turn));
        return edit_text_ui::image_layer(ui, in, turn, view, text_used) || text_used;
      });
  // The comment layer, when none of those used the pointer.
  steps.comments.push_back([](Ui& ui, const RouteInput& in, const PageTurn& turn,
                              const PageCx& cx, DocView& view) {
    return with_comment_tools(in, [&](comments::CommentView& tools) {
      return comments::comment_layer(ui, in, turn, cx, view, tools);
    });
  });
  // The marks over the page: the camera page's corners, comments, form filling or the form
  // being prepared, added content, selected objects.
  steps.overlays.push_back([](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx&,
                              DocView& view, std::optional<Vec2>) {
    camera_ui::corners_overlay(ui, in, turn, view);
  });
  steps.overlays.push_back([](Ui& ui, const RouteInput& in, const PageTurn&, const PageCx& cx,
                              DocView& view, std::optional<Vec2> pointer) {
    with_comment_tools(in, [&](comments::CommentView& tools) {
      comments::comment_overlays(ui, cx, view, tools, pointer);
    });
  });
  steps.overlays.push_back([](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx&,
                              DocView& view, std::optional<Vec2>) {
    if (in.fields != nullptr && in.pages != nullptr && !in.preparing)
      forms_ui::field_overlays(ui, turn, *in.pages, view, in.form_tools, *in.fields);
  });
  steps.overlays.push_back([](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx&,
                              DocView&, std::optional<Vec2>) {
    if (const auto args = preparing(in, turn)) prepare::paint_overlay(ui, *args, *in.prepare_tools);
  });
  steps.overlays.push_back([](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx&,
                              DocView&, std::optional<Vec2> pointer) {
    content_ui::page_overlays(ui, in, turn, pointer);
  });
  steps.overlays.push_back([](Ui& ui, const RouteInput& in, const PageTurn& turn, const PageCx&,
                              DocView&, std::optional<Vec2>) {
    object_ui::page_overlay(ui, in, turn);
  });
  // A selection finished with a text-markup tool marks it; with Replace, it opens the
  // composer of a replace-text comment.
  steps.markup = comments::markup_comment;
  steps.replace_text = [](const RouteInput& in, std::uint64_t page, std::vector<canvas::Quad> quads) {
    if (in.comment_tools != nullptr)
      comments::compose_on_selection(*in.comment_tools, page, std::move(quads), true);
  };
}

}  // namespace folium_ui
