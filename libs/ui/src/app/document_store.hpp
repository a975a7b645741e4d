/*
 * Carries out what documents::Store and OpenerHost ask for on one FoliumApp. Both classes reach it
 * through OverApp and add no data of their own, so a change one makes to the tabs or the session
 * is seen by the other at once. The store names documents by DocId and looks up the tab when it
 * needs one, while the opener host also deals in tab indexes, which go stale once a tab closes.
 * Opening calls on the store go on to the opener.
 */
#pragma once
// The application's side of the documents family (app/document_store.cpp): the steps of
// saving that change the session, the known change stamps and the recovery copies, and
// the steps of closing that change the tabs, and the opener's and the data files'
// operations the commands start.

#include "app/over_app.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/documents/opener.hpp"

namespace folium_ui {

// OverApp is a private base, as it has no access specifier, so outside code can use this class
// only as a Store. The application is not owned and must outlive the object.
class DocumentStore final : public documents::Store, OverApp {
 public:
  explicit DocumentStore(FoliumApp& app) : OverApp(app) {}

  std::expected<void, folium_engine::EditError> flatten_fill_sign(folium_engine::DocId id) override;
  std::expected<folium_cos::bytes::Buffer, folium_engine::EditError> save_bytes(
      folium_engine::DocId id) override;
  // Tells the session alone; the known change stamp is wrote_file's part and the recovery copy
  // forget_recovery's, so a caller that needs all three makes all three calls.
  std::expected<void, folium_engine::EditError> mark_saved(folium_engine::DocId id,
                                                           folium_cos::bytes::Buffer bytes,
                                                           const std::string& path) override;
  void wrote_file(folium_engine::DocId id, const std::string& path) override;
  void forget_recovery(folium_engine::DocId id) override;
  void open_dialog() override;
  std::optional<std::string> most_recent() const override;
  void open_recent(const std::string& path) override;
  void clear_recent() override;
  void create(Creation how) override;
  bool has_unsaved_work(folium_engine::DocId id) const override;
  // Does not consult has_unsaved_work; the caller asks first.
  void close_tab(folium_engine::DocId id) override;
  std::expected<void, folium_engine::EditError> revert(folium_engine::DocId id) override;
  // On failure nothing on the application's side has changed; on success the recovery copy is gone
  // and the page selection is empty.
  std::expected<void, folium_render::OpenError> reload(folium_engine::DocId id,
                                                       folium_cos::bytes::Buffer bytes) override;
  void shut_down_recovery() override;
  void mark_file_changed(folium_engine::DocId id) override;
  void open_path(const std::string& path) override;
  // The page counts from zero, and one past the end shows the last page.
  void show_page(folium_engine::DocId id, std::uint64_t page) override;
  void go_to_destination(folium_engine::DocId id, std::size_t page,
                         const folium_render::inspect::DestView& view) override;
  void confirm_link(std::string url, LinkSource who) override;
  std::string_view asker(LinkSource who) const override;
  std::vector<folium_engine::RecoverySnapshot> autosave_snapshots() override;
  std::expected<void, OpenFailure> open_recovered(std::string name,
                                                  std::vector<std::uint8_t> bytes) override;
  // Follows open_recovered, which opens the document without a path.
  void mark_recovered(folium_engine::DocId id, std::optional<std::string> path) override;
  std::expected<void, OpenFailure> open_with_password(std::string name,
                                                      std::optional<std::string> path,
                                                      folium_cos::bytes::Buffer bytes,
                                                      std::optional<std::string> password,
                                                      bool focus) override;
  void show_destination(const RemoteDestination& destination) override;
  void finish_recovery(const recovery::RecoveryMeta& meta) override;
  void offer_recovery_again(recovery::RecoveryMeta meta) override;
  bool execute(std::string_view id) override;
  std::expected<void, folium_engine::EditError> unlock(folium_engine::DocId id,
                                                       const std::string& password) override;
  // May return null, when there is no GUI context.
  std::shared_ptr<Waker> make_waker() override;
  bool ask_file_for(std::optional<folium_engine::DocId> target,
                    const pickers::DialogRequest& request,
                    std::function<void(std::string path)> then) override;
};

// The application's side of the opener: its session, tabs and workspace as a new document
// arrives in them.
class AppOpenerHost final : public OpenerHost, OverApp {
 public:
  explicit AppOpenerHost(FoliumApp& app) : OverApp(app) {}

  folium_engine::Session& session() override;
  std::size_t tab_count() const override;
  // The index must be below tab_count(), as it is not checked.
  canvas::DocView& view_at(std::size_t tab) override;
  std::optional<std::size_t> active_tab() const override;
  void set_active_tab(std::optional<std::size_t> tab) override;
  // Does not make the new tab the active one.
  canvas::DocView& add_tab(canvas::DocView view) override;
  const canvas::ViewDefaults& view_defaults() const override;
  const std::optional<folium_render::reading::ReadingColors>& reading_colors() const override;
  void document_requested() override;
  std::shared_ptr<Waker> waker() override;
  void remember_stamp(folium_engine::DocId id, const file_watch::Stamp& stamp) override;
  // This is the live list and not a copy, so edits through the reference change what the home
  // screen holds.
  std::vector<RecentFile>& recent() override;
  // Passing nullopt takes the current prompt away.
  void set_password_prompt(std::optional<PasswordPrompt> prompt) override;
  Mode mode_for_opened() const override;
  std::optional<RightPanel> right_panel() const override;
  void set_right_panel(RightPanel panel) override;
  void focus_opened(canvas::DocView& view) override;
  void run_document_scripts(folium_engine::DocId id, folium_engine::js::JsOutput output) override;
  std::expected<void, std::string> set_option(const std::string& name,
                                              const std::string& value) override;
  std::optional<std::string> paste_text() override;
  // Tells whether a source-kind or conversion hook is set. The calls below report a missing hook
  // through an empty optional, or false for open_xml_seam, so the opener can tell "no hook" from a
  // hook's own answer.
  bool kind_seams() const override;
  std::optional<SourceKind> source_kind_seam(const std::string& name,
                                             const folium_cos::bytes::Buffer& bytes) override;
  std::optional<std::expected<folium_cos::bytes::Buffer, OpenFailure>> convert_seam(
      const std::string& name, const folium_cos::bytes::Buffer& bytes) override;
  bool open_xml_seam(const std::string& path) override;
  std::optional<InitialView> initial_view_seam(const folium_engine::Document& doc) override;
};

}  // namespace folium_ui
