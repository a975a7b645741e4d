#pragma once
// The form as its scripts see it: the tree of form nodes with the value, presence and
// access each has now, and the scripts bound to those nodes with the activity that starts
// each, built in one walk over the template, its data and the stored overrides. Nodes are
// named by SOM path ("form1[0].row[2].amount[0]"), the key every script step uses.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/model.hpp"
#include "folium/xfa/overrides.hpp"

namespace folium_xfa::script {

// The bounds of one walk: what scripts see of a larger form is its beginning.
inline constexpr std::size_t kMaxFormNodes = 200'000;
inline constexpr std::size_t kMaxScriptEvents = 20'000;
inline constexpr std::size_t kMaxInstances = 50;
inline constexpr std::size_t kMaxFormDepth = 64;

enum class FormKind : std::uint8_t { Subform = 0, Field = 1, ExclGroup = 2, Draw = 3, Area = 4 };

struct FormNode {
  std::optional<std::uint64_t> max;  // none: unbounded
  std::string name;                  // or the placeholder of an unnamed node
  std::string som;
  std::string value;
  std::string presence;  // "visible", "invisible", "hidden" or "inactive"
  std::string access;    // "open", "readOnly", "protected" or "nonInteractive"
  std::vector<FormNode> children;
  std::uint64_t min = 0;
  std::uint64_t index = 0;  // among same-named siblings
  bool numeric = false;     // a field of a float, decimal or integer value
  bool repeatable = false;  // a subform instance whose maximum is not exactly 1
  std::optional<FormKind> kind;  // none only for the empty root
  friend bool operator==(const FormNode&, const FormNode&) = default;
};

// One script bound to a node.
struct ScriptEvent {
  std::string som;
  std::string activity;  // as written, or "calculate" or "validate"
  std::string source;    // exactly as in the template
  std::optional<std::string> message;  // a validate script's validation message
  model::Language language = model::Language::JavaScript;
  friend bool operator==(const ScriptEvent&, const ScriptEvent&) = default;
};

struct LiveForm {
  FormNode root;
  std::vector<ScriptEvent> events;  // in walk order: the body's, then the page areas'
  bool truncated = false;           // a bound above was reached
};

// The live form of `form` with its values from `data` (else the template's defaults) and
// the presence and access of `changes`. Never fails; an empty template gives an empty root.
LiveForm form_tree(const model::Template& form, const data::DataNode* data,
                   const Overrides& changes);

// The form's data tree, or nothing when the document has none (or its packets do not read).
std::optional<data::DataNode> data_of(const folium_cos::document::Document& store);

}  // namespace folium_xfa::script
