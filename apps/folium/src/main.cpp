#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "glfw_shell.hpp"
#include "startup.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // Test hook: the start-up tests run without a display and stop at the window step.
  const char* test_shell = std::getenv("FOLIUM_TEST_SHELL");
  auto shell = test_shell != nullptr && std::string_view(test_shell) == "placeholder"
                   ? folium::make_placeholder_shell()
                   : folium::make_glfw_shell();
  return folium::main(args, *shell);
}
