#pragma once
// The user's words for an error value: each kind of each error the screens show has one
// English template, the same words as the error's own `message()`, translated through the
// catalogue and filled with the kind's arguments. An error of the libraries' shared shape
// (folium/feature/kinds.hpp) is said by the one template below; the overloads are for the
// errors not yet in that shape, whose kinds that carry only a finished sentence are
// translated whole. In English every `describe` equals the error's `message()`.

#include <string>

#include "folium/cos/error.hpp"
#include "folium/create/create.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/engine/xfa_changes.hpp"
#include "folium/engine/xfa_notes.hpp"
#include "folium/engine/links.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/forms/forms.hpp"
#include "folium/organize/error.hpp"
#include "folium/organize/outline_error.hpp"
#include "folium/print/error.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/render/inspect/warning.hpp"
#include "folium/render/structure/error.hpp"
#include "folium/ui/i18n/text.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/xfdf/error.hpp"

namespace folium_ui::i18n {

/// An error of the shared shape: its kind's template through the catalogue, filled with its
/// arguments; a wrapped error is said through the catalogue too, a value taken from a
/// document is shown as it is.
template <folium_feature::Shaped E>
std::string describe(const E& error) {
  return folium_feature::say(error, &t);
}

/// A failed edit, undo, save or other session operation, with the feature library's error
/// it wraps described by that error's own kind.
std::string describe(const folium_engine::EditError& error);
/// A refused move of selected page objects, said as what to do next: the two selections
/// the editing library cannot move together are named, any other failure asks for a
/// smaller move of a new selection.
std::string describe_refused_move(const folium_engine::EditError& error);
/// Why an address a document asked to open is refused, as a part of a sentence.
std::string describe(const folium_engine::links::BlockedLink& error);
/// Why a link into another PDF cannot be followed.
std::string describe(const folium_engine::links::RemoteDocumentPathError& error);
/// A failure to read a document's structure, such as an attachment's bytes.
std::string describe(const folium_render::structure::StructError& error);
/// The same through `translate`, for an error of the shared shape that wraps one.
std::string describe(const folium_render::structure::StructError& error,
                     folium_feature::Translate translate);
/// What the reading of a document could not do, with the structure reader's error said by
/// its own kind.
std::string describe(const folium_render::inspect::DocWarning& warning);

/// What an XFA form's scripts changed, "1 field value, 2 added or removed rows", each count
/// with its language's plural form.
std::string describe(const folium_engine::xfa::Changes& changes);
/// A note of the XFA runner; the counts of what it left out in their plural forms.
std::string describe(const folium_engine::xfa::RunnerNote& note);
/// A line of script output: a note of the program's own in the user's language, a script's
/// or a document's words as they are.
std::string describe(const folium_engine::js::Line& line);

/// Anything `describe` says is an error the screens may tell.
template <class E>
concept Describable = requires(const E& error) {
  { describe(error) } -> std::convertible_to<std::string>;
};

template <class E>
Text Text::of(const E& error) {
  static_assert(Describable<E>, "an error is told through describe");
  return Text(std::string_view(), std::string(describe(error)));
}

}  // namespace folium_ui::i18n
