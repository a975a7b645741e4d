#pragma once
// What the session must know of each kind of edit, said once beside the edit's type: how
// much of the document a refresh recomputes after it, which feature's error its failures
// are filed under, which permission a protected document must grant, whether it stamps the
// annotations it touches with a fresh identity, whether the form's scripts react to it,
// which marker scans its content refresh runs, which pages it names, and what it changes
// that those who show the document follow (the pages that look different, the comment
// list, a page's fonts). The session derives all of its routing from these values, and a
// reader of the document its upkeep, never from where a type stands among the edit's
// variants.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "folium/engine/scope.hpp"

namespace folium_engine {

// The feature whose error a failure of the edit becomes when its operation only gives a
// sentence (a fake, or an operation not built yet).
enum class ErrorFamily : std::uint8_t {
  Organize,
  Outline,
  Measure,
  Annot,
  Form,
  Accessibility,
  Failed,
  Editing,
  Redact,
  Data,
  Message,
  Preflight,
};

// The kind of change a protected document must allow for the edit.
enum class Need : std::uint8_t {
  Pages,     // assembling or modifying: pages, bookmarks, labels
  Comments,  // annotating
  Fill,      // filling in form fields (or annotating)
  Security,  // every permission: changing the security itself
  Modify,    // any other change of the document
};

// Which pages look different after the edit, beyond what its refresh recomputes.
enum class Redraw : std::uint8_t {
  Document,  // any page may have changed
  Page,      // only the page of the one item it changes (its `page`, or its `page_of`)
  Fields,    // the pages of the form fields whose widgets differ afterwards
};

// What the edit does to the list of comments, for a reader that follows one of them.
enum class CommentChange : std::uint8_t {
  None,
  Added,    // adds one comment, given by its type's `added_comment`
  Removed,  // removes the comment it names
};

struct EditTraits {
  Scope scope = Scope::Full;
  ErrorFamily errors = ErrorFamily::Editing;
  Need need = Need::Modify;
  bool stamps = false;   // annotations it touches get a fresh name and the edit's date
  bool scripts = false;  // field scripts run (values set, scripts changed or run)
  Rescan rescan = Rescan::Neither;
  Redraw redraw = Redraw::Document;
  CommentChange comments = CommentChange::None;
  bool loads_font = false;  // adds a font to the resources of its `page`
  // Removes content for privacy or conformance: the next save, whatever its name, writes the
  // file whole, so that nothing of the old revision stays behind in it.
  bool removes = false;
  friend bool operator==(const EditTraits&, const EditTraits&) = default;
};

// The scope of one edit of type T: its own answer when the type has one (a value that
// depends on the edit's contents), else its traits'.
template <class T>
Scope scope_of_type(const T& edit) {
  if constexpr (requires { T::scope(edit); })
    return T::scope(edit);
  else
    return T::traits.scope;
}

// The marker scans a content refresh after one edit of type T runs.
template <class T>
Rescan rescan_of_type(const T& edit) {
  if constexpr (requires { T::rescan(edit); })
    return T::rescan(edit);
  else
    return T::traits.rescan;
}

// Whether an edit of type T removes content for good: its own answer when the type has one
// (it depends on what the edit replaces), else its traits'.
template <class T>
bool removes_of_type(const T& edit) {
  if constexpr (requires { T::removes(edit); })
    return T::removes(edit);
  else
    return T::traits.removes;
}

// The pages of the document an edit of type T names (its page, its pages, the page of the
// annotation or measurement it adds): its type's own answer, else none. The session gives
// each of these pages an object of its own before the edit runs.
template <class T>
std::vector<std::size_t> named_pages_of_type(const T& edit) {
  if constexpr (requires { T::named_pages(edit); })
    return T::named_pages(edit);
  else
    return {};
}

// The page of the one item an edit of type T changes, for a type that redraws one page:
// its own answer when the type has one (the item names its page), else its `page`.
template <class T>
std::uint64_t page_of_type(const T& edit) {
  if constexpr (requires { T::page_of(edit); })
    return T::page_of(edit);
  else
    return edit.page;
}

// Everything the session knows of one edit of type T, its contents' answers included.
template <class T>
EditTraits traits_of(const T& edit) {
  EditTraits traits = T::traits;
  traits.scope = scope_of_type(edit);
  traits.rescan = rescan_of_type(edit);
  traits.removes = removes_of_type(edit);
  return traits;
}

}  // namespace folium_engine
