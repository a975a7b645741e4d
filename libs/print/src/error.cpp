// The printing error's messages.

#include "folium/print/error.hpp"

namespace folium_print {
namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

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
  std::string out;
  std::size_t at = 0;
  while (at < templ.size()) {
    const std::size_t open = templ.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = templ.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(templ.substr(at, open - at));
    const std::string_view placeholder = templ.substr(open, close - open + 1);
    bool filled = false;
    for (const auto& [name, value] : pairs)
      if (name == placeholder) {
        out += value;
        filled = true;
        break;
      }
    if (!filled) out.append(placeholder);
    at = close + 1;
  }
  out.append(templ.substr(std::min(at, templ.size())));
  return out;
}

std::string PrintError::message() const {
  return said([](std::string_view english) { return std::string(english); });
}

std::string PrintError::said(const std::function<std::string(std::string_view)>& translate) const {
  return std::visit(
      Overloaded{
          [&](const NoPages&) { return translate("there are no pages to print"); },
          [&](const OutOfRange& e) {
            return say(translate("page {n} is out of range (1\u2013{count})"),
                       {{"{n}", std::to_string(e.n)}, {"{count}", std::to_string(e.count)}});
          },
          [&](const NotAPage& e) {
            return say(translate("{page} is not a page number or label"),
                       {{"{page}", quoted(e.text)}});
          },
          [&](const Layout& e) { return e.message; },
          [&](const Spool& e) { return e.message; },
          [&](const Cos& e) { return e.error.message(); },
      },
      value_);
}

}  // namespace folium_print
