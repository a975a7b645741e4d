// A test program: the real start-up and window with an application that draws one
// uploaded texture (a red left half and a blue right half), so the window tests can see
// that textures reach the screen in both renderers.

#include <string>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  auto shell = folium::make_glfw_shell([](folium::StartupState& state) -> folium::AppCreator {
    return [&state](folium::CreationContext&) -> std::expected<std::unique_ptr<folium::App>, std::string> {
      state.launch.created->store(true);
      return std::make_unique<TextureApp>();
    };
  });
  return folium::main(args, *shell);
}
