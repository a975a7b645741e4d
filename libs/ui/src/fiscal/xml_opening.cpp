// Opening fiscal XML files: PDF data misnamed .xml opens as a PDF; XML text is loaded
// into the viewer and its DANFE (or, for any other XML, the generic report) opens as a
// new tab without a path, so it never enters the recent list and is saved only by choice.

#include <string>

#include "folium/cos/utf8.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/fiscal/viewer.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

namespace {

// The name less a final ".xml" or ".XML" (only these two letter cases).
std::string xml_stem(std::string_view name) {
  if (name.size() > 3 && (name.ends_with(".xml") || name.ends_with(".XML"))) name.remove_suffix(4);
  return std::string(name);
}

// UTF-8 when the bytes are valid UTF-8, else ISO-8859-1: every byte its own code point.
std::string xml_text_of(const std::vector<std::uint8_t>& bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (folium_cos::utf8::valid_utf8(raw)) return std::string(raw);
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 4);
  for (const std::uint8_t b : bytes) folium_cos::utf8::append_utf8(text, b);
  return text;
}

}  // namespace

void FiscalViewer::open_path(const std::string& path) {
  const std::string name = files::display_name(path, "documento.xml");
  auto bytes = files::read_regular(path);
  if (!bytes) {
    notices_.notify("Couldn't read {name}: {e}", {{"name", name}, {"e", i18n::describe(bytes.error())}});
    return;
  }
  static constexpr std::string_view kPdfHeader = "%PDF-";
  if (bytes->size() > 4 && std::equal(kPdfHeader.begin(), kPdfHeader.end(), bytes->begin())) {
    if (!documents_.open_bytes(xml_stem(name) + ".pdf", std::move(*bytes), name)) return;
    notices_.notify(
        "O arquivo possui extensão .xml mas contém dados em formato PDF. Ele foi aberto no "
        "visualizador.");
    return;
  }
  (void)open_content(name, xml_text_of(*bytes));
}

bool FiscalViewer::open_content(const std::string& name, std::string_view text) {
  state.load(name, text);
  auto pdf = state.nfe ? danfe_pdf::generate_danfe_pdf(*state.nfe)
                           : danfe_pdf::generate_generic_xml_report(name, state.content);
  if (!pdf) {
    notices_.notify("Erro ao gerar visualização de impressão: {e}",
                    {{"e", i18n::describe(pdf.error())}});
    return false;
  }
  const std::string tab =
      xml_stem(name) + (state.is_fiscal ? " — DANFE.pdf" : " — Relatório.pdf");
  if (!documents_.open_bytes(tab, std::move(*pdf), name)) return false;
  // The file's data comes up first; the viewer's print-layout button or the tab strip's
  // toggle shows the PDF beneath it.
  viewer_open = true;
  return true;
}

void FiscalViewer::open_dialog() {
  // Asked through the broker like every other file dialog: the frame never waits on it,
  // and a second dialog is refused while one is open.
  pickers::DialogRequest request;
  request.filters = {{std::string(i18n::t("Documento XML (*.xml)")), {"xml"}},
                     {std::string(i18n::t("Todos os arquivos (*.*)")), {"*"}}};
  (void)dialogs_.ask_path(pickers::AskKind::OpenFile, request,
                          [this](std::string path) { open_path(path); });
}

}  // namespace folium_ui
