#pragma once
// The fiscal XML viewer as the application keeps it: the loaded file, its parsed tree and
// whether the viewer is open, with the operations that read an .xml file into it and open
// its DANFE or report (fiscal/xml_opening.cpp). The application owns one.

#include <string>
#include <string_view>

#include "folium/ui/app/services.hpp"
#include "folium/ui/fiscal/xml_viewer.hpp"

namespace folium_ui {

class FiscalViewer : services::Uses<services::Documents, services::Notices, services::Dialogs> {
 public:
  explicit FiscalViewer(services::Services& services)
      : Uses(services) {}
  FiscalViewer(const FiscalViewer&) = delete;
  FiscalViewer& operator=(const FiscalViewer&) = delete;

  // Reads an .xml file: PDF data under that name opens as a PDF with a notice; XML text
  // (UTF-8, else ISO-8859-1) goes to `open_content`.
  void open_path(const std::string& path);
  // Loads the text into the viewer and opens its DANFE or report as a new tab without a
  // path; true when the tab opened.
  bool open_content(const std::string& name, std::string_view text);
  // The viewer's own file chooser (XML, then every file), through the dialog broker.
  void open_dialog();

  xml_viewer::XmlViewerState state;
  // The parsed tree of the viewer's content, kept until the next load.
  xml_viewer::TreeCache tree;
  bool viewer_open = false;
};

}  // namespace folium_ui
