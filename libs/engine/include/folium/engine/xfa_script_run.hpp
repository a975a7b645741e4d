#pragma once
// What a run of an XFA form's scripts did, as the session reports it on opening.

#include <optional>
#include <string>

#include "folium/engine/xfa_runner.hpp"

namespace folium_engine::xfa {

// The outcome of the form's opening scripts: the changes, or the error that
// stopped them, and whether a script was abandoned for running too long.
struct ScriptRun {
  std::optional<Changes> changes;
  std::optional<folium_feature::AnyError> error;
  bool timed_out = false;
};

}  // namespace folium_engine::xfa
