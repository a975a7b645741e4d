// One FormCalc script run, as the XFA script session makes it: the host over the form, one
// interpreter with the event's limits, and the last value as the result.

#include <algorithm>
#include <limits>

#include "formcalc_text.hpp"
#include "folium/js/formcalc.hpp"
#include "folium/js/run.hpp"

namespace folium_js::formcalc {

// The four interactive activities get three times the time and ten times the loop count of
// everything else, such as calculations. The third number is only a request: run() clamps it, so
// 256 becomes 128 while 64 stays.
Limits limits_for(std::string_view activity) {
  if (activity == "click" || activity == "change" || activity == "exit" || activity == "enter")
    return {std::chrono::seconds(3), 1'000'000, 256};
  return {std::chrono::seconds(1), 100'000, 64};
}

xfa::XfaOutcome run(std::string_view source, xfa::XfaNode form, const xfa::XfaEvent& event,
                    const Limits& limits, std::string title, std::uint64_t page,
                    std::uint64_t page_count) {
  // Taken before parsing, so the time spent on the parse counts against the deadline too.
  const auto start = std::chrono::steady_clock::now();
  // The host exists before any check, because each exit below, failed or not, builds its answer
  // from take_outcome().
  xfa::XHost host(std::move(form), event.target, std::move(title), page, page_count);
  if (source.size() > kMaxSourceBytes) {
    xfa::XfaOutcome out = host.take_outcome();
    out.error = ScriptError::of(ScriptErrorKind::TooLongToRun);
    return out;
  }
  auto stmts = parse(source);
  if (!stmts) {
    xfa::XfaOutcome out = host.take_outcome();
    out.error = ScriptError::failed(std::move(stmts.error()));
    return out;
  }
  Interp in(host);
  in.event_name = event.activity;
  in.event_target = event.target;
  in.event_new_text = event.change;
  in.event_prev_text = event.second;
  in.loops_left = limits.loop_limit;
  // Adding a huge time limit to start could overflow the clock, so the limit is first compared
  // with the room left and then pinned to the maximum.
  const auto room = std::chrono::steady_clock::time_point::max() - start;
  in.deadline = limits.time_limit >= room ? std::chrono::steady_clock::time_point::max()
                                          : start + limits.time_limit;
  in.max_depth = std::clamp<std::uint64_t>(limits.recursion_limit, 8, 128);
  auto ran = in.block(*stmts);
  std::optional<std::string> result;
  std::optional<ScriptError> error;
  std::optional<bool> truth;
  if (ran) {
    // The last value may be a reference, so it is resolved once, and text and truth both come from
    // that one value. A null still yields a result text but leaves truth unset.
    const Val last = in.deref(std::move(ran->second));
    result = in.to_str(last);
    if (!in.is_null(last)) truth = in.truthy(last);
  } else {
    error = ScriptError::failed(std::move(ran.error()));
  }
  // Taken only after deref and to_str, which still work through the interpreter on this host.
  xfa::XfaOutcome out = host.take_outcome();
  out.error = std::move(error);
  out.truth = truth;
  if (result) {
    auto [text, cut] = xfa::clip_value(*result);
    out.result = std::move(text);
    if (cut)
      out.notes.push_back(ScriptNote::of(ScriptNoteKind::ResultCut, xfa::kMaxValueChars));
  }
  return out;
}

}  // namespace folium_js::formcalc
