/*
 * Puts one object behind six service interfaces. Its only data are the reference to the
 * application and a bundle of references back to itself, so anything a call changes or remembers
 * lives elsewhere. Code that holds the bundle picks a service and makes a virtual call, which
 * lands in one of the overrides below. One task may cross several services: a snapshot goes to the
 * clipboard through `workspace`, and its result is then told through `notices`.
 */
#pragma once
// The application's implementation of the narrow services (app/services.cpp): each call
// reaches the application's own state; the families built from them never see it.

#include "folium/engine/edit.hpp"
#include "folium/ui/app/services.hpp"

namespace folium_ui {

// The six interfaces share one scope here, so short names such as `clear`, `show` and `close` say
// nothing of their service; the group headings do. If two interfaces declared the same name and
// parameters, a single body would override both.
class AppServices final : public services::Documents,
                          public services::Notices,
                          public services::Jobs,
                          public services::Dialogs,
                          public services::Prefs,
                          public services::Workspace {
 public:
  // Keeps `app` only: nothing is called before the application is built.
  explicit AppServices(FoliumApp& app)
      : app_(app), all_{*this, *this, *this, *this, *this, *this} {}
  // A copy's `all_` would still refer to the object it was copied from and dangle once that one is
  // gone.
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  // The bundle lives inside this object, so the reference is good only as long as the object is.
  services::Services& all() { return all_; }

  // Documents
  std::optional<folium_engine::DocId> active() const override;
  canvas::DocView* view(folium_engine::DocId id) override;
  std::uint64_t page_shown(folium_engine::DocId id) const override;
  std::vector<std::uint64_t> pages_chosen(folium_engine::DocId id) const override;
  // An id can outlast its document, so test the pointer. `permissions_of()` does the same with
  // `session.get()`, and takes null as no rights at all.
  const folium_engine::Document* document(folium_engine::DocId id) const override;
  const folium_engine::Session& session() const override;
  // The edit is taken by value: move it in and do not use it afterwards.
  bool apply(folium_engine::Edit edit, Refusal refusal) override;
  bool set_hide_comments(folium_engine::DocId id, bool hide) override;
  bool set_layer_state(folium_engine::DocId id,
                       const std::vector<folium_engine::LayerStateChange>& changes,
                       bool preserve_radio_groups) override;
  void open_created(std::string name, folium_cos::bytes::Buffer bytes, i18n::Text message) override;
  bool open_bytes(std::string name, std::vector<std::uint8_t> bytes, std::string_view file) override;
  bool apply_queued(folium_engine::DocId id) override;
  bool commit_typing() override;
  // Not const, unlike `may_change`, so asking may alter state. `marquee()` asks the application's
  // check of this name before it takes a snapshot, and on false stops without a notice of its own.
  bool may_copy(folium_engine::DocId id) override;
  std::expected<folium_js::Outcome, folium_engine::EditError> run_script(
      folium_engine::DocId id, const std::string& source,
      const std::optional<std::string>& field) override;
  bool undo_step(folium_engine::DocId id) override;
  bool redo_step(folium_engine::DocId id) override;
  std::expected<std::size_t, folium_engine::EditError> apply_ocr(
      folium_engine::DocId id, const std::vector<folium_engine::ocr::OcrPage>& pages) override;
  std::expected<folium_engine::optimizer::OptimizeJob, folium_engine::EditError> optimize_job(
      folium_engine::DocId id, const folium_optimize::OptimizeSettings& settings,
      std::vector<folium_redact::sanitize::Hidden> hidden) override;
  void refresh_views(folium_engine::DocId id) override;
  std::optional<i18n::Text> apply_or_reason(folium_engine::Edit edit) override;
  bool may_change(folium_engine::DocId id) const override;
  std::expected<std::vector<std::string>, folium_engine::EditError> detect_fields(
      folium_engine::DocId id) override;
  void open_file(const std::string& path, When when) override;
  bool file_exists(const std::string& path) const override;
  bool commit_typing_in(folium_engine::DocId id) override;
  void set_trusted(std::vector<folium_sign::x509::Certificate> certificates) override;
  std::expected<void, folium_engine::EditError> adopt_signed(folium_engine::DocId id,
                                                             folium_cos::bytes::Buffer bytes,
                                                             const std::string& path) override;
  std::expected<void, folium_render::OpenError> open_bytes_as_tab(
      std::string name, folium_cos::bytes::Buffer bytes,
      std::optional<std::string> password) override;
  std::expected<void, folium_engine::EditError> open_revision_as_tab(folium_engine::DocId id,
                                                                     std::size_t n) override;
  bool bring_forward(folium_engine::DocId id) override;
  // The list is a copy: closing a tab later leaves its id in it, so look each id up again before
  // use.
  std::vector<folium_engine::DocId> tab_documents() const override;
  void show_home() override;
  // Notices
  using Notices::notify;
  // Declaring this override would hide the base's other `notify` overloads, such as the one taking
  // a text with its arguments; the using-declaration keeps them callable on this class.
  void notify(i18n::Text text) override;
  void show_progress(ProgressText progress) override;
  void end_progress(std::string_view text) override;
  void clear() override;
  void repaint_after(double seconds) override;
  bool showing(std::string_view text) const override;
  // Jobs
  folium_engine::jobs::Jobs& jobs() override;
  // The caller owns the returned callable and may keep it, so whatever it captures has to live as
  // long.
  std::function<void()> waking() override;
  // Dialogs
  void open(DialogId kind) override;
  void show(Dialog dialog) override;
  void close() override;
  bool is_open(DialogId kind) const override;
  bool any_open() const override;
  bool ask_and_read(const pickers::DialogRequest& request,
                    std::optional<folium_engine::DocId> target, std::uint64_t limit,
                    ReadThen then) override;
  // `then` is passed by value and can be kept after the call returns; do not capture locals by
  // reference in it.
  bool ask_path(pickers::AskKind kind, const pickers::DialogRequest& request,
                std::function<void(std::string path)> then) override;
  bool ask_paths(pickers::AskKind kind, const pickers::DialogRequest& request,
                 std::function<void(std::vector<std::string> paths)> then) override;
  void pick_files(pickers::PickPurpose purpose, bool many) override;
  void ask_xml_file() override;
  bool ask_save_for(folium_engine::DocId target, const pickers::DialogRequest& request,
                    std::function<void(std::string path)> then) override;
  void save_in_folder(std::string name, folium_cos::bytes::Buffer bytes,
                      std::string title) override;
  std::uint64_t generation() const override;
  void pick(const pickers::PickFor& purpose, const pickers::DialogRequest& request,
            bool many) override;
  void use_paths(const pickers::PickFor& purpose, std::vector<std::string> paths) override;
  bool save_files(std::vector<closing::OutFile> files, std::string title) override;
  void ask_open_url(std::string_view address, LinkSource who) override;
  // Prefs
  const Preferences& preferences() const override;
  // A view, not a string: copy it before storing it, as it does not follow or survive a change of
  // the underlying text.
  std::string_view author() const override;
  // Workspace
  void show_panel(RightPanel panel) override;
  void select_tool(std::string_view group) override;
  void arm(const canvas::QuickTool& tool) override;
  const canvas::QuickTool* armed() const override;
  void choose_select() override;
  std::uint32_t max_texture_side() const override;
  void choose_page_tool(PageTool tool) override;
  // The document area asks this while drawing over the pages, and shows the camera bar only for
  // `EnhanceCamera`.
  PageTool page_tool() const override;
  Mode mode() const override;
  void show_left_dock() override;
  void run_command(std::string_view id) override;
  // `take_snapshot()` notes the size before it moves the pixels in, and turns an error from here
  // into `NotCopied` with the description as its detail. Areas with a side under 2 points, say 1.5
  // × 40, are dropped by `marquee()` before this.
  std::expected<void, ClipboardError> copy_image(std::uint32_t width, std::uint32_t height,
                                              std::vector<std::uint8_t> rgba) override;
  std::expected<void, ClipboardError> copy_image_file(std::vector<std::uint8_t> bytes,
                                                   std::string media_type,
                                                   std::string path) override;
  bool palette_open() const override;
  // Check for null: the application's own `ctx` can be null when there is no window, and
  // `take_snapshot()` then assumes two pixels a point.
  loom_ui::gui::Context* gui() const override;
  void set_page_tool(PageTool tool) override;
  bool start_quick_tool(std::string_view command) override;

 private:
  // Makes a tab of `id`, the last one, and makes it active.
  void open_tab(folium_engine::DocId id);

  // Held by reference, so the application must outlive this object.
  FoliumApp& app_;
  // Built from `*this` while the constructor runs. That only binds references to bases already
  // constructed; no virtual call is made.
  services::Services all_;
};

}  // namespace folium_ui
