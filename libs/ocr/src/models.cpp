// Where the two model files are: FOLIUM_MODELS, the executable's folders, then the
// build's own folder.

#include <cstdlib>
#include <system_error>

#include "folium/ocr/ocr.hpp"

namespace folium_ocr {
namespace fs = std::filesystem;
namespace {

constexpr const char* DETECTION = "text-detection.traineddata";
constexpr const char* RECOGNITION = "text-recognition.traineddata";

bool regular_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);  // follows links; a folder of that name does not count
}

}  // namespace

std::vector<fs::path> Models::dirs_beside_exe(const fs::path& exe_dir) {
  return {exe_dir / "models", exe_dir / "../Resources/models", exe_dir / "../share/folium/models"};
}

std::vector<fs::path> Models::search_dirs() {
  std::vector<fs::path> dirs;
  // An empty value would name the working folder, whatever folder the program was started
  // from: a model file planted there would be parsed. It is passed over instead.
  if (const char* env = std::getenv("FOLIUM_MODELS"); env != nullptr && *env != '\0')
    dirs.emplace_back(env);
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path())
    for (auto& dir : dirs_beside_exe(exe.parent_path())) dirs.push_back(std::move(dir));
  dirs.emplace_back(FOLIUM_BUILD_MODELS_DIR);
  return dirs;
}

std::optional<Models> Models::in_dir(const fs::path& dir) {
  Models models{dir / DETECTION, dir / RECOGNITION};
  if (!regular_file(models.detection) || !regular_file(models.recognition)) return std::nullopt;
  return models;
}

std::optional<Models> Models::find() {
  for (const auto& dir : search_dirs())
    if (auto found = in_dir(dir)) return found;
  return std::nullopt;
}

}  // namespace folium_ocr
