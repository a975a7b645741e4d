#pragma once
// The screens' records that headers name by reference only, declared once, so that a header
// that passes the application, a document's view, a dialog's outcome, the registries a
// family adds its commands and settings to, the narrow services, the session or an edit
// along need not include what defines them.

#include "loom/ui/gui/forward.hpp"

namespace folium_engine {
class Session;
struct Document;
struct Edit;
}  // namespace folium_engine

namespace folium_ui {
class FoliumApp;
class CommandRegistry;
namespace services {
struct Services;
class Documents;
class Dialogs;
class Workspace;
}  // namespace services
namespace panels {
struct Column;
}  // namespace panels
namespace theme {
struct Tokens;
}  // namespace theme
namespace files {
struct ReadFailure;
}  // namespace files
namespace documents {
class Store;
}  // namespace documents
// The families' per-tab records, which the page routing and the application pass along.
namespace comments {
struct CommentPrefs;
struct CommentView;
}  // namespace comments
namespace edit_text_ui {
struct EditView;
}  // namespace edit_text_ui
namespace measure_ui {
struct MeasureView;
}  // namespace measure_ui
namespace fill_sign {
struct FillSignView;
}  // namespace fill_sign
namespace content_ui {
struct ContentView;
}  // namespace content_ui
namespace forms_ui {
struct FormView;
}  // namespace forms_ui
namespace prepare {
struct PrepareView;
}  // namespace prepare
namespace settings {
class Registry;
struct Key;
}  // namespace settings
namespace canvas {
struct DocView;
struct RouteInput;
struct PageTurn;
struct ViewDefaults;
struct PageCx;
}  // namespace canvas
namespace dialogs {
struct DialogOutcome;
class DialogBindings;
class DraftStore;
}  // namespace dialogs
}  // namespace folium_ui
