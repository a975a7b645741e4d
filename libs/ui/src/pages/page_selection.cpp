// The page-range row: reading "1, 12, 16-18" into page indices within the document's
// limits, writing a selection back in that form, and the row that applies typed text.

#include "folium/ui/pages/page_selection.hpp"

#include <algorithm>
#include <charconv>
#include <set>

#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"

namespace folium_ui::page_selection_ui {

namespace {

using folium_print::PrintError;
namespace gui = loom_ui::gui;

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Trims ASCII white space and the Unicode spaces a pasted text brings (no-break, the
// typographic spaces and the ideographic space).
std::string_view trim(std::string_view s) {
  static constexpr std::string_view kWide[] = {
      "\xC2\xA0",     "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
      "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
      "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
      "\xE2\x81\x9F", "\xE3\x80\x80", "\xC2\x85",     "\xE1\x9A\x80"};
  // Passes repeat until one cuts nothing, because ASCII and wide spaces can alternate: of a space,
  // a no-break space and a space before "5", the first pass removes two and the second the last.
  for (bool cut = true; cut && !s.empty();) {
    cut = false;
    if (space(s.front())) {
      s.remove_prefix(1);
      cut = true;
    } else if (space(s.back())) {
      s.remove_suffix(1);
      cut = true;
    }
    for (std::string_view w : kWide) {
      if (s.starts_with(w)) {
        s.remove_prefix(w.size());
        cut = true;
      }
      if (s.ends_with(w)) {
        s.remove_suffix(w.size());
        cut = true;
      }
    }
  }
  return s;
}

// The first `n` characters (UTF-8) of `s`.
std::string first_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only lead bytes count. "aéb" with n = 2
    // stops at byte 3, the lead byte of "b", and keeps both bytes of "é".
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
  }
  return std::string(s.substr(0, i));
}

// One page number; `shown` is the text an error names.
std::expected<std::uint64_t, PrintError> page_number(std::string_view part, std::string_view shown,
                                                     std::uint64_t page_count) {
  std::string_view t = trim(part);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::uint64_t n = 0;
  // from_chars stops at the first non-digit and would read "12a" as 12, so every character is
  // checked first. It can then fail only on a number too large for 64 bits.
  const bool digits =
      !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || std::from_chars(t.data(), t.data() + t.size(), n).ec != std::errc())
    return std::unexpected(PrintError{PrintError::NotAPage{std::string(shown)}});
  // Typed numbers start at 1 and results at 0, so refusing 0 also keeps n - 1 from wrapping. A
  // page count of 0 refuses every number.
  if (n == 0 || n > page_count)
    return std::unexpected(PrintError{PrintError::OutOfRange{n, page_count}});
  return n - 1;
}

}  // namespace

// The result is ascending without duplicates: "3, 1-2, 2" gives 0, 1, 2. The first bad item fails
// the whole text.
std::expected<std::vector<std::uint64_t>, PrintError> parse(std::string_view text,
                                                            std::uint64_t page_count) {
  if (text.size() > kMaxTextBytes)
    return std::unexpected(PrintError{PrintError::NotAPage{first_chars(text, 80)}});
  const std::string_view whole = trim(text);
  // Blank text is a valid empty selection, but an empty item beside a separator is an error, so
  // "1," is refused.
  if (whole.empty()) return std::vector<std::uint64_t>{};
  std::set<std::uint64_t> pages;
  // The budget counts pages as written, before duplicates merge: "1-10, 1-10" uses 20. It is
  // checked before each insert loop, so repeated wide ranges cannot run that loop past the limit.
  std::uint64_t budget = kMaxEntries;
  std::size_t start = 0;
  while (true) {
    const std::size_t cut = whole.find_first_of(",;", start);
    const std::string_view item =
        trim(whole.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    // Only the first dash splits, so "1-2-3" fails on its right side "2-3" and "-5" on its empty
    // left side.
    if (const std::size_t dash = item.find('-'); dash != std::string_view::npos) {
      const std::string_view left = item.substr(0, dash);
      const std::string_view right = item.substr(dash + 1);
      const auto a = page_number(left, left, page_count);
      if (!a) return std::unexpected(a.error());
      const auto b = page_number(right, right, page_count);
      if (!b) return std::unexpected(b.error());
      // A range typed backwards, such as "18-16", is read as 16-18, which also keeps the length
      // below from wrapping.
      lo = std::min(*a, *b);
      hi = std::max(*a, *b);
    } else {
      const auto a = page_number(item, item, page_count);
      if (!a) return std::unexpected(a.error());
      lo = hi = *a;
    }
    const std::uint64_t length = hi - lo + 1;
    if (length > budget)
      return std::unexpected(PrintError{PrintError::NotAPage{std::string(item)}});
    budget -= length;
    for (std::uint64_t p = lo; p <= hi; ++p) pages.insert(p);
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return std::vector<std::uint64_t>(pages.begin(), pages.end());
}

// Takes zero-based indices in any order: {17, 0, 15, 16, 11} becomes "1, 12, 16-18".
std::string formatted(const std::vector<std::uint64_t>& pages) {
  std::vector<std::uint64_t> sorted = pages;
  std::sort(sorted.begin(), sorted.end());
  // A repeated index would end a run early, since the run test below wants each value one above
  // the last.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::string out;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(sorted[i] + 1);
    if (j > i) out += "-" + std::to_string(sorted[j] + 1);
    i = j + 1;
  }
  return out;
}

// Runs once a frame and keeps the typed text, the last applied selection, the message and the
// focus state between frames. The result's pages are set only in a frame where text was applied
// successfully.
PageSelectionInput::Shown PageSelectionInput::show(gui::Ui& ui, float x, float y, float width,
                                                   const std::vector<std::uint64_t>& selected,
                                                   std::uint64_t page_count) {
  gui::Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  Shown out;
  // 1. A selection changed elsewhere rewrites the text.
  if (applied != selected) {
    // The comparison is with the last applied selection, not with the text, so typing survives
    // while the caller's selection stays the same. After an apply the caller must pass the new
    // pages back, or the next frame restores the old text.
    applied = selected;
    text = formatted(applied);
    message.reset();
  }
  gui::Ui row = ui.child("page-range", ui.rect());
  const theme::FontId font = theme::medium(13);
  const std::string_view label = i18n::t("Selected pages");
  const gui::Vec2 ls = theme::text_size(ctx, font, label);
  constexpr float kHeight = 28;
  const float cy = y + kHeight / 2;
  theme::paint_text(row, {x, cy - ls.y / 2}, font, tokens.text, label);
  const float fx = x + ls.x + 8;
  const gui::Rect field{fx, y, fx + 300, y + kHeight};
  // Worked out before the field is drawn, because Escape and Enter are taken first. Their focus
  // tests hold only if text_field gives its field this same id.
  const gui::Id field_id = gui::derive_id(gui::derive_id(row.id(), widgets::Salt("field", label).c_str()), "field");
  // 2. Escape while typing goes back to the selection without applying.
  bool escaped = false;
  // had_focus counts too, so an Escape that arrives as the focus leaves still cancels instead of
  // applying through the lost-focus path.
  if (row.enabled() && (ctx.focused() == field_id || had_focus) &&
      ctx.consume_key(gui::Key::Escape)) {
    escaped = true;
    text = formatted(applied);
    message.reset();
    ctx.surrender_focus();
  }
  bool enter = false;
  if (row.enabled() && ctx.focused() == field_id &&
      (ctx.consume_key(gui::Key::Enter) || ctx.consume_key(gui::Key::KeypadEnter))) {
    enter = true;
    ctx.surrender_focus();
  }
  // 3. The row: label, field (with its hint while empty) and Apply.
  const gui::Response fr = widgets::text_field(row, field, label, text, kMaxTextBytes);
  if (text.empty() && !fr.has_focus)
    theme::paint_text(row, {field.x0 + 8, cy - ls.y / 2}, font, tokens.text_faint, "1, 12, 16-18");
  const gui::Response apply =
      widgets::pill_button(row, {field.x1 + 8, y}, i18n::t("Apply"), false);
  const bool lost = had_focus && !fr.has_focus;
  // Cleared after Enter or Escape, so the focus given up here is not taken for a loss in the next
  // frame and applied again.
  had_focus = fr.has_focus && !enter && !escaped;
  float height = kHeight;
  // 4. and 5. Applying.
  if (row.enabled() && !escaped && (lost || enter || apply.clicked)) {
    auto read = parse(text, page_count);
    if (read) {
      // The copy must come before the move into the result below. The text is then rewritten in
      // standard form: "3,1-2" becomes "1-3".
      applied = *read;
      text = formatted(applied);
      message.reset();
      out.pages = std::move(*read);
    } else {
      // The typed text stays for correction, and the message remains until an apply succeeds,
      // Escape is pressed or the selection changes elsewhere.
      message = i18n::describe(read.error());
    }
  }
  // 6. The message of a failed apply.
  if (message) {
    const theme::FontId small = theme::medium(12);
    theme::paint_text(row, {x, y + kHeight + 4}, small, tokens.text, *message);
    ctx.registry().record({gui::derive_id(row.id(), "message"), row.id(), gui::Role::Label,
                           *message, {}, {}, {x, y + kHeight + 4, x + width, y + kHeight + 20}, {}});
    height += 20;
  }
  out.height = height;
  return out;
}

}  // namespace folium_ui::page_selection_ui
