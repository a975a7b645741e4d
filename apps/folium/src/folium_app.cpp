// The window's application: `folium_ui::FoliumApp` behind the shell's application
// interface, and the creator that builds it from the start-up's record.

#include <GLFW/glfw3.h>

#include <chrono>
#include <memory>

#include "app.hpp"
#include "folium/platform/log.hpp"
#include "folium/platform/memory.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/app/create.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/canvas/wheel.hpp"
#include "folium/ui/chrome/hooks.hpp"
#include "folium/ui/control/frames.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/print/draft.hpp"
#include "folium/ui/look/ui_scale_window.hpp"
#include "motion_source.hpp"
#include "open_address.hpp"
#include "quiet_give_back.hpp"
#include "updates.hpp"
#include "x11_clipboard.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/app/control_window.hpp"
#include "folium/ui/canvas/document_area.hpp"

namespace folium {

namespace {

// What the views hold, as one number that changes with it: the pages shown and every
// picture kept (whole pages by page and key, the others by count).
std::uint64_t view_holdings(const std::vector<std::unique_ptr<folium_ui::Tab>>& tabs) {
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const auto& view : views_of(tabs)) {
    mix(view.render.visible.size());
    for (const std::uint64_t page : view.render.visible) mix(page);
    mix(view.render.textures.size());
    for (const auto& [page, texture] : view.render.textures) {
      mix(page);
      mix(texture.key);
    }
    mix(view.render.tiles.size());
    mix(view.render.thumbs.size());
    mix(view.render.grid_images.size());
    mix(view.render.print_images.size());
  }
  return h;
}

class FoliumAppShell final : public App {
 public:
  FoliumAppShell(std::unique_ptr<folium_ui::FoliumApp> app, AppProbe probe)
      : app_(std::move(app)), probe_(std::move(probe)) {}
  bool before_frame(loom_ui::gui::Context& ctx, float scale) override {
    return app_->prepare_frame(ctx, scale);
  }
  float pixels_per_point(loom_ui::gui::Context& ctx, float scale) override {
    return folium_ui::ui_scale::pixels_per_point(ctx, scale);
  }
  void logic(Frame& frame) override {
    // The file manager hands over paths only; the frame decides what each drop does.
    for (auto& path : frame.dropped_files)
      app_->dropped_files.push_back({std::move(path), std::nullopt, nullptr});
    // The application decides whether the window closes: not while work is unsaved.
    // A request made by a command in the last frame (Exit) stays until the logic takes it.
    closing_of(*app_).close_requested = closing_of(*app_).close_requested || frame.close_requested;
    frame.close = false;
    install_frame_commands(frame);
    for (auto& [number, image] : frame.screenshots)
      control_of(*app_).screenshot_events.push_back({number, std::move(image)});
    app_->logic(frame.gui);
    if (probe_) probe_(*app_, frame);
    frame.screenshot_requests = std::move(control_of(*app_).screenshot_requests);
    control_of(*app_).screenshot_requests.clear();
  }
  void ui(Frame& frame) override {
    app_->shell.set_window_title = [&frame](const std::string& title) { frame.title = title; };
    install_frame_commands(frame);
    // The first frame that lays out a document's pages makes its icons only once it has
    // handed out the renders of the pages it shows: they render meanwhile, and the next
    // frame, drawn at once, shows the pages with the interface instead of a frame later.
    const auto hold = holds_for_first_pages(frame);
    auto& textures = frame.gui.textures();
    textures.put_off_decoding(hold.has_value());
    app_->ui(frame.gui);
    textures.put_off_decoding(false);
    // A job's thread makes icons beside this one while the pages render.
    const auto helper = [this](std::function<void()> work) {
      return app_->jobs
          .submit("folium-icons",
                  [work = std::move(work)](const folium_engine::jobs::Token&) {
                    work();
                    return true;
                  })
          .has_value();
    };
    if (hold && textures.decode_put_off(helper) > 0) {
      held_for_ = *hold;
      frame.held_back = true;
      frame.gui.request_repaint();
    }
    // A view's visible pages are those it laid out in this frame; one of them with a
    // page image had that image painted.
    for (const auto& view : views_of(app_->tabs))
      for (const std::uint64_t page : view.render.visible)
        if (view.render.textures.contains(page)) frame.page_shown = true;
    if (frame.page_shown && !start_given_back_) give_back_start_memory();
    if (start_given_back_) {
      const auto now = QuietGiveBack::Clock::now();
      if (quiet_.note(view_holdings(app_->tabs), now)) give_back_memory();
      if (const auto due = quiet_.due_in(now))
        frame.gui.request_repaint_after(std::chrono::duration<double>(*due).count());
    }
    app_->shell.set_window_title = nullptr;
    closing_of(*app_).close_window = nullptr;
    app_->shell.set_full_screen = nullptr;
    app_->shell.set_window_size = nullptr;
    app_->shell.copy_text = nullptr;
    folium_ui::chrome::hooks().start_window_move = [] {};
    folium_ui::chrome::hooks().toggle_maximized = [] {};
  }
  void save(Storage& storage) override {
    storage.set(std::string(folium_ui::FoliumApp::kStorageKey), app_->persist());
  }
  // The window has closed: without unsaved work this run's recovery copies go; what is
  // queued for the recovery folder is finished before the process ends. Long jobs still
  // running are stopped and waited for a bounded time.
  void on_exit() override {
    document_files_of(*app_).recovery().shutdown();
    document_files_of(*app_).recovery().drain();
    app_->stop_jobs();
  }
  void raw_input(loom_ui::gui::InputEvent& event) override {
    if (app_->ctx != nullptr) app_->prefs.scroll_speed.set_line_speed(*app_->ctx);
    using Kind = loom_ui::gui::InputEvent::Kind;
    // Space held lends the hand tool; a release, or the window losing focus (a
    // modifiers event without a key), ends it.
    // A release with no pointer press while held is a tap, which pages down.
    if (event.kind == Kind::Key && event.key == kSpace && !event.repeat) {
      tools_of(*app_).pointer.space_held = true;
      space_pointer_ = false;
    }
    if (event.kind == Kind::MouseButton && event.down && tools_of(*app_).pointer.space_held)
      space_pointer_ = true;
    if (event.kind == Kind::Modifiers && (event.key == kSpace || event.key == loom_ui::gui::Key::Unknown)) {
      if (event.key == kSpace && tools_of(*app_).pointer.space_held && !space_pointer_)
        tools_of(*app_).pointer.space_tapped = true;
      tools_of(*app_).pointer.space_held = false;
    }
  }
  void raw_frame_input(loom_ui::gui::Context& ctx, std::vector<loom_ui::gui::InputEvent>& wheel,
                       bool files_dropped) override {
    folium_ui::wheel::hook_shell_input(app_->prefs, document_area_of(*app_).wheel(), ctx, wheel, files_dropped);
  }

 private:
  static constexpr loom_ui::gui::Key kSpace = loom_ui::gui::Key::Space;
  // The pointer was pressed while Space was held (the hand tool was used).
  bool space_pointer_ = false;
  bool start_given_back_ = false;
  QuietGiveBack quiet_;
  // The document whose first layout last held its frame back: each is held once at most.
  std::optional<std::uint64_t> held_for_;

  // The document whose pages this frame lays out for the first time, when the frame may be
  // held back for them: not when it carries screenshots asked for, which it must draw.
  std::optional<std::uint64_t> holds_for_first_pages(const Frame& frame) const {
    if (!frame.screenshot_requests.empty()) return std::nullopt;
    const auto active = app_->active_document();
    if (!active || *active >= app_->tabs.size()) return std::nullopt;
    const folium_ui::canvas::DocView& view = app_->tabs[*active]->view;
    if (view.scrolling.scrolled_once || app_->session.get(view.doc) == nullptr) return std::nullopt;
    if (held_for_ == view.doc.value) return std::nullopt;
    return view.doc.value;
  }

  // What the start used and let go (the fonts' build, the open's working memory, the first
  // page's image on its way to the renderer) lies between blocks still in use, where the
  // heap keeps it: once the first page is drawn it goes back to the system. It walks the
  // whole heap, so a job's thread does it, as after a close.
  void give_back_start_memory() {
    start_given_back_ = true;
    give_back_memory();
  }
  void give_back_memory() {
    (void)app_->jobs.submit("folium-give-back", [](const folium_engine::jobs::Token&) {
      folium_platform::give_back_free_memory();
      return true;
    });
  }

  // The window's commands of this frame, collected for the shell to carry out.
  void install_frame_commands(Frame& frame) {
    closing_of(*app_).close_window = [&frame] { frame.close = true; };
    app_->shell.set_full_screen = [&frame](bool on) { frame.full_screen = on; };
    app_->shell.set_window_size = [&frame](float width, float height) {
      frame.inner_size = std::array{width, height};
    };
    app_->shell.copy_text = [&frame](const std::string& text) { frame.clipboard = text; };
    app_->shell.paste_text = [] {
      const char* held = glfwGetClipboardString(nullptr);
      return held != nullptr ? std::string(held) : std::string();
    };
    // A picture copied in another program; waiting on its owner is bounded, as GLFW's own
    // read of the clipboard's text is.
    opener_of(*app_).paste_image = []() -> std::optional<folium_ui::create_ui::ClipContent::Image> {
      auto png = x11_clipboard_png(std::chrono::milliseconds(1500));
      if (!png) return std::nullopt;
      return decode_clipboard_png(*png);
    };
    // A picture copied here: the pixels as PNG, or the picture's own file.
    app_->shell.copy_image = [jobs = &app_->jobs](std::uint32_t width, std::uint32_t height,
                                std::vector<std::uint8_t> rgba)
        -> std::expected<void, folium_ui::ClipboardError> {
      auto png = encode_clipboard_png(width, height, rgba);
      if (!png)
        return std::unexpected(
            folium_ui::ClipboardError::of(folium_ui::ClipboardErrorKind::NotEncoded));
      return x11_offer_clipboard(*jobs, {std::move(*png), "image/png", std::nullopt});
    };
    app_->shell.copy_image_file = [jobs = &app_->jobs](std::vector<std::uint8_t> bytes,
                                                       std::string media_type, std::string path) {
      return x11_offer_clipboard(*jobs, {std::move(bytes), std::move(media_type), std::move(path)});
    };
    folium_ui::chrome::hooks().start_window_move = [&frame] { frame.start_move = true; };
    folium_ui::chrome::hooks().toggle_maximized = [&frame] { frame.toggle_maximized = true; };
  }

  std::unique_ptr<folium_ui::FoliumApp> app_;
  AppProbe probe_;
};

}  // namespace

AppCreator folium_creator(StartupState& state) { return probed_folium_creator(state, nullptr); }

AppCreator probed_folium_creator(StartupState& state, AppProbe probe) {
  return [&state,
          probe](CreationContext& creation) -> std::expected<std::unique_ptr<App>, std::string> {
    folium_ui::CreateInput in;
    in.gui = &creation.gui;
    in.created = state.launch.created;
    if (creation.storage != nullptr) {
      Storage* storage = creation.storage;
      in.stored = [storage](std::string_view key) { return storage->get(std::string(key)); };
    }
    in.renderer = {creation.renderer.gpu, creation.renderer.adapter_name,
                   creation.renderer.device_type, creation.renderer.backend,
                   creation.renderer.max_texture_dimension_2d};
    if (state.portable != nullptr && state.portable->unwritable)
      in.portable_problem = folium_ui::PortableProblem{state.portable->unwritable->folder,
                                                       state.portable->unwritable->error};
    in.paths = state.launch.paths;
    in.options = state.launch.options;
    in.control_path = state.launch.control_path;
    in.create_images = state.launch.create_images;
    // The window draws while the files named on the command line are read and opened.
    in.open_later = true;
    // What those opens leave for later waits for the first page on the screen.
    in.hold_later_reads = true;
    in.start_opens = state.start_opens;
    in.motion_source = motion::source();
    in.update_source = [] { return updates::latest_release(); };
    in.printer_source = folium_ui::print_ui::system_printers();
    if (state.server) {
      loom_ui::gui::Context* gui = &creation.gui;
      in.instance_inbox =
          state.server->connect([gui] { gui->request_repaint(); }, creation.bring_forward);
    }
    auto app = folium_ui::create_app(std::move(in));
    if (!app) return std::unexpected(app.error());
    (*app)->shell.open_url = [jobs = &(*app)->jobs](const std::string& address) {
      if (auto opened = open_address(address, *jobs); !opened)
        folium_platform::log::warn("folium", "could not open " + address + ": " + opened.error());
    };
    return std::make_unique<FoliumAppShell>(std::move(*app), probe);
  };
}

}  // namespace folium
