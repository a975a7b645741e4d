// The defaults of each interface language's speakers.

#include "folium/ui/look/regional.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>

#include "folium/ui/i18n/languages.hpp"

namespace folium_ui {

RegionalDefaults regional_defaults(std::string_view language, units::Unit system_units) {
  const std::string_view code = i18n::Lang::from_pref(language).code();
  if (code == "pt-br")
    return {.date_pattern = "dd/mm/yyyy",
            .units = units::Unit::Centimetres,
            .a4_paper = true,
            .decimal_comma = true};
  // The languages whose speakers write a decimal comma.
  constexpr std::string_view kComma[] = {"cs", "de", "es", "fr", "ru", "kk", "bg", "hu",
                                         "uk", "it", "pl", "sl", "el", "tr", "lt"};
  const bool comma = std::ranges::find(kComma, code) != std::end(kComma);
  return {.units = system_units, .decimal_comma = comma};
}

namespace decimals {
namespace {

// Read by every frame's drawing and set by the preferences, all on the UI thread; atomic
// so that a job's report text reads a whole value.
std::atomic<bool> g_comma{false};

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool comma() { return g_comma.load(std::memory_order_relaxed); }

void set_comma(bool on) { g_comma.store(on, std::memory_order_relaxed); }

std::string shown(std::string text) {
  if (!comma()) return text;
  for (std::size_t i = 1; i + 1 < text.size(); ++i)
    if (text[i] == '.' && digit(text[i - 1]) && digit(text[i + 1])) text[i] = ',';
  return text;
}

std::optional<double> read(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  std::string plain(text);
  if (comma())
    for (char& c : plain)
      if (c == ',') c = '.';
  double v = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  if (plain.empty() || ec != std::errc{} || end != plain.data() + plain.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

}  // namespace decimals

}  // namespace folium_ui
