/*
 * Names each refusal by an enum value, pairs it with one English sentence in a compile-time table,
 * and builds `LayoutError` from the two. The docking functions that return `Result` carry that
 * type as their error, and `layout_error` turns the toolkit's own refusals into it.
 */
#pragma once
// Why the panel workspace refused a change: the toolkit's docking layout refused it (one
// kind for each of its refusals, in its order), or the workspace's own rules for the
// document view and the hidden panels did.

#include <cstdint>

#include "folium/feature/kinds.hpp"
#include "folium/ui/screen_error.hpp"

namespace folium_ui::docking {

// The numeric order matters, because the table below lists its rows in the same order; a kind
// added in the middle needs its row at the same place.
enum class LayoutErrorKind : std::uint8_t {
  LimitExceeded,
  DuplicatePanel,
  MissingSource,
  MissingDestination,
  TabOutOfBounds,
  InvalidGeometry,
  UnsupportedPlacement,
  NotAllowed,
  // From here on the kinds are the workspace's own rules. The sentence for this one also covers
  // the hidden panels having to be bounded, so it says more than a missing document view.
  NoDocumentView,
  DocumentViewFloats,
  DocumentViewShared,
  DocumentViewCollapsed,
  // The last two concern `Workspace::hidden`, the panels out of sight with their saved places, not
  // the layout being shown.
  HiddenIdentity,
  HiddenOverDocumentView,
};
// The 14 is the number of kinds and has to grow with the enum.
inline constexpr folium_feature::Templates<LayoutErrorKind, 14> kLayoutTemplates{{
    {LayoutErrorKind::LimitExceeded, "docking layout exceeds its size or depth limit"},
    {LayoutErrorKind::DuplicatePanel, "panel occurs in more than one docking location"},
    {LayoutErrorKind::MissingSource, "source panel is not present in the docking layout"},
    {LayoutErrorKind::MissingDestination, "docking destination is no longer present"},
    {LayoutErrorKind::TabOutOfBounds, "active docking tab is out of bounds"},
    {LayoutErrorKind::InvalidGeometry, "docking geometry is not finite and bounded"},
    {LayoutErrorKind::UnsupportedPlacement, "docking destination does not support this placement"},
    {LayoutErrorKind::NotAllowed, "this panel does not allow the requested docking operation"},
    {LayoutErrorKind::NoDocumentView,
     "The panel layout must contain its document view and bounded hidden panels"},
    {LayoutErrorKind::DocumentViewFloats, "The document view cannot float"},
    {LayoutErrorKind::DocumentViewShared, "The document view cannot share a tab group"},
    {LayoutErrorKind::DocumentViewCollapsed, "The document view cannot be collapsed"},
    {LayoutErrorKind::HiddenIdentity, "A hidden panel has an invalid or duplicate identity"},
    {LayoutErrorKind::HiddenOverDocumentView, "A hidden panel cannot restore over the document view"},
}};
// Stops the build when rows and kinds fall out of step: `NoDocumentView` has the value 8, so its
// row must be the ninth.
static_assert(folium_feature::in_kind_order(kLayoutTemplates));
using LayoutError = ScreenError<LayoutErrorKind, kLayoutTemplates>;

}  // namespace folium_ui::docking
