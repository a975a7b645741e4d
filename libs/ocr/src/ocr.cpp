// The engine: Tesseract through its C API. One TessBaseAPI is not safe to share between
// threads, so the engine keeps a pool of initialised instances and lends one to each
// recognition, starting another when none is free.

#include "folium/ocr/ocr.hpp"

#include <tesseract/capi.h>

#include <clocale>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace folium_ocr {
namespace fs = std::filesystem;

std::string OcrError::message() const {
  switch (kind) {
    case Kind::NotInstalled:
      return "the text recognition models are not installed (reinstall Folium, or set "
             "FOLIUM_MODELS to the folder that holds them)";
    case Kind::Load:
      return "loading " + what + ": " + text;
    case Kind::Failed:
      return "text recognition failed: " + text;
    case Kind::EmptyImage:
      break;
  }
  return "the image is empty";
}

namespace {

// The language of the two model files, as the engine names them by file.
constexpr const char* LANGUAGES = "text-recognition+text-detection";

// Whether `path` starts like a language-data archive: an entry count, then that many
// offsets, each either absent (-1) or inside the file. Gives the refusal otherwise.
std::optional<std::string> archive_problem(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "the file cannot be read";
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return "the file cannot be read";
  std::uint32_t entries = 0;
  if (!in.read(reinterpret_cast<char*>(&entries), sizeof entries))
    return "the file is not text recognition data";
  if (entries == 0 || entries > 1000) {
    entries = __builtin_bswap32(entries);  // written on a machine of the other byte order
    if (entries == 0 || entries > 1000) return "the file is not text recognition data";
  }
  bool any = false;
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::int64_t offset = 0;
    if (!in.read(reinterpret_cast<char*>(&offset), sizeof offset))
      return "the file is not text recognition data";
    if (offset == -1) continue;
    const auto swapped = static_cast<std::int64_t>(__builtin_bswap64(static_cast<std::uint64_t>(offset)));
    const bool inside = (offset >= 0 && static_cast<std::uint64_t>(offset) <= size) ||
                        (swapped >= 0 && static_cast<std::uint64_t>(swapped) <= size);
    if (!inside) return "the file is not text recognition data";
    any = true;
  }
  if (!any) return "the file is not text recognition data";
  return std::nullopt;
}

struct Api {
  TessBaseAPI* handle = nullptr;
  explicit Api(TessBaseAPI* h) : handle(h) {}
  Api(Api&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
  Api& operator=(Api&&) = delete;
  ~Api() {
    if (handle) {
      TessBaseAPIEnd(handle);
      TessBaseAPIDelete(handle);
    }
  }
};

// A new engine instance over the models' folder, or the engine's refusal.
std::expected<Api, std::string> start(const fs::path& dir) {
  Api api(TessBaseAPICreate());
  if (!api.handle) return std::unexpected("the engine could not be created");
  // The engine's own messages would go to the terminal.
  char debug_name[] = "debug_file";
  char debug_value[] = "/dev/null";
  char* names[] = {debug_name};
  char* values[] = {debug_value};
  const std::string folder = dir.string() + "/";
  if (TessBaseAPIInit4(api.handle, folder.c_str(), LANGUAGES, tesseract::OEM_LSTM_ONLY, nullptr, 0, names,
                       values, 1, 0) != 0)
    return std::unexpected("the engine could not be started with the models");
  const std::string alphabet(ALPHABET);
  if (!TessBaseAPISetVariable(api.handle, "tessedit_char_whitelist", alphabet.c_str()))
    return std::unexpected("the engine did not take the character list");
  // The layout of a whole page is found as the engine's own command does.
  TessBaseAPISetPageSegMode(api.handle, tesseract::PSM_AUTO);
  return api;
}

bool is_white(std::string_view text) {
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(text.data(), i, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) return false;
  }
  return true;
}

}  // namespace

struct Ocr::Pool {
  fs::path dir;
  std::mutex mutex;
  std::vector<Api> idle;
};

Ocr::Ocr(std::unique_ptr<Pool> pool) : pool_(std::move(pool)) {}
Ocr::~Ocr() = default;

std::expected<std::shared_ptr<const Ocr>, OcrError> Ocr::find() {
  auto models = Models::find();
  if (!models) return std::unexpected(OcrError::not_installed());
  return load(*models);
}

std::expected<std::shared_ptr<const Ocr>, OcrError> Ocr::load(const Models& models) {
  for (const fs::path* path : {&models.detection, &models.recognition})
    if (auto problem = archive_problem(*path))
      return std::unexpected(OcrError::load(path->string(), *problem));
  // The engine reads the numbers of its data in the C locale.
  if (const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
      numeric == nullptr || std::strcmp(numeric, "C") != 0)
    std::setlocale(LC_NUMERIC, "C");
  auto pool = std::make_unique<Pool>();
  pool->dir = models.recognition.parent_path();
  auto first = start(pool->dir);
  if (!first) return std::unexpected(OcrError::load("ocr engine", first.error()));
  pool->idle.push_back(std::move(*first));
  return std::shared_ptr<const Ocr>(new Ocr(std::move(pool)));
}

std::vector<Line> lines_of(const std::vector<std::vector<Symbol>>& symbols) {
  std::vector<Line> lines;
  for (const auto& line_symbols : symbols) {
    Line line;
    Word word;
    bool open = false;
    auto close = [&] {
      if (open && !is_white(word.text)) line.words.push_back(std::move(word));
      word = Word{};
      open = false;
    };
    for (const Symbol& s : line_symbols) {
      if (s.text == " ") {
        close();
        continue;
      }
      const PixelRect box{static_cast<float>(s.left), static_cast<float>(s.top),
                          static_cast<float>(s.right), static_cast<float>(s.bottom)};
      if (!open) {
        word.rect = box;
        open = true;
      } else {
        word.rect = {std::min(word.rect.x0, box.x0), std::min(word.rect.y0, box.y0),
                     std::max(word.rect.x1, box.x1), std::max(word.rect.y1, box.y1)};
      }
      word.text += s.text;
    }
    close();
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

std::expected<std::vector<Line>, OcrError> Ocr::recognize(std::span<const std::uint8_t> pixels,
                                                          std::uint32_t width,
                                                          std::uint32_t height) const {
  if (pixels.empty() || width == 0 || height == 0) return std::unexpected(OcrError::empty_image());
  const std::uint64_t area = std::uint64_t{width} * height;  // cannot overflow
  std::uint64_t rgba = 0;
  const bool is_rgba = !__builtin_mul_overflow(area, std::uint64_t{4}, &rgba) && pixels.size() == rgba;
  std::vector<std::uint8_t> rgb;
  std::span<const std::uint8_t> data = pixels;
  if (is_rgba) {
    rgb.resize(area * 3);
    for (std::uint64_t i = 0; i < area; ++i) std::memcpy(&rgb[i * 3], &pixels[i * 4], 3);
    data = rgb;
  }
  if (data.size() % area != 0)
    return std::unexpected(OcrError::failed("data length is not a multiple of `width * height`"));
  const std::uint64_t channels = data.size() / area;
  if (channels != 1 && channels != 3 && channels != 4)
    return std::unexpected(OcrError::failed("channel count is not 1, 3 or 4"));
  constexpr std::uint64_t INT_LIMIT = 0x7FFFFFFF;
  if (width > INT_LIMIT || height > INT_LIMIT || std::uint64_t{width} * channels > INT_LIMIT)
    return std::unexpected(OcrError::failed("the image is too large"));

  std::optional<Api> api;
  {
    std::lock_guard lock(pool_->mutex);
    if (!pool_->idle.empty()) {
      api.emplace(std::move(pool_->idle.back()));
      pool_->idle.pop_back();
    }
  }
  if (!api) {
    auto started = start(pool_->dir);
    if (!started) return std::unexpected(OcrError::failed(started.error()));
    api.emplace(std::move(*started));
  }
  struct GiveBack {
    Pool& pool;
    std::optional<Api>& api;
    ~GiveBack() {
      TessBaseAPIClear(api->handle);
      std::lock_guard lock(pool.mutex);
      pool.idle.push_back(std::move(*api));
    }
  } give_back{*pool_, api};

  TessBaseAPI* handle = api->handle;
  TessBaseAPISetImage(handle, data.data(), static_cast<int>(width), static_cast<int>(height),
                      static_cast<int>(channels), static_cast<int>(width * channels));
  if (TessBaseAPIRecognize(handle, nullptr) != 0)
    return std::unexpected(OcrError::failed("the engine could not read the image"));

  std::vector<std::vector<Symbol>> symbols;
  TessResultIterator* it = TessBaseAPIGetIterator(handle);
  if (it == nullptr) return std::vector<Line>{};
  TessPageIterator* page = TessResultIteratorGetPageIterator(it);
  do {
    Symbol s;
    if (!TessPageIteratorBoundingBox(page, tesseract::RIL_SYMBOL, &s.left, &s.top, &s.right, &s.bottom))
      continue;
    char* text = TessResultIteratorGetUTF8Text(it, tesseract::RIL_SYMBOL);
    if (text == nullptr) continue;
    s.text = text;
    TessDeleteText(text);
    if (symbols.empty() || TessPageIteratorIsAtBeginningOf(page, tesseract::RIL_TEXTLINE)) symbols.emplace_back();
    // Words come apart at spaces when they are cut.
    if (TessPageIteratorIsAtBeginningOf(page, tesseract::RIL_WORD)) symbols.back().push_back({" "});
    symbols.back().push_back(std::move(s));
  } while (TessResultIteratorNext(it, tesseract::RIL_SYMBOL));
  TessResultIteratorDelete(it);
  return lines_of(symbols);
}

}  // namespace folium_ocr
