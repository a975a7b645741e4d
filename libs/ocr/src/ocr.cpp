// The engine: Tesseract through its C API. One TessBaseAPI is not safe to share between
// threads, so the engine keeps a pool of initialised instances and lends one to each
// recognition, starting another when none is free. The library is loaded the first time an
// engine starts, not linked: with the fifty libraries it needs it added 9 MiB of memory and
// 12 ms to every start of the window, which seldom recognises text.

#include "folium/ocr/ocr.hpp"

#include <tesseract/capi.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <system_error>
#include <utility>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "folium/platform/loaded_library.hpp"

namespace folium_ocr {
namespace fs = std::filesystem;

namespace {

// The language of the two model files, as the engine names them by file.
constexpr const char* LANGUAGES = "text-recognition+text-detection";

// Whether `path` starts like a language-data archive: an entry count, then that many
// offsets, each either absent (-1) or inside the file. Gives the refusal's kind otherwise.
std::optional<OcrErrorKind> archive_problem(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return OcrErrorKind::ModelUnreadable;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return OcrErrorKind::ModelUnreadable;
  std::uint32_t entries = 0;
  if (!in.read(reinterpret_cast<char*>(&entries), sizeof entries))
    return OcrErrorKind::NotModelData;
  if (entries == 0 || entries > 1000) {
    entries = __builtin_bswap32(entries);  // written on a machine of the other byte order
    if (entries == 0 || entries > 1000) return OcrErrorKind::NotModelData;
  }
  bool any = false;
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::int64_t offset = 0;
    if (!in.read(reinterpret_cast<char*>(&offset), sizeof offset))
      return OcrErrorKind::NotModelData;
    if (offset == -1) continue;
    const auto swapped = static_cast<std::int64_t>(__builtin_bswap64(static_cast<std::uint64_t>(offset)));
    const bool inside = (offset >= 0 && static_cast<std::uint64_t>(offset) <= size) ||
                        (swapped >= 0 && static_cast<std::uint64_t>(swapped) <= size);
    if (!inside) return OcrErrorKind::NotModelData;
    any = true;
  }
  if (!any) return OcrErrorKind::NotModelData;
  return std::nullopt;
}

// The functions of the engine's C API that recognition uses.
struct Tess {
  decltype(&TessBaseAPICreate) create;
  decltype(&TessBaseAPIDelete) destroy;
  decltype(&TessBaseAPIEnd) end;
  decltype(&TessBaseAPIInit4) init;
  decltype(&TessBaseAPISetVariable) set_variable;
  decltype(&TessBaseAPISetPageSegMode) set_page_seg_mode;
  decltype(&TessBaseAPIClear) clear;
  decltype(&TessBaseAPISetImage) set_image;
  decltype(&TessBaseAPIRecognize) recognize;
  decltype(&TessBaseAPIGetIterator) get_iterator;
  decltype(&TessResultIteratorGetPageIterator) page_iterator;
  decltype(&TessPageIteratorBoundingBox) bounding_box;
  decltype(&TessResultIteratorGetUTF8Text) utf8_text;
  decltype(&TessDeleteText) delete_text;
  decltype(&TessPageIteratorIsAtBeginningOf) is_at_beginning_of;
  decltype(&TessResultIteratorNext) next;
  decltype(&TessResultIteratorDelete) delete_iterator;
  decltype(&TessMonitorCreate) monitor_create;
  decltype(&TessMonitorDelete) monitor_delete;
  decltype(&TessMonitorSetCancelFunc) monitor_cancel_func;
  decltype(&TessMonitorSetCancelThis) monitor_cancel_this;
};

constexpr const char* TESSERACT_LIBRARY = "libtesseract.so.5";

std::optional<Tess> load_tesseract() {
  // The engine parallelises inside one recognition through OpenMP, whose threads spin while
  // they wait. This program runs several recognitions, renders and jobs at once, and a team
  // of spinning threads per recognition oversubscribes the machine: a page read in seconds
  // alone took minutes beside others. OpenMP reads its limit once, when its library loads
  // with the engine's, so it is set here, before that, unless the user set one.
  (void)::setenv("OMP_THREAD_LIMIT", "1", 0);
  return folium_platform::loaded_library::table<Tess>(
      TESSERACT_LIBRARY, [](Tess& t, const auto& take) {
        take("TessBaseAPICreate", t.create);
        take("TessBaseAPIDelete", t.destroy);
        take("TessBaseAPIEnd", t.end);
        take("TessBaseAPIInit4", t.init);
        take("TessBaseAPISetVariable", t.set_variable);
        take("TessBaseAPISetPageSegMode", t.set_page_seg_mode);
        take("TessBaseAPIClear", t.clear);
        take("TessBaseAPISetImage", t.set_image);
        take("TessBaseAPIRecognize", t.recognize);
        take("TessBaseAPIGetIterator", t.get_iterator);
        take("TessResultIteratorGetPageIterator", t.page_iterator);
        take("TessPageIteratorBoundingBox", t.bounding_box);
        take("TessResultIteratorGetUTF8Text", t.utf8_text);
        take("TessDeleteText", t.delete_text);
        take("TessPageIteratorIsAtBeginningOf", t.is_at_beginning_of);
        take("TessResultIteratorNext", t.next);
        take("TessResultIteratorDelete", t.delete_iterator);
        take("TessMonitorCreate", t.monitor_create);
        take("TessMonitorDelete", t.monitor_delete);
        take("TessMonitorSetCancelFunc", t.monitor_cancel_func);
        take("TessMonitorSetCancelThis", t.monitor_cancel_this);
      });
}

// Why the engine did not start, through `translate`.
std::string say(OcrProblem problem, folium_feature::Translate translate) {
  const folium_feature::Named values[] = {{"library", TESSERACT_LIBRARY}};
  return folium_feature::fill(translate(folium_feature::template_of(kOcrProblemTemplates, problem)),
                              values);
}

// The engine's functions, loaded once for the process; null when the library is missing or
// lacks one of them.
const Tess* tesseract() { return folium_platform::loaded_library::once<load_tesseract>(); }

// An engine instance; only made once the library is loaded.
struct Api {
  const Tess* tess = nullptr;
  TessBaseAPI* handle = nullptr;
  Api(const Tess* t, TessBaseAPI* h) : tess(t), handle(h) {}
  Api(Api&& other) noexcept : tess(other.tess), handle(std::exchange(other.handle, nullptr)) {}
  Api& operator=(Api&&) = delete;
  ~Api() {
    if (handle) {
      tess->end(handle);
      tess->destroy(handle);
    }
  }
};

// A new engine instance over the models' folder, or the engine's refusal.
std::expected<Api, OcrProblem> start(const fs::path& dir) {
  const Tess* tess = tesseract();
  if (tess == nullptr) return std::unexpected(OcrProblem::NoLibrary);
  Api api(tess, tess->create());
  if (!api.handle) return std::unexpected(OcrProblem::NotCreated);
  // The engine's own messages would go to the terminal.
  char debug_name[] = "debug_file";
  char debug_value[] = "/dev/null";
  char* names[] = {debug_name};
  char* values[] = {debug_value};
  const std::string folder = dir.string() + "/";
  if (tess->init(api.handle, folder.c_str(), LANGUAGES, tesseract::OEM_LSTM_ONLY, nullptr, 0, names,
                 values, 1, 0) != 0)
    return std::unexpected(OcrProblem::NotStarted);
  const std::string alphabet(ALPHABET);
  if (!tess->set_variable(api.handle, "tessedit_char_whitelist", alphabet.c_str()))
    return std::unexpected(OcrProblem::CharactersRefused);
  // The layout of a whole page is found as the engine's own command does.
  tess->set_page_seg_mode(api.handle, tesseract::PSM_AUTO);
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

// The engine's cancel callback: asked between words, it stops the recognition once the
// caller's check says so.
bool cancel_asked(void* check, int /*words*/) {
  return (*static_cast<const std::function<bool()>*>(check))();
}

// Recognises the image set on `handle`; with a check, under a monitor that asks it.
bool run_recognition(const Tess& tess, TessBaseAPI* handle,
                     const std::function<bool()>& cancelled) {
  if (!cancelled) return tess.recognize(handle, nullptr) == 0;
  ETEXT_DESC* monitor = tess.monitor_create();
  if (monitor == nullptr) return tess.recognize(handle, nullptr) == 0;
  tess.monitor_cancel_func(monitor, &cancel_asked);
  tess.monitor_cancel_this(monitor, const_cast<std::function<bool()>*>(&cancelled));
  const bool read = tess.recognize(handle, monitor) == 0;
  tess.monitor_delete(monitor);
  return read;
}

// A picture of `channels` (3 or 4) bytes a pixel as one grey byte a pixel when every pixel is
// grey, as a rendered page of text nearly always is; else nothing, and the engine takes the
// picture as it is (it reads red, green and blue and passes over an alpha). The engine copies
// whatever it is given and reads a grey picture faster than a coloured one: a rendered page
// was three copies of itself (RGBA, RGB, the engine's) where it is now one a quarter the size.
std::vector<std::uint8_t> grey_of(std::span<const std::uint8_t> pixels, std::uint64_t area,
                                  std::uint64_t channels) {
  std::vector<std::uint8_t> grey(area);
  const std::uint8_t* p = pixels.data();
  for (std::uint64_t i = 0; i < area; ++i, p += channels) {
    if (p[0] != p[1] || p[1] != p[2]) return {};
    grey[i] = p[0];
  }
  return grey;
}

}  // namespace

folium_feature::Args OcrError::args(folium_feature::Translate translate) const {
  switch (kind()) {
    case OcrError::Kind::Load:
      return {{"what", folium_feature::data(what)},
              {"reason", folium_feature::data(text)}};
    case OcrError::Kind::Failed:
      return {{"reason", folium_feature::data(text)}};
    case OcrError::Kind::ModelUnreadable:
    case OcrError::Kind::NotModelData:
      return {{"what", folium_feature::data(what)}};
    case OcrError::Kind::EngineLoad:
    case OcrError::Kind::EngineFailed:
      return {{"reason", say(problem, translate)}};
    default:
      return {};
  }
}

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
      return std::unexpected(OcrError::model(*problem, path->string()));
  // The engine reads the numbers of its data in the C locale.
  if (const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
      numeric == nullptr || std::strcmp(numeric, "C") != 0)
    std::setlocale(LC_NUMERIC, "C");
  auto pool = std::make_unique<Pool>();
  pool->dir = models.recognition.parent_path();
  auto first = start(pool->dir);
  if (!first) return std::unexpected(OcrError::engine(OcrError::Kind::EngineLoad, first.error()));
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

std::expected<std::vector<Line>, OcrError> Ocr::recognize(
    std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
    const std::function<bool()>& cancelled) const {
  if (pixels.empty() || width == 0 || height == 0) return std::unexpected(OcrError::empty_image());
  const std::uint64_t area = std::uint64_t{width} * height;  // cannot overflow
  if (pixels.size() % area != 0) return std::unexpected(OcrError::of(OcrError::Kind::BadDataLength));
  std::uint64_t channels = pixels.size() / area;
  if (channels != 1 && channels != 3 && channels != 4)
    return std::unexpected(OcrError::of(OcrError::Kind::BadChannels));
  std::vector<std::uint8_t> grey;
  std::span<const std::uint8_t> data = pixels;
  if (channels > 1) {
    grey = grey_of(pixels, area, channels);
    if (!grey.empty()) {
      data = grey;
      channels = 1;
    }
  }
  constexpr std::uint64_t INT_LIMIT = 0x7FFFFFFF;
  if (width > INT_LIMIT || height > INT_LIMIT || std::uint64_t{width} * channels > INT_LIMIT)
    return std::unexpected(OcrError::of(OcrError::Kind::TooLarge));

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
    if (!started) return std::unexpected(OcrError::engine(OcrError::Kind::EngineFailed, started.error()));
    api.emplace(std::move(*started));
  }
  struct GiveBack {
    Pool& pool;
    std::optional<Api>& api;
    ~GiveBack() {
      api->tess->clear(api->handle);
      std::lock_guard lock(pool.mutex);
      pool.idle.push_back(std::move(*api));
    }
  } give_back{*pool_, api};

  TessBaseAPI* handle = api->handle;
  const Tess& tess = *api->tess;
  tess.set_image(handle, data.data(), static_cast<int>(width), static_cast<int>(height),
                 static_cast<int>(channels), static_cast<int>(width * channels));
  if (cancelled && cancelled()) return std::unexpected(OcrError::of(OcrError::Kind::Cancelled));
  if (!run_recognition(tess, handle, cancelled)) {
    if (cancelled && cancelled()) return std::unexpected(OcrError::of(OcrError::Kind::Cancelled));
    return std::unexpected(OcrError::of(OcrError::Kind::Unreadable));
  }
  if (cancelled && cancelled()) return std::unexpected(OcrError::of(OcrError::Kind::Cancelled));

  std::vector<std::vector<Symbol>> symbols;
  TessResultIterator* it = tess.get_iterator(handle);
  if (it == nullptr) return std::vector<Line>{};
  TessPageIterator* page = tess.page_iterator(it);
  do {
    Symbol s;
    if (!tess.bounding_box(page, tesseract::RIL_SYMBOL, &s.left, &s.top, &s.right, &s.bottom))
      continue;
    char* text = tess.utf8_text(it, tesseract::RIL_SYMBOL);
    if (text == nullptr) continue;
    s.text = text;
    tess.delete_text(text);
    if (symbols.empty() || tess.is_at_beginning_of(page, tesseract::RIL_TEXTLINE)) symbols.emplace_back();
    // Words come apart at spaces when they are cut.
    if (tess.is_at_beginning_of(page, tesseract::RIL_WORD)) symbols.back().push_back({" "});
    symbols.back().push_back(std::move(s));
  } while (tess.next(it, tesseract::RIL_SYMBOL));
  tess.delete_iterator(it);
  return lines_of(symbols);
}

}  // namespace folium_ocr
