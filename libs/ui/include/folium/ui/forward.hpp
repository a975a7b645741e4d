#pragma once
// The screens' records that headers name by reference only, declared once, so that a header
// that passes the application, a document's view, a dialog's outcome or the registries a
// family adds its commands and settings to along need not include what defines them.

#include "loom/ui/gui/forward.hpp"

namespace folium_ui {
class FoliumApp;
class CommandRegistry;
namespace settings {
class Registry;
struct Key;
}  // namespace settings
namespace canvas {
struct DocView;
struct RouteInput;
struct PageTurn;
}  // namespace canvas
namespace dialogs {
struct DialogOutcome;
class DialogBindings;
}  // namespace dialogs
}  // namespace folium_ui
