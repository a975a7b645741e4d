// The probe's `formcalc` command: one FormCalc script run as the XFA script session runs it,
// over a form of one subform form1, with the limits the XFA runner gives the event.

#include "formcalc.hpp"

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "folium/js/formcalc.hpp"

namespace xfa_probe {

namespace {

using nlohmann::json;
namespace fx = folium_js::xfa;

// Runs a script from a file over a form built in memory and turns the outcome into one JSON line.
// The command settles the event and path, reads the source, hands form and event to the FormCalc
// runner, then converts what comes back. A script's own error is part of that line and does not go
// through fail, which serves wrong calls and unreadable files. Absent texts become null, so the
// keys stay the same.
json optional_text(const std::optional<std::string>& text) { return text ? json(*text) : json(); }
json texts(const std::vector<folium_js::ScriptNote>& notes) {
  json out = json::array();
  for (const auto& n : notes) out.push_back(n.message());
  return out;
}

}  // namespace

json effect_json(const fx::XfaEffect& e) {
  json out = {{"kind", std::string(fx::effect_name(e))}};
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // Each test is settled at compile time for the effect's type, so an effect with som and
        // value prints just those beside kind. A member under another name would be left out
        // silently.
        if constexpr (requires { v.som; }) out["som"] = v.som;
        if constexpr (requires { v.value; }) out["value"] = v.value;
        if constexpr (requires { v.text; }) out["text"] = v.text;
        if constexpr (requires { v.list; }) out["list"] = v.list;
        if constexpr (requires { v.address; }) out["address"] = v.address;
        (void)sizeof(T);
      },
      e);
  return out;
}

int formcalc(const folium_probe::Words& words) {
  std::string event = "calculate";
  std::string path;
  // The words include the command itself, so "formcalc --event exit FILE" makes four. The command
  // table also lets two arguments through, and those three words end at the usage message.
  if (words.size() == 4 && words[1] == "--event") {
    event = words[2];
    path = words[3];
  } else if (words.size() == 2) {
    path = words[1];
  } else {
    return folium_probe::fail("usage: quire_xfa_probe formcalc [--event NAME] FILE");
  }
  const auto bytes = folium_probe::read_bytes(path);
  if (!bytes) return folium_probe::fail("cannot read " + path);
  const std::string source(bytes->begin(), bytes->end());
  fx::XfaNode form;
  form.name = "form1";
  form.som = "form1[0]";
  form.kind = static_cast<std::uint8_t>(fx::NodeKind::Subform);
  // The event reads form.som, so it has to be built before the form is moved into the run.
  const fx::XfaEvent ev{event, form.som, "", ""};
  const auto outcome = folium_js::formcalc::run(source, std::move(form), ev,
                                                folium_js::formcalc::limits_for(event));
  json effects = json::array();
  for (const fx::XfaEffect& e : outcome.effects) effects.push_back(effect_json(e));
  const json out = {{"result", optional_text(outcome.result)},
                    {"error", optional_text(outcome.error)},
                    {"effects", effects},
                    {"notes", texts(outcome.notes)}};
  return folium_probe::print(out.dump() + "\n");
}

}  // namespace xfa_probe
