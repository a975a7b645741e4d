#pragma once
// A small XFA form for FormCalc tests, its SOM paths computed as the form tree writes them
// (name[index] steps joined by full stops), and one run of a script over it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "folium/js/formcalc.hpp"
#include "folium/js/run.hpp"

namespace formcalc_test {

using folium_js::xfa::XfaNode;
using folium_js::xfa::XfaOutcome;

inline XfaNode node(folium_js::xfa::NodeKind kind, std::string name,
                    std::vector<XfaNode> children = {}, std::string value = {}) {
  XfaNode n;
  n.kind = static_cast<std::uint8_t>(kind);
  n.name = std::move(name);
  n.children = std::move(children);
  n.value = std::move(value);
  return n;
}
inline XfaNode field(std::string name, std::string value = {}, bool numeric = false) {
  XfaNode n = node(folium_js::xfa::NodeKind::Field, std::move(name), {}, std::move(value));
  n.numeric = numeric;
  return n;
}
inline XfaNode subform(std::string name, std::vector<XfaNode> children = {}) {
  return node(folium_js::xfa::NodeKind::Subform, std::move(name), std::move(children));
}
inline XfaNode repeated(std::string name, std::vector<XfaNode> children,
                        std::optional<std::uint64_t> max, std::uint64_t min = 1) {
  XfaNode n = subform(std::move(name), std::move(children));
  n.repeatable = true;
  n.max = max;
  n.min = min;
  return n;
}

// Gives every node its occurrence index among same-named siblings and its SOM path.
inline void number(XfaNode& n, const std::string& parent) {
  n.som = parent.empty() ? n.name + "[" + std::to_string(n.index) + "]"
                         : parent + "." + n.name + "[" + std::to_string(n.index) + "]";
  std::map<std::string, std::uint64_t> seen;
  for (XfaNode& c : n.children) {
    c.index = seen[c.name]++;
    number(c, n.som);
  }
}

// form1: Field1 (text), Total (numeric), Num (numeric "12abc"), Empty, Subform1 (two Amount
// fields and a field called value), three Item rows (at most four) each with an Amount, and
// a subform total holding a field total.
inline XfaNode sample_form() {
  XfaNode item = repeated("Item", {field("Amount", "", true)}, 4);
  std::vector<XfaNode> kids = {
      field("Field1", "hello"),
      field("Total", "7", true),
      field("Num", "12abc", true),
      field("Empty"),
      subform("Subform1", {field("Amount", "1", true), field("Amount", "2", true),
                           field("value", "inner")}),
      item,
      item,
      item,
      subform("total", {field("total", "99")}),
  };
  kids[5].children[0].value = "10";
  kids[6].children[0].value = "20";
  kids[7].children[0].value = "30";
  XfaNode form = subform("form1", std::move(kids));
  number(form, "");
  return form;
}

struct Ran {
  XfaOutcome outcome;
  std::string result() const { return outcome.result.value_or("<no result>"); }
  std::string error() const { return outcome.error ? outcome.error->message() : ""; }
};

// Runs `source` as the script of the node at `target` (the top subform when empty) with the
// limits of a calculate event unless told otherwise.
inline Ran run(std::string_view source, std::string target = "form1[0].Field1[0]",
               folium_js::formcalc::Limits limits = folium_js::formcalc::limits_for("calculate"),
               XfaNode form = sample_form()) {
  folium_js::xfa::XfaEvent event{"calculate", std::move(target), "", ""};
  return {folium_js::formcalc::run(source, std::move(form), event, limits, "Doc", 2, 5)};
}

}  // namespace formcalc_test
