#pragma once
// The names the application's headers use without their definitions: the session's and
// the renderer's types, the families' records and the family classes FoliumApp owns.

#include <cstdint>
#include <map>

#include "folium/ui/forward.hpp"

namespace folium_engine {
class EditError;
namespace jobs {
class Jobs;
template <class T>
class Result;
}  // namespace jobs
}  // namespace folium_engine

namespace folium_render {
namespace inspect {
struct RemoteDestination;
}  // namespace inspect
namespace raster {
struct RenderRequest;
struct RenderedPage;
}  // namespace raster
namespace reading {
struct ReadingColors;
}  // namespace reading
}  // namespace folium_render

namespace loom_ui::gui {
struct Color;
}  // namespace loom_ui::gui

namespace folium_ui {

using RemoteDestination = folium_render::inspect::RemoteDestination;
enum class LinkSource : std::uint8_t;
enum class SourceKind : std::uint8_t;
struct DroppedFile;
struct InitialView;
struct PasswordPrompt;
struct QueuedCommand;
struct RecentFile;

namespace closing {
enum class CloseChoice : std::uint8_t;
struct OutFile;
struct PendingClose;
struct UnlockPrompt;
}  // namespace closing
namespace page_selection_ui {
struct PageSelectionInput;
}  // namespace page_selection_ui
namespace fill_sign {
class FillSign;
}  // namespace fill_sign
namespace control {
struct Control;
struct Shot;
}  // namespace control
namespace dialogs {
struct HostState;
struct SplitPlan;
}  // namespace dialogs
namespace docking {
class Dock;
enum class Panel : std::uint8_t;
struct Workspace;
}  // namespace docking
namespace file_watch {
struct FileWatch;
struct Stamp;
struct Watched;
using Known = std::map<std::uint64_t, Stamp>;
}  // namespace file_watch
namespace last_session {
struct LastSession;
}  // namespace last_session
namespace panels {
struct InspectorState;
}  // namespace panels
namespace pickers {
struct Pickers;
}  // namespace pickers
namespace recovery {
struct RecoveryMeta;
}  // namespace recovery
namespace theme {
using loom_ui::gui::Color;
}  // namespace theme
namespace updates {
struct UpdateFields;
}  // namespace updates
namespace wheel {
struct State;
}  // namespace wheel

class ActionWizard;
class ClosingFlow;
class CombineWorkspace;
class CommentCommands;
class ContentTools;
class CommentSummary;
class CommentProps;
class CustomStamps;
class ExportFamily;
namespace services {
class TabRecords;
template <class T>
class PerTab;
}  // namespace services
namespace sign_ui {
class SignFamily;
}  // namespace sign_ui
class FieldDrafts;
class ScriptConsole;
class FiscalViewer;
class FileDialogs;
class HomeScreen;
class Measuring;
class Redaction;
class PageCommands;
class Opener;
class Passwords;
class PinnedFolders;
class PrintFamily;
class ViewCommands;
class RecoveryService;
class Revealer;
class TextRecognition;
class OptimizeRuns;
class CameraCapture;
class Standards;
class Accessibility;
class TextEditing;
class Forms;
class Comparing;
struct Signing;
struct Tab;

}  // namespace folium_ui
