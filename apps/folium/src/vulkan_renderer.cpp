#include "renderer.hpp"

namespace folium {

std::expected<std::unique_ptr<Renderer>, ShellError> make_vulkan_renderer(GLFWwindow*, const GpuSetup&) {
  return std::unexpected(ShellError{"the Vulkan renderer is not built yet", true});
}

}  // namespace folium
