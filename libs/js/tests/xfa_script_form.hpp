#pragma once
// A form for XFA script tests, one session run of a script over it, and the effects of an
// outcome written as short texts ("SetValue som=value").

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "folium/js/formcalc.hpp"
#include "folium/js/xfa_session.hpp"
#include "formcalc_form.hpp"

namespace xfa_script_test {

using folium_js::xfa::XfaEffect;
using folium_js::xfa::XfaNode;
using folium_js::xfa::XfaOutcome;
using folium_js::xfa_session::Script;
using formcalc_test::field;
using formcalc_test::repeated;
using formcalc_test::subform;

// form1: numeric fields f (" 12 "), z ("007"), h ("0.5"), e (empty); a text field t ("12");
// fields named event, Math, "a b", if and $x1; a subform detail (v "outer"); a subform box
// holding a subform detail (v "inner"), the field here ("mine"), three rows (no maximum,
// minimum 0) with a cell, two caps (at most 2) and a field named value.
inline XfaNode scope_form() {
  auto numeric = [](std::string name, std::string value) {
    return field(std::move(name), std::move(value), true);
  };
  XfaNode row = repeated("row", {field("cell")}, std::nullopt, 0);
  XfaNode cap = repeated("cap", {field("c")}, 2, 1);
  std::vector<XfaNode> box_kids = {subform("detail", {field("v", "inner")}),
                                   field("here", "mine"), row, row, row, cap, cap,
                                   field("value", "hidden by the fixed name")};
  for (int i = 0; i < 3; ++i) box_kids[2 + i].children[0].value = "r" + std::to_string(i);
  box_kids[5].children[0].value = "c0";
  XfaNode form = subform(
      "form1", {numeric("f", " 12 "), numeric("z", "007"), numeric("h", "0.5"), numeric("e", ""),
                field("t", "12"), field("event", "e"), field("Math", "m"), field("a b", "ab"),
                field("if", "i"), field("$x1", "dollar"), subform("detail", {field("v", "outer")}),
                subform("box", std::move(box_kids))});
  formcalc_test::number(form, "");
  return form;
}

inline std::unique_ptr<Script> script(std::string source, bool formcalc = false,
                                      std::string target = "form1[0].box[0].here[0]",
                                      std::string activity = "click",
                                      XfaNode form = scope_form()) {
  auto s = std::make_unique<Script>();
  s->root = std::move(form);
  s->source = std::move(source);
  s->event = {std::move(activity), std::move(target), "", ""};
  const auto limits = folium_js::formcalc::limits_for(s->event.activity);
  s->limit = limits.time_limit;
  s->loop_budget = limits.loop_limit;
  s->depth_limit = limits.recursion_limit;
  s->formcalc = formcalc;
  return s;
}

inline std::string effect_text(const XfaEffect& e) {
  namespace fx = folium_js::xfa::effect;
  std::string name(folium_js::xfa::effect_name(e));
  return std::visit(
      [&](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (requires { v.value; }) return name + " " + v.som + "=" + v.value;
        else if constexpr (requires { v.som; }) return name + " " + v.som;
        else if constexpr (std::is_same_v<T, fx::Message>) return name + " " + v.text;
        else if constexpr (std::is_same_v<T, fx::GotoUrl>) return name + " " + v.address;
        else if constexpr (std::is_same_v<T, fx::ResetData>) {
          std::string out = name + " [";
          for (std::size_t i = 0; i < v.list.size(); ++i) out += (i ? "," : "") + v.list[i];
          return out + "]";
        } else {
          return name;
        }
      },
      e);
}

inline std::vector<std::string> effects(const XfaOutcome& out) {
  std::vector<std::string> texts;
  for (const XfaEffect& e : out.effects) texts.push_back(effect_text(e));
  return texts;
}

}  // namespace xfa_script_test
