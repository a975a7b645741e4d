// The arithmetic of the tab strip: names shortened by characters, the row's squeeze and
// scroll decisions, the widths tabs want and the texts of their tooltips.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "folium/ui/command_table.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/chrome/view.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"

namespace folium_ui::chrome {

namespace {

constexpr std::size_t kWholeName = 28;
// Caps the characters squeezed_label starts from, so a very long label is not measured and
// shortened from its full length.
constexpr std::size_t kSqueezeStart = 64;
// The part of a tab's width that is not label: added in tab_natural_width and taken off again in
// squeezed_label, so the two must agree.
constexpr float kTabExtra = 64;
constexpr std::string_view kEllipsis = "…";

// The byte offsets where each character (scalar value) of UTF-8 text starts.
std::vector<std::size_t> char_starts(std::string_view s) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
  }
  return out;
}

// The first n characters.
std::string_view first_chars(std::string_view s, std::size_t n) {
  auto starts = char_starts(s);
  if (n >= starts.size()) return s;
  return s.substr(0, starts[n]);
}

// Measures the text in its visual order and in the same font squeezed_label uses.
float label_width(loom_ui::gui::Context& ctx, std::string_view text) {
  const auto shown = bidi::visual(text);
  return theme::text_size(ctx, theme::FontId{"proportional", 13}, shown.view()).x;
}

}  // namespace

std::string tab_name(std::string_view name) {
  if (char_starts(name).size() <= kWholeName) return std::string(name);
  // The ellipsis counts as a character: 28 stay whole, while 29 become 27 and the ellipsis.
  return std::string(first_chars(name, kWholeName - 1)) + std::string(kEllipsis);
}

// Decides whether the row scrolls and how wide a tab may be. Narrow tabs keep their width and the
// wide ones share the rest equally, but never below kTabCap.
TabFit fit_tabs(float space, const std::vector<float>& widths) {
  TabFit fit;
  fit.space = std::max(0.0f, space);
  const auto n = widths.size();
  // The test for zero keeps the unsigned n - 1 from wrapping around.
  const float gaps = n == 0 ? 0.0f : 4.0f * static_cast<float>(n - 1);
  float capped = gaps;
  for (float w : widths) capped += std::min(w, kTabCap);
  // Even with wide tabs cut to kTabCap the row is too long, so it scrolls and gives up 56 points
  // of its space.
  if (capped > fit.space) {
    fit.scrolling = true;
    fit.space = std::max(0.0f, fit.space - 2 * (24 + 4));
  }
  float budget = fit.space - gaps;
  if (std::accumulate(widths.begin(), widths.end(), 0.0f) <= budget) return fit;
  std::vector<float> sorted = widths;
  std::sort(sorted.begin(), sorted.end());
  // Widths 50, 200 and 300 with a budget of 400: the first share is 133, so 50 stays and leaves
  // 350; the next is 175, which 200 exceeds, so the cap is 175 unless kTabCap is larger.
  for (std::size_t j = 0; j < n; ++j) {
    const float share = budget / static_cast<float>(n - j);
    if (sorted[j] > share) {
      fit.squeezed = true;
      fit.cap = std::max(share, kTabCap);
      return fit;
    }
    budget -= sorted[j];
  }
  return fit;
}

float scroll_left_target(const TabScroll& s) { return std::max(0.0f, s.offset - kScrollStep); }

float scroll_right_target(const TabScroll& s) {
  // NaN stands for no known limit, so the target is not clamped.
  if (std::isnan(s.max_offset)) return s.offset + kScrollStep;
  return std::min(s.offset + kScrollStep, s.max_offset);
}

float tab_natural_width(loom_ui::gui::Context& ctx, std::string_view name) {
  return label_width(ctx, tab_name(name)) + kTabExtra;
}

std::string squeezed_label(loom_ui::gui::Context& ctx, std::string_view label, float cap) {
  const float room = std::max(0.0f, cap - kTabExtra);
  const theme::FontId font{"proportional", 13};
  const auto fits = [&](std::string_view text) { return tab_title_fits(ctx, font, room, text); };
  // A label of more than 64 characters never passes the next test, even if this part fits, and so
  // always ends in an ellipsis.
  std::string_view kept = first_chars(label, kSqueezeStart);
  if (kept.size() == label.size() && fits(kept)) return std::string(label);
  while (true) {
    auto starts = char_starts(kept);
    kept = starts.empty() ? std::string_view{} : kept.substr(0, starts.back());
    std::string candidate = std::string(kept) + std::string(kEllipsis);
    // Each round drops one whole character, never part of one. With nothing left the bare ellipsis
    // is returned even if it does not fit, which ends the loop.
    if (kept.empty() || fits(candidate)) return candidate;
  }
}

// Each line is put in visual order on its own, before the newline joins them.
std::string tab_tooltip(const TabInput& in) {
  std::string text(bidi::visual(in.name).view());
  if (in.second_line) {
    text += '\n';
    text += bidi::visual(*in.second_line).view();
  }
  if (in.modified) return i18n::fmt(i18n::t("{name} — unsaved changes"), {{"name", text}});
  return text;
}

// Gives the icon and text of the current setting with the command for the next one, in the cycle
// system, light, dark, system.
ThemeStep theme_step(theme::ThemePreference preference) {
  switch (preference) {
    case theme::ThemePreference::System:
      return {"monitor", i18n::en("Use system setting"), "view.theme.light"};
    case theme::ThemePreference::Light:
      return {"sun", i18n::en("Light gray"), "view.theme.dark"};
    case theme::ThemePreference::Dark:
      break;
  }
  return {"moon", i18n::en("Dark gray"), "view.theme.system"};
}

// Fills {key} in the template with the command's shortcut, such as Ctrl+Shift+N, using translated
// key names. An unknown command or one without a shortcut leaves it empty.
std::string command_tip(std::string_view templ, std::string_view id) {
  std::string key;
  if (const auto* spec = folium_ui::commands::command(id); spec && spec->shortcut) {
    const auto& s = *spec->shortcut;
    // Either flag gives a single Ctrl, even when both are set.
    if (s.command || s.control) key += i18n::key_name("Ctrl");
    if (s.shift) {
      if (!key.empty()) key += '+';
      key += i18n::key_name("Shift");
    }
    if (!key.empty()) key += '+';
    key += i18n::key_name(s.key);
  }
  return i18n::fmt(templ, {{"key", key}});
}

}  // namespace folium_ui::chrome
