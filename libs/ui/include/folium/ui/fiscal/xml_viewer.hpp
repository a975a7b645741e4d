#pragma once
// The fiscal XML viewer screen: a toolbar with the file's identity and buttons, tabs for
// the fiscal summary, the element tree and the indented code, and an empty state. It is
// drawn inside the application's viewer window (a Dear ImGui window pinned over the
// central area) and reports what the user asked for as an action code. Its texts are fixed Brazilian Portuguese, as are those of
// the printable documents; the state and the generators live in the fiscal library.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "folium/fiscal/danfe_pdf.hpp"
#include "folium/fiscal/invoice.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui {

namespace danfe_pdf = folium_fiscal::danfe_pdf;

namespace xml_viewer {

using folium_fiscal::xml_viewer::find_child_text;
using folium_fiscal::xml_viewer::NfeData;
using folium_fiscal::xml_viewer::NfeItem;
using folium_fiscal::xml_viewer::TreeCache;
using folium_fiscal::xml_viewer::XmlViewerState;

// What the user asked of the application this frame.
inline constexpr std::uint8_t kNoAction = 0;
inline constexpr std::uint8_t kOpenAnother = 1;      // offer the fiscal XML file dialog
inline constexpr std::uint8_t kShowPrintLayout = 2;  // close the viewer onto the PDF tab

// The texts the registry finds the viewer's controls by.
inline constexpr std::string_view kWindowTitle = "Visualizador de XML — Quire";
inline constexpr std::string_view kOpenAnotherLabel = "Abrir outro XML…";
inline constexpr std::string_view kPrintLayoutLabel = "📄 Ver Layout de Impressão (DANFE / PDF)";
inline constexpr std::string_view kCopyContentLabel = "Copiar Conteúdo";
inline constexpr std::string_view kCopyKeyLabel = "Copiar Chave";
inline constexpr std::string_view kOpenFileLabel = "Abrir Arquivo XML";
inline constexpr std::string_view kSummaryTab = "Resumo Fiscal (DANFE)";
inline constexpr std::string_view kTreeTab = "Árvore Hierárquica XML";
inline constexpr std::string_view kCodeTab = "Código XML Formatado";
inline constexpr std::string_view kBadge = "NF-e / Documento Fiscal";
// The code view's text in the registry (its value is the text shown).
inline constexpr std::string_view kCodeText = "XML";

// What the screen needs besides the state: the parsed tree kept for the loaded content,
// and the window shell's copy-text command.
struct ViewerHooks {
  TreeCache* tree = nullptr;
  std::function<void(const std::string&)> copy_text;
};

// Draws the whole viewer for one frame into the current Dear ImGui window; may switch
// `state.view` (its tabs) and copy text. Its buttons and tabs are recorded in the widget
// registry under their texts, on a layer that also keeps clicks on the window from
// reaching what lies under it.
std::uint8_t show_xml_viewer(XmlViewerState& state, loom_ui::gui::Context& ctx,
                             const ViewerHooks& hooks);

// One total of the summary: the label above the value.
void render_metric(loom_ui::gui::Context& ctx, std::string_view label, std::string_view value,
                   bool emphasized);

// One element of the tree and, when its header is open, its attributes and children.
void render_xml_node(const pugi::xml_node& element, loom_ui::gui::Context& ctx,
                     std::uint32_t depth);

}  // namespace xml_viewer

}  // namespace folium_ui
