// Drawing one placed field: its border and caption as page content, then either static
// content (a picture, a barcode's text, a non-interactive value, text longer than a page)
// or one widget of its kind that the writers turn into an AcroForm field.

#include <algorithm>
#include <cmath>

#include "folium/platform/base64.hpp"
#include "folium/xfa/image.hpp"
#include "folium/xfa/layout.hpp"
#include "folium/xfa/warning.hpp"
#include "layout_internal.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::layout {
namespace {

// Counts the characters left once white space is gone, and is tested before decoding so that no
// larger text is decoded.
constexpr std::size_t kMaxPictureText = 44'739'244;

// The order of the arguments to std::max matters: a NaN size compares false and is returned as it
// is, and draw_field tests for exactly that.
model::Rect less(const model::Rect& r, const model::Margin& m) {
  return model::Rect{r.x + m.left, r.y + m.top, std::max(r.w - m.left - m.right, 0.0),
                     std::max(r.h - m.top - m.bottom, 0.0)};
}

// Blankness is judged on the trimmed item, but the item is returned with its spaces as written.
std::string own_on_value(const model::Field& f) {
  if (!f.items.empty() && !text::trim(f.items.front()).empty()) return f.items.front();
  return "1";
}

}  // namespace

// Draws border, caption and content in that order, narrowing the rectangle on the way. A failed
// drawing step ends the field and is passed to the caller.
Done Layouter::draw_field(const model::Field& field, const model::Rect& r, const Ctx& ctx,
                          const GroupMember* member, std::size_t index) {
  // A button's border is not drawn on the page because build_widget hands it to the widget;
  // drawing it here too would show it twice.
  const bool button = field.ui == model::UiKind::Button;
  if (field.common.border && !button) {
    if (auto d = draw_border(*field.common.border, r); !d) return d;
  }
  const Ctx own = Ctx::child(ctx, field.common);
  const model::Rect inner = less(r, field.common.margin);
  model::Rect content = inner;
  // The caption is set over the field's own font, as its height was measured.
  if (const auto room = caption_reserve(field, inner.w, own)) {
    const double res = std::max(room->second, 0.0);
    // The caption box is clipped to the field, while the content moves by the whole reserve: with
    // a height of 20 and a reserve of 30 the caption gets 20 and the content 0. A NaN size can't
    // clip, so the reserve is used in full.
    const double ch = std::isnan(inner.h) ? res : std::max(std::min(res, inner.h), 0.0);
    const double cw = std::isnan(inner.w) ? res : std::min(res, inner.w);
    model::Rect cap{};
    switch (room->first) {
      case model::Placement::Top:
        cap = {inner.x, inner.y, inner.w, ch};
        content = {inner.x, inner.y + res, inner.w, std::max(inner.h - res, 0.0)};
        break;
      case model::Placement::Bottom:
        cap = {inner.x, inner.y + inner.h - ch, inner.w, ch};
        content = {inner.x, inner.y, inner.w, std::max(inner.h - res, 0.0)};
        break;
      case model::Placement::Right:
        cap = {inner.x + inner.w - cw, inner.y, cw, inner.h};
        // Unlike the heights above, this width may fall below zero: less() raises it to 0 again,
        // and build_widget drops a widget narrower than 1.
        content = {inner.x, inner.y, inner.w - res, inner.h};
        break;
      default:
        cap = {inner.x, inner.y, cw, inner.h};
        content = {inner.x + res, inner.y, inner.w - res, inner.h};
        break;
    }
    const auto& c = *field.caption;
    // A caption that is not visible still keeps its room, since the content has already been
    // narrowed.
    if (c.presence == model::Presence::Visible) {
      if (auto d = draw_value_text(c.value, cap, caption_font(c, own), caption_para(c, own)); !d) return d;
    }
  }
  const std::string name = field.common.name.value_or("field");
  // Must be put together the same way as in build_widget, so that static content and widget find
  // the same data node. A field city in form1[0] with index 1 gives "form1[0].city[1]".
  const std::string som = own.som.empty() ? name + "[" + std::to_string(index) + "]"
                                          : own.som + "." + name + "[" + std::to_string(index) + "]";
  // A drawn picture does not end the field: control goes on to the access test and, for an
  // interactive field, to the widget over the picture.
  if (field.ui == model::UiKind::ImageEdit) {
    if (auto d = field_picture(field, content, som); !d) return d;
  } else if (field.ui == model::UiKind::Barcode) {
    warn_once(warning_text(LayoutWarningKind::BarcodeAsText));
    std::string shown_text = value_text(field.value);
    if (data != nullptr) {
      // Data that is present replaces the template's value even when empty, and then nothing is
      // drawn.
      if (auto v = data->text_at(data::data_path(template_.root, som))) shown_text = std::string(*v);
    }
    if (text::trim(shown_text).empty()) return {};
    text::ParaSettings centred = own.para();
    centred.h_align = model::HAlign::Center;
    return draw_value_text(model::Value{shown_text}, less(content, field.widget_margin), own, centred);
  } else if (field.ui == model::UiKind::Other) {
    warn_once(warning_text(LayoutWarningKind::UnknownFieldBlank));
    return {};
  }
  // Such a field becomes page text and gets no widget; a button goes on to its widget whatever its
  // access.
  if (field.access == model::Access::NonInteractive && !button)
    return draw_value_text(field.value, less(content, field.widget_margin), own, own.para());
  // The local content hides the layouter's member of the same name, hence this->. Before there is
  // a page, 792 serves as the height.
  const double area_h = page_state == PageState::NoPage ? 792 : this->content.h;
  // Only a field without a height of its own can have grown with its text. The small margin keeps
  // rounding from turning a field that just fits into static text.
  if (field.ui == model::UiKind::TextEdit && field.multi_line && !field.common.h && r.h > area_h + 0.01) {
    std::string t;
    if (data != nullptr) {
      // value_at is used so that a list of values arrives as lines; blank data gives way to the
      // template's value.
      if (auto v = data->value_at(data::data_path(template_.root, som)); v && !text::trim(*v).empty()) t = *v;
    }
    if (t.empty()) t = value_text(field.value);
    if (!text::trim(t).empty()) {
      warn_once(warning_text(LayoutWarningKind::LongText, {{"name", field.common.name.value_or(som)}}));
      const model::Rect box = less(content, field.widget_margin);
      text::ParaSettings top = own.para();
      // Aligned to the top whatever the field asks for, so that text longer than the page starts
      // at its beginning.
      top.v_align = model::VAlign::Top;
      const auto laid = text::layout(text::plain(text::trim_ascii_end(t)),
                                     model::Rect{box.x + 2, box.y + 2, std::max(box.w - 4, 0.0),
                                                 std::max(box.h - 4, 0.0)},
                                     top, own.text_style(), [](std::string_view) { return std::string(); });
      return push_block(laid.spans);
    }
  }
  return build_widget(field, content, ctx, own, member, index);
}

// Tries the picture from the data first and then the one in the template. A data picture that
// can't be used gives a warning and falls through to the template's.
Done Layouter::field_picture(const model::Field& field, const model::Rect& content,
                             const std::string& som) {
  const std::string label = field.common.name.value_or(som);
  std::optional<std::vector<std::uint8_t>> picture;
  if (data != nullptr) {
    if (auto v = data->text_at(data::data_path(template_.root, som))) {
      std::string packed;
      // White space goes first, so line breaks in the data neither disturb the decoder nor count
      // against the limit.
      for (char c : *v)
        if (std::string_view("\t\n\f\r ").find(c) == std::string_view::npos) packed.push_back(c);
      if (packed.size() > kMaxPictureText) {
        warn_once(warning_text(LayoutWarningKind::DataPictureTooLarge, {{"name", label}}));
      } else if (!packed.empty()) {
        auto bytes = folium_platform::base64::decode(packed);
        if (!bytes) {
          warn_once(warning_text(LayoutWarningKind::DataPictureNotBase64, {{"name", label}}));
        } else if (image::kind(*bytes)) {
          // Kept only when image::kind recognises the bytes, so an unknown kind never reaches
          // draw_image from here.
          picture = std::move(*bytes);
        } else {
          warn_once(warning_text(LayoutWarningKind::DataPictureUnknownKind, {{"name", label}}));
        }
      }
    }
  }
  const model::Rect box = less(content, field.widget_margin);
  if (picture) return draw_image(*picture, "", box);
  if (const auto* img = std::get_if<model::ImageValue>(&field.value))
    return draw_image(img->data, img->content_type, box);
  return {};
}

Done Layouter::build_widget(const model::Field& field, const model::Rect& content, const Ctx& ctx,
                            const Ctx& own, const GroupMember* member, std::size_t index) {
  auto w = std::make_shared<Widget>();
  const bool button = field.ui == model::UiKind::Button;
  if (button && field.caption) {
    w->style = style_of(caption_font(*field.caption, own));
    // A button shows its caption as its label, so it takes the caption's style; the alignment
    // falls back to the surrounding context, not to the field's own.
    w->align = field.caption->para.h_align.value_or(ctx.h_align);
  } else {
    w->style = own.text_style();
    w->align = own.h_align;
  }
  const std::string name = field.common.name.value_or("field");
  // The widget name may differ from the field's, so the SOM below is built from the original name,
  // which is the one that leads to the data.
  w->name = unique_name(name);
  w->som = own.som.empty() ? name + "[" + std::to_string(index) + "]"
                           : own.som + "." + name + "[" + std::to_string(index) + "]";
  w->read_only = field.access == model::Access::ReadOnly || field.access == model::Access::Protected;
  w->max_chars = field.max_chars;
  w->multi_line = field.multi_line;
  std::optional<std::string> data_value;
  if (data != nullptr) {
    if (auto v = data->value_at(data::data_path(template_.root, w->som))) {
      // Blank data counts as no data, which lets the default below take effect.
      std::string t(text::trim(*v));
      if (!t.empty()) data_value = std::move(t);
    }
  }
  // The default is recorded even when the data holds a value.
  if (std::string d(text::trim(value_text(field.value))); !d.empty()) {
    std::string saved = field.saved_value(d);
    if (!saved.empty()) w->default_value = std::move(saved);
  }
  const std::optional<std::string> value = data_value ? data_value : w->default_value;
  w->tool_tip = field.tool_tip;
  w->x = content.x;
  w->y = content.y;
  w->w = content.w;
  w->h = content.h;
  w->border = widget_border(field.widget_border, false);
  switch (field.ui) {
    case model::UiKind::PasswordEdit:
      w->kind = kinds::Password{};
      w->value = value;
      break;
    case model::UiKind::DateTimeEdit: {
      const std::string format = date_format(field.picture);
      w->kind = kinds::Date{format};
      // Only the data's value is converted from its ISO form; a default from the template is shown
      // as it stands.
      w->value = data_value ? std::optional(data::iso_to_pattern(*data_value, format)) : w->default_value;
      break;
    }
    case model::UiKind::CheckButton: {
      // The box is a square that fits the content but is at least 1 wide: content of 30 by 8 with
      // no size given makes it 8.
      const double size = std::min({field.check_size.value_or(10), std::max(content.w, 1.0),
                                    std::max(content.h, 1.0)});
      const auto& wm = field.widget_margin;
      w->x = content.x + wm.left;
      // Centring ignores the widget margin, while top and bottom keep it: a box of 10 in a height
      // of 20 starts 5 down in the middle.
      w->y = own.v_align == model::VAlign::Middle   ? content.y + (content.h - size) / 2
             : own.v_align == model::VAlign::Bottom ? content.y + content.h - size - wm.bottom
                                                    : content.y + wm.top;
      w->w = w->h = size;
      w->border = widget_border(field.widget_border, true);
      const std::string on = own_on_value(field);
      // In a group the member record says whether this button is chosen; the field's own data
      // value is not consulted.
      if (member != nullptr) {
        w->kind = kinds::Radio{member->group, member->on_value, field.round};
        if (member->selected) w->value = on;
        w->items = {member->on_value};
        if (member->tool_tip) w->tool_tip = member->tool_tip;
      } else {
        w->kind = kinds::CheckBox{on, field.round};
        if (value && data::is_on(*value, on)) w->value = on;
        w->items = {on, field.items.size() >= 2 ? field.items[1] : std::string()};
      }
      break;
    }
    case model::UiKind::ChoiceList: {
      kinds::Choice c{{}, field.list_box, field.multi_select, field.text_entry};
      // Each option pairs the saved value with the shown text, which also stands in where no saved
      // value exists: the items Red and Blue with the one saved value R give R/Red and Blue/Blue.
      for (std::size_t i = 0; i < field.items.size(); ++i)
        c.options.emplace_back(i < field.save_items.size() ? field.save_items[i] : field.items[i],
                               field.items[i]);
      w->kind = std::move(c);
      // Turned into its saved form so that it can match the first half of an option.
      if (value) w->value = field.saved_value(*value);
      break;
    }
    case model::UiKind::Button: {
      std::string label;
      if (field.caption) label = std::string(text::trim(value_text(field.caption->value)));
      w->kind = kinds::Button{std::move(label)};
      w->border = field.common.border ? widget_border(field.common.border, false)
                                      : WidgetBorder{std::nullopt, std::nullopt, 0, BorderStyle::None};
      // Only the first click event supplies the action; later ones are ignored.
      for (const auto& e : field.events) {
        if (e.activity != "click") continue;
        w->action = action_of(e.source);
        break;
      }
      break;
    }
    case model::UiKind::Signature: w->kind = kinds::Signature{}; break;
    case model::UiKind::ImageEdit:
      w->kind = kinds::Image{};
      w->border = WidgetBorder{std::nullopt, std::nullopt, 0, BorderStyle::None};
      break;
    default:
      w->kind = kinds::Text{};
      w->value = value;
      break;
  }
  // Tested after the switch because a check box replaces the size there. A widget under 1 in
  // either direction is left out without an error.
  if (w->w < 1 || w->h < 1) return {};
  return push(items::WidgetRef{std::move(w)});
}

}  // namespace folium_xfa::layout
