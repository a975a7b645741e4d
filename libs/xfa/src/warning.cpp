// The layout's warnings in their English words, and those words read back into their kinds.

#include "folium/xfa/warning.hpp"

#include <cstddef>

#include "folium/xfa/data.hpp"
#include "folium/xfa/image.hpp"
#include "folium/xfa/parse.hpp"

namespace folium_xfa {
namespace {

using folium_feature::template_of;
// The readers' own constants are these rows' words.
static_assert(template_of(kLayoutWarningTemplates, LayoutWarningKind::ImageTooManyPixels) ==
              image::kTooLargeWarning);
static_assert(template_of(kLayoutWarningTemplates, LayoutWarningKind::DamagedData) ==
              parse::kDamagedDataWarning);
static_assert(template_of(kLayoutWarningTemplates, LayoutWarningKind::DataTooLarge) ==
              data::kDataTooLargeWarning);

// Matches `text` against the template `templ`, whose placeholders take any run of
// characters (the shortest that lets the rest match); the values in the placeholders'
// order, or nothing when it does not match.
bool match(std::string_view templ, std::string_view text,
           std::vector<std::pair<std::string, std::string>>& values) {
  if (templ.empty()) return text.empty();
  if (templ.front() != '{') {
    const std::size_t open = templ.find('{');
    const std::string_view literal = templ.substr(0, open);
    if (!text.starts_with(literal)) return false;
    return match(templ.substr(literal.size()), text.substr(literal.size()), values);
  }
  const std::size_t close = templ.find('}');
  if (close == std::string_view::npos) return templ == text;
  const std::string name(templ.substr(1, close - 1));
  const std::string_view rest = templ.substr(close + 1);
  for (std::size_t taken = 1; taken <= text.size(); ++taken) {
    const std::size_t before = values.size();
    values.emplace_back(name, std::string(text.substr(0, taken)));
    if (match(rest, text.substr(taken), values)) return true;
    values.resize(before);
  }
  return false;
}

}  // namespace

std::string warning_text(LayoutWarningKind kind,
                         std::vector<std::pair<std::string, std::string>> values) {
  return LayoutWarning::with(kind, std::move(values)).message();
}

LayoutWarning read_warning(std::string_view text) {
  for (const auto& row : kLayoutWarningTemplates) {
    if (row.kind == LayoutWarningKind::Other) continue;
    std::vector<std::pair<std::string, std::string>> values;
    if (match(row.text, text, values)) return LayoutWarning::with(row.kind, std::move(values));
  }
  return LayoutWarning::with(LayoutWarningKind::Other, {{"text", std::string(text)}});
}

}  // namespace folium_xfa
