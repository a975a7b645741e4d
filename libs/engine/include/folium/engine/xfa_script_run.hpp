#pragma once
// What a run of an XFA form's scripts did, as the session reports it on opening.

#include <optional>
#include <string>
#include <vector>

namespace folium_engine::xfa {

// The changes an XFA script run made, in words.
struct Changes {
  std::vector<std::string> items;
  bool empty() const { return items.empty(); }
  // The items in order, separated by commas.
  std::string describe() const {
    std::string out;
    for (const auto& item : items) {
      if (!out.empty()) out += ", ";
      out += item;
    }
    return out;
  }
};

// The outcome of the form's opening scripts: the changes, or the error text that
// stopped them, and whether a script was abandoned for running too long.
struct ScriptRun {
  std::optional<Changes> changes;
  std::optional<std::string> error;
  bool timed_out = false;
};

}  // namespace folium_engine::xfa
