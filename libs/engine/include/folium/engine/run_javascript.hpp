#pragma once
// Scripts the user starts on an open document: a console line or a push button's script.
// The script runs over a snapshot of the document; what it changed comes back to the
// session as one undo step.

#include <expected>
#include <optional>
#include <string>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/js/run.hpp"

namespace folium_engine {

class Session;

// Runs a console line (no field) or a button's script (its field's full name) and applies
// what it changed as one undo step "Run JavaScript"; a failed run still applies what it
// changed, and its outcome carries the error. Refused while the session's scripts are off.
std::expected<folium_js::Outcome, EditError> run_javascript(
    Session& session, DocId id, const std::string& source,
    const std::optional<std::string>& field = std::nullopt);

// The document's gathered script output, leaving it empty; empty for an unknown id.
js::JsOutput take_js_output(Session& session, DocId id);

}  // namespace folium_engine
