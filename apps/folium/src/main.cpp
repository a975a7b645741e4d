#include <string>
#include <vector>

#include "startup.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  auto shell = folium::make_placeholder_shell();
  return folium::main(args, *shell);
}
