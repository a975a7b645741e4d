// The printing error's kinds and values.

#include "folium/print/error.hpp"

#include <cstring>

#include "folium/feature/fill.hpp"

namespace folium_print {
namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// The value of the back end's error as a message shows it: the system's words for the error
// number the back end kept beside them through `translate` (the screens' catalogue holds the
// system's reasons under those words), anything else, such as a printer's name, as data.
std::string spooler_value(const loom_print::Error& error, folium_feature::Translate translate) {
  if (error.code() != 0 && error.argument() == std::strerror(error.code()))
    return folium_feature::data(translate(error.argument()));
  return folium_feature::data(error.argument());
}

// The back end's error through `translate`: its kind's template with the one value it
// quotes. The toolkit keeps its own table of templates, knowing nothing of the application's
// shape.
std::string spooler_said(const loom_print::Error& error, folium_feature::Translate translate) {
  const auto& row = loom_print::Error::template_of(error.kind());
  const std::string value = spooler_value(error, translate);
  const folium_feature::Named named[] = {{row.slot, value}};
  return folium_feature::fill(translate(row.english), named);
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

std::string say(std::string_view templ,
                const std::vector<std::pair<std::string_view, std::string>>& pairs) {
  std::vector<folium_feature::Named> named;
  named.reserve(pairs.size());
  for (const auto& [placeholder, value] : pairs) {
    std::string_view name = placeholder;
    if (name.size() >= 2 && name.front() == '{' && name.back() == '}')
      name = name.substr(1, name.size() - 2);
    named.emplace_back(name, value);
  }
  return folium_feature::fill(templ, named);
}

PrintError::Kind PrintError::kind() const {
  return std::visit(Overloaded{
                        [](const NoPages&) { return Kind::NoPages; },
                        [](const OutOfRange&) { return Kind::OutOfRange; },
                        [](const NotAPage&) { return Kind::NotAPage; },
                        [](const Layout& e) { return e.kind; },
                        [](const Spool&) { return Kind::Spool; },
                        [](const Cos&) { return Kind::Cos; },
                    },
                    value());
}

folium_feature::Args PrintError::args(folium_feature::Translate translate) const {
  return std::visit(
      Overloaded{
          [](const NoPages&) { return folium_feature::Args{}; },
          [](const OutOfRange& e) {
            return folium_feature::Args{{"n", folium_feature::number(e.n)},
                                        {"count", folium_feature::number(e.count)}};
          },
          [](const NotAPage& e) {
            return folium_feature::Args{{"page", quoted(folium_feature::data(e.text))}};
          },
          [](const Layout&) { return folium_feature::Args{}; },
          [&](const Spool& e) {
            return folium_feature::Args{{"error", spooler_said(e.error, translate)}};
          },
          [&](const Cos& e) {
            return folium_feature::Args{folium_feature::carried_arg(e.error, translate)};
          },
      },
      value());
}

}  // namespace folium_print
