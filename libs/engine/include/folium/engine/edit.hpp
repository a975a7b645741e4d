#pragma once
// The one value that describes a change of an open document. The user interface builds
// an `Edit` for every change and hands it to the session, which carries it out on a
// working copy of the document and keeps it on the undo stack under its `label`.
//
// An edit names everything by index, name or object number and holds no reference into
// a document. Copying an edit copies texts, lists and nested edits, and shares byte
// buffers (sources, pictures, fonts) by reference count. Page and annotation indices are
// 0-based.
//
// The edit types are declared by family (pages, comments, forms, content, document tools,
// security), each type with its traits; an `Edit` holds one family's variant, or a batch.

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "folium/engine/edit_comments.hpp"
#include "folium/engine/edit_content.hpp"
#include "folium/engine/edit_forms.hpp"
#include "folium/engine/edit_pages.hpp"
#include "folium/engine/edit_security.hpp"
#include "folium/engine/edit_tools.hpp"
#include "folium/engine/edit_traits.hpp"
#include "folium/engine/edit_values.hpp"
#include "folium/engine/label.hpp"

namespace folium_engine {

namespace edits {

// The families in the order the flat numbering of edit types follows.
using Families = std::tuple<PageEdit, CommentEdit, FormEdit, ContentEdit, ToolEdit, SecurityEdit>;

template <class T, class V>
struct position_in;
template <class T, class... U>
struct position_in<T, std::variant<U...>> {
  static constexpr bool found = (std::is_same_v<T, U> || ...);
  static constexpr std::size_t value = [] {
    std::size_t i = 0;
    bool seen = false;
    ((seen = seen || std::is_same_v<T, U>, i += seen ? 0 : 1), ...);
    return i;
  }();
};

// The position of the family holding T among `Families`, or their count when none does.
template <class T, std::size_t I = 0>
constexpr std::size_t family_number() {
  if constexpr (I == std::tuple_size_v<Families>)
    return I;
  else if constexpr (position_in<T, typename std::tuple_element_t<I, Families>::Value>::found)
    return I;
  else
    return family_number<T, I + 1>();
}

template <class T>
inline constexpr bool in_family = family_number<T>() < std::tuple_size_v<Families>;

template <class T>
using family_of = std::tuple_element_t<family_number<T>(), Families>;

// How many edit types the families before family I hold.
template <std::size_t I>
constexpr std::size_t types_before() {
  if constexpr (I == 0)
    return 0;
  else
    return types_before<I - 1>() +
           std::variant_size_v<typename std::tuple_element_t<I - 1, Families>::Value>;
}

}  // namespace edits

struct Edit {
  using RotatePages = edits::RotatePages;
  using DeletePages = edits::DeletePages;
  using MovePages = edits::MovePages;
  using InsertBlankPage = edits::InsertBlankPage;
  using DuplicatePages = edits::DuplicatePages;
  using ReplacePages = edits::ReplacePages;
  using BoxKind = edits::BoxKind;
  using BoxSetting = edits::BoxSetting;
  using SetPageBox = edits::SetPageBox;
  using SetInfo = edits::SetInfo;
  using ImportPages = edits::ImportPages;
  using AddBookmark = edits::AddBookmark;
  using RenameBookmark = edits::RenameBookmark;
  using DeleteBookmark = edits::DeleteBookmark;
  using MoveBookmark = edits::MoveBookmark;
  using SetBookmarkPage = edits::SetBookmarkPage;
  using BookmarksFromStructure = edits::BookmarksFromStructure;
  using NumberPages = edits::NumberPages;
  using SetInitialView = edits::SetInitialView;
  using AddMeasurement = edits::AddMeasurement;
  using SetMeasurementScale = edits::SetMeasurementScale;
  using AddAnnotation = edits::AddAnnotation;
  using AddStamp = edits::AddStamp;
  using DeleteAnnotation = edits::DeleteAnnotation;
  using SetContents = edits::SetContents;
  using Reply = edits::Reply;
  using SetReviewState = edits::SetReviewState;
  using EraseInk = edits::EraseInk;
  using AddTextReplacement = edits::AddTextReplacement;
  using SetMarked = edits::SetMarked;
  using SetLocked = edits::SetLocked;
  using MoveAnnotation = edits::MoveAnnotation;
  using ResizeAnnotation = edits::ResizeAnnotation;
  using SetAnnotationStyle = edits::SetAnnotationStyle;
  using SetAnnotationFill = edits::SetAnnotationFill;
  using SetAnnotationInfo = edits::SetAnnotationInfo;
  using AddLink = edits::AddLink;
  using SetLink = edits::SetLink;
  using DeleteLink = edits::DeleteLink;
  using RemoveAllLinks = edits::RemoveAllLinks;
  using FoundLink = edits::FoundLink;
  using CreateLinks = edits::CreateLinks;
  using SetFieldValue = edits::SetFieldValue;
  using ResetForm = edits::ResetForm;
  using AddField = edits::AddField;
  using SetFieldProps = edits::SetFieldProps;
  using SetFieldImage = edits::SetFieldImage;
  using DuplicateField = edits::DuplicateField;
  using DeleteField = edits::DeleteField;
  using SetTabOrder = edits::SetTabOrder;
  using MoveInTabOrder = edits::MoveInTabOrder;
  using SetDocumentScript = edits::SetDocumentScript;
  using SetFieldScript = edits::SetFieldScript;
  using RunScript = edits::RunScript;
  using RunFormScript = edits::RunFormScript;
  using ImportData = edits::ImportData;
  using RecognizeText = edits::RecognizeText;
  using ReplaceLine = edits::ReplaceLine;
  using EditImage = edits::EditImage;
  using MoveObjects = edits::MoveObjects;
  using RewriteBlock = edits::RewriteBlock;
  using LoadDocumentFont = edits::LoadDocumentFont;
  using SetHeaderFooter = edits::SetHeaderFooter;
  using SetWatermark = edits::SetWatermark;
  using SetBackground = edits::SetBackground;
  using RemoveMarks = edits::RemoveMarks;
  using AddText = edits::AddText;
  using AddImage = edits::AddImage;
  using UpdateContent = edits::UpdateContent;
  using DeleteContent = edits::DeleteContent;
  using ReplaceAddedImage = edits::ReplaceAddedImage;
  using SetAltText = edits::SetAltText;
  using SetTagProperty = edits::SetTagProperty;
  using MoveTag = edits::MoveTag;
  using MarkDecorative = edits::MarkDecorative;
  using ConvertPdfA = edits::ConvertPdfA;
  using ApplyRedactions = edits::ApplyRedactions;
  using ClearRedactionMarks = edits::ClearRedactionMarks;
  using RemoveHidden = edits::RemoveHidden;
  using Sanitize = edits::Sanitize;
  using Flatten = edits::Flatten;
  using FlattenFillSign = edits::FlattenFillSign;
  using Protect = edits::Protect;
  using RemoveSecurity = edits::RemoveSecurity;

  // Several edits applied and undone as one, labelled with the batch's name. Its traits
  // are those of its inner edits (see run_edit.hpp).
  struct Batch {
    static constexpr EditTraits traits{.scope = Scope::Full, .errors = ErrorFamily::Message};
    std::string name;
    std::vector<Edit> edits;
    friend bool operator==(const Batch&, const Batch&) = default;
  };

  using Value = std::variant<edits::PageEdit, edits::CommentEdit, edits::FormEdit,
                             edits::ContentEdit, edits::ToolEdit, edits::SecurityEdit, Batch>;
  Value value;

  // Any edit type converts: `Edit(Edit::DeletePages{{0}})`.
  template <class T>
  requires(edits::in_family<std::remove_cvref_t<T>> ||
           std::is_same_v<std::remove_cvref_t<T>, Batch>)
      Edit(T&& v)  // NOLINT(google-explicit-constructor)
      : value(holder<std::remove_cvref_t<T>>(), std::forward<T>(v)) {}

  // The edit type's position in the flat numbering (`variant_number`), for tables that
  // hold one entry per edit type.
  std::size_t index() const;

  template <class T>
  const T* get_if() const {
    if constexpr (std::is_same_v<T, Batch>) {
      return std::get_if<Batch>(&value);
    } else {
      const auto* family = std::get_if<edits::family_of<T>>(&value);
      return family ? std::get_if<T>(&family->value) : nullptr;
    }
  }
  template <class T>
  T* get_if() {
    return const_cast<T*>(std::as_const(*this).get_if<T>());
  }

  // Calls `f` with the edit type held (a batch included).
  template <class F>
  decltype(auto) visit(F&& f) const {
    return std::visit(
        [&](const auto& held) -> decltype(auto) {
          if constexpr (std::is_same_v<std::decay_t<decltype(held)>, Batch>)
            return f(held);
          else
            return std::visit(f, held.value);
        },
        value);
  }
  template <class F>
  decltype(auto) visit(F&& f) {
    return std::visit(
        [&](auto& held) -> decltype(auto) {
          if constexpr (std::is_same_v<std::decay_t<decltype(held)>, Batch>)
            return f(held);
          else
            return std::visit(f, held.value);
        },
        value);
  }

  // The text under which the change is shown in Undo and Redo.
  Label label() const;
  // Copying, moving, destroying and comparing are defined once in the library; each
  // family's variant has its own, compiled in its own file.
  Edit(const Edit&);
  Edit(Edit&&) noexcept;
  Edit& operator=(const Edit&);
  Edit& operator=(Edit&&) noexcept;
  ~Edit();

  // A whole copy; byte buffers are shared.
  Edit clone() const { return *this; }

  friend bool operator==(const Edit&, const Edit&);

 private:
  // Where an edit of type T is held: its family's variant, or the batch itself.
  template <class T>
  static constexpr auto holder() {
    if constexpr (std::is_same_v<T, Batch>)
      return std::in_place_type<Batch>;
    else
      return std::in_place_type<edits::family_of<T>>;
  }
};

// The number of edit types, a batch included.
inline constexpr std::size_t EDIT_VARIANTS =
    edits::types_before<std::tuple_size_v<edits::Families>>() + 1;

// The position of edit type T in the flat numbering: the families in their order, then the
// batch. Only tables indexed by edit type use it; nothing routes by it.
template <class T>
constexpr std::size_t variant_number() {
  if constexpr (std::is_same_v<T, Edit::Batch>) {
    return EDIT_VARIANTS - 1;
  } else {
    static_assert(edits::in_family<T>, "not an edit type");
    return edits::types_before<edits::family_number<T>()>() +
           edits::position_in<T, typename edits::family_of<T>::Value>::value;
  }
}

// A batch named by a literal: the list of interface texts reads the name from this call, so
// that every catalogue holds it and the undo label reads translated.
inline Edit batch_of(std::string_view name, std::vector<Edit> edits) {
  return Edit(Edit::Batch{std::string(name), std::move(edits)});
}

}  // namespace folium_engine
