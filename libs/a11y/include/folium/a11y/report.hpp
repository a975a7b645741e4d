#pragma once
// A check's result as one self-contained HTML page, for saving.

#include <array>
#include <string>
#include <string_view>

#include "folium/a11y/check.hpp"
#include "folium/feature/kinds.hpp"

namespace folium_a11y::report {

// The page's own words, each shown through the caller's translation (the rules, categories
// and statuses come from the checker's tables).
inline constexpr std::array<std::string_view, 11> kReportWords{
    "Accessibility Report", "Filename", "Report created", "Summary", "Detailed Report",
    "Rule Name", "Status", "Description",
    "The checker found problems which may prevent the document from being fully accessible.",
    "Passed", "Failed"};

// `text` safe inside HTML text and double-quoted attributes: & first, then <, >, ".
std::string esc(std::string_view text);

// The whole page: title, file name and date, the summary and the counts per status, then one
// table per category with every rule, its status, its description and its findings. Every
// text read by the user goes through `translate`, then `esc`.
std::string report_html(const Report& report, std::string_view file_name, std::string_view date,
                        std::string_view language, folium_feature::Translate translate);

}  // namespace folium_a11y::report
