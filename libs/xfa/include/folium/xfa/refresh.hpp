#pragma once
// Bringing the form up to date after its scripts ran: one field of the live form read again
// from the data, the map from SOM paths to the interactive fields that show them, and the
// whole form laid out again into the document.

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/error.hpp"
#include "folium/xfa/form_tree.hpp"
#include "folium/xfa/model.hpp"

namespace folium_xfa::script {

// The most entries of the SOM map; the walk over the fields stops there.
inline constexpr std::size_t kMaxSomEntries = 100'000;

// SOM path ("form1[0].name[0]") to the full name of the interactive field showing it, from
// the "FLSom" text the page writer leaves in each field it makes. A widget without a "T" of
// its own adds nothing. Never fails: a document without a form gives an empty map.
std::unordered_map<std::string, std::string> fields_by_som(
    const folium_cos::document::Document& store);

// Reads the value of the template field at `som` from `data` (else the template's default)
// into the live form. None when the path leads to no field of the template; otherwise
// whether the live field's value changed.
std::optional<bool> refresh_value(FormNode& root, const model::Template& form,
                                  const data::DataNode* data, const std::string& som);

// Stores `value` in the first node of `node`'s subtree, depth first and at most `depth`
// levels down, whose path is `som`; whether that node is a field whose value changed.
bool set_live_value(FormNode& node, const std::string& som, const std::string& value,
                    std::size_t depth);

// What laying the form out again said and made.
struct Relayout {
  std::vector<std::string> messages;  // the layout's, then the writer's; repeats dropped
  std::size_t pages = 0;
  std::size_t fields = 0;
};

// Lays the form out again with its current data and stored overrides and writes its pages
// and widgets into `store`: the fields an earlier layout made leave the "Fields" array, the
// others keep their places. A failure while writing leaves what was written: callers work
// on a copy. `watch` is asked before each page, as for the first layout: a false stops it
// with "the layout was stopped".
std::expected<Relayout, XfaError> rerender(
    folium_cos::document::Document& store, const model::Template& form,
    const std::function<bool(std::size_t pages)>* watch = nullptr);

}  // namespace folium_xfa::script
