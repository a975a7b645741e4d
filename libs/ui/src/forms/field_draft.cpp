// The field properties draft: building it from a field, the one edit OK makes of what
// changed since it opened, the action the Actions tab composes, and the rules the tabs
// follow when a choice replaces a value.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "folium/ui/forms/field_props.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::prepare {

namespace af = folium_forms::af;
namespace author = folium_forms::author;

// Named, so that these helpers never meet the other files' in a unity build.
namespace draft_impl {

// Unicode's White_Space characters.
bool white_space(char32_t c) {
  // Covers more than the ASCII blanks, so a non-breaking space pasted around a name is trimmed
  // too. U+FFFD, which char_at returns for broken bytes, is not in the list.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The character starting at `at` and its length; a byte that starts no valid sequence is
// itself (never white space).
std::pair<char32_t, std::size_t> char_at(std::string_view s, std::size_t at) {
  // Decodes one UTF-8 sequence; at must be below s.size(). The bytes C2 A0 give length 2 and (0x02
  // << 6) | 0x20 = 0xA0, a non-breaking space.
  const auto b = static_cast<unsigned char>(s[at]);
  std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  // A stray continuation byte or a sequence cut off by the end of the text counts as one character
  // of length 1. The length is never 0, which is what lets the loops of the callers finish.
  if (len == 0 || at + len > s.size()) return {0xFFFD, 1};
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t i = 1; i < len; ++i) {
    const auto n = static_cast<unsigned char>(s[at + i]);
    if ((n & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (n & 0x3F);
  }
  return {c, len};
}

// Splits at runs of white space and never returns an empty word. The words are views into s, so s
// must outlive them.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size()) {
      const auto [c, len] = char_at(s, i);
      if (!white_space(c)) break;
      i += len;
    }
    const std::size_t start = i;
    while (i < s.size()) {
      const auto [c, len] = char_at(s, i);
      if (white_space(c)) break;
      i += len;
    }
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Takes the part after the last dot: "form.address.city" gives "city", and a name without a dot is
// returned whole.
std::string name_part(std::string_view name) {
  const auto dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

// The names of a comma-separated list, trimmed, empty ones dropped.
std::vector<std::string> name_list(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  const std::string_view all = trimmed(text);
  // The bound includes all.size() so that a comma at the very end leads to one last empty piece,
  // which is dropped. "a, ,b," gives a and b; blank text gives an empty list.
  while (start <= all.size()) {
    const auto comma = all.find(',', start);
    const std::string_view piece =
        all.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::string_view name = trimmed(piece);
    if (!name.empty()) out.emplace_back(name);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// A page number from 1: an optional "+" and decimal digits only.
std::optional<std::uint64_t> page_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Checked by hand so that signs and spaces inside the text are refused. "+3" passes because its
  // one leading plus has been removed; "-3" and "3a" do not.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // A number too large for 64 bits makes from_chars report an error and is refused rather than
  // cut. Zero is refused as well, so the caller can subtract 1 without wrapping round.
  if (ec != std::errc{} || end != text.data() + text.size() || n == 0) return std::nullopt;
  return n;
}

// Two missing colours are equal, and a missing one differs from any colour, black included.
bool same_colour(const std::optional<author::Colour>& a, const std::optional<author::Colour>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

bool same_look(const author::Look& a, const author::Look& b) {
  return a.border_width == b.border_width && same_colour(a.border, b.border) &&
         same_colour(a.fill, b.fill) && a.border_style == b.border_style &&
         a.text_colour == b.text_colour && a.font == b.font;
}

}  // namespace draft_impl
using namespace draft_impl;

// Scans forwards only, as UTF-8 is decoded from the start of a character. The result is a view
// into s, empty for text that is all white space.
std::string_view trimmed(std::string_view s) {
  std::size_t from = 0;
  while (from < s.size()) {
    const auto [c, len] = char_at(s, from);
    if (!white_space(c)) break;
    from += len;
  }
  std::size_t to = from;
  for (std::size_t i = from; i < s.size();) {
    const auto [c, len] = char_at(s, i);
    i += len;
    // Moves the end only past characters that are not white space, so blanks inside the text stay
    // and those after the last character fall away.
    if (!white_space(c)) to = i;
  }
  return s.substr(from, to - from);
}

// ---- The snapshot ----

Snapshot::Snapshot() = default;
// Defined here, where FieldDraft is complete. A draft holds a Snapshot, which holds a pointer to a
// draft, so the pointed-to type can't be complete yet where Snapshot is declared.
Snapshot::~Snapshot() = default;
Snapshot::Snapshot(const Snapshot& other)
    : box_(other.box_ ? std::make_unique<FieldDraft>(*other.box_) : nullptr) {}
// Copies the draft behind the pointer, so that two copies of a dialog's draft never share one
// snapshot. The self-assignment test avoids a needless copy.
Snapshot& Snapshot::operator=(const Snapshot& other) {
  if (this != &other) box_ = other.box_ ? std::make_unique<FieldDraft>(*other.box_) : nullptr;
  return *this;
}
Snapshot::Snapshot(Snapshot&&) noexcept = default;
Snapshot& Snapshot::operator=(Snapshot&&) noexcept = default;
const FieldDraft* Snapshot::get() const { return box_.get(); }
void Snapshot::set(const FieldDraft& draft) {
  // The copy is made before box_ is replaced, because draft may itself be the owner of this
  // snapshot, as in FieldDraft::create.
  auto copy = std::make_unique<FieldDraft>(draft);
  // A snapshot holds no snapshot of its own, so the nesting stays one level deep however often set
  // is called.
  copy->snapshot.reset();
  box_ = std::move(copy);
}
void Snapshot::reset() { box_.reset(); }

// ---- Default appearance strings ----

std::string da_font(std::string_view da) {
  // Looks for the Tf operator, whose operands stand before it: in "/Helv 12 Tf" the name is two
  // words back and the size one. The loop starts at 2 so that w[i - 2] exists. The last Tf wins,
  // and without one the answer is "Helv".
  const auto w = words(da);
  std::string font = "Helv";
  for (std::size_t i = 2; i < w.size(); ++i) {
    if (w[i] != "Tf") continue;
    std::string_view name = w[i - 2];
    while (name.starts_with('/')) name.remove_prefix(1);
    font = std::string(name);
  }
  return font;
}

double da_size(std::string_view da) {
  // Returns the size before the last Tf that has a readable number, or 0 if there is none. The
  // Appearance tab shows 0 as Auto.
  const auto w = words(da);
  double size = 0;
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i] != "Tf") continue;
    // Copied into a string because strtod needs a terminating zero, which a view into the middle
    // of da doesn't have.
    const std::string word(w[i - 1]);
    // strtod reads what a decimal number may be (sign, point, exponent, inf, nan); the
    // whole word must be one.
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // A word such as "12pt" is skipped and leaves the size found earlier in place.
    if (end == word.c_str() || *end != '\0') continue;
    // Negative, infinite and NaN sizes become 0. The inner test turns -0.0 into plain 0.0.
    size = std::isfinite(v) && !(v < 0) ? (v == 0 ? 0.0 : v) : 0.0;
  }
  return size;
}

// ---- The draft ----

FieldDraft FieldDraft::create(const folium_forms::Field& f, std::size_t widget) {
  // Copies the field's values into a new draft, with those of one widget. If widget is past the
  // end of f.widgets, position, rotation and on state keep their defaults.
  FieldDraft d;
  d.kind = f.kind;
  d.full_name = f.name;
  d.partial_name = name_part(f.name);
  d.tooltip = f.tooltip.value_or("");
  for (const auto& option : f.options) d.options.push_back(option.second);
  // A field can have several default values; the draft edits the first.
  d.default_value = f.default_value.empty() ? std::string() : f.default_value.front();
  d.alignment = f.quadding;
  d.flags = f.flags;
  d.read_only = (f.flags & folium_forms::FF_READ_ONLY) != 0;
  d.required = (f.flags & folium_forms::FF_REQUIRED) != 0;
  d.multiline = (f.flags & folium_forms::FF_MULTILINE) != 0;
  d.has_limit = f.max_len.has_value();
  d.max_len = f.max_len ? static_cast<std::size_t>(*f.max_len) : 0;
  d.locked = f.locked();
  d.widget = widget;
  if (widget < f.widgets.size()) {
    const auto& w = f.widgets[widget];
    // The two corners of the rectangle may come in either order, so they are sorted first. A rect
    // of {300, 50, 100, 80} becomes left 100, bottom 50, width 200 and height 30.
    const double x0 = std::min(w.rect[0], w.rect[2]);
    const double y0 = std::min(w.rect[1], w.rect[3]);
    const double x1 = std::max(w.rect[0], w.rect[2]);
    const double y1 = std::max(w.rect[1], w.rect[3]);
    d.position = {x0, y0, x1 - x0, y1 - y0};
    d.rotation = w.rotation;
    d.on_state = w.on_state.value_or("");
  }
  d.font_size = da_size(f.da);
  d.format = f.actions.format;
  d.validate = f.actions.validate;
  d.calculate = f.actions.calculate;
  // Must come after all the fields are filled in. Anything set later would differ from the
  // snapshot, and props() would report it as an edit by the user.
  d.snapshot.set(d);
  return d;
}

// Compares the draft with its snapshot field by field and fills in just what differs. It returns
// nothing when there is no snapshot or no difference.
std::optional<author::FieldProps> FieldDraft::props() const {
  const FieldDraft* s = snapshot.get();
  if (s == nullptr) return std::nullopt;
  author::FieldProps p;
  // The trimmed name is compared, so blanks typed around "city" are not a change and never reach
  // the field.
  const std::string name(trimmed(partial_name));
  if (name != s->partial_name) p.name = name;
  if (tooltip != s->tooltip) p.tooltip = tooltip;
  if (read_only != s->read_only) p.read_only = read_only;
  if (required != s->required) p.required = required;
  if (multiline != s->multiline) p.multiline = multiline;
  // Either half can change the limit, so both are compared. An unticked limit and a limit of 0
  // both give an empty optional.
  if (has_limit != s->has_limit || max_len != s->max_len)
    p.max_len = has_limit && max_len != 0 ? std::optional<std::size_t>(max_len) : std::nullopt;
  if (options != s->options) p.options = options;
  // A tolerance is used because the size is dragged as a floating-point number, and a trace of
  // rounding must not count as an edit.
  if (std::abs(font_size - s->font_size) > 1e-6) p.font_size = font_size;
  // Turns left, bottom, width and height back into two corners, with each side at least 4 long.
  // {100, 200, 2, 20} gives the corners 100, 200 and 104, 220.
  if (position != s->position)
    p.rect = {widget,
              {position[0], position[1], position[0] + std::max(position[2], 4.0),
               position[1] + std::max(position[3], 4.0)}};
  if (rotation != s->rotation) p.rotation = {widget, rotation};
  if (look && !(s->look && same_look(*look, *s->look))) p.look = look;
  if (check_style && check_style != s->check_style) p.check_style = check_style;
  if (format != s->format) p.format = format;
  // The range decides alone: removing it sends an empty Validate, changing it sends the draft's
  // rule, and with no range on either side nothing is sent.
  if (validate.range || s->validate.range) {
    if (!validate.range)
      p.validate = af::Validate{};
    else if (validate.range != s->validate.range)
      p.validate = validate;
  }
  if (calculate != s->calculate) p.calculate = calculate;
  // Goes mask by mask, so an edit carries the individual flags that changed and not the whole
  // word. A bit that is not in kDraftFlags is not reported here.
  for (const std::uint32_t mask : kDraftFlags)
    if ((flags & mask) != (s->flags & mask)) p.flag_changes.emplace_back(mask, (flags & mask) != 0);
  if (alignment != s->alignment) p.align = static_cast<std::size_t>(std::max<std::int64_t>(alignment, 0));
  if (locked != s->locked) p.locked = locked;
  if (field_actions != s->field_actions) p.field_actions = field_actions;
  if (default_value != s->default_value)
    p.default_value =
        default_value.empty() ? std::optional<std::string>() : std::optional<std::string>(default_value);
  // Nothing differed, so the caller gets no edit at all rather than an empty one.
  if (p == author::FieldProps{}) return std::nullopt;
  return p;
}

// ---- The composed action ----

std::expected<FieldAction, ActionRefusal> ActionDraft::action() const {
  using A = FieldAction;
  const auto needs = [](ActionRefusal::Kind what) { return std::unexpected(ActionRefusal::of(what)); };
  // Scripts keep their text exactly as typed; the other kinds use the trimmed copy or a list of
  // trimmed names.
  const std::string trim(trimmed(text));
  switch (kind) {
    case 0:
      return A{A::JavaScript{text}};
    case 1:
      if (trim.empty()) return needs(ActionRefusal::Kind::NeedsUrl);
      return A{A::Uri{trim}};
    case 2:
      // An empty list is accepted here, unlike for the kinds that hide or show fields.
      return A{A::ResetForm{name_list(text)}};
    case 3:
      return A{A::Named{trim.empty() ? std::string("Print") : trim}};
    case 4:
      // The user counts pages from 1 and the action from 0, so "3" becomes page index 2.
      // page_number never returns 0, so the subtraction can't wrap.
      if (const auto n = page_number(trim)) return A{A::GoTo{static_cast<std::size_t>(*n - 1)}};
      return needs(ActionRefusal::Kind::NeedsPage);
    case 5:
    case 6:
      if (trim.empty()) return needs(ActionRefusal::Kind::NeedsFieldNames);
      // The two kinds share all but the flag: kind 6 passes true to Hide and kind 5 passes false.
      return A{A::Hide{name_list(text), kind == 6}};
    default:
      if (trim.empty()) return needs(ActionRefusal::Kind::NeedsUrl);
      return A{A::SubmitForm{trim}};
  }
}

std::optional<ActionRefusal> add_action(FieldDraft& d) {
  // A refusal returns before anything is touched, so the text stays for the user to correct.
  auto made = d.action.action();
  if (!made) return made.error();
  const Trigger trigger = d.action.trigger;
  // A trigger holds one action. The old one is erased before the new one is added, so adding again
  // replaces it.
  std::erase_if(d.field_actions, [&](const auto& pair) { return pair.first == trigger; });
  d.field_actions.emplace_back(trigger, std::move(*made));
  // Kept in the order of the triggers, so the list, and its comparison with the snapshot in
  // props(), doesn't depend on the order in which actions were added.
  std::stable_sort(d.field_actions.begin(), d.field_actions.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  d.action.text.clear();
  return std::nullopt;
}

// Returns the English text, as title_for, tab_label and thickness_label do. Mouse Up is also the
// answer for a value outside the enum.
std::string_view trigger_label(Trigger trigger) {
  switch (trigger) {
    case Trigger::MouseDown:
      return i18n::en("Mouse Down");
    case Trigger::MouseEnter:
      return i18n::en("Mouse Enter");
    case Trigger::MouseExit:
      return i18n::en("Mouse Exit");
    case Trigger::OnFocus:
      return i18n::en("On Focus");
    case Trigger::OnBlur:
      return i18n::en("On Blur");
    case Trigger::MouseUp:
      break;
  }
  return i18n::en("Mouse Up");
}

// ---- The frame ----

std::string_view title_for(FieldKind kind) {
  // The dialog's frame passes the result through t(), so these strings must stay as the
  // translations know them.
  switch (kind) {
    case FieldKind::CheckBox:
      return i18n::en("Check Box Properties");
    case FieldKind::Radio:
      return i18n::en("Radio Button Properties");
    case FieldKind::PushButton:
      return i18n::en("Button Properties");
    case FieldKind::Combo:
      return i18n::en("Dropdown Properties");
    case FieldKind::List:
      return i18n::en("List Box Properties");
    case FieldKind::Signature:
      return i18n::en("Digital Signature Properties");
    case FieldKind::Text:
      break;
  }
  return i18n::en("Text Field Properties");
}

// The numbers index both tab_label's table and the table of functions in body(). A signature field
// gets 0, 1, 2 and 7, a text field all eight.
std::vector<std::uint8_t> tabs_for(FieldKind kind) {
  std::vector<std::uint8_t> tabs{0, 1, 2};
  if (kind != FieldKind::PushButton && kind != FieldKind::Signature) tabs.push_back(3);
  if (kind == FieldKind::Text || kind == FieldKind::Combo) {
    tabs.push_back(4);
    tabs.push_back(5);
    tabs.push_back(6);
  }
  tabs.push_back(7);
  return tabs;
}

std::string_view tab_label(std::uint8_t tab) {
  constexpr std::array<const char*, 8> kTabs{
      i18n::en("General"), i18n::en("Appearance"), i18n::en("Position"), i18n::en("Options"),
      i18n::en("Format"),  i18n::en("Validate"),   i18n::en("Calculate"), i18n::en("Actions")};
  // Limited to the last entry, so that a number out of range can't read past the table.
  return kTabs[std::min<std::size_t>(tab, 7)];
}

// Needs both locks: the field was locked when the dialog opened and the user hasn't unticked the
// box. Ticking Locked on an unlocked field therefore leaves the other controls usable.
bool locked_out(const FieldDraft& d) {
  const FieldDraft* s = d.snapshot.get();
  return s != nullptr && s->locked && d.locked;
}

// ---- General, Appearance, Position and Options ----

std::string_view thickness_label(double width) {
  if (width <= 1) return i18n::en("Thin");
  if (width <= 2) return i18n::en("Medium");
  return i18n::en("Thick");
}

void rotate_to(FieldDraft& d, std::int64_t angle) {
  if (angle == d.rotation) return;
  // Only a turn between upright and sideways changes the shape. Going from 0 to 180 leaves the
  // rectangle alone.
  const bool was_upright = d.rotation % 180 == 0;
  const bool upright = angle % 180 == 0;
  d.rotation = angle;
  if (was_upright == upright) return;
  auto& [left, bottom, width, height] = d.position;
  // Both corners are worked out from the old size before anything is stored, so that the centre
  // stays put. {100, 200, 80, 20} becomes {130, 170, 20, 80}, and the centre is 140, 210 before
  // and after.
  const double l = left + width / 2 - height / 2;
  const double b = bottom + height / 2 - width / 2;
  left = l;
  bottom = b;
  std::swap(width, height);
}

void keep_comb(FieldDraft& d) {
  // Does nothing unless Comb is set, so it can run on every draw of the text options.
  if ((d.flags & folium_forms::FF_COMB) == 0) return;
  d.has_limit = true;
  d.multiline = false;
  // Clears password and file selection, the latter being the bit text_options labels that way. A
  // comb also needs a limit to know its number of cells, and 10 is used when there is none.
  d.flags &= ~(folium_forms::FF_PASSWORD | 1048576u);
  if (d.max_len == 0) d.max_len = 10;
}

// Blank text is refused and left in the field. A duplicate of an existing option is accepted, and
// the stored text is the trimmed one.
bool add_item(FieldDraft& d) {
  const std::string item(trimmed(d.new_item));
  if (item.empty()) return false;
  d.options.push_back(item);
  d.new_item.clear();
  return true;
}

// An exclusive or: with inverted a clear bit means ticked. set_flag is its reverse and must follow
// the same rule.
bool flag_checked(std::uint32_t flags, std::uint32_t mask, bool inverted) {
  return ((flags & mask) != 0) != inverted;
}

void set_flag(std::uint32_t& flags, std::uint32_t mask, bool inverted, bool checked) {
  // Ticking an inverted box clears the bit, as does unticking a plain one; the other two cases set
  // it.
  if (checked == inverted)
    flags &= ~mask;
  else
    flags |= mask;
}

// ---- Format, Validate and Calculate ----

std::uint8_t format_category(const af::Format& format) {
  // The index of the variant's alternative is the category, so the order of the alternatives
  // matters. Special and Mask share category 5.
  switch (format.kind.index()) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 3;
    case 4:
      return 4;
    default:
      return 5;
  }
}

void choose_category(af::Format& format, std::uint8_t category) {
  // Choosing the category already in place keeps its settings; without this test a number format
  // would fall back to its defaults.
  if (category == format_category(format)) return;
  switch (category) {
    case 1:
      format.kind = af::Format::Number{};
      break;
    case 2:
      format.kind = af::Format::Percent{};
      break;
    case 3:
      format.kind = af::Format::Date{"mm/dd/yyyy"};
      break;
    case 4:
      format.kind = af::Format::Time{"HH:MM"};
      break;
    case 5:
      format.kind = af::Format::Special{0};
      break;
    default:
      format.kind = af::Format::None{};
      break;
  }
}

std::uint8_t special_choice(const af::Format& format) {
  // Choice 4 stands for a mask of the user's own, and also for a format that isn't Special at all.
  if (const auto* s = std::get_if<af::Format::Special>(&format.kind))
    return std::min<std::uint8_t>(s->index, 4);
  return 4;
}

void choose_special(af::Format& format, std::uint8_t choice) {
  if (choice < 4) {
    format.kind = af::Format::Special{choice};
  } else if (!std::holds_alternative<af::Format::Mask>(format.kind)) {
    format.kind = af::Format::Mask{"999-999"};
  }
}

// Runs a fixed sample through the real formatter, so the example follows the draft's settings as
// they change. No format and a custom mask have no example.
std::optional<std::string> format_example(const af::Format& format) {
  std::string_view sample;
  switch (format.kind.index()) {
    case 1:
    case 2:
      sample = "-1234.5";
      break;
    case 3:
      sample = "10/1/2026";
      break;
    case 4:
      sample = "14:05";
      break;
    case 5:
      // Index 2 gets a sample of ten digits, the other special formats one of nine.
      sample = std::get<af::Format::Special>(format.kind).index == 2 ? "5551234567" : "123456789";
      break;
    default:
      return std::nullopt;
  }
  return af::format_value(format, sample);
}

// Switching on keeps a range that is already there and otherwise starts at 0 to 100. Switching off
// discards the numbers, so they don't come back when it is switched on again.
void set_range(af::Validate& validate, bool on) {
  if (!on) {
    validate.range.reset();
  } else if (!validate.range) {
    validate.range = af::Validate::Range{0.0, 100.0};
  }
}

std::uint8_t calculate_mode(const af::Calculate& calculate) {
  return static_cast<std::uint8_t>(calculate.kind.index());
}

void choose_calculate_mode(af::Calculate& calculate, std::uint8_t mode) {
  // Returns early for the current mode, so that the chosen fields or the typed notation are not
  // wiped.
  if (mode == calculate_mode(calculate)) return;
  if (mode == 1)
    calculate.kind = af::Calculate::Simple{};
  else if (mode == 2)
    calculate.kind = af::Calculate::Notation{};
  else
    calculate.kind = af::Calculate::None{};
}

// New names go to the end, so the list has the order of ticking. Adding doesn't look for the name
// first, so calling it twice with on stores it twice; off removes all its occurrences.
void check_field(af::Calculate::Simple& simple, const std::string& name, bool on) {
  if (on)
    simple.fields.push_back(name);
  else
    std::erase(simple.fields, name);
}

}  // namespace folium_ui::prepare
