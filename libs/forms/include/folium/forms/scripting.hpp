#pragma once
// The one interface through which the forms layer runs a field's own scripts, and the
// operations that run them and apply what they changed. The forms layer never runs
// JavaScript itself; `NoScripts` runs nothing.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/forms/forms.hpp"

namespace folium_forms::scripting {

enum class FieldEvent : std::uint8_t { Keystroke, Validate, Calculate, Format };

// "Keystroke", "Validate", "Calculate" or "Format".
std::string_view event_name(FieldEvent event);

struct FieldChange {
  std::string name;
  std::optional<std::vector<std::string>> value;
  std::optional<std::uint32_t> display;  // 0 visible, 1 hidden, 2 not printed, 3 not shown
  std::optional<bool> read_only;
  std::optional<bool> required;
  friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

struct ScriptResult {
  std::string value;
  std::vector<FieldChange> changes;
  std::optional<std::string> message;
  bool accepted = true;
  friend bool operator==(const ScriptResult&, const ScriptResult&) = default;
};

class Scripts {
 public:
  virtual ~Scripts() = default;
  virtual ScriptResult run(FieldEvent event, const std::string& script, const Field& target,
                           const std::string& value, const std::vector<Field>& fields) = 0;
};

class NoScripts final : public Scripts {
 public:
  ScriptResult run(FieldEvent, const std::string&, const Field&, const std::string& value,
                   const std::vector<Field>&) override {
    return {value, {}, std::nullopt, true};
  }
};

// Runs the field's keystroke and validate scripts for `value`; the accepted value.
std::expected<std::string, FormError> accept(Document& doc, const Field& field,
                                             const std::string& value, Scripts& scripts);
// Writes the changes a script run reported; the field named `source` gets no value write.
std::expected<void, FormError> apply_changes(Document& doc, const std::vector<FieldChange>& changes,
                                             const std::string& source);
// `apply_changes` with every value written, then a recalculation.
std::expected<void, FormError> apply_script_changes(Document& doc,
                                                    const std::vector<FieldChange>& changes,
                                                    Scripts& scripts);

// The document-level scripts of the catalog's JavaScript name tree as (name, source)
// pairs, sorted by name, then source; at most 10,000 tree nodes are read. Never fails:
// what cannot be read is skipped.
std::vector<std::pair<std::string, std::string>> document_scripts_named(const Document& doc);
// The sources of `document_scripts_named`, in its order.
std::vector<std::string> document_scripts(const Document& doc);

}  // namespace folium_forms::scripting
