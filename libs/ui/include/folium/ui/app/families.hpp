#pragma once
// The families the composition root holds, by their object: the root's own sources and the
// tests reach a family through these, while a family itself only sees the services it was
// built from.

#include "folium/ui/app/forward.hpp"

namespace folium_ui {

class DocumentFiles;
namespace chrome {
class Chrome;
}  // namespace chrome
namespace canvas {
struct PageTools;
class DocumentArea;
}  // namespace canvas

sign_ui::SignFamily& signing_of(FoliumApp& app);
const sign_ui::SignFamily& signing_of(const FoliumApp& app);
TextEditing& text_editing_of(FoliumApp& app);
const TextEditing& text_editing_of(const FoliumApp& app);
ActionWizard& action_wizard_of(FoliumApp& app);
const ActionWizard& action_wizard_of(const FoliumApp& app);
fill_sign::FillSign& fill_sign_of(FoliumApp& app);
const fill_sign::FillSign& fill_sign_of(const FoliumApp& app);
ExportFamily& export_of(FoliumApp& app);
docking::Dock& dock_of(FoliumApp& app);
const docking::Dock& dock_of(const FoliumApp& app);
ScriptConsole& script_console_of(FoliumApp& app);
const ScriptConsole& script_console_of(const FoliumApp& app);
Opener& opener_of(FoliumApp& app);
const Opener& opener_of(const FoliumApp& app);
FileDialogs& file_dialogs_of(FoliumApp& app);
const FileDialogs& file_dialogs_of(const FoliumApp& app);
CombineWorkspace& combine_of(FoliumApp& app);
const CombineWorkspace& combine_of(const FoliumApp& app);
Revealer& revealer_of(FoliumApp& app);
FiscalViewer& fiscal_of(FoliumApp& app);
const FiscalViewer& fiscal_of(const FoliumApp& app);
PinnedFolders& pinned_of(FoliumApp& app);
const PinnedFolders& pinned_of(const FoliumApp& app);
// The signing state the signing and Fill & Sign families share (app/signing.hpp).
Signing& signing_state_of(FoliumApp& app);
const Signing& signing_state_of(const FoliumApp& app);
chrome::Chrome& chrome_of(FoliumApp& app);
const chrome::Chrome& chrome_of(const FoliumApp& app);
Redaction& redaction_of(FoliumApp& app);
HomeScreen& home_of(FoliumApp& app);
const HomeScreen& home_of(const FoliumApp& app);
CommentProps& comment_props_of(FoliumApp& app);
CommentSummary& comment_summary_of(FoliumApp& app);
CustomStamps& custom_stamps_of(FoliumApp& app);
const CustomStamps& custom_stamps_of(const FoliumApp& app);
TextRecognition& text_recognition_of(FoliumApp& app);
CameraCapture& camera_capture_of(FoliumApp& app);
const TextRecognition& text_recognition_of(const FoliumApp& app);
Standards& standards_of(FoliumApp& app);
Accessibility& accessibility_of(FoliumApp& app);
OptimizeRuns& optimize_runs_of(FoliumApp& app);
PrintFamily& printing_of(FoliumApp& app);
Measuring& measuring_of(FoliumApp& app);
DocumentFiles& document_files_of(FoliumApp& app);
const DocumentFiles& document_files_of(const FoliumApp& app);
ClosingFlow& closing_of(FoliumApp& app);
const ClosingFlow& closing_of(const FoliumApp& app);
ContentTools& content_tools_of(FoliumApp& app);
// The comment tools' author and styles, and what they keep for each tab.
comments::CommentPrefs& comment_prefs_of(FoliumApp& app);
const comments::CommentPrefs& comment_prefs_of(const FoliumApp& app);
services::PerTab<comments::CommentView>& comment_tools_of(FoliumApp& app);
// The tools the pointer works with on the pages (canvas/tools.hpp), the document area's.
canvas::PageTools& tools_of(FoliumApp& app);
const canvas::PageTools& tools_of(const FoliumApp& app);
// The inspector's rename state, view hooks and page state (panels/panels.hpp).
panels::InspectorState& inspector_of(FoliumApp& app);
// The document area (canvas/document_area.hpp): the pages, their tools and input.
canvas::DocumentArea& document_area_of(FoliumApp& app);
const canvas::DocumentArea& document_area_of(const FoliumApp& app);
// The update check (updates/updates.hpp): its fetch function, its state and whether its
// dialog is open.
updates::UpdateFields& update_check_of(FoliumApp& app);
const updates::UpdateFields& update_check_of(const FoliumApp& app);

}  // namespace folium_ui
