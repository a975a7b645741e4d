#pragma once
// The documents family: saving a document to its file or a new one and writing prepared
// files into a folder, the document commands declared beside their actions (opening, the
// recent files, creating, saving, closing, reverting, the properties and the data files),
// closing without losing work, the password prompts, crash recovery, the file watch, and
// the last session as the open tabs make it with the sessions kept for it. Built from the
// narrow services and the steps that change the session, the tabs and the files around
// them (its `Store`), which the composition root implements; the registrations made once
// for every application reach the application's one through `document_files_of`.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/render/inspect/dest_view.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/last_session_record.hpp"
#include "folium/ui/documents/open_failure.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/tab_notice.hpp"

namespace folium_ui {

namespace documents {

// What the family changes beyond what the narrow services let a family change: the
// document in the session (its flattened marks, the file it now is, its restrictions, its
// recovery), the tabs (closing, reverting and reading one again), what is kept of a
// document beside its tab (the change stamps of its file, its recovery copy) and the
// opening the family starts.
class Store {
 public:
  virtual ~Store() = default;
  // Flattens `id`'s Fill & Sign marks into its pages as one undo step, whichever tab
  // shows it.
  virtual std::expected<void, folium_engine::EditError> flatten_fill_sign(
      folium_engine::DocId id) = 0;
  // The bytes of `id` with its changes, as a save writes them.
  virtual std::expected<folium_cos::bytes::Buffer, folium_engine::EditError> save_bytes(
      folium_engine::DocId id) = 0;
  // `id` now is the file written at `path` with `bytes`: unmodified, read again from them.
  virtual std::expected<void, folium_engine::EditError> mark_saved(
      folium_engine::DocId id, folium_cos::bytes::Buffer bytes, const std::string& path) = 0;
  // The file at `path` was just written for `id`: its change is ours, not one from outside.
  virtual void wrote_file(folium_engine::DocId id, const std::string& path) = 0;
  // `id` was saved: its crash-recovery copy is no longer needed.
  virtual void forget_recovery(folium_engine::DocId id) = 0;

  // The Open dialog, whose files open in tabs of their own.
  virtual void open_dialog() {}
  // The path of the most recent file; none while the list is empty.
  virtual std::optional<std::string> most_recent() const { return std::nullopt; }
  // Opens `path` from the recent list, once the frame being drawn is done.
  virtual void open_recent(const std::string& path) { (void)path; }
  // Empties the recent list.
  virtual void clear_recent() {}
  // A new document: blank, from the clipboard's picture or text, or from images picked in
  // the dialog that asks for them.
  enum class Creation : std::uint8_t { Blank, Clipboard, Images };
  virtual void create(Creation how) { (void)how; }
  // Whether closing the tab showing `id` would lose work: changes not saved, or typing not
  // yet put in.
  virtual bool has_unsaved_work(folium_engine::DocId id) const {
    (void)id;
    return false;
  }
  // Closes the tab showing `id` and its document, with what is kept of it beside the tab;
  // the tab before it, or none, comes to the front when it was in front.
  virtual void close_tab(folium_engine::DocId id) { (void)id; }
  // `id` back to its last saved version, shown so.
  virtual std::expected<void, folium_engine::EditError> revert(folium_engine::DocId id) {
    (void)id;
    return {};
  }
  // `id` read again from `bytes` (its file, changed on disk), shown afresh, its scripts run.
  virtual std::expected<void, folium_render::OpenError> reload(folium_engine::DocId id,
                                                               folium_cos::bytes::Buffer bytes) {
    (void)id;
    (void)bytes;
    return {};
  }
  // The window closes: the recovery copies stop being kept.
  virtual void shut_down_recovery() {}
  // The tab showing `id` tells that its file changed on disk while it had unsaved work.
  virtual void mark_file_changed(folium_engine::DocId id) { (void)id; }
  // The open of a document asking for its password tried again with `password`: a tab
  // opens, the prompt comes back with its error (the answer was wrong), or why it can't
  // open.
  virtual std::expected<void, OpenFailure> open_with_password(
      std::string name, std::optional<std::string> path, folium_cos::bytes::Buffer bytes,
      std::optional<std::string> password, bool focus) {
    (void)name;
    (void)path;
    (void)bytes;
    (void)password;
    (void)focus;
    return {};
  }
  // What waited for a document that has just opened in the last tab: a place in it to
  // show, a recovery copy to put back; and a recovery copy offered again when its
  // document's password was not given.
  virtual void show_destination(const RemoteDestination& destination) { (void)destination; }
  virtual void finish_recovery(const recovery::RecoveryMeta& meta) { (void)meta; }
  virtual void offer_recovery_again(recovery::RecoveryMeta meta) { (void)meta; }
  // Runs the command `id` as the table runs it; false when it did not run.
  virtual bool execute(std::string_view id) {
    (void)id;
    return false;
  }
  // Lifts `id`'s restrictions with its permissions password.
  virtual std::expected<void, folium_engine::EditError> unlock(folium_engine::DocId id,
                                                               const std::string& password) {
    (void)id;
    (void)password;
    return {};
  }
  // The crash-recovery copies: a snapshot of each document changed since its last copy
  // (each then counts as copied), a copy brought back as a new tab in front, and the
  // document of that tab marked as the recovered file at `path` (none: never saved).
  virtual std::vector<folium_engine::RecoverySnapshot> autosave_snapshots() { return {}; }
  virtual std::expected<void, OpenFailure> open_recovered(std::string name,
                                                          std::vector<std::uint8_t> bytes) {
    (void)name;
    (void)bytes;
    return {};
  }
  virtual void mark_recovered(folium_engine::DocId id, std::optional<std::string> path) {
    (void)id;
    (void)path;
  }
  // Opens `path` in a new tab now, as a file asked for from the start does (a password it
  // asks for sets the open prompt).
  virtual void open_path(const std::string& path) { (void)path; }
  // Shows page `page` (from 0) in the tab showing `id`; a page past the end shows the last.
  virtual void show_page(folium_engine::DocId id, std::uint64_t page) {
    (void)id;
    (void)page;
  }
  // Shows page `page` (from 0) of `id` as a destination asks: its place and zoom.
  virtual void go_to_destination(folium_engine::DocId id, std::size_t page,
                                 const folium_render::inspect::DestView& view) {
    (void)id;
    (void)page;
    (void)view;
  }
  // An address a document asked to open, checked: it waits for the user's confirmation in
  // the link prompt, unless one already does. And how the asker is named in a notice
  // ("A link", "A button", "A script"), in English, to be translated.
  virtual void confirm_link(std::string url, LinkSource who) {
    (void)url;
    (void)who;
  }
  virtual std::string_view asker(LinkSource who) const {
    (void)who;
    return "A link";
  }
  // What wakes the window's frames from another thread, for the file watch to tell a
  // change without waiting for input; made only while a window draws.
  virtual std::shared_ptr<Waker> make_waker() { return nullptr; }
  // Asks for one existing file for `target`'s work (none: the home tab's); `then` runs in
  // a later frame with its path, and not at all when nothing was picked or `target` has
  // closed meanwhile. False when the dialog was refused (the notice says why).
  virtual bool ask_file_for(std::optional<folium_engine::DocId> target,
                            const pickers::DialogRequest& request,
                            std::function<void(std::string path)> then) {
    (void)target;
    (void)request;
    (void)then;
    return false;
  }
};

// The sessions the family keeps for the next start: the one read back from the settings,
// whose files the start opens again, and one kept to be written in place of the open
// tabs' while `stored_current` holds.
struct Sessions {
  last_session::LastSession last;
  std::optional<last_session::LastSession> stored;
  bool stored_current = false;
};

}  // namespace documents

class DocumentFiles : services::Held, public commands::FamilyTable<DocumentFiles> {
 public:
  DocumentFiles(services::Services& services, documents::Store& store)
      : services::Held(services),
        store_(store),
        closing_(services, store, *this),
        passwords_(services, store),
        recovery_(services, store, passwords_) {}

  // The family's commands, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);
  // Binds the documents' settings (documents/settings.cpp) to this object's state and to
  // the preferences they keep.
  void register_settings(settings::Registry& registry, Preferences& prefs);
  // "file.save" and "file.save_as": the active document.
  void save();
  void save_as();
  // "file.open" and "create.file": the Open dialog.
  void open();
  // "file.open_recent" and "file.clear_recent": the most recent file, the list emptied;
  // with an empty list each says so.
  void open_recent();
  void clear_recent();
  // "create.blank", "create.clipboard" and "create.images".
  void create_blank();
  void create_from_clipboard();
  void create_from_images();
  // "create.multiple" and "create.multiple_separate": files picked into one new PDF, or
  // each into a PDF of its own in a folder.
  void create_combined();
  void create_separate();
  // "file.close" (the active document) and "file.close_all".
  void close();
  void close_all();
  // "file.revert" and "file.properties": their dialogs.
  void revert();
  void properties();
  // The data files: "comment.export", "form.export_data", "comment.import" and
  // "form.import_data" (one reading serves both), "form.merge_data".
  void export_comments();
  void export_fields();
  void import_data();
  void merge_data();
  // Asks where to save the active document's comments or form data, and writes them.
  void export_data(bool comments, bool fields);

  // The open tabs as the last session: the files with a path, at most
  // `last_session::kMaxFiles`, each made absolute with its page, and the active one.
  last_session::LastSession open_session() const;
  // Closing tabs and the window.
  ClosingFlow& closing() { return closing_; }
  const ClosingFlow& closing() const { return closing_; }
  // The files of the open documents as the watcher follows them: none unless changed
  // files are reloaded.
  std::vector<file_watch::Watched> watched() const;
  // Once a frame: the reload the user asked for, the watcher handed the files now open
  // (started when there are some and a window draws), and the changes it saw taken in: a
  // document without unsaved work is read again, one with is told of the change.
  void watch_files();
  // The watch's state, and the change stamps of the versions the documents hold.
  file_watch::FileWatch& watch() { return watch_; }
  file_watch::Known& known() { return known_; }
  const file_watch::Known& known() const { return known_; }
  // What the notice band keeps of each tab: the file changed on disk, the band dismissed.
  services::PerTab<TabNotice>& tab_notices() { return tab_notices_; }
  const services::PerTab<TabNotice>& tab_notices() const { return tab_notices_; }

  // The open and permissions passwords asked for.
  Passwords& passwords() { return passwords_; }
  const Passwords& passwords() const { return passwords_; }
  // Crash recovery: the copies kept of changed documents and those a former run left.
  RecoveryService& recovery() { return recovery_; }
  const RecoveryService& recovery() const { return recovery_; }
  // Opens the files of the last session read back at the start again, each at its page,
  // the one in front then in front: those named on the command line (`paths`), those with a
  // recovery copy on offer and those open already stay as they are, and only the first that
  // asks for its password keeps its prompt. Not when the session isn't reopened.
  void reopen_last_files(const std::vector<std::string>& paths);
  // An address a document's link, button or script asks to open: a refused one is told in
  // the notice, an allowed one waits for the user's confirmation in the link prompt.
  void request_url(std::string_view address, LinkSource who);
  // Shows a linked PDF's destination in the last tab (the one just opened), or tells why
  // it can't.
  void show_destination(const RemoteDestination& destination);
  // The sessions kept for the next start, with the settings that name them.
  documents::Sessions& sessions() { return sessions_; }
  const documents::Sessions& sessions() const { return sessions_; }

  // Saves `id` to its file, or asks where first (Save As, no file yet, a mail attachment's
  // copy or an XML source); true when it was written now.
  bool save_view(folium_engine::DocId id, bool save_as);
  // Writes `id` to `path`; a failure is told and leaves the file as it was.
  bool save_doc_to(folium_engine::DocId id, const std::string& path);
  // Asks for a folder (the dialog titled `title`) and writes the files into it; false when
  // the dialog was refused (the notice says why).
  bool write_files(std::vector<closing::OutFile> files, std::string title);
  // Writes the files into `folder`; the first that fails stops the rest.
  void write_files_then(const std::vector<closing::OutFile>& files, const std::string& folder);

 private:
  // Writes `bytes` to the chosen path; a failure is told.
  bool write_chosen(const std::string& path, std::span<const std::uint8_t> bytes);
  // Merges the data files' values into one table and asks where to save it.
  void merge_data_files(std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files);

  documents::Store& store_;
  documents::Sessions sessions_;
  file_watch::FileWatch watch_;
  file_watch::Known known_;
  services::PerTab<TabNotice> tab_notices_;
  ClosingFlow closing_;
  Passwords passwords_;
  RecoveryService recovery_;
};

}  // namespace folium_ui

namespace folium_ui::settings {
// The family's keys, which `DocumentFiles::register_settings` binds.
std::span<const Key> document_keys();
}  // namespace folium_ui::settings
