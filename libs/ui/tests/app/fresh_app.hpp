#pragma once
// The application as the settings tests start it: a machine with a Brazilian locale and the
// user "Ana", with files existing as `file_exists` says.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "folium/ui/app.hpp"
#include "folium/ui/comments/prefs.hpp"

namespace settings_tests {

inline std::unique_ptr<folium_ui::FoliumApp> fresh_app(
    std::function<bool(const std::string&)> file_exists) {
  auto app = folium_ui::FoliumApp::create();
  const std::map<std::string, std::string> env{{"LC_ALL", "pt_BR.UTF-8"}};
  app->prefs.units =
      folium_ui::units::Unit::from_environment([&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
      });
  comment_prefs_of(*app).author = "Ana";
  app->seams.file_exists = std::move(file_exists);
  return app;
}

}  // namespace settings_tests
