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
#include "folium/engine/js_output.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/documents/open_failure.hpp"
#include "folium/ui/shared/image_import.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/i18n/text.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/forward.hpp"

namespace folium_render::reading {
struct ReadingColors;
}  // namespace folium_render::reading

namespace folium_ui {
namespace canvas {
struct ViewDefaults;
}  // namespace canvas
namespace dialogs {
class DraftStore;
}  // namespace dialogs
class StartOpens;
class Waker;
struct RecentFile;

// What is said where copied pages cannot go yet (no document open, or a new PDF asked of
// the system clipboard): where they are and how they are pasted.
inline constexpr const char* kPagesWaiting = i18n::en(
    "The copied pages are on the page clipboard: open a document and paste them there with "
    "Ctrl+V");

// What the opener asks of the application it opens documents into, beyond the narrow
// services: the session it opens them in, the tabs, the recent files, the password prompt,
// the inspector's page and the workspace a focused document arrives in, and the seams tests
// put in place of the file kinds. The composition root implements it over its own state.
class OpenerHost {
 public:
  virtual ~OpenerHost() = default;
  virtual folium_engine::Session& session() = 0;
  // The tabs, in order: how many, the view of one, the one in front and a new one at the
  // end showing `view` (its view given back).
  virtual std::size_t tab_count() const = 0;
  virtual canvas::DocView& view_at(std::size_t tab) = 0;
  virtual std::optional<std::size_t> active_tab() const = 0;
  virtual void set_active_tab(std::optional<std::size_t> tab) = 0;
  virtual canvas::DocView& add_tab(canvas::DocView view) = 0;
  // How a new view starts, and the reading colours every document is shown in.
  virtual const canvas::ViewDefaults& view_defaults() const = 0;
  virtual const std::optional<folium_render::reading::ReadingColors>& reading_colors() const = 0;
  // A document was asked for: the home page gives way to what comes.
  virtual void document_requested() = 0;
  // What a job wakes the window with, as it is now.
  virtual std::shared_ptr<Waker> waker() = 0;
  // The file's change stamp as the new tab of `id` read it.
  virtual void remember_stamp(folium_engine::DocId id, const file_watch::Stamp& stamp) = 0;
  virtual std::vector<RecentFile>& recent() = 0;
  // The open password prompt; none takes it away.
  virtual void set_password_prompt(std::optional<PasswordPrompt> prompt) = 0;
  // The mode a document opened now is shown in (the forced one, else the default).
  virtual Mode mode_for_opened() const = 0;
  // The inspector's page.
  virtual std::optional<RightPanel> right_panel() const = 0;
  virtual void set_right_panel(RightPanel panel) = 0;
  // The workspace a focused new tab arrives in: the organize grid while that tool shows,
  // and the forced or default mode.
  virtual void focus_opened(canvas::DocView& view) = 0;
  // The scripts a document ran as it opened, handed to the script console.
  virtual void run_document_scripts(folium_engine::DocId id,
                                    folium_engine::js::JsOutput output) = 0;
  // A command-line option held until the start's files were open.
  virtual std::expected<void, std::string> set_option(const std::string& name,
                                                      const std::string& value) = 0;
  // The clipboard's text; none where the window shell can't read it.
  virtual std::optional<std::string> paste_text() = 0;
  // The seams tests set: whether one decides the kinds of files (or converts them), the
  // kind one gives, the conversion one makes, whether one took an XML file, and the initial
  // view one gives; none where no seam is set.
  virtual bool kind_seams() const = 0;
  virtual std::optional<SourceKind> source_kind_seam(const std::string& name,
                                                   const folium_cos::bytes::Buffer& bytes) = 0;
  virtual std::optional<std::expected<folium_cos::bytes::Buffer, OpenFailure>> convert_seam(
      const std::string& name, const folium_cos::bytes::Buffer& bytes) = 0;
  virtual bool open_xml_seam(const std::string& path) = 0;
  virtual std::optional<InitialView> initial_view_seam(const folium_engine::Document& doc) = 0;
};

// Whether the command `id` waits in the queue for the form layout `doc` owes
// (documents/form_layout.cpp): a save, whose file would hold the pages laid out before the
// edit over the edit's data, and a clear of the form, whose fields would be those rows'.
bool waits_for_layout(const folium_engine::Document& doc, std::string_view id);

class Opener : services::Uses<services::Notices, services::Jobs, services::Dialogs> {
 public:
  // The image files chosen for a new document wait in the drafts' slot of their dialog.
  Opener(services::Services& services, OpenerHost& host, dialogs::DraftStore& drafts);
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
  // A dynamic form opened on a job shows its placeholder pages at once and is laid out by a
  // job of its own (documents/form_layout.cpp), whose document then takes the placeholder's
  // place; the band shows the job's progress with Cancel. An edit that leaves the form's
  // layout owed (a row added or removed) is laid out by the same job over a copy of the
  // document, whose pages then take the place of those shown. The progress of the layout of
  // `id`, none when none runs; a stop for every layout of `id`; whether one runs.
  std::optional<std::string> laying_out(folium_engine::DocId id) const;
  void cancel_layout(folium_engine::DocId id);
  bool any_laying_out() const { return !layouts_.empty() || !relayouts_.empty(); }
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
  std::expected<void, OpenFailure> open_bytes_with_focus(std::string name,
                                                         std::optional<std::string> path,
                                                         std::vector<std::uint8_t> bytes,
                                                         bool focus);
  // The same for bytes already in a buffer (a file read into mapped storage).
  std::expected<void, OpenFailure> open_buffer_with_focus(std::string name,
                                                          std::optional<std::string> path,
                                                          folium_cos::bytes::Buffer bytes,
                                                          bool focus);
  // Opens PDF bytes here, on the window's thread, for a tab. While the window opens its files
  // on jobs, bytes opened here (an attachment, a file made from others, a report, a copy)
  // open as those files do: their page reads and the summary's later parts are left to
  // threads of their own, held for the first page on the screen as theirs are, and the frame
  // loop takes them in, so that neither the open nor a look-up of the document waits for
  // them. Otherwise as `Session::open` opens. With `layout_later` a dynamic form opens as its
  // placeholder pages, its layout left to a job (`start_layout`).
  std::expected<folium_engine::DocId, folium_render::OpenError> open_here(
      std::string name, std::optional<std::string> path, folium_cos::bytes::Buffer bytes,
      std::optional<std::string> password, bool layout_later = false);
  // Opens PDF bytes into a new tab; a password request sets the prompt and succeeds.
  std::expected<void, OpenFailure> try_open(std::string name, std::optional<std::string> path,
                                            folium_cos::bytes::Buffer bytes,
                                            std::optional<std::string> password, bool focus);
  // What `try_open` does once the session has opened the bytes (or failed to).
  std::expected<void, OpenFailure> show_opened(
      std::string name, std::optional<std::string> path, folium_cos::bytes::Buffer bytes,
      bool focus, std::expected<folium_engine::DocId, folium_render::OpenError> opened);
  // Switches to the tab showing this path, else opens it.
  void open_recent(const std::string& path);
  // Opens converted or made bytes as a new, focused, unsaved tab without a path.
  std::expected<void, OpenFailure> open_created_bytes(
      std::string name, std::expected<folium_cos::bytes::Buffer, OpenFailure> bytes);
  // Opens a document made in memory and shows `message` (translated).
  void open_created(std::string name, folium_cos::bytes::Buffer bytes, i18n::Text message);

  // A blank page (A4, or US Letter where the interface language uses it) in a new tab
  // "Untitled.pdf".
  void create_blank();
  // The clipboard's image, else its text, in a new tab "Clipboard.pdf".
  void create_from_clipboard();
  std::optional<OpenFailure> create_from_clip(create_ui::ClipContent content);
  // Asks for image files; the chosen ones wait in the create-from-images dialog.
  void create_from_images_dialog();
  void begin_image_import(std::vector<create_ui::ImageFile> files);
  std::optional<i18n::Text> begin_image_import_paths(const std::vector<std::string>& paths);
  void create_from_images_with_resolution(std::vector<create_ui::ImageFile> files,
                                          std::optional<double> dpi);
  // Asks for the output folder, then writes "{stem}.pdf" (or "{stem} ({i}).pdf" where that
  // is taken) for every picked image or text file; PDFs and failures are left out and named.
  void convert_to_folder(std::vector<std::string> paths);
  // Makes one PDF of the picked files in order, a bookmark per file ("Combined.pdf"),
  // opened in a new tab in the page grid; files that cannot be made PDFs are left out and
  // named. A file that cannot be read stops it with nothing made.
  void create_pdf_from_files(const std::vector<std::string>& paths);

  // The clipboard's picture as RGBA, where the window shell can read one.
  std::function<std::optional<create_ui::ClipContent::Image>()> paste_image;
  // Whether the window's own page clipboard holds copied pages: a clipboard without a
  // picture or text then says where they are and how they are pasted.
  std::function<bool()> pages_copied;

 private:
  OpenerHost& host_;
  dialogs::DraftStore& drafts_;
  // One open running on a job (documents/opening.cpp).
  struct Later;
  friend class StartOpens;
  std::vector<std::unique_ptr<Later>> later_;
  // One form's layout running on a job.
  struct Layout;
  std::vector<std::unique_ptr<Layout>> layouts_;
  void start_layout(folium_engine::DocId id, const std::string& name,
                    const std::optional<std::string>& path, const folium_cos::bytes::Buffer& bytes);
  // Takes in the layouts that have ended, once a frame, with the opens, and starts those the
  // documents' edits left owed.
  void take_layouts();
  struct Relayout;
  std::vector<std::unique_ptr<Relayout>> relayouts_;
  void start_relayouts();
  void take_relayouts();
  // Held while the application lives: its threads may still be ending an open no one took.
  std::shared_ptr<StartOpens> start_;
  bool taking_start_ = false;
};

}  // namespace folium_ui
