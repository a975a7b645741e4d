// Headers and footers: up to six Helvetica texts at the page's edges, with placeholders for
// page numbers, dates and Bates numbers replaced page by page.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "src/fill.hpp"
#include "store.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/marks.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/model/pages.hpp"

namespace folium_edit {

using folium_cos::document::Document;

namespace {

// Twelve characters long. A placeholder whose name starts with this text is read as a Bates
// placeholder, and its settings follow as fields, each opened by "#": digits, start, prefix,
// suffix.
constexpr std::string_view kBates = "Bates Number";
// 4294967295, the highest page number add_header_footer accepts for the last page of a run.
constexpr std::uint64_t kLastNumber = std::numeric_limits<std::uint32_t>::max();

using folium_fonts::split_lines;

// An optional "+" followed by decimal digits, within 64 bits; nothing for anything else.
std::optional<std::uint64_t> unsigned_field(std::string_view field) {
  // Only one sign is dropped, so "+7" reads as 7, while "+" and "++7" give nothing.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests the bound before multiplying: value * 10 + digit fits exactly when value is at most
    // (max - digit) / 10. A check made afterwards would see a number that had already wrapped.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The fields of a Bates placeholder after "Bates Number": what stands before the first "#"
// is not a field.
std::vector<std::string_view> bates_fields(std::string_view name) {
  std::vector<std::string_view> fields;
  // The min keeps substr from throwing on a name shorter than kBates; such a name has no fields.
  std::string_view rest = name.substr(std::min(name.size(), kBates.size()));
  std::size_t hash = rest.find('#');
  while (hash != std::string_view::npos) {
    rest.remove_prefix(hash + 1);
    // At the last field the next "#" is not found, and substr(0, npos) then takes the whole
    // remainder. "##7" gives an empty field and "7", so positions hold even when a field is left
    // blank.
    hash = rest.find('#');
    fields.push_back(rest.substr(0, hash));
  }
  return fields;
}

// Builds prefix, zero-padded number and suffix. For "Bates Number#4#10#A-#-X" the fields are "4",
// "10", "A-" and "-X", and with bates 10 the result is "A-0010-X". The start field is not used
// here; the caller has already counted it into `bates`.
std::string bates_text(std::string_view name, std::uint64_t bates) {
  const auto fields = bates_fields(name);
  std::uint64_t digits = 6;
  if (!fields.empty())
    if (auto d = unsigned_field(fields[0])) digits = *d;
  // A width of 0 becomes 1 and 40 becomes 15. The width is only a minimum, so a number with more
  // digits is written in full.
  digits = std::clamp<std::uint64_t>(digits, 1, 15);
  std::string number = std::to_string(bates);
  if (number.size() < digits) number.insert(0, digits - number.size(), '0');
  const std::string_view prefix = fields.size() > 2 ? fields[2] : std::string_view{};
  const std::string_view suffix = fields.size() > 3 ? fields[3] : std::string_view{};
  return std::string(prefix) + number + std::string(suffix);
}

// The first Bates placeholder of the texts that can't be read as one, with its brackets:
// fields past the suffix, or digits or a start that are not whole numbers.
std::optional<std::string> malformed_bates(const std::array<std::string, 6>& texts) {
  for (const auto& text : texts) {
    std::size_t at = 0;
    while ((at = text.find("<<" + std::string(kBates), at)) != std::string::npos) {
      const std::size_t close = text.find(">>", at + 2);
      // A placeholder that is never closed is no placeholder: expand also leaves such text as it
      // stands.
      if (close == std::string::npos) break;
      const std::string_view name = std::string_view(text).substr(at + 2, close - at - 2);
      const auto fields = bates_fields(name);
      // Settings must follow the name directly, so "Bates Number x#6" is refused here, although
      // bates_fields would skip the " x".
      const bool before_first = name.size() > kBates.size() && name[kBates.size()] != '#';
      // Blank digits or start are allowed and fall back to 6 and 1. Only a field that has text but
      // is not a whole number counts as bad; prefix and suffix may be any text.
      const bool bad = before_first || fields.size() > 4 ||
                       (!fields.empty() && !fields[0].empty() && !unsigned_field(fields[0])) ||
                       (fields.size() > 1 && !fields[1].empty() && !unsigned_field(fields[1]));
      if (bad) return std::string(text.substr(at, close + 2 - at));
      at = close + 2;
    }
  }
  return std::nullopt;
}

// The Bates start of the first slot that holds a Bates placeholder; 1 without one.
std::uint64_t bates_start(const std::array<std::string, 6>& texts) {
  for (const auto& text : texts) {
    const std::size_t open = text.find("<<" + std::string(kBates));
    if (open == std::string::npos) continue;
    const std::size_t close = text.find(">>", open + 2);
    if (close == std::string::npos) continue;
    const auto fields = bates_fields(std::string_view(text).substr(open + 2, close - open - 2));
    // The start is the second field, so a placeholder that gives only digits, such as "#6", starts
    // at 1. Later placeholders are not consulted.
    if (fields.size() < 2) return 1;
    return unsigned_field(fields[1]).value_or(1);
  }
  return 1;
}

// Pads to two digits, 7 to "07"; longer numbers are not cut.
std::string two(std::uint64_t v) {
  std::string out = std::to_string(v);
  if (out.size() < 2) out.insert(0, 2 - out.size(), '0');
  return out;
}

// Accepts only the listed forms, then writes the date token by token. Any other name gives
// nothing, which lets `replacement` go on to its remaining cases.
std::optional<std::string> date_text(std::string_view name, const Date& date) {
  static constexpr std::array<std::string_view, 9> forms = {
      "m/d", "m/d/yy", "d/m/yy", "m/d/yyyy", "d/m/yyyy", "mm/dd/yy", "mm/dd/yyyy", "dd/mm/yyyy",
      "yyyy-mm-dd"};
  if (std::find(forms.begin(), forms.end(), name) == forms.end()) return std::nullopt;
  std::string out;
  std::size_t i = 0;
  const auto starts = [&](std::string_view token) { return name.substr(i).starts_with(token); };
  while (i < name.size()) {
    // Longer tokens are tried before their own beginnings. If "m" came before "mm", the form
    // "mm/dd/yy" would print the month twice.
    if (starts("yyyy")) {
      out += std::to_string(date.year);
      i += 4;
    } else if (starts("yy")) {
      // The remainder of a negative year is negative in C++, so 100 is added before the second
      // remainder: -5 gives 95, not a huge unsigned value.
      out += two(static_cast<std::uint64_t>(((date.year % 100) + 100) % 100));
      i += 2;
    } else if (starts("mm")) {
      out += two(date.month);
      i += 2;
    } else if (starts("dd")) {
      out += two(date.day);
      i += 2;
    } else if (starts("m")) {
      out += std::to_string(date.month);
      ++i;
    } else if (starts("d")) {
      out += std::to_string(date.day);
      ++i;
    } else {
      out += name[i++];
    }
  }
  return out;
}

// `form` with each "{name}" of `values` replaced.
std::string filled(std::string_view form,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  std::size_t i = 0;
  while (i < form.size()) {
    bool replaced = false;
    if (form[i] == '{')
      for (const auto& [key, value] : values)
        if (form.substr(i + 1).starts_with(key) && form.substr(i + 1 + key.size()).starts_with("}")) {
          // The value goes straight to the output and is not scanned again, so braces inside a
          // value stay as text. A "{" that opens no known name is copied like any other character.
          out += value;
          i += key.size() + 2;
          replaced = true;
          break;
        }
    if (!replaced) out += form[i++];
  }
  return out;
}

// Turns the name between the brackets into its text for one page. Names must match exactly, except
// for Bates placeholders, where the fixed beginning is enough.
std::string replacement(std::string_view name, std::uint64_t page, std::size_t count,
                        std::uint64_t bates, const Date& date, const MarkWords& words) {
  const std::string p = std::to_string(page);
  const std::string c = std::to_string(count);
  if (name == "1") return p;
  if (name == "n") return c;
  if (name == "1/n") return p + "/" + c;
  if (name == "1 of n") return filled(words.of, {{"p", p}, {"n", c}});
  if (name == "Page 1") return filled(words.page, {{"p", p}});
  if (name == "Page 1 of n") return filled(words.page_of, {{"p", p}, {"n", c}});
  if (auto d = date_text(name, date)) return *d;
  if (name == "mmmm d, yyyy") {
    // Clamped so that a month of 0 or above 12 still indexes the twelve names.
    const std::size_t m = std::clamp<std::uint32_t>(date.month, 1, 12) - 1;
    return filled(words.long_date, {{"month", words.months[m]},
                                    {"d", std::to_string(date.day)},
                                    {"yyyy", std::to_string(date.year)}});
  }
  if (name.size() >= 12 && name.starts_with(kBates)) return bates_text(name, bates);
  // An unknown name is put back with its brackets, so ordinary text that happens to stand between
  // "<<" and ">>" survives.
  return "<<" + std::string(name) + ">>";
}

}  // namespace

// Copies the text and swaps each closed placeholder for its replacement in a single pass. The scan
// goes on after the closing brackets of the source, so replaced text is not expanded again.
std::string expand(std::string_view text, std::uint64_t page_number, std::size_t page_count,
                   std::uint64_t bates, const Date& date, const MarkWords& words) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find("<<", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find(">>", open + 2);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    out += replacement(text.substr(open + 2, close - open - 2), page_number, page_count, bates,
                       date, words);
    at = close + 2;
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

// Checks everything the request asks for, optionally removes the old marks, then writes one block
// of operators per page. The checks come before remove_marks, so a request they refuse does not
// cost the document its existing header.
std::expected<void, EditError> add_header_footer(Document& doc,
                                                 const std::vector<std::size_t>& pages,
                                                 const HeaderFooter& hf, bool replace,
                                                 const Date& date) {
  const auto list = folium_model::page_list(doc);
  // The loop below indexes the page list without a check and relies on this one.
  for (const std::size_t p : pages)
    if (p >= list->size()) return std::unexpected(EditError::no_page(p));
  const bool any = std::any_of(hf.texts.begin(), hf.texts.end(), [](const std::string& t) {
    return !folium_cos::utf8::trim_white_space(t).empty();
  });
  if (!any) return std::unexpected(EditError::refused(EditError::Kind::NoHeaderFooterText));
  for (const auto& text : hf.texts)
    for (const auto line : split_lines(text))
      if (auto c = first_undrawable(line)) return std::unexpected(undrawable(*c));
  if (auto token = malformed_bates(hf.texts))
    return std::unexpected(EditError::refused(EditErrorKind::BatesTokenMalformed, {{"token", *token}}));
  const auto margin = [](double v) { return std::isfinite(v) && v >= 0; };
  // Written as !(size > 0) and with isfinite so that NaN and infinity are refused too; they would
  // otherwise end up in the page's operators.
  if (!std::isfinite(hf.font_size) || !(hf.font_size > 0) || hf.font_size > 200 ||
      !margin(hf.margin_top) || !margin(hf.margin_bottom) || !margin(hf.margin_left) ||
      !margin(hf.margin_right))
    return std::unexpected(EditError::refused(EditError::Kind::HeaderFooterSettings));
  // The last number is first_number + pages - 1: a start of 5 over 3 pages ends at 7. The test for
  // an empty list keeps size() - 1 from wrapping.
  if (!pages.empty() && hf.first_number + (pages.size() - 1) > kLastNumber)
    return std::unexpected(EditError::refused(EditErrorKind::HeaderNumbersRunOut,
                                              {{"start", std::to_string(hf.first_number)},
                                               {"count", std::to_string(pages.size())},
                                               {"last", std::to_string(kLastNumber)}}));
  if (replace)
    if (auto removed = remove_marks(doc, pages, MarkKind::HeaderFooter); !removed)
      return std::unexpected(removed.error());

  // Words Helvetica cannot draw (a language of another script) are written in English.
  const auto drawable = [](const MarkWords& w) {
    for (const std::string* text : {&w.page, &w.page_of, &w.of, &w.long_date})
      if (first_undrawable(*text)) return false;
    return std::ranges::none_of(w.months, [](const std::string& m) { return first_undrawable(m).has_value(); });
  };
  const MarkWords words = drawable(hf.words) ? hf.words : MarkWords{};
  const double s = hf.font_size;
  const std::uint64_t first_bates = bates_start(hf.texts);
  // The count is that of the whole document, while numbers follow the position in `pages`. With
  // pages 4 and 6 of a ten-page document and a start of 1, "1/n" prints "1/10" and "2/10".
  const std::size_t count = list->size();
  // Read again because remove_marks may have changed the pages since `list` was taken.
  const auto now = folium_model::page_list(doc);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const folium_model::Page& page = (*now)[pages[p]];
    const auto size = page.display_size(doc);
    const std::uint64_t number = hf.first_number + p;
    const std::uint64_t bates = first_bates + p;
    std::string text = detail::fill("BT\n/FLHelv {} Tf\n{}\n", {n(s), rgb(hf.color)});
    std::string bars;
    for (std::size_t slot = 0; slot < hf.texts.size(); ++slot) {
      if (folium_cos::utf8::trim_white_space(hf.texts[slot]).empty()) continue;
      // Expansion comes before splitting and measuring, since the width, and with it the centred
      // or right-aligned position, changes with the page's number.
      const std::string expanded = expand(hf.texts[slot], number, count, bates, date, words);
      const auto lines = split_lines(expanded);
      // Slots 0 to 2 are the header's left, centre and right; 3 to 5 are the footer's.
      const std::size_t column = slot % 3;
      const bool header = slot < 3;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const double w = folium_fonts::standard_text_width("Helvetica", lines[i], s);
        const double x = column == 0   ? hf.margin_left
                         : column == 1 ? (size.width - w) * 0.5
                                       : size.width - hf.margin_right - w;
        const double y =
            header ? size.height - hf.margin_top - 0.8 * s - 1.2 * s * static_cast<double>(i)
                   : hf.margin_bottom + 1.2 * s * static_cast<double>(lines.size() - 1 - i);
        text += text_op(x, y, lines[i]);
        // Underlines are thin filled rectangles, 1.5 below the baseline and 0.6 thick at size 10;
        // the 0.4 minimum keeps them visible at small sizes. They are collected apart because
        // paths may not be drawn between BT and ET.
        if (hf.underline)
          bars += detail::fill("{} {} {} {} re f\n",
                               {n(x), n(y - 0.15 * s), n(w), n(std::max(0.06 * s, 0.4))});
      }
    }
    text += "ET\n";
    if (!bars.empty()) text += rgb(hf.color) + "\n" + bars;
    const std::string ops =
        begin(MarkKind::HeaderFooter, "Header", page.view_matrix(doc)) + text + "EMC\nQ\n";
    const auto reference = page.reference;
    if (auto done = add_resources(doc, page, std::nullopt, std::nullopt); !done) return done;
    if (auto done = place_tagged(doc, reference, "HeaderFooter", ops, false); !done) return done;
  }
  return {};
}

}  // namespace folium_edit
