#pragma once
// The Accessibility tab: the invitation to check, or the kept report with its summary, the
// comparison with the check before and the rules in their seven categories. Drawing changes
// only what the tab shows open; a click comes back as an `A11yAction` that the inspector
// carries out after the frame.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "folium/a11y/check.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/ui/a11y/checker.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/shared/panel_parts.hpp"

namespace folium_ui::a11y_ui {

using Box = std::array<double, 4>;

struct A11yAction {
  struct ShowTag {
    std::optional<std::size_t> page;
    std::optional<Box> rect;
    folium_cos::object::ObjRef element;
  };
  struct Fix {
    Rule rule;
  };
  struct SkipRule {
    Rule rule;
  };
  struct CheckAgain {};
  struct ShowReport {};
  struct OpenOptions {};
  struct GoToPage {
    std::optional<Box> rect;
    std::size_t page = 0;
  };
  std::variant<ShowTag, Fix, SkipRule, CheckAgain, ShowReport, OpenOptions, GoToPage> what;
};

// How a status is shown: its translated word, icon and colour.
struct StatusLook {
  std::string word;
  std::string_view icon;
  theme::Color color;
};
StatusLook status_look(folium_a11y::Status status, const theme::Tokens& tokens);

// The summary row's label, and the second manual line when some rules failed and some need
// a manual check; translated.
std::vector<std::string> summary_lines(const folium_a11y::Report& report);
// A category's header: its translated name, with "(1 issue)" / "({n} issues)" for its failed
// rules; `failed` says whether any failed (the header is then drawn in the Failed colour).
struct CategoryHeader {
  std::string text;
  bool failed = false;
};
CategoryHeader category_header(const folium_a11y::Report& report, folium_a11y::Category category);
// The Compare section's lines: the four status counts before and now, then each rule whose
// status or number of findings changed.
std::vector<std::string> compare_lines(const folium_a11y::Report& before,
                                       const folium_a11y::Report& now);
// Whether the menu's "Fix" can be chosen for the result: an automatic fix exists for the rule
// and it failed.
bool fix_enabled(const folium_a11y::RuleResult& result);
// "Skip Rule": the rule joins the skipped ones and its kept result turns Skipped without
// findings; no check runs.
void skip_rule(A11yState& state, std::set<Rule>& skipped, Rule rule);

// Draws the tab for `doc` and answers the click of this frame (the last one when several).
std::optional<A11yAction> panel(panels::Column& col, const theme::Tokens& tokens,
                                A11yState& state, folium_engine::DocId doc);

}  // namespace folium_ui::a11y_ui
