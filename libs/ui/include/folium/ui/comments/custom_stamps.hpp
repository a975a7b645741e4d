#pragma once
// Stamps as the application keeps them: the user's own stamps, the Create Custom Stamp
// draft and its note, with the operations that arm a stamp as the page tool and make a new
// one from a file (comments/stamps_ui.cpp). The application owns one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/ui/comments/stamps_ui.hpp"

namespace folium_ui {

class FoliumApp;

class CustomStamps {
 public:
  explicit CustomStamps(FoliumApp& app) : app(app) {}
  CustomStamps(const CustomStamps&) = delete;
  CustomStamps& operator=(const CustomStamps&) = delete;

  // Arms a standard stamp, or the custom stamp at `index`, as the page tool.
  void arm(folium_annot::StampKind kind);
  void arm_custom(std::size_t index);
  // Asks for a PDF or image file to make a stamp from.
  void pick_file();
  // Checks the file's size and the room left, fills the draft and opens the dialog.
  void start_custom(std::string file, std::vector<std::uint8_t> bytes);
  // OK in the Create Custom Stamp dialog: the draft becomes the last stamp, armed.
  void create_custom();

  stamps_ui::StampDraft draft;
  std::string note;
  // The user's own stamps, in palette order (an index is a stamp's only name).
  std::vector<stamps_ui::CustomStamp> custom;

 private:
  FoliumApp& app;
};

}  // namespace folium_ui
