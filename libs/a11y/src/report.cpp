// The saved report: fixed markup and style, every text translated and escaped.

#include "folium/a11y/report.hpp"

#include <initializer_list>

#include "folium/cos/xml_text.hpp"

namespace folium_a11y::report {
namespace {

// The .Failed and .Passed selectors pair with the class attribute that report_html fills from
// status_name.
constexpr std::string_view kStyle =
    "body{font:14px/1.45 system-ui,sans-serif;margin:24px;color:#1d1d1f}h1{font-size:22px}"
    "h2{font-size:17px;margin-top:28px}table{border-collapse:collapse;width:100%}th,td{border:1px "
    "solid #ccc;padding:6px 8px;text-align:left;vertical-align:top}th{background:#f2f2f2}"
    ".Failed{color:#b3261e;font-weight:600}.Passed{color:#1e7b34}ul{margin:4px 0 "
    "0;padding-left:18px}";

// `templ` with each "{}" replaced, left to right, by the next value.
std::string fill_list(std::string_view templ, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  std::size_t at = 0;
  while (true) {
    const std::size_t hole = templ.find("{}", at);
    if (hole == std::string_view::npos || next == values.end()) break;
    out.append(templ.substr(at, hole - at));
    out.append(*next++);
    at = hole + 2;
  }
  out.append(templ.substr(at));
  return out;
}

// The values are passed on as views; temporaries such as the result of T live until the call ends,
// and by then their text has been copied.
template <class... V>
std::string fill(std::string_view templ, const V&... values) {
  return fill_list(templ, {std::string_view(values)...});
}

}  // namespace

std::string esc(std::string_view text) { return folium_cos::xml_text::escaped(text); }

std::string report_html(const Report& report, std::string_view file_name, std::string_view date,
                        std::string_view language, folium_feature::Translate translate) {
  // Translates first and escapes second, so the result is ready for markup and must not go through
  // esc again.
  const auto T = [&](std::string_view english) { return esc(translate(english)); };
  std::string out;
  const std::string title = T("Accessibility Report");
  out += "<!doctype html>\n";
  out += fill("<html lang=\"{}\"><head><meta charset=\"utf-8\"><title>{}</title>\n",
                     esc(language), title);
  out += "<style>\n";
  // Appended directly rather than through fill, as the braces of CSS are no placeholders.
  out += kStyle;
  out += "\n</style></head><body>\n";
  out += fill("<h1>{}</h1>\n", title);
  out += fill("<p>{}: <b>{}</b><br>{}: {}<br>{}: {}</p>\n", T("Filename"), esc(file_name),
                     T("Report created"), esc(date), T("Pages checked"),
                     esc(checked_pages(report, translate)));
  out += fill("<h2>{}</h2>\n", T("Summary"));
  std::string sentence;
  // One failure decides the sentence; without any, the manual checks are counted, and the skipped
  // ones come last. With 0 failed and 2 manual it reads "Needs manual check: 2" before
  // translation.
  if (report.count(Status::Failed) > 0)
    sentence = T("The checker found problems which may prevent the document from being fully "
                 "accessible.");
  else if (const auto m = report.count(Status::Manual); m > 0)
    sentence = T("Needs manual check") + ": " + std::to_string(m);
  else
    sentence = T("Skipped") + ": " + std::to_string(report.count(Status::Skipped));
  out += fill("<p>{}</p>\n", sentence);
  out += "<ul>\n";
  for (Status s : {Status::Manual, Status::Skipped, Status::Passed, Status::Failed})
    out += fill("<li>{}: {}</li>\n", T(status_word(s)), std::to_string(report.count(s)));
  out += "</ul>\n";
  out += fill("<h2>{}</h2>\n", T("Detailed Report"));
  // The cast needs the categories to be numbered from 0 without gaps. A category without results
  // still gets its heading and an empty table.
  for (std::size_t c = 0; c < CATEGORY_COUNT; ++c) {
    const auto category = static_cast<Category>(c);
    out += fill("<h3>{}</h3>\n", T(category_name(category)));
    out += fill("<table><tr><th>{}</th><th>{}</th><th>{}</th></tr>\n", T("Rule Name"),
                       T("Status"), T("Description"));
    // Scanning all results for each category keeps the report's own order within a table.
    for (const RuleResult& r : report.results) {
      if (rule_category(r.rule) != category) continue;
      // The class uses the untranslated status_name so that the style matches in any language,
      // while the reader sees the translated word. The last cell stays open to take the list of
      // findings.
      out += fill("<tr><td>{}</td><td class=\"{}\">{}</td><td>{}", T(rule_name(r.rule)),
                         status_name(r.status), T(status_word(r.status)),
                         T(rule_description(r.rule)));
      if (!r.findings.empty()) {
        out += "<ul>";
        for (const Finding& f : r.findings) {
          // Where the item is, when the rule knows it, so that it can be found in the file.
          const std::string place = finding_place(f, translate);
          // Findings and places may carry text from the document, so they are escaped here, after
          // translation.
          out += "<li>" + esc(f.said(translate));
          if (!place.empty()) out += " (" + esc(place) + ")";
          out += "</li>";
        }
        out += "</ul>";
      }
      out += "</td></tr>\n";
    }
    out += "</table>\n";
  }
  out += "</body></html>\n";
  return out;
}

}  // namespace folium_a11y::report
