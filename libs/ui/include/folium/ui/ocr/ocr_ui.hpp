#pragma once
// Text recognition from the window: the choices of the Recognize Text dialog (kept for the
// run, never saved), the dialog's body, and the bodies of the two jobs: the document job,
// which recognises chosen pages of an open document and hands the pages back, and the
// files job, which writes searchable copies of many files into a folder. A job shares
// only its progress record, behind its mutex, with the user interface.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/faults.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/ocr.hpp"
#include "folium/ui/shared/file_runs.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/i18n/languages.hpp"

namespace folium_ui::ocr_ui {

using folium_engine::ocr::OcrJob;
using folium_engine::ocr::OcrOptions;
using folium_engine::ocr::OcrPage;

enum class PageChoice : std::uint8_t { All, Current, Range };

// What the dialog asks; pages of the range are counted from 1.
struct OcrChoices {
  std::string language = "en";
  PageChoice pages = PageChoice::All;
  std::size_t from = 1;
  std::size_t to = 1;
  std::uint32_t dpi = 300;
  bool include_text_pages = false;
  friend bool operator==(const OcrChoices&, const OcrChoices&) = default;
};

// The resolutions "Downsample to" offers, in the order shown.
inline constexpr std::uint32_t kDpiChoices[] = {600, 300, 150, 72};

// Brings the range within a document of `page_count` pages (at least one counts):
// 1 <= from <= to <= pages.
void clamp_range(OcrChoices& choices, std::size_t page_count);
// The pages to recognise, from 0: none for every page, the current page, or the range.
std::vector<std::size_t> pages_of(const OcrChoices& choices, std::size_t current_page);
OcrOptions options_of(const OcrChoices& choices);

// The document job's progress: its result once it ended (the pages recognised, or why
// none could be), the pages begun and their number, and the user's request to stop.
struct OcrProgress {
  std::optional<std::expected<std::vector<OcrPage>, folium_ocr::OcrError>> result;
  std::size_t done = 0;
  std::size_t total = 0;
  bool cancel = false;
  // The job ended early on the user's request: `result` holds the pages read before it.
  bool cancelled = false;
};

// The progress as the job and the user interface share it. `broken` marks a record the
// job could not finish writing; the next poll drops it without a word.
struct SharedOcr {
  std::mutex mutex;
  OcrProgress progress;
  bool broken = false;
};

// Whether a job is to stop: the engine asks it between words, so that a cancel ends the
// page being read instead of waiting for it.
using Cancelled = std::function<bool()>;
// How a job reaches the recogniser, which asks `cancelled` as it reads: the shared
// engine, or a stand-in in tests; why not when it cannot be loaded.
using RecognizerSource = std::function<std::expected<folium_engine::ocr::Recognizer,
                                                     folium_ocr::OcrError>(const Cancelled&)>;
RecognizerSource shared_engine();

// The document job's question before each page: records `done` and `total` and answers
// whether to go on (not once the user cancelled or the application stops).
bool go_on(SharedOcr& shared, std::size_t done, std::size_t total,
           const folium_engine::jobs::Token& stop = {});
// The document job: the pages of the job one after the other, then the result in the
// record. Runs on the calling thread; never touches a session.
void run_document_job(const OcrJob& job, SharedOcr& shared, const RecognizerSource& source,
                      const folium_engine::jobs::Token& stop = {});

// What the files job is handed; it owns all of it.
struct FilesInput {
  std::vector<actions_ui::InputFile> files;
  OcrOptions options;
  std::filesystem::path folder;
  i18n::Lang lang{};
  std::shared_ptr<actions_ui::SharedRun> run;
  folium_engine::Faults faults = folium_engine::Faults::defaults();
};
// The files job: each file in a session of its own, recognised and written under its own
// name into the folder, then the summary in the record. A file whose recognition placed
// no word is written as it was picked.
void run_files_job(FilesInput input, const RecognizerSource& source,
                   const folium_engine::jobs::Token& stop = {});

// "Recognized {w} words in {n} files", with "; failed: {list}" when files failed.
std::string files_summary(std::size_t words, std::size_t files,
                          const std::vector<std::string>& failures);
// "Recognized {n} words on {n} pages", with "; {n} pages already had text" when some had.
std::string document_summary(std::size_t words, std::size_t pages, std::size_t had_text);

}  // namespace folium_ui::ocr_ui
