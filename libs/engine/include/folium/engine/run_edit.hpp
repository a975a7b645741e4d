#pragma once
// Carrying one edit out on an object store, how much of the document it can change, and
// which edits run field scripts.

#include <expected>
#include <string>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/faults.hpp"
#include "folium/engine/run_edit_ctx.hpp"
#include "folium/engine/scope.hpp"

namespace folium_engine {

// Runs `edit` on `store` through the feature operations; the store may be half changed
// when an error comes back (the caller works on a copy).
std::expected<void, EditError> run_edit(Store& store, const Edit& edit, EditCtx& ctx,
                                        const Faults& faults);

// Everything the session knows of the edit, from its type's traits; a batch's are made
// from its inner edits' (one scope when they all share it, else a full refresh; scripts
// when any inner edit runs them).
EditTraits traits_of(const Edit& edit);

// What a refresh after `edit` recomputes.
Scope scope_of(const Edit& edit);

// Whether the edit runs field scripts (setting values, changing a field script, running a
// script), also inside a batch.
bool uses_scripts(const Edit& edit);

// The full names of the fields whose values the edit sets, in order, and whether it
// resets the form.
void collect(const Edit& edit, std::vector<std::string>& names, bool& all);

// The sentence noted on the store when a page import renamed form fields.
std::string renamed_fields_note(const std::vector<std::pair<std::string, std::string>>& renamed);

}  // namespace folium_engine
