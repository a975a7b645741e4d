// Clicks on form fields with the Select tool: which widget is under the pointer, what the
// pointer shows over it, and what a click on each kind of field does. Comments keep the
// pointer where both compete for it, text markup excepted.

#include <algorithm>

#include "folium/ui/page_pointer.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/page_context.hpp"
#include "folium/ui/forms/forms_ui.hpp"

namespace folium_ui::forms_ui {

namespace {

using folium_forms::FieldKind;
using namespace loom_ui::gui;

// The four text markup kinds of PDF annotations. They lie over text, and a field beneath one stays
// clickable.
bool markup_subtype(std::string_view s) {
  return s == "Highlight" || s == "Underline" || s == "StrikeOut" || s == "Squiggly";
}

bool read_only(const folium_forms::Field& f) { return (f.flags & folium_forms::FF_READ_ONLY) != 0; }

// The edit names the field and not the widget that was clicked.
folium_engine::Edit fill(const folium_forms::Field& field, folium_forms::FieldValue value) {
  return folium_engine::Edit(folium_engine::Edit::SetFieldValue{field.name, std::move(value)});
}

// Whether the comment tools keep the pointer at `q`: a grab point of the selected comment,
// or a comment under it that is not text markup.
bool comments_keep(const canvas::PageCx& cx, const canvas::DocView& view, Vec2 q) {
  // The selected comment is asked first, since its grab points can take the pointer where no
  // comment lies under it. Its stored index may match nothing any more, hence the null test.
  if (view.selected_comment && view.selected_comment->first == cx.page) {
    const auto* selected = cx.find(static_cast<std::size_t>(view.selected_comment->second));
    if (selected != nullptr && !markup_subtype(selected->subtype) &&
        canvas::handle_at(selected, cx, q))
      return true;
  }
  const auto* under = cx.hit(q);
  return under != nullptr && !markup_subtype(under->subtype);
}

}  // namespace

// Returns the indices of the field and of its widget. Where widgets overlap, the first in list
// order wins. Hidden widgets and those of other pages are passed over.
std::optional<TabStop> hit_widget(const Fields& fields, const canvas::PageXform& xform,
                                  const std::vector<folium_render::inspect::PageInfo>& pages,
                                  std::size_t page, Vec2 point) {
  if (page >= pages.size()) return std::nullopt;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const auto& widgets = fields[f].widgets;
    for (std::size_t w = 0; w < widgets.size(); ++w) {
      const auto& widget = widgets[w];
      if (widget.page != page || widget.hidden) continue;
      const auto& r = widget.rect;
      const canvas::Rect user{static_cast<float>(r[0]), static_cast<float>(r[1]),
                              static_cast<float>(r[2]), static_cast<float>(r[3])};
      // The widget's rectangle is in the page's own coordinates and is converted to the view's
      // before it is compared with the pointer.
      if (canvas::on_rect(xform.user_rect(pages, page, user), point)) return TabStop{f, w};
    }
  }
  return std::nullopt;
}

Shape field_cursor(const folium_forms::Field& field, bool may_fill) {
  // The missing permission comes before everything else, as it does in click_field.
  if (!may_fill) return Shape::NotAllowed;
  if (field.kind == FieldKind::Signature) return Shape::PointingHand;
  if (read_only(field)) return Shape::NotAllowed;
  switch (field.kind) {
    case FieldKind::Text:
      return Shape::Text;
    case FieldKind::PushButton:
      // A button without an action shows that a click is refused; click_field answers it with
      // NoAction.
      return field.button ? Shape::PointingHand : Shape::NotAllowed;
    default:
      return Shape::PointingHand;
  }
}

// Leaves its result as state for others to pick up: a queued edit in the view, or a focus, a
// pending button, a signing request or a refusal in forms.
void click_field(canvas::DocView& view, FormView& forms, const Fields& fields,
                 const folium_forms::Field& field, std::size_t widget, bool may_fill) {
  using R = ButtonRefusal::Kind;
  if (!may_fill) {
    forms.button_refusal = ButtonRefusal{R::NotFillable, {}};
    return;
  }
  if (read_only(field)) {
    forms.button_refusal = ButtonRefusal{R::ReadOnly, field.name};
    return;
  }
  switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Combo:
    case FieldKind::List:
      // A click into the editor that is already open must not reopen it, since open_focus would
      // start again from the field's stored value and lose the typing. Another widget of the same
      // field does count as a change.
      if (forms.focus && forms.focus->name == field.name && forms.focus->widget == widget) return;
      // Has to come before the new focus, which overwrites the old one together with its text.
      commit(view, forms, fields);
      forms.focus = open_focus(field, widget);
      return;
    case FieldKind::CheckBox:
      forms.focus.reset();
      // An empty value means unchecked, so the test for empty is also the new state: empty checks
      // the box, anything else clears it.
      view.queued_edit = fill(field, folium_forms::FieldValue::check(field.value.empty()));
      return;
    case FieldKind::Radio: {
      forms.focus.reset();
      // The conditional makes a temporary copy, which the const reference keeps alive to the end
      // of this case. An index past the widgets counts as a button without an on state.
      const std::optional<std::string>& on =
          widget < field.widgets.size() ? field.widgets[widget].on_state : std::nullopt;
      const bool has_value = !field.value.empty();
      // The value writer takes a radio group's choice as the on state of one of its
      // buttons, never as a list of chosen items.
      if (!on) {
        // Such a button can only clear the group, and a group already clear gets no edit.
        if (has_value) view.queued_edit = fill(field, folium_forms::FieldValue::radio(std::nullopt));
        return;
      }
      // A click on the chosen button clears the group, unless the field's flag demands that one
      // button stays on.
      if (has_value && field.value.front() == *on) {
        if ((field.flags & folium_forms::FF_NO_TOGGLE_TO_OFF) != 0) return;
        view.queued_edit = fill(field, folium_forms::FieldValue::radio(std::nullopt));
        return;
      }
      view.queued_edit = fill(field, folium_forms::FieldValue::radio(*on));
      return;
    }
    case FieldKind::PushButton:
      if (field.button)
        forms.pending_button = std::pair{field.name, *field.button};
      else
        forms.button_refusal = ButtonRefusal{R::NoAction, field.name};
      return;
    case FieldKind::Signature:
      // Only records which field is to be signed; no edit is queued.
      forms.sign_request = field.name;
      return;
  }
}

// Returns true when a field takes the pointer on this page, so that the caller can leave it alone.
// The tests run from the cheap ones on the mode to the comments' claim and only then to the search
// for a widget.
bool field_step(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
                const canvas::PageCx& cx, canvas::DocView& view, const Fields& fields) {
  if (!in.tool.is(canvas::QuickTool::Kind::Select) || in.preparing || in.comments_hidden)
    return false;
  // The pointers tested here are dereferenced further down without another test.
  if (in.pages == nullptr || fields.empty() || in.form_tools == nullptr) return false;
  if (const canvas::Gesture* gesture = in.live_comment_gesture()) {
    const auto& g = *gesture;
    const auto* move = g.get<canvas::Gesture::Move>();
    const auto* resize = g.get<canvas::Gesture::Resize>();
    // A comment being moved or resized keeps the pointer on the page where that gesture belongs;
    // other pages go on.
    if ((move != nullptr && move->page == turn.page) ||
        (resize != nullptr && resize->page == turn.page))
      return false;
  }
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const bool held = input.buttons[0] || input.buttons[1] || input.buttons[2];
  std::optional<Vec2> pointer;
  if (input.mouse_known && canvas::known_point(input.mouse)) pointer = input.mouse;
  std::optional<Vec2> q = pointer;
  // While a button is held, the comments' claim is judged where the drag began. A drag started on
  // a comment therefore stays with it while passing over a field, although the widget itself is
  // looked up at the current pointer.
  if (held && ctx.drag()) q = ctx.drag()->origin;
  if (q && canvas::on_rect(turn.xform.rect, *q) && comments_keep(cx, view, *q)) return false;
  if (!pointer || !canvas::on_rect(turn.xform.rect, *pointer)) return false;
  const auto hit = hit_widget(fields, turn.xform, *in.pages, turn.page, *pointer);
  if (!hit) return false;
  const folium_forms::Field& field = fields[hit->field];
  const bool may_fill = in.permissions.may_fill;
  // Set before the click is looked at, so hovering alone already shows whether the field can be
  // used.
  loom_ui::gui::set_shape(ctx, field_cursor(field, may_fill));
  const auto& r = *turn.response;
  if (r.clicked) {
    // The field list belongs to the document, which the click does not change.
    click_field(view, *in.form_tools, fields, field, hit->widget, may_fill);
    return true;
  }
  // A press or a held button over the field claims the pointer before the click is complete. Plain
  // hovering changes the cursor but returns false.
  return r.pointer_down || (held && r.hovered);
}

}  // namespace folium_ui::forms_ui
