#pragma once
// The text-recognition engine: where its two model files are, loading them, and reading
// the lines of words of a pixel buffer with each word's box in image pixels.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ocr/error.hpp"

namespace folium_ocr {

// The characters the engine may give: space, digits, ASCII punctuation, the euro sign,
// capitals, small letters, then the accented letters and ordinals of Portuguese and the
// other Latin-script languages of the interface (UTF-8), so that "Relatório de avaliação"
// keeps its accents.
inline constexpr std::string_view ALPHABET =
    " 0123456789!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\xE2\x82\xAC"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    "ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜàáâãäçèéêëìíîïñòóôõöùúûüªº";

// How a recognition is read: the document's language (it travels with the job; the
// alphabet is fixed), the highest rendering resolution, and whether pages that already
// hold text are left alone.
struct OcrOptions {
  std::string language = "en";
  float dpi = 300;
  bool skip_pages_with_text = true;
  friend bool operator==(const OcrOptions&, const OcrOptions&) = default;
};

// Left, top, right, bottom in pixels of the recognised image, y growing downwards.
struct PixelRect {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct Word {
  std::string text;  // as recognised, not trimmed
  PixelRect rect;
  friend bool operator==(const Word&, const Word&) = default;
};

// A text line; never without words.
struct Line {
  std::vector<Word> words;
  friend bool operator==(const Line&, const Line&) = default;
};

// The two model files, always from one folder.
struct Models {
  std::filesystem::path detection;
  std::filesystem::path recognition;

  // FOLIUM_MODELS when set and not empty, the executable's folders, the build's folder.
  static std::vector<std::filesystem::path> search_dirs();
  // "models", "../Resources/models" and "../share/folium/models" beside `exe_dir`.
  static std::vector<std::filesystem::path> dirs_beside_exe(const std::filesystem::path& exe_dir);
  // Both files in `dir` as regular files (links followed), else nothing.
  static std::optional<Models> in_dir(const std::filesystem::path& dir);
  static std::optional<Models> find();

  friend bool operator==(const Models&, const Models&) = default;
};

// One recognised character with its box, as the engine gives it.
struct Symbol {
  std::string text;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The engine's lines cut into words at spaces: runs of spaces give no empty words, words
// of white space only are dropped, and so are lines left without words.
std::vector<Line> lines_of(const std::vector<std::vector<Symbol>>& symbols);

// The loaded engine. Made once, then only read: `recognize` may run on several threads
// at once through one shared handle.
class Ocr {
 public:
  static std::expected<std::shared_ptr<const Ocr>, OcrError> find();
  static std::expected<std::shared_ptr<const Ocr>, OcrError> load(const Models& models);

  // The lines of an image given as rows from the top, `pixels.size() / (width * height)`
  // bytes per pixel (RGBA, RGB or grey). The engine asks `cancelled` as it goes (between
  // words): once it answers true the engine stops and the recognition is refused as
  // cancelled.
  std::expected<std::vector<Line>, OcrError> recognize(
      std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
      const std::function<bool()>& cancelled = {}) const;

  ~Ocr();
  Ocr(const Ocr&) = delete;
  Ocr& operator=(const Ocr&) = delete;

  struct Pool;

 private:
  explicit Ocr(std::unique_ptr<Pool> pool);
  std::unique_ptr<Pool> pool_;
};

}  // namespace folium_ocr
