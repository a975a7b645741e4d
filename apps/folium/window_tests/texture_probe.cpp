// A test program: the real start-up and window with an application that draws one
// uploaded texture (a red left half and a blue right half), so the window tests can see
// that textures reach the screen in both renderers.
//
// With QUIRE_PROBE_DROP=1 it instead hands two paths to the window's own file-drop
// callback in its first frame (OpenGL only: the callback is found through the current
// context's window) and logs every dropped path a frame receives, with the frame's
// number, so the tests can follow a drop from the window system into the frame.
//
// With QUIRE_PROBE_SAVE=1 it saves every 0.3 s, writing how many saves it made under
// the key "probe", so the tests can see the periodic save and the save at close.
//
// With QUIRE_PROBE_INPUT=1 it draws a button "OK" at (100, 100)-(200, 140) and logs
// each click on it and each press of the A key, so the tests can drive the window with
// real input.
//
// With QUIRE_PROBE_FONTS=1 it fills a red rectangle at (100, 100)-(300, 200) every
// frame and, in its second frame, asks for the font atlas to be rebuilt much larger:
// filled shapes sample the atlas's white texel, so the rectangle shows red only when
// the renderer uploaded the rebuilt atlas.

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "folium/platform/log.hpp"
#include "glfw_shell.hpp"
#include "startup.hpp"

namespace {

class TextureApp final : public folium::App {
 public:
  void ui(folium::Frame& frame) override {
    loom_ui::gui::Image image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    if (void* texture = frame.gui.textures().put("probe:halves", image)) {
      frame.gui.root().painter().image(texture, {100, 100, 300, 200});
    }
    // Keep drawing so the texture is asked for every frame and stays alive.
    frame.gui.request_repaint_after(0.1);
  }
};

class DropApp final : public folium::App {
 public:
  void logic(folium::Frame& frame) override {
    ++frames_;
    for (const auto& path : frame.dropped_files) {
      folium_platform::log::info("folium::probe",
                                 "frame " + std::to_string(frames_) + " dropped: " + path);
    }
    if (frames_ != 1) return;
    GLFWwindow* window = folium::running_window();
    if (window == nullptr) {
      folium_platform::log::warn("folium::probe", "no current window");
      return;
    }
    GLFWdropfun shell = glfwSetDropCallback(window, nullptr);
    glfwSetDropCallback(window, shell);
    if (shell == nullptr) {
      folium_platform::log::warn("folium::probe", "no drop callback");
      return;
    }
    const char* paths[] = {"/tmp/a b.pdf", "/tmp/ünï.pdf"};
    shell(window, 2, paths);
    // The drop asks for a frame of its own.
    bool asked = frame.gui.repaint_deadline() <= frame.gui.time();
    folium_platform::log::info("folium::probe",
                               std::string("drop asked for a frame: ") + (asked ? "yes" : "no"));
  }
  void ui(folium::Frame&) override {}

 private:
  int frames_ = 0;
};

class SaveApp final : public folium::App {
 public:
  void ui(folium::Frame&) override {}
  void save(folium::Storage& storage) override { storage.set("probe", std::to_string(++saves_)); }
  double auto_save_interval() const override { return 0.3; }

 private:
  int saves_ = 0;
};

class InputApp final : public folium::App {
 public:
  void ui(folium::Frame& frame) override {
    auto& gui = frame.gui;
    // Every press is logged with where it landed, in points, so a test knows the
    // window reads input before it sends the click it counts.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
      const ImVec2 at = ImGui::GetIO().MousePos;
      folium_platform::log::info("folium::probe", "press at " + std::to_string(int(at.x)) + " " +
                                                      std::to_string(int(at.y)));
    }
    if (gui.root().button("ok", {100, 100, 200, 140}, "OK").clicked) {
      folium_platform::log::info("folium::probe", "clicked OK " + std::to_string(++clicks_));
    }
    while (gui.consume_key(loom_ui::gui::Key::A))
      folium_platform::log::info("folium::probe", "key A " + std::to_string(++keys_));
  }

 private:
  int clicks_ = 0;
  int keys_ = 0;
};

class FontApp final : public folium::App {
 public:
  void logic(folium::Frame& frame) override {
    if (++frames_ != 2) return;
    frame.gui.rebuild_fonts_before_next_frame([] {
      ImGuiIO& io = ImGui::GetIO();
      ImTextureID texture = io.Fonts->TexID;
      io.Fonts->Clear();
      ImFontConfig config;
      config.SizePixels = 90;
      io.Fonts->AddFontDefault(&config);
      io.Fonts->Build();
      io.Fonts->SetTexID(texture);
      folium_platform::log::info("folium::probe", "fonts rebuilt");
      return true;
    });
  }
  void ui(folium::Frame& frame) override {
    frame.gui.root().painter().rect_filled({100, 100, 300, 200}, {255, 0, 0, 255});
    frame.gui.request_repaint_after(0.05);
  }

 private:
  int frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const char* drop = std::getenv("QUIRE_PROBE_DROP");
  bool drop_mode = drop != nullptr && std::string(drop) == "1";
  const char* save = std::getenv("QUIRE_PROBE_SAVE");
  bool save_mode = save != nullptr && std::string(save) == "1";
  const char* input = std::getenv("QUIRE_PROBE_INPUT");
  bool input_mode = input != nullptr && std::string(input) == "1";
  const char* fonts = std::getenv("QUIRE_PROBE_FONTS");
  bool font_mode = fonts != nullptr && std::string(fonts) == "1";
  auto shell = folium::make_glfw_shell([drop_mode, save_mode, input_mode, font_mode](
                                           folium::StartupState& state) -> folium::AppCreator {
    return
        [&state, drop_mode, save_mode, input_mode, font_mode](
            folium::CreationContext&) -> std::expected<std::unique_ptr<folium::App>, std::string> {
          state.launch.created->store(true);
          if (drop_mode) return std::make_unique<DropApp>();
          if (save_mode) return std::make_unique<SaveApp>();
          if (input_mode) return std::make_unique<InputApp>();
          if (font_mode) return std::make_unique<FontApp>();
          return std::make_unique<TextureApp>();
        };
  });
  return folium::main(args, *shell);
}
