#pragma once
// One event of one form node, run as the edit "Run form script": every script the live form
// binds to that node for that event, in form order, each a run of its own, then the form's
// calculations, then the runner's finish, which writes what they changed into the document.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "folium/cos/document.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/xfa_runner.hpp"
#include "folium/xfa/model.hpp"

namespace folium_engine::xfa {

// The event's scripts share this budget; the calculations after them get the usual one.
inline constexpr std::uint64_t kEventBudgetMs = 5000;

// Runs the scripts of `event` (the template's activity name, matched case for case) of the
// node whose SOM path is `som` (matched byte for byte). Fails with "{node} has no {event}
// script" when there is none, changing nothing; with the error of the first run, of the
// calculations or of finish that failed otherwise, held by its own kind. A failed run drops
// the runner unfinished, so nothing it held back reaches the document.
std::expected<void, Reason> on_event(folium_cos::document::Document& doc,
                                     std::shared_ptr<const folium_xfa::model::Template> form,
                                     const std::string& som, const std::string& event,
                                     RunnerShared& shared);

}  // namespace folium_engine::xfa
