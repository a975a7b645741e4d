// The Fill & Sign marks: which tool a command chooses, what a click of each tool puts on
// the page, and the geometry of a saved signature placed there.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "look/ascii_text.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/typed_signature.hpp"
#include "folium/feature/names.hpp"
#include "folium/fonts/script.hpp"
#include "folium/ui/page_context.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"

namespace folium_ui::fill_sign {

namespace {

// Turns a click on a page into an edit to apply, or into the reason why there is none yet. The
// input goes to page_input, which builds symbols, dates and typed text itself and leaves saved
// signatures and initials to place. Nothing is applied here: the caller gets a result and acts on
// it. The one state that changes is the open text box, which page_input replaces when the text
// tool clicks. Positions are in page points with y growing upwards.
constexpr std::array<std::string_view, 8> kFillCommands{
    "sign.fill.text", "sign.fill.check",     "sign.fill.cross",   "sign.fill.dot",
    "sign.fill.line", "sign.fill.date",      "sign.fill.signature", "sign.fill.initials"};

// Points a pad width is drawn as on the page.
constexpr double kPadPoints = 150;
// The most points a drawn signature's appearance takes, as the signing graphic's limit.
constexpr std::size_t kMaxDrawnPoints = 300000;

bool is_blank_typing(std::string_view text) { return ascii::trim(text).empty(); }

// The mark is centred on the click: a point of (100, 200) with half sizes of 6 gives the rectangle
// 94, 194, 106, 206.
folium_engine::Edit symbol_mark(std::uint32_t page, folium_annot::MarkKind kind,
                           std::array<double, 2> p, double half_w, double half_h,
                           const std::string& author) {
  folium_annot::shapes::FillSignMark mark;
  mark.kind = kind;
  mark.rect = {p[0] - half_w, p[1] - half_h, p[0] + half_w, p[1] + half_h};
  return new_mark(page, folium_annot::Shape(mark), "", author);
}

}  // namespace

// This and from_command read the same table, so each undoes the other. The order of the table has
// to follow the values of FillTool.
std::string_view command_of(FillTool tool) { return folium_feature::name_of(kFillCommands, tool); }

std::optional<FillTool> from_command(std::string_view command) {
  return folium_feature::value_named<FillTool>(kFillCommands, command);
}

folium_engine::Edit new_mark(std::uint32_t page, folium_annot::Shape shape, std::string contents,
                             std::string author) {
  // The shape has to be looked at before it is moved into the annotation below. Typed shapes get
  // no line width, the others 1.5 points.
  const bool unstroked = shape.get<folium_annot::shapes::Typewriter>() != nullptr ||
                         shape.get<folium_annot::shapes::TypedSignature>() != nullptr;
  folium_annot::NewAnnotation a;
  a.fill = std::nullopt;
  a.color = {0, 0, 0};
  a.opacity = 1;
  a.width = unstroked ? 0 : 1.5;
  a.contents = std::move(contents);
  a.author = std::move(author);
  a.shape = std::move(shape);
  a.page = page;
  return folium_engine::Edit{folium_engine::Edit::AddAnnotation{std::move(a)}};
}

folium_engine::Edit typed(std::uint32_t page, std::array<double, 2> at, std::string text,
                          double size, std::string author) {
  folium_annot::shapes::Typewriter box;
  box.font_size = size;
  // The rectangle is measured from the text before the text is moved into the annotation.
  box.rect = canvas::text_box_rect(at, text, size);
  return new_mark(page, folium_annot::Shape(box), std::move(text), std::move(author));
}

// Ends the typing in a box. Blank text gives no edit, and spaces around the text are cut before it
// is measured and stored.
std::optional<folium_engine::Edit> commit(const TypeBox& box, const std::string& author) {
  if (is_blank_typing(box.text)) return std::nullopt;
  return typed(box.page, box.at, std::string(ascii::trim(box.text)), box.size, author);
}

std::optional<folium_engine::Edit> signature_at(std::uint32_t page, std::array<double, 2> at,
                                                const std::vector<Stroke>& strokes,
                                                int rotation, const std::string& author) {
  std::size_t count = 0;
  for (const auto& stroke : strokes) count += stroke.size();
  if (count > kMaxDrawnPoints) return std::nullopt;
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  for (const auto& stroke : strokes)
    for (const auto& p : stroke) {
      // A point with a coordinate that is not finite is left out both here and when the strokes
      // are built, so it cannot shift the height.
      if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
      lowest = std::min(lowest, static_cast<double>(p[1]));
      highest = std::max(highest, static_cast<double>(p[1]));
    }
  // The lowest value is still infinite when there was no usable point at all.
  if (!std::isfinite(lowest) || !std::isfinite(at[0]) || !std::isfinite(at[1])) return std::nullopt;
  // A flat line has no height of its own, so it is given at least 0.05 of a pad width, which is
  // 7.5 points.
  const double h = std::max(highest - lowest, 0.05) * kPadPoints;
  folium_annot::shapes::DrawnSignature shape;
  for (const auto& stroke : strokes) {
    std::vector<folium_annot::Point> out;
    for (const auto& p : stroke) {
      if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
      const double u = kPadPoints * p[0], v = kPadPoints * (p[1] - lowest) - h / 2;
      // The offsets are turned with the page, so that the signature reads upright as shown. On a
      // page turned by 90, moving right on the screen is moving up in page space, so u is added to
      // y.
      switch (rotation) {
        case 90:
          out.push_back({at[0] - v, at[1] + u});
          break;
        case 180:
          out.push_back({at[0] - u, at[1] - v});
          break;
        case 270:
          out.push_back({at[0] + v, at[1] - u});
          break;
        default:
          out.push_back({at[0] + u, at[1] + v});
          break;
      }
    }
    // A stroke that lost all its points is not passed on.
    if (!out.empty()) shape.strokes.push_back(std::move(out));
  }
  if (shape.strokes.empty()) return std::nullopt;
  return new_mark(page, folium_annot::Shape(std::move(shape)), "", author);
}

namespace {

// A drawn or typed mark of the initials tool, undone as "Add initials" as the picture ones
// are (its shape alone would say "Add signature").
std::optional<folium_engine::Edit> as_initials(std::optional<folium_engine::Edit> mark,
                                               bool initials) {
  // The batch holds the single mark and is there for its label.
  if (!mark || !initials) return mark;
  std::vector<folium_engine::Edit> edits;
  edits.push_back(std::move(*mark));
  return folium_engine::batch_of("Add initials", std::move(edits));
}

}  // namespace

// Each kind of saved signature makes its own edit. A picture is told about initials directly,
// while drawn and typed ones are wrapped by as_initials. An empty result means that nothing could
// be placed.
std::optional<folium_engine::Edit> place(std::uint32_t page, const PageInfo& geometry,
                                         std::array<double, 2> at, const SavedSig& saved,
                                         bool initials, const std::string& author) {
  if (const auto* d = std::get_if<Drawn>(&saved))
    return as_initials(signature_at(page, at, d->strokes, geometry.rotation, author), initials);
  if (const auto* i = std::get_if<Image>(&saved))
    return i->image.edit(page, geometry, at[0], at[1], initials, author);
  // Typed is the kind left after the two tests above. Another kind added to SavedSig needs its own
  // branch before this line, since std::get throws on a mismatch.
  const auto& text = std::get<Typed>(saved).text;
  const double height = folium_engine::typed_signature_height(text, initials);
  auto shape = folium_engine::typed_signature_shape(at[0], at[1], text, height, geometry.rotation);
  if (!shape) return std::nullopt;
  return as_initials(new_mark(page, std::move(shape->shape), "", author), initials);
}

PageInputResult page_input(const PageInput& in, std::optional<TypeBox>& box) {
  if (!in.clicked) return NoAction{};
  const auto [x, y] = in.point;
  using folium_annot::MarkKind;
  switch (in.tool) {
    case FillTool::Text: {
      // The old box is moved out before the new one takes its place, so one click both commits the
      // text typed so far and opens the next box. Blank old text leaves just the new box.
      std::optional<TypeBox> old = std::move(box);
      // The box hangs down from its point, so it starts a little above the click: 3.6 points for a
      // text size of 12. The last value asks for the keyboard on the first frame.
      box = TypeBox{"", in.page, {x, y + 0.3 * in.text_size}, in.text_size, true};
      if (old)
        if (auto edit = commit(*old, in.author)) return ApplyEdit{std::move(*edit)};
      return NoAction{};
    }
    case FillTool::Check:
      return ApplyEdit{symbol_mark(in.page, MarkKind::Check, in.point, 6, 6, in.author)};
    case FillTool::Cross:
      return ApplyEdit{symbol_mark(in.page, MarkKind::Cross, in.point, 6, 6, in.author)};
    case FillTool::Dot:
      return ApplyEdit{symbol_mark(in.page, MarkKind::Dot, in.point, 6, 6, in.author)};
    case FillTool::Line:
      // The half sizes make a line mark 36 points wide and 4 high.
      return ApplyEdit{symbol_mark(in.page, MarkKind::Line, in.point, 18, 2, in.author)};
    case FillTool::Date:
      if (!in.today) return DateRefused{in.today.error()};
      return ApplyEdit{typed(in.page, {x, y + 0.3 * in.text_size}, *in.today, in.text_size, in.author)};
    case FillTool::Signature:
    case FillTool::Initials: {
      const bool initials = in.tool == FillTool::Initials;
      const std::optional<SavedSig>* saved = initials ? in.initials : in.signature;
      // A missing pointer and an empty slot are treated alike: both ask the caller to open the
      // pad.
      if (saved == nullptr || !*saved)
        return initials ? PageInputResult(NeedInitials{}) : PageInputResult(NeedSignature{});
      // This is a result of its own kind, because FillSign::take selects such a mark after
      // applying it, which it does not do for an ApplyEdit.
      if (auto edit = place(in.page, in.geometry, in.point, **saved, initials, in.author))
        return PlacedEdit{std::move(*edit)};
      return NoAction{};
    }
  }
  return NoAction{};
}

}  // namespace folium_ui::fill_sign
