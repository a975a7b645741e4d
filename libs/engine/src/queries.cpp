// The document queries of the panels: most hand the editor's store to the feature
// library that knows the answer; the shown name, the redaction count, the signed test,
// the conversion of a drag and the accessibility fixes are decided here.

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/a11y/alt.hpp"
#include "folium/a11y/check.hpp"
#include "folium/a11y/tags.hpp"
#include "folium/annot/edit.hpp"
#include "folium/edit/objects.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/protection.hpp"
#include "folium/engine/session.hpp"
#include "folium/forms/actions.hpp"
#include "folium/forms/appearance.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/scripting.hpp"
#include "folium/measure/measure.hpp"
#include "folium/optimize/audit.hpp"
#include "folium/organize/boxes.hpp"
#include "folium/organize/info.hpp"
#include "folium/organize/view.hpp"
#include "folium/preflight/preflight.hpp"
#include "folium/redact/redact.hpp"

namespace folium_engine {
namespace {

// The shared answer of queries that can report an error when the document has no editor, and so no
// store to read. The others return an empty value in that case.
EditError unreadable() { return EditError::failed(Reason::of(ReasonKind::DocumentUnreadable)); }

// `text` without Unicode white space at either end.
std::string trim_unicode(const std::string& text) {
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  std::int32_t start = 0, end = u.length();
  while (start < end && u_isUWhiteSpace(u.char32At(start))) start = u.moveIndex32(start, 1);
  // `end` is exclusive, so the character before it is tested. Text that is all white space has
  // already moved `start` up to `end` and gives an empty string.
  while (end > start) {
    const std::int32_t before = u.moveIndex32(end, -1);
    if (!u_isUWhiteSpace(u.char32At(before))) break;
    end = before;
  }
  std::string out;
  // The substring only borrows the buffer of `u`, and `toUTF8String` appends, so `out` has to
  // start empty.
  u.tempSubStringBetween(start, end).toUTF8String(out);
  return out;
}

// A title that stands for no title: a browser's placeholder or "untitled". A title with
// white space in it is a real one.
bool placeholder_title(const std::string& title) {
  // Lower case first, so that "Untitled" and "About:blank" match as well. "Untitled 2" counts as a
  // real title because of its space. The caller trims before asking, or a stray space at the end
  // would have the same effect.
  icu::UnicodeString lower = icu::UnicodeString::fromUTF8(title);
  lower.toLower();
  for (std::int32_t i = 0; i < lower.length(); i = lower.moveIndex32(i, 1))
    if (u_isUWhiteSpace(lower.char32At(i))) return false;
  std::string s;
  lower.toUTF8String(s);
  return s.starts_with("about:") || s.starts_with("blob:") || s.starts_with("data:") ||
         s == "untitled";
}

bool blank(const std::string& s) { return trim_unicode(s).empty(); }

// The field of the document's list with exactly this full name.
const folium_forms::Field* field_named(const Document& doc, const std::string& name) {
  // The result points into the document's own list and is valid only as long as that list is
  // unchanged. The first match wins if a name occurs twice.
  if (!doc.fields) return nullptr;
  for (const auto& field : *doc.fields)
    if (field.name == name) return &field;
  return nullptr;
}

// Each point converted in turn by `to`; the first refusal answers for them all.
template <class To>
std::expected<Document::Points, EditError> convert_points(const folium_cos::document::Document& store,
                                                         std::size_t page,
                                                         const Document::Points& points, To to) {
  // The output keeps the input's order, one point for each. On a refusal the points already
  // converted are dropped, and an empty list succeeds without calling `to`.
  Document::Points out;
  out.reserve(points.size());
  for (const auto& p : points) {
    auto done = to(store, page, p);
    if (!done) return std::unexpected(EditError::Measure{std::move(done.error())});
    out.push_back(*done);
  }
  return out;
}

}  // namespace

// ---- Queries the feature libraries answer ----

std::optional<SecuritySummary> Document::security_summary() const {
  if (!editor) return std::nullopt;
  // The qualified name is needed: inside the class, the member of the same name hides the free
  // function.
  return folium_engine::security_summary(editor->store);
}

InitialView Document::initial_view() const {
  // The default view also serves `accessibility_fix`, which starts from this result.
  if (!editor) return InitialView{};
  return folium_organize::view::initial_view(editor->store);
}

std::optional<std::string> Document::info_value(const std::string& key) const {
  if (!editor) return std::nullopt;
  return folium_organize::info(editor->store, key);
}

std::vector<folium_organize::boxes::PageBoxes> Document::page_boxes() const {
  if (!editor) return {};
  // A failed read gives the same empty list as a document without an editor, so callers cannot
  // tell them apart.
  return folium_organize::boxes::page_boxes(editor->store)
      .value_or(std::vector<folium_organize::boxes::PageBoxes>{});
}

std::vector<std::string> Document::repair_log() const {
  if (!editor) return {};
  return editor->store.repairs();
}

std::vector<std::uint64_t> Document::revision_ends() const {
  if (!editor) return {};
  return editor->store.revision_ends();
}

std::vector<folium_optimize::audit::SpaceUse> Document::audit_space() const {
  if (!editor) return {};
  // The total is the size of the document's bytes, or 0 when it holds none.
  return folium_optimize::audit::audit_space(editor->store, bytes ? bytes->size() : 0);
}

std::vector<folium_redact::sanitize::Finding> Document::hidden_info() const {
  if (!editor) return {};
  return folium_redact::sanitize::scan(editor->store);
}

std::expected<folium_measure::Listing, EditError> Document::measurements() const {
  if (!editor) return std::unexpected(unreadable());
  return folium_measure::list(editor->store);
}

std::expected<folium_measure::snap::Geometry, EditError> Document::measurement_paths(
    std::size_t page) const {
  if (!editor) return std::unexpected(unreadable());
  auto built = folium_measure::snap::geometry(editor->store, page);
  // The measuring library's error is wrapped, so callers deal with a single error type.
  if (!built) return std::unexpected(EditError::Measure{std::move(built.error())});
  return std::move(*built);
}

std::expected<Document::Points, EditError> Document::measurement_to_user(
    std::size_t page, const Points& points) const {
  if (!editor) return std::unexpected(unreadable());
  return convert_points(editor->store, page, points, folium_measure::view_to_user);
}

std::expected<Document::Points, EditError> Document::measurement_to_view(
    std::size_t page, const Points& points) const {
  if (!editor) return std::unexpected(unreadable());
  return convert_points(editor->store, page, points, folium_measure::user_to_view);
}

std::expected<folium_measure::Scale, EditError> Document::measurement_scale_or(
    std::size_t page, std::array<double, 2> point, const folium_measure::Scale& fallback) const {
  if (!editor) return std::unexpected(unreadable());
  // Only the fallback's x factor and unit are passed on; its other values play no part.
  auto scale =
      folium_measure::scale_at_or(editor->store, page, point, fallback.x_factor, fallback.unit);
  if (!scale) return std::unexpected(EditError::Measure{std::move(scale.error())});
  return std::move(*scale);
}

std::optional<folium_annot::Props> Document::comment_props(std::size_t page,
                                                           std::size_t index) const {
  if (!editor) return std::nullopt;
  return folium_annot::props(editor->store, page, index);
}

std::expected<std::vector<folium_edit::objects::EditableObject>, EditError>
Document::editable_objects(std::size_t page) const {
  if (!editor) return std::unexpected(unreadable());
  auto listed = folium_edit::objects::editable_objects(editor->store, page);
  if (!listed) return std::unexpected(EditError::Editing{std::move(listed.error())});
  return std::move(*listed);
}

std::optional<folium_forms::author::Look> Document::field_look(const std::string& name) const {
  if (!editor) return std::nullopt;
  const auto* field = field_named(*this, name);
  // An unknown name and a missing editor give the same empty answer.
  if (!field) return std::nullopt;
  return folium_forms::author::look(editor->store, *field);
}

std::optional<folium_forms::author::CheckStyle> Document::field_check_style(
    const std::string& name) const {
  if (!editor) return std::nullopt;
  const auto* field = field_named(*this, name);
  using Kind = folium_forms::FieldKind;
  // Only check boxes and radio buttons have a mark style. The null test comes first because the
  // kind is read through the pointer.
  if (!field || (field->kind != Kind::CheckBox && field->kind != Kind::Radio)) return std::nullopt;
  return folium_forms::author::check_style(editor->store, *field);
}

folium_forms::actions::ActionList Document::field_actions(const std::string& name) const {
  if (!editor) return {};
  auto list = folium_forms::actions::field_actions(editor->store, name);
  // An error turns into an empty list, as if the field had no actions.
  return list ? std::move(*list) : folium_forms::actions::ActionList{};
}

std::vector<std::pair<std::string, std::string>> Document::document_scripts() const {
  if (!editor) return {};
  return folium_forms::scripting::document_scripts_named(editor->store);
}

std::optional<folium_a11y::Report> Document::accessibility_check(
    const folium_a11y::Options& options) const {
  if (!editor) return std::nullopt;
  return folium_a11y::check(editor->store, options);
}

std::vector<folium_a11y::tags::TagInfo> Document::tags() const {
  if (!editor) return {};
  return folium_a11y::tags::tags(editor->store);
}

std::vector<folium_a11y::alt::Figure> Document::figures() const {
  if (!editor) return {};
  return folium_a11y::alt::figures(editor->store);
}

std::optional<std::vector<folium_preflight::Issue>> Document::pdfa_verify(
    folium_preflight::Level level) const {
  if (!editor) return std::nullopt;
  return folium_preflight::verify(editor->store, level);
}

folium_preflight::Declared Document::standards() const {
  if (!editor) return {};
  return folium_preflight::declared(editor->store);
}

// ---- Queries decided here ----

std::string Document::display_name() const {
  // The title is used only if the document asks for it to be displayed and it says something;
  // otherwise the name is shown. Trimming comes before both tests, so a title of spaces counts as
  // empty.
  if (editor && folium_organize::view::displays_doc_title(editor->store)) {
    if (auto title = folium_organize::info(editor->store, "Title")) {
      std::string shown = trim_unicode(*title);
      if (!shown.empty() && !placeholder_title(shown)) return shown;
    }
  }
  return name;
}

std::size_t Document::redaction_marks() const {
  // Counts from the loaded page information, so it needs no editor.
  return static_cast<std::size_t>(
      std::count_if(info.annotations.begin(), info.annotations.end(),
                    [](const auto& a) { return a.subtype == "Redact"; }));
}

bool Document::is_signed() const {
  if (!signatures) return false;
  // A signature field that nobody has signed yet does not count, and a missing list means
  // unsigned.
  return std::any_of(signatures->begin(), signatures->end(),
                     [](const auto& s) { return s.is_signed; });
}

// Turns a drag on the displayed page into an offset in user space: as a fraction of the shown
// size, turned back by the page's rotation, then scaled to the visible box. On a page turned by 90
// and shown 800 by 600, a drag of 80 to the right is (0.1, 0), becomes (0, -0.1), and with a box
// 800 high moves the object up by 80.
std::expected<std::pair<double, double>, folium_edit::EditError> Document::object_move_offset(
    std::size_t page, double dx, double dy) const {
  if (page >= info.pages.size()) return std::unexpected(folium_edit::EditError::no_page(page));
  const auto& p = info.pages[page];
  // The floor of 0.001 avoids dividing by zero on a page without a size.
  double x = dx / std::max<double>(p.size[0], 0.001);
  double y = dy / std::max<double>(p.size[1], 0.001);
  switch (p.rotation) {
    case 90:
      // The pair copies both values before the assignment, so the new y is still made from the old
      // x.
      std::tie(x, y) = std::pair(y, -x);
      break;
    case 180:
      std::tie(x, y) = std::pair(-x, -y);
      break;
    case 270:
      std::tie(x, y) = std::pair(-y, x);
      break;
    default:
      break;
  }
  // Widened before subtracting, so the difference is worked out in double precision.
  const double width = static_cast<double>(p.visible_box[2]) - p.visible_box[0];
  const double height = static_cast<double>(p.visible_box[3]) - p.visible_box[1];
  const double ux = x * width;
  // The view's y axis points down and the one of user space up, hence the sign.
  const double uy = -(y * height);
  // A zero drag is a move of nothing, which callers handle; only non-numbers are refused.
  if (!std::isfinite(ux) || !std::isfinite(uy))
    return std::unexpected(
        folium_edit::EditError::refused(folium_edit::EditErrorKind::MoveNotFinite));
  // Adding 0.0 turns a negative zero into a plain one; a drag with no vertical part would
  // otherwise give -0.0.
  return std::pair(ux + 0.0, uy + 0.0);
}

// Shortens a move so that the group's common bounds stay inside the page's visible box. With a box
// from 0 to 600 and a group from 500 to 580, a move of 50 has room for 20 and becomes 20.
std::pair<double, double> Document::group_move_offset(
    std::size_t page, std::span<const folium_edit::objects::EditableObject> group, double dx,
    double dy) const {
  // Unlike `object_move_offset`, an unknown page is no error here: the move comes back unchanged.
  if (page >= info.pages.size() || group.empty()) return {dx, dy};
  // Starts inside out, so that the first rectangle replaces each bound.
  std::array<double, 4> around{std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
  for (const auto& o : group) {
    // Rectangles may have their corners in either order, so both are compared. fmin and fmax also
    // pass over values that are not numbers.
    around[0] = std::fmin(around[0], std::fmin(o.rect[0], o.rect[2]));
    around[1] = std::fmin(around[1], std::fmin(o.rect[1], o.rect[3]));
    around[2] = std::fmax(around[2], std::fmax(o.rect[0], o.rect[2]));
    around[3] = std::fmax(around[3], std::fmax(o.rect[1], o.rect[3]));
  }
  const auto& box = info.pages[page].visible_box;
  // The room towards each side, never negative: a group past an edge keeps its place there.
  const auto limited = [](double d, double low_room, double high_room) {
    // Bounds that stayed infinite, or a move that is not a number, cannot be limited and go
    // through as they are.
    if (!std::isfinite(d) || !std::isfinite(low_room) || !std::isfinite(high_room)) return d;
    // Including 0 in the range keeps the lower bound from exceeding the upper one, which `clamp`
    // requires. A group from 590 to 620 in a box ending at 600 has a room of -20, so it cannot go
    // further right but may move left.
    return std::clamp(d, std::fmin(0.0, low_room), std::fmax(0.0, high_room));
  };
  return {limited(dx, double{box[0]} - around[0], double{box[2]} - around[2]) + 0.0,
          limited(dy, double{box[1]} - around[1], double{box[3]} - around[3]) + 0.0};
}

// Builds the edit that repairs a rule but does not apply it; the document stays unchanged. Only
// the language and title rules use the text.
std::expected<Edit, EditError> Document::accessibility_fix(folium_a11y::Rule rule,
                                                           std::optional<std::string> text) const {
  using folium_a11y::Rule;
  // Missing text and text of only white space both end up empty, so the rules below need a single
  // test.
  const std::string typed = text ? trim_unicode(*text) : std::string();
  switch (rule) {
    case Rule::PrimaryLanguage: {
      if (typed.empty())
        return std::unexpected(EditError::failed(Reason::of(ReasonKind::NoLanguageGiven)));
      if (!folium_a11y::language_tag(typed))
        return std::unexpected(
            EditError::failed(Reason::of(ReasonKind::BadLanguage, {{"lang", typed}})));
      // The edit carries a whole view, so it starts from the current one; a fresh view would put
      // defaults in place of the other settings.
      InitialView view = initial_view();
      view.lang = typed;
      return Edit(Edit::SetInitialView{std::move(view)});
    }
    case Rule::Title: {
      // The first source with something in it wins: the typed text, the title in the document
      // information, the XMP title, then the file name.
      std::string title = typed;
      if (title.empty() && editor) {
        if (auto current = folium_organize::info(editor->store, "Title"); current && !blank(*current))
          title = *current;
        // A title kept only in the XMP packet is the title, not the file's name.
        else if (auto kept = folium_a11y::xmp_title(editor->store))
          title = *kept;
      }
      if (title.empty()) {
        // Repeated endings go too: "Report.pdf.pdf" becomes "Report".
        title = name;
        while (title.ends_with(".pdf")) title.resize(title.size() - 4);
        while (title.ends_with(".PDF")) title.resize(title.size() - 4);
      }
      InitialView view = initial_view();
      // Setting a title is only half of the fix, since viewers go on showing the file name until
      // this flag is set. The batch returns both changes as one edit.
      view.display_doc_title = true;
      Edit::Batch batch{"Set document title", {}};
      batch.edits.emplace_back(Edit::SetInfo{"Title", std::move(title)});
      batch.edits.emplace_back(Edit::SetInitialView{std::move(view)});
      return Edit(std::move(batch));
    }
    case Rule::TabOrder: {
      // Lists each page by its zero-based index, so the tab order is set for the whole document.
      Pages pages(info.pages.size());
      for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = i;
      return Edit(Edit::SetTabOrder{std::move(pages), folium_forms::TabOrder::Structure});
    }
    default:
      // The remaining rules need a person's judgement or other tools, so the refusal names the
      // rule.
      return std::unexpected(EditError::failed(
          Reason::of(ReasonKind::NoAutomaticFix, {{"rule", folium_a11y::rule_name(rule)}})));
  }
}

}  // namespace folium_engine
