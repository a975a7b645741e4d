// The probe's `script` command: one script of a form's node run as the XFA runner runs it,
// over the live form built from the template, the data and the stored overrides, through a
// script session with the limits the runner gives the event.

#include "script.hpp"

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "folium/engine/xfa_to_js.hpp"
#include "folium/js/formcalc.hpp"
#include "folium/js/xfa_session.hpp"
#include "folium/xfa/form_tree.hpp"
#include "folium/xfa/overrides.hpp"
#include "folium/xfa/xfa.hpp"
#include "formcalc.hpp"

namespace xfa_probe {

namespace {

using nlohmann::json;

// An absent text turns into JSON null while an empty one stays "", so the printed line keeps "no
// result" apart from "an empty result".
json optional_text(const std::optional<std::string>& text) { return text ? json(*text) : json(); }
json texts(const std::vector<folium_js::ScriptNote>& notes) {
  json out = json::array();
  for (const auto& n : notes) out.push_back(n.message());
  return out;
}

struct Args {
  bool formcalc = false;
  std::string event = "click";
  std::string form;
  std::string som;
  std::string file;
};

// Options count only in front of the three positional words; the first word that is not an option
// ends the loop, and so does `--event` as the last word, since it has no value. For `script
// --event exit F S X`, i stops at 3 of 6 words, which leaves the three needed. An empty list is
// refused too: 0 - 1 wraps to a huge size, which is not 3.
std::optional<Args> args_of(const folium_probe::Words& words) {
  Args a;
  std::size_t i = 1;
  for (; i < words.size(); ++i) {
    if (words[i] == "--formcalc") {
      a.formcalc = true;
    } else if (words[i] == "--event" && i + 1 < words.size()) {
      a.event = words[++i];
    } else {
      break;
    }
  }
  if (words.size() - i != 3) return std::nullopt;
  a.form = words[i];
  a.som = words[i + 1];
  a.file = words[i + 2];
  return a;
}

}  // namespace

int script(const folium_probe::Words& words) {
  const auto a = args_of(words);
  if (!a) {
    return folium_probe::fail(
        "usage: quire_xfa_probe script [--formcalc] [--event NAME] FORM SOM FILE");
  }
  const auto bytes = folium_probe::read_bytes(a->file);
  if (!bytes) return folium_probe::fail("cannot read " + a->file);
  auto doc = folium_probe::open_document(a->form);
  if (!doc) return folium_probe::fail(doc.error().message());
  auto form = folium_xfa::script::template_of(*doc);
  if (!form) return folium_probe::fail(form.error().message());
  // A form without data is no failure here: the tree is then built with a null data pointer, from
  // the template and the overrides.
  const auto data = folium_xfa::script::data_of(*doc);
  const auto live = folium_xfa::script::form_tree(*form, data ? &*data : nullptr,
                                                  folium_xfa::script::overrides(*doc));

  auto request = std::make_unique<folium_js::xfa_session::Script>();
  request->root = folium_engine::xfa::to_js(live.root);
  request->source.assign(bytes->begin(), bytes->end());
  request->event = {a->event, a->som, "", ""};
  // The event name picks the time, loop and recursion limits as well as being passed to the
  // script, and it does so with or without `--formcalc`.
  const auto limits = folium_js::formcalc::limits_for(a->event);
  request->limit = limits.time_limit;
  request->loop_budget = limits.loop_limit;
  request->depth_limit = limits.recursion_limit;
  request->formcalc = a->formcalc;

  folium_js::xfa_session::native::XfaSession session;
  // The clock covers the run alone, not the opening of the document or the building of the tree.
  const auto start = std::chrono::steady_clock::now();
  const auto outcome = session.run(std::move(request));
  const auto elapsed = std::chrono::duration<double, std::milli>(
      std::chrono::steady_clock::now() - start);

  json effects = json::array();
  for (const auto& e : outcome.effects) effects.push_back(effect_json(e));
  // A script's own error is part of the answer; `fail` is kept for input that stops the run from
  // starting.
  const json out = {{"effects", effects},
                    {"console", outcome.console},
                    {"notes", texts(outcome.notes)},
                    {"error", optional_text(outcome.error)},
                    {"result", optional_text(outcome.result)},
                    {"abandoned", outcome.abandoned},
                    {"elapsed_ms", elapsed.count()}};
  return folium_probe::print(out.dump() + "\n");
}

}  // namespace xfa_probe
