#pragma once
// Putting values into fields: the writer of one field's value, setting by name, reset,
// recalculation in the document's calculation order, and the upkeep of the widgets'
// appearances after a value changed. Each operation reads the fields afresh; writes go
// step by step into the document (the session's working copy makes a failed edit vanish).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/forms/appearance_cache.hpp"
#include "folium/forms/forms.hpp"
#include "folium/forms/scripting.hpp"

namespace folium_forms {

using scripting::Scripts;

std::expected<void, FormError> set_value_with(Document& doc, const std::string& name,
                                              const FieldValue& value, Scripts& scripts);
std::expected<void, FormError> set_value(Document& doc, const std::string& name,
                                         const FieldValue& value);
std::expected<void, FormError> write_value(Document& doc, const Field& field,
                                           const FieldValue& value, Scripts& scripts);
std::expected<void, FormError> set_states(Document& doc, const Field& field,
                                          const std::optional<std::string>& on);
// The number of fields written; no names: every field. The values are written without
// scripts; the recalculation that follows runs the calculate scripts through `scripts`.
std::expected<std::size_t, FormError> reset_with(Document& doc,
                                                 const std::optional<std::vector<std::string>>& names,
                                                 Scripts& scripts);
std::expected<std::size_t, FormError> reset(Document& doc,
                                            const std::optional<std::vector<std::string>>& names);
// The number of fields whose stored value changed.
std::expected<std::size_t, FormError> recalculate_with(Document& doc, Scripts& scripts);
std::expected<std::size_t, FormError> recalculate(Document& doc);

// ---- Appearance upkeep ----
std::expected<void, FormError> redraw(Document& doc, const Field& field,
                                      const std::vector<std::string>& values, Scripts& scripts);
Dict merged_appearance(const Document& doc, ObjRef widget, const Dict& entries);
std::expected<void, FormError> ask_viewers_to_redraw(Document& doc);
bool need_appearances(const Document& doc);
// A copy of the document in which every text, combo and list widget without a normal
// appearance has one drawn from its field's value, its /MK colours and its border;
// nothing when no widget lacked one. Reads the document only.
std::optional<Document> with_missing_widget_appearances(const Document& doc);

// The same copy as `with_missing_widget_appearances`, reusing the last one's appearances
// where `cache` shows they still hold.
std::optional<Document> with_missing_widget_appearances(const Document& doc,
                                                        WidgetAppearanceCache& cache);
bool declares_pdfa(const Document& doc);
// A field name and the first character its widgets could not draw.
using UndrawnField = std::pair<std::string, char32_t>;
// The fields whose widgets carry the undrawn mark, in field order.
std::vector<UndrawnField> undrawn_fields(const Document& doc);

}  // namespace folium_forms
