#pragma once
// Opening and creating documents as the application does it: from a path or from bytes
// into a new tab, made in memory, from the clipboard or from image files, with the image
// files waiting for the create-from-images dialog (documents/opening.cpp). The application
// owns one.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/ui/dialogs/create_images.hpp"
#include "folium/ui/i18n/text.hpp"

namespace folium_ui {

class FoliumApp;
class StartOpens;

class Opener {
 public:
  explicit Opener(FoliumApp& app);
  ~Opener();
  Opener(const Opener&) = delete;
  Opener& operator=(const Opener&) = delete;

  // Opens a file from disk; failures become the notification. A file a tab already shows
  // (by its path, or the same file under another name) activates that tab instead.
  void open_path(const std::string& path);
  // The same with the file read and opened on a job when `open_on_jobs` is set: the window
  // goes on drawing, showing the file as opening, and its tab comes in the frame after the
  // open ends. Without it the file opens at once, as `open_path` opens it.
  void open_path_later(const std::string& path);
  bool open_on_jobs = false;
  // What opens an XML file asked for, in the viewer of its kind (the composition root
  // installs it); without it such a file is left unopened.
  std::function<void(const std::string& path)> open_xml;
  // The page reads and the summary's parts that such an open leaves for later wait until
  // the document's first page is on the screen (`release_later_reads`), for at most a
  // couple of seconds, instead of sharing the processors with that page.
  bool hold_later_reads = false;
  // Lets the held reads of every document whose view shows one of its pages' images (or why
  // one could not be drawn) begin; once a frame, after the views are drawn.
  void release_later_reads();
  // The names of the files being opened that way, in the order they were asked for.
  std::vector<std::string> opening() const;
  bool any_opening() const { return !later_.empty(); }
  // Takes in the opens that have ended, once a frame; never waits for one. The command
  // line's options held for the files of the start are applied once none is left.
  void take_opened();
  std::vector<std::pair<std::string, std::string>> options_after_open;
  // The files of the start, begun before the application existed: from `take_start` to
  // `end_start`, an open of one of their paths on jobs takes over what was begun (when the
  // session's settings are still those it was begun with) instead of beginning again;
  // `end_start` drops what no open took.
  void take_start(std::shared_ptr<StartOpens> start);
  void end_start();
  // The tab showing the file at `path`, if any.
  std::optional<std::size_t> tab_of_file(const std::string& path) const;
  // Opens bytes already read: PDF (or anything unrecognised) as it is, images and text
  // converted.
  std::expected<void, std::string> open_bytes_with_focus(std::string name,
                                                         std::optional<std::string> path,
                                                         std::vector<std::uint8_t> bytes,
                                                         bool focus);
  // The same for bytes already in a buffer (a file read into mapped storage).
  std::expected<void, std::string> open_buffer_with_focus(std::string name,
                                                          std::optional<std::string> path,
                                                          folium_cos::bytes::Buffer bytes,
                                                          bool focus);
  // Opens PDF bytes into a new tab; a password request sets the prompt and succeeds.
  std::expected<void, std::string> try_open(std::string name, std::optional<std::string> path,
                                            folium_cos::bytes::Buffer bytes,
                                            std::optional<std::string> password, bool focus);
  // What `try_open` does once the session has opened the bytes (or failed to).
  std::expected<void, std::string> show_opened(
      std::string name, std::optional<std::string> path, folium_cos::bytes::Buffer bytes,
      bool focus, std::expected<folium_engine::DocId, folium_render::OpenError> opened);
  // Switches to the tab showing this path, else opens it.
  void open_recent(const std::string& path);
  // Opens converted or made bytes as a new, focused, unsaved tab without a path.
  std::expected<void, std::string> open_created_bytes(
      std::string name, std::expected<folium_cos::bytes::Buffer, std::string> bytes);
  // Opens a document made in memory and shows `message` (translated).
  void open_created(std::string name, folium_cos::bytes::Buffer bytes, i18n::Text message);

  // A blank US Letter page in a new tab "Untitled.pdf".
  void create_blank();
  // The clipboard's image, else its text, in a new tab "Clipboard.pdf".
  void create_from_clipboard();
  std::optional<std::string> create_from_clip(create_ui::ClipContent content);
  // Asks for image files; the chosen ones wait in the create-from-images dialog.
  void create_from_images_dialog();
  void begin_image_import(std::vector<create_ui::ImageFile> files);
  std::optional<i18n::Text> begin_image_import_paths(const std::vector<std::string>& paths);
  void create_from_images_with_resolution(std::vector<create_ui::ImageFile> files,
                                          std::optional<double> dpi);

  // The clipboard's picture as RGBA, where the window shell can read one.
  std::function<std::optional<create_ui::ClipContent::Image>()> paste_image;

 private:
  FoliumApp& app;
  // One open running on a job (documents/opening.cpp).
  struct Later;
  friend class StartOpens;
  std::vector<std::unique_ptr<Later>> later_;
  // Held while the application lives: its threads may still be ending an open no one took.
  std::shared_ptr<StartOpens> start_;
  bool taking_start_ = false;
};

}  // namespace folium_ui
