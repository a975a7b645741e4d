// The signature pad: a name typed in the script face, a drawing, or a picture, made into
// the saved signature or initials; the dialog that hosts it and how it is opened.

#include <algorithm>
#include <cmath>

#include "look/ascii_text.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialog_outcome.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/fill_sign/family.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "loom/ui/gui/context.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::fill_sign {

namespace {

// Runs the pad in which a signature or initials are typed, drawn, picked as a picture or scanned.
// The draft in state_ holds the content of the tabs between frames: open_pad fills it,
// signature_pad draws it and reports what was pressed, and pad_body acts on that report. Apply
// turns the draft into the saved value and starts the matching tool, so that the next click on a
// page can place it. That click comes back through take, which applies the edit or opens the pad
// when nothing is saved.
constexpr std::uint32_t kPreviewW = 920;
constexpr std::uint32_t kPreviewH = 300;
constexpr theme::Color kPadInk{0, 0, 0, 255};

// Counts characters rather than bytes by skipping UTF-8 continuation bytes. The bytes C3 A9 of one
// accented letter count as 1.
std::size_t scalars(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string what_of(const SigDraft& draft) {
  return std::string(i18n::t(draft.initials ? i18n::en("initials") : i18n::en("signature")));
}

void pad_white_box(Ui& ui, Rect r, const theme::Tokens& tokens) {
  ui.painter().rect_filled(r, theme::kWhite, 6);
  ui.painter().rect_stroke(r, tokens.border, 1, 6);
}

// The text may wrap to several lines in some languages, so the next row starts from the height it
// really took.
float pad_instruction(Ui& ui, float y, std::string_view text, const theme::Tokens& tokens) {
  Ui line = ui.child("instruction", {ui.rect().x0, y, ui.rect().x0 + kPadWidth, ui.rect().y1});
  const auto r = widgets::wrapped_text(line, {ui.rect().x0, y}, text, theme::proportional(13),
                                       tokens.text_muted, false);
  return r.rect.y1 + 6;
}

// The preview is painted from a texture that is made again only when the typed text changes, not
// on each frame.
float type_tab_body(Ui& ui, float y, const theme::Tokens& tokens, SigDraft& draft,
                PreviewCache& preview) {
  const std::string what = what_of(draft);
  const std::string said = i18n::fmt(i18n::t("Type your {what}."), {{"what", what}});
  y = pad_instruction(ui, y, said, tokens);
  const Rect field{ui.rect().x0, y, ui.rect().x0 + kPadWidth, y + 30};
  // Longer than the typed limit, so that one more character shows Apply disabled.
  (void)widgets::text_field(ui, field, said, draft.text, 4 * kMaxTyped);
  if (draft.text.empty())
    theme::paint_text(ui, {field.x0 + 8, field.y0 + 7}, theme::proportional(13), tokens.text_faint,
                      i18n::t(draft.initials ? i18n::en("Initials") : i18n::en("Your name")));
  y = field.y1 + 6;
  const Rect box{ui.rect().x0, y, ui.rect().x0 + kPadWidth, y + 150};
  pad_white_box(ui, box, tokens);
  // The key is the text as typed, with outer spaces, while saved() trims it.
  const SavedSig key = Typed{draft.text};
  auto& textures = ui.ctx().textures();
  void* tex = nullptr;
  // The name is compared as well as the value, because the picture tabs use the same cache. The
  // texture store is asked too, since an entry in the cache is of use only while its texture is
  // there.
  if (preview && preview->value == key && preview->name == "typed-signature")
    if (auto h = textures.get(preview->name, preview->width, preview->height)) tex = *h;
  if (tex == nullptr) {
    // The old texture is given back before the cache forgets its name and size, which are needed
    // to retire it.
    if (preview) textures.retire(preview->name, preview->width, preview->height);
    preview.reset();
    loom_ui::gui::Image image{static_cast<int>(kPreviewW), static_cast<int>(kPreviewH),
                              script_preview(draft.text, kPreviewW, kPreviewH)};
    tex = textures.put("typed-signature", image);
    // The cache is filled only when the texture was made. After a failure it stays empty, and the
    // next frame tries again.
    if (tex != nullptr)
      preview = Preview{key, "typed-signature", static_cast<int>(kPreviewW), static_cast<int>(kPreviewH)};
  }
  if (tex != nullptr) ui.painter().image(tex, {box.x0 + 4, box.y0 + 4, box.x1 - 4, box.y1 - 4});
  ui.interact("typed-preview", box, Role::Label, draft.text, {false, false, false});
  return box.y1;
}

float draw_tab_body(Ui& ui, float y, const theme::Tokens& tokens, SigDraft& draft) {
  y = pad_instruction(ui, y, i18n::fmt(i18n::t("Draw your {what} below."), {{"what", what_of(draft)}}),
                  tokens);
  const Rect box{ui.rect().x0, y, ui.rect().x0 + kPadWidth, y + kPadHeight};
  pad_white_box(ui, box, tokens);
  ui.painter().line({box.x0 + 24, box.y1 - 34}, {box.x1 - 24, box.y1 - 34}, tokens.border, 1);
  // A press on the box is what starts a stroke, so it senses clicks as well as drags.
  const auto r = ui.interact("draw-box", box, Role::Group, std::string(i18n::t("Draw")),
                             {true, true, false});
  // Stores a pointer position as a point of the current stroke. Positions outside the box are held
  // at its edge.
  const auto add = [&](Vec2 m) {
    if (draft.strokes.empty() || !std::isfinite(m.x) || !std::isfinite(m.y)) return;
    const float px = std::clamp(m.x, box.x0, box.x1), py = std::clamp(m.y, box.y0, box.y1);
    // Both coordinates are divided by the width, so the drawing keeps its proportions at any size.
    // In a box 400 wide, a point 100 from the left and 50 above the bottom becomes (0.25, 0.125).
    const float x = (px - box.x0) / box.width(), yy = (box.y1 - py) / box.width();
    auto& last = draft.strokes.back();
    // Points that hardly moved are dropped, which keeps a resting pointer from filling the stroke.
    // In a box 500 wide the step is one unit, adding the moves across and up.
    if (last.empty() || std::abs(x - last.back()[0]) + std::abs(yy - last.back()[1]) > 0.002f)
      last.push_back({x, yy});
  };
  if (r.drag_started) {
    draft.strokes.emplace_back();
    // The drag is known only once the pointer has moved a little: the stroke starts where
    // it was pressed.
    if (const auto drag = ui.ctx().drag()) add(drag->origin);
  }
  // On the frame where the drag starts, this adds the present position after the pressed one, so
  // no gap is left.
  if (r.drag_started || r.dragged) add(ui.ctx().mouse());
  std::vector<Vec2> line;
  for (const auto& stroke : draft.strokes) {
    line.clear();
    // The reverse of the conversion in add: y is measured up from the bottom and scaled by the
    // width.
    for (const auto& p : stroke) line.push_back({box.x0 + p[0] * box.width(), box.y1 - p[1] * box.width()});
    ui.painter().polyline(line, kPadInk, 2);
  }
  return box.y1;
}

float image_tab_body(Ui& ui, float y, const theme::Tokens& tokens, SigDraft& draft,
                 PreviewCache& preview, PadOutcome& out) {
  y = pad_instruction(ui, y, i18n::t("Choose a PNG or JPEG image (up to 4 MiB). Transparency is preserved."),
                  tokens);
  // The click is only reported here. The file is chosen by pad_body, once the whole pad has been
  // drawn.
  if (widgets::ghost_button_sized(ui, {ui.rect().x0, y}, "folder", i18n::t("Browse\u2026"), 30).clicked)
    out.browse = true;
  y += 30 + 6;
  const Rect box{ui.rect().x0, y, ui.rect().x0 + kPadWidth, y + 150};
  picture_box(ui, box, tokens, draft, preview);
  return box.y1;
}

}  // namespace

// Shows the draft's picture as large as fits, centred and with its proportions kept. A picture of
// 400 by 100 in a space of 200 by 100 is scaled by 0.5 to 200 by 50.
void picture_box(Ui& ui, Rect box, const theme::Tokens& tokens, const SigDraft& draft,
                 PreviewCache& preview) {
  pad_white_box(ui, box, tokens);
  if (!draft.image) return;
  if (void* tex = image_texture(ui, *draft.image, preview)) {
    const Rect in{box.x0 + 8, box.y0 + 8, box.x1 - 8, box.y1 - 8};
    const float w = static_cast<float>(draft.image->width), h = static_cast<float>(draft.image->height);
    // The lower bound of 1 keeps a picture with a zero side from dividing by zero.
    const float s = std::min(in.width() / std::max(w, 1.0f), in.height() / std::max(h, 1.0f));
    const float cx = (in.x0 + in.x1) / 2, cy = (in.y0 + in.y1) / 2;
    ui.painter().image(tex, {cx - w * s / 2, cy - h * s / 2, cx + w * s / 2, cy + h * s / 2});
  }
}

// Starts a new draft from the author's name. A signature takes the whole name without outer
// spaces, while initials take the first character of each word, so "red fox" gives "rf".
SigDraft SigDraft::make(bool initials, std::string_view name) {
  SigDraft d;
  d.initials = initials;
  if (!initials) {
    d.text = std::string(ascii::trim(name));
    return d;
  }
  bool at_word = true;
  for (std::size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    std::size_t len = 1;
    // The first byte tells how many bytes the character has, so an accented or non-Latin initial
    // is copied whole.
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    // A sequence cut off at the end of the name must not carry the index past it.
    len = std::min(len, name.size() - i);
    const bool space = len == 1 && (c == ' ' || (c >= '\t' && c <= '\r'));
    if (space) {
      at_word = true;
    } else if (at_word) {
      d.text.append(name.substr(i, len));
      at_word = false;
    }
    i += len;
  }
  return d;
}

// Opens a saved value for changing, on the tab it was made with. Typed text needs no flag, because
// Type is the tab shown when none is set.
SigDraft SigDraft::from_saved(const SavedSig& saved, bool initials) {
  SigDraft d;
  d.initials = initials;
  d.editing = true;
  if (const auto* s = std::get_if<Drawn>(&saved)) {
    d.strokes = s->strokes;
    d.draw_tab = true;
  } else if (const auto* t = std::get_if<Typed>(&saved)) {
    d.text = t->text;
  } else {
    d.image = std::get<Image>(saved).image;
    d.image_tab = true;
  }
  return d;
}

// The flags are read in a fixed order, so more than one may be set. A click on Image leaves
// draw_tab alone, for instance, and the image flag still wins.
SigDraft::Tab SigDraft::tab() const {
  if (scan_tab) return Tab::Scan;
  if (image_tab) return Tab::Image;
  if (draw_tab) return Tab::Draw;
  return Tab::Type;
}

// Decides whether Apply is enabled. A drawing needs at least one stroke of two points, and a scan
// must have settled and left a picture.
bool SigDraft::ready() const {
  switch (tab()) {
    case Tab::Scan:
      return scan && scan->settled() && image.has_value();
    case Tab::Image:
      return image.has_value();
    case Tab::Draw:
      return std::any_of(strokes.begin(), strokes.end(), [](const Stroke& s) { return s.size() >= 2; });
    case Tab::Type:
      // The limit counts the text as typed, including outer spaces, although blank text is refused
      // by its trimmed form.
      return !ascii::trim(text).empty() && scalars(text) <= kMaxTyped;
  }
  return false;
}

// The Draw and Type cases do not test whether the content is usable. The caller relies on ready()
// for that, as pad_buttons does before it reports Apply.
std::optional<SavedSig> SigDraft::saved() const {
  switch (tab()) {
    case Tab::Scan:
      if (ready() && image) return SavedSig(Image{*image});
      return std::nullopt;
    case Tab::Image:
      if (image) return SavedSig(Image{*image});
      return std::nullopt;
    case Tab::Draw:
      return SavedSig(Drawn{strokes});
    case Tab::Type:
      return SavedSig(Typed{std::string(ascii::trim(text))});
  }
  return std::nullopt;
}

std::pair<bool, bool> pad_buttons(Ui& ui, float y, SigDraft& draft) {
  y += 10;
  const float x0 = ui.rect().x0, x1 = ui.rect().x0 + kPadWidth;
  Ui row = ui.child("pad-buttons", {x0, y, std::max(x1, ui.rect().x1), y + 36});
  bool apply = false, cancel = false;
  if (row.button("clear", {x0, y, x0 + 80, y + 28}, std::string(i18n::t("Clear"))).clicked) {
    // Clear empties the content of the other tabs too, not just the one shown. The scan object is
    // dropped only from the Scan tab.
    draft.strokes.clear();
    draft.text.clear();
    draft.image.reset();
    if (draft.tab() == SigDraft::Tab::Scan) draft.scan.reset();
  }
  const std::string apply_text(i18n::t("Apply")), cancel_text(i18n::t("Cancel"));
  const theme::FontId font = theme::medium(13);
  // The labels are translated, so their widths are measured, and the two buttons are laid out from
  // the right edge inwards.
  const float apply_w = widgets::pill_size(widgets::text_width(ui.ctx(), apply_text, font)).x;
  const float cancel_w = widgets::pill_size(widgets::text_width(ui.ctx(), cancel_text, font)).x;
  {
    Ui a = row.child("apply", row.rect());
    // Asked after Clear was handled, so that clearing the draft disables Apply in the same frame.
    const bool ready = draft.ready();
    a.set_enabled(ready);
    if (widgets::pill_button(a, {x1 - apply_w, y}, apply_text, true).clicked && ready) apply = true;
  }
  if (widgets::pill_button(row, {x1 - apply_w - 8 - cancel_w, y}, cancel_text, false).clicked)
    cancel = true;
  return {apply, cancel};
}

// Draws one frame of the pad and returns what was pressed, along with where the content ends. It
// changes the draft but neither saves nor closes anything.
PadOutcome signature_pad(Ui& ui, const theme::Tokens& tokens, SigDraft& draft,
                         PreviewCache& preview, PhotoTexture* photo,
                         const std::function<void()>& wake) {
  PadOutcome out;
  float y = ui.rect().y0;
  const std::string what = what_of(draft);
  const std::string heading =
      i18n::fmt(i18n::t(draft.editing ? i18n::en("Change {what}") : i18n::en("Create {what}")),
                {{"what", what}});
  theme::paint_text(ui, {ui.rect().x0, y}, theme::semibold(18), tokens.text, heading);
  ui.interact("pad-heading", {ui.rect().x0, y, ui.rect().x0 + kPadWidth, y + 24}, Role::Label,
              heading, {false, false, false});
  y += 24 + 8;
  // The tabs.
  const SigDraft::Tab shown = draft.tab();
  struct TabPill {
    std::string text;
    SigDraft::Tab tab;
  };
  const TabPill pills[] = {{std::string(i18n::tr_ctx("signature pad", "Type")), SigDraft::Tab::Type},
                           {std::string(i18n::t("Draw")), SigDraft::Tab::Draw},
                           {std::string(i18n::t("Image")), SigDraft::Tab::Image},
                           {std::string(i18n::t("Scan")), SigDraft::Tab::Scan}};
  float x = ui.rect().x0;
  const theme::FontId pill_font = theme::medium(13);
  for (const auto& p : pills) {
    // The id comes from the tab itself, so a pill keeps it when the label changes with the
    // language.
    Ui cell = ui.child(static_cast<std::uint64_t>(p.tab) + 1, ui.rect());
    if (widgets::pill_button(cell, {x, y}, p.text, p.tab == shown).clicked) {
      switch (p.tab) {
        case SigDraft::Tab::Type:
          draft.draw_tab = draft.image_tab = draft.scan_tab = false;
          break;
        case SigDraft::Tab::Draw:
          draft.draw_tab = true;
          draft.image_tab = draft.scan_tab = false;
          break;
        case SigDraft::Tab::Image:
          draft.image_tab = true;
          draft.scan_tab = false;
          break;
        case SigDraft::Tab::Scan:
          // A click on the tab already shown must not start the scan again.
          if (draft.scan_tab) break;
          draft.scan_tab = true;
          draft.image_tab = false;
          // The Image and Scan tabs share draft.image. Coming back to a photo kept from before
          // therefore scans it again, in the background, with wake handed along.
          if (draft.scan) draft.scan->rescan_in_background(draft.image, true, wake);
          break;
      }
    }
    x += widgets::pill_size(widgets::text_width(ui.ctx(), p.text, pill_font)).x + 6;
  }
  y += 28 + 6;
  // The tab is asked for again instead of using the one read above, so a click on a pill changes
  // the body in this same frame.
  switch (draft.tab()) {
    case SigDraft::Tab::Type:
      y = type_tab_body(ui, y, tokens, draft, preview);
      break;
    case SigDraft::Tab::Draw:
      y = draw_tab_body(ui, y, tokens, draft);
      break;
    case SigDraft::Tab::Image:
      y = image_tab_body(ui, y, tokens, draft, preview, out);
      break;
    case SigDraft::Tab::Scan:
      y = scan_tab(ui, y, tokens, draft, preview, photo, wake, out);
      break;
  }
  const auto [apply, cancel] = pad_buttons(ui, y, draft);
  out.apply = apply;
  out.cancel = cancel;
  // These are the gap and the row height used inside pad_buttons, and they must be changed
  // together.
  out.bottom = y + 10 + 36;
  return out;
}

// Replaces whatever draft was left with a new one and then opens the dialog. A change with nothing
// saved falls back to a new draft made from the author's name.
void FillSign::open_pad(bool initials, bool change) {
  const auto& saved = initials ? state_.initials : state_.signature;
  if (change && saved)
    state_.sig_draft = SigDraft::from_saved(*saved, initials);
  else
    state_.sig_draft = SigDraft::make(initials, prefs_.author());
  dialogs_.open("Signature");
}

// Draws the dialog's content, acts on its buttons and returns the height used.
float FillSign::pad_body(Ui& ui, dialogs::DialogOutcome& outcome) {
  SigDraft& draft = state_.sig_draft;
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  const PadOutcome pad = signature_pad(ui, tokens, draft, state_.pad_preview,
                                       &state_.photo_texture, jobs_.waking());
  if (pad.browse) pick_picture();
  if (pad.apply) {
    // The draft is moved out and left empty, so neither strokes nor a picture stay behind after
    // the dialog closes.
    SigDraft done = std::move(draft);
    draft = SigDraft{};
    auto& slot = done.initials ? state_.initials : state_.signature;
    // Apply is reported only for a ready draft, so the slot gets a value here. Cancel leaves the
    // slot as it was.
    slot = done.saved();
    (void)workspace_.start_quick_tool(
        command_of(done.initials ? FillTool::Initials : FillTool::Signature));
    notices_.clear();
    outcome.close = true;
  } else if (pad.cancel) {
    outcome.close = true;
  }
  return pad.bottom - ui.rect().y0;
}

// Carries out the result of a click. NoAction matches no branch, so it does nothing.
void FillSign::take(std::uint32_t page, PageInputResult result) {
  if (auto* apply = std::get_if<ApplyEdit>(&result)) {
    (void)documents_.apply(std::move(apply->edit));
  } else if (auto* placed = std::get_if<PlacedEdit>(&result)) {
    const auto id = documents_.active();
    // If the edit is refused, the function ends here, with the selection and the tool unchanged.
    if (!id || !documents_.apply(std::move(placed->edit))) return;
    // A picture is added as a batch, which selects nothing by itself: the newest mark on
    // the page is the one just placed.
    if (canvas::DocView* view = documents_.view(*id))
      if (const auto* doc = documents_.document(view->doc)) {
        std::optional<std::uint64_t> newest;
        // The highest index on the page is taken as the newest. Replies are skipped, because they
        // are not marks a click has placed.
        for (const auto& a : doc->info.annotations)
          if (a.page == page && !a.in_reply_to && (!newest || a.index > *newest)) newest = a.index;
        if (newest) view->selected_comment = std::pair<std::uint64_t, std::uint64_t>{page, *newest};
      }
    // Going back to the select tool lets the new mark be moved at once, and keeps the next click
    // from placing a second one.
    workspace_.choose_select();
  } else if (std::holds_alternative<NeedSignature>(result)) {
    open_pad(false, false);
  } else if (std::holds_alternative<NeedInitials>(result)) {
    open_pad(true, false);
  } else if (const auto* refused = std::get_if<DateRefused>(&result)) {
    notices_.notify_error(refused->error);
  }
}

}  // namespace folium_ui::fill_sign

namespace folium_ui::dialogs {

}  // namespace folium_ui::dialogs

namespace folium_ui::fill_sign {

// The name has to be the same here, in open_pad and in the registry entry below, because it is
// what links the three.
void FillSign::bind_dialogs(dialogs::DialogBindings& bindings) {
  bindings.bind("Signature", dialogs::drawn_by(*this, &FillSign::pad_body));
}

}  // namespace folium_ui::fill_sign

namespace folium_ui::dialogs {

void register_fill_sign_dialogs(DialogRegistry& r) { r.add("Signature", bound()); }

}  // namespace folium_ui::dialogs
