// The recognition choices turned into a job's pages and options, the bodies of the
// document job and the files job, and the texts that sum up what they did.

#include <algorithm>
#include <exception>
#include <span>
#include <utility>

#include "folium/engine/job_open.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/recognition.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/ocr/file_error.hpp"
#include "folium/ui/ocr/ocr_ui.hpp"

namespace folium_ui::ocr_ui {

namespace {

namespace eo = folium_engine::ocr;

// The last component of a picked file's name: the copy never lands outside the folder.
std::string file_part(const std::string& name) {
  // Keeps "b.pdf" of "a/b.pdf". A name that ends in a separator has no last component and gives an
  // empty string, which one_file() reports as NotRead.
  const std::filesystem::path p(name);
  return p.has_filename() ? p.filename().string() : std::string();
}

// One file made searchable: its word count, or why it was not written.
std::expected<std::size_t, FileError> one_file(const actions_ui::InputFile& file,
                                               const FilesInput& input,
                                               const eo::Recognizer& recognize) {
  const auto not_read = [] { return std::unexpected(FileError::of(FileError::Kind::NotRead)); };
  // A session of its own for this one file, so the document opened here goes away with it and the
  // application's open documents are not touched.
  folium_engine::Session session;
  session.faults = input.faults;
  // Opened for the job: recognising the pages and saving the words read nothing else of them.
  auto opened = folium_engine::open_for_job(
      session, file.name, folium_cos::bytes::make_buffer(file.bytes), std::nullopt);
  if (!opened) return std::unexpected(FileError(std::move(opened.error())));
  const folium_engine::DocId id = *opened;
  const folium_engine::Document* doc = session.get(id);
  if (doc == nullptr) return not_read();
  // Without an editor the words could not be put into the document, so this is settled before the
  // slow recognition starts. The stored edit error is passed on when there is one.
  if (!doc->editor)
    return std::unexpected(FileError(doc->edit_error ? folium_engine::EditError::failed(*doc->edit_error)
                                                     : folium_engine::EditError::cannot_edit(doc->edit_error)));
  auto snapshot = session.snapshot(id);
  if (!snapshot) return not_read();
  // The empty page list is what pages_of() returns for All: the range in the dialog concerns the
  // active document and plays no part for picked files.
  const std::vector<OcrPage> pages =
      eo::recognize_pages(eo::job_of(*snapshot, {}, input.options), recognize);
  // The pages were read from the snapshot, while the words go into the session's document. The
  // count returned here decides below what is written.
  auto words = eo::apply_words(session, id, pages);
  if (!words) return std::unexpected(FileError(std::move(words.error())));
  const std::string name = file_part(file.name);
  if (name.empty()) return not_read();
  const std::string target = (input.folder / name).string();
  // Starts out as success; one of the two branches below replaces it with the result of the write.
  std::expected<void, editing::IoError> written;
  if (*words > 0) {
    // An incremental update: the file begins with the bytes it was picked with, so a copy
    // written over its own source loses nothing of it.
    auto saved = session.save_bytes(id);
    if (!saved) return std::unexpected(FileError(std::move(saved.error())));
    written = editing::write_atomically(target, std::span(**saved));
  } else {
    // No words were added, so the picked bytes are written unchanged. The folder still receives a
    // copy of the file, and it counts as written with 0 words.
    written = editing::write_atomically(target, std::span(file.bytes));
  }
  if (!written) return std::unexpected(FileError(std::move(written.error())));
  return *words;
}

}  // namespace

// Brings the range into 1 ≤ from ≤ to ≤ page count, treating a count of 0 as 1. `to` has to be
// settled first because `from` is limited by it: 7 to 12 on five pages gives `to` 5 and then
// `from` 5.
void clamp_range(OcrChoices& c, std::size_t page_count) {
  const std::size_t n = std::max<std::size_t>(page_count, 1);
  c.to = c.to == 0 ? 1 : std::min(c.to, n);
  c.from = c.from == 0 ? 1 : std::min(c.from, c.to);
}

// Turns the choice into page indexes counted from 0; an empty list stands for the whole document.
// Call clamp_range() first: a range whose start lies past its end would also give an empty list
// and so be taken for All.
std::vector<std::size_t> pages_of(const OcrChoices& c, std::size_t current_page) {
  switch (c.pages) {
    case PageChoice::All:
      return {};
    case PageChoice::Current:
      return {current_page};
    case PageChoice::Range:
      break;
  }
  std::vector<std::size_t> pages;
  // Both ends are included and shifted down by one: 2 to 4 gives 1, 2, 3.
  for (std::size_t p = std::max<std::size_t>(c.from, 1); p <= c.to; ++p) pages.push_back(p - 1);
  return pages;
}

// The last option has the opposite sense of the check box: ticking "Also recognize pages that
// already have text" turns the skipping off.
OcrOptions options_of(const OcrChoices& c) {
  return OcrOptions{c.language, static_cast<float>(c.dpi), !c.include_text_pages};
}

// Returns a source and loads nothing yet. The engine is asked for when a job calls the source, on
// the worker, so a failure there becomes the job's result instead of holding up the interface.
RecognizerSource shared_engine() {
  return [](const Cancelled& cancelled) -> std::expected<eo::Recognizer, folium_ocr::OcrError> {
    auto engine = eo::engine();
    if (!engine) return std::unexpected(std::move(engine.error()));
    // The recognizer keeps its own copy of the engine handle and of the cancel test, so it can be
    // used after the source has returned.
    return eo::Recognizer([held = *engine, cancelled](std::span<const std::uint8_t> pixels,
                                                      std::uint32_t w, std::uint32_t h) {
      return held->recognize(pixels, w, h, cancelled);
    });
  };
}

// Asked between pages: records the progress and answers whether to continue. Both happen under one
// lock, so poll() can't see a `done` that belongs to another `total`. It says no after a user's
// cancel, at the application's end, or when the record is broken.
bool go_on(SharedOcr& shared, std::size_t done, std::size_t total,
           const folium_engine::jobs::Token& stop) {
  std::lock_guard lock(shared.mutex);
  if (shared.broken) return false;
  shared.progress.done = done;
  shared.progress.total = total;
  return !shared.progress.cancel && !stop.stop_requested();
}

// Runs on the worker and leaves its outcome in `shared`, where poll() picks it up. Errors and
// exceptions become a result as well, since a job that ends without one is announced as stopped
// before it finished.
void run_document_job(const OcrJob& job, SharedOcr& shared, const RecognizerSource& source,
                      const folium_engine::jobs::Token& stop) {
  std::expected<std::vector<OcrPage>, folium_ocr::OcrError> result;
  // Refers to `shared` and `stop` without owning them, which works because the recognizer made
  // from it lives only inside this function. It takes the mutex itself, so it must not be called
  // while that lock is held.
  const Cancelled cancelled = [&shared, &stop] {
    std::lock_guard lock(shared.mutex);
    return shared.progress.cancel || stop.stop_requested();
  };
  try {
    auto recognize = source(cancelled);
    if (!recognize) {
      result = std::unexpected(std::move(recognize.error()));
    } else {
      result = eo::recognize_pages_while(job, *recognize, [&](std::size_t done, std::size_t total) {
        return go_on(shared, done, total, stop);
      });
    }
    // The page being read when the user cancelled has no words of its own: it goes, and
    // the pages read before it stay.
    if (result && cancelled())
      std::erase_if(*result, [](const OcrPage& page) {
        // Both tests are needed: a page without words may simply be blank, and the note has to be
        // the cancel message itself. Blank pages and pages with other notes stay in the result.
        return page.words.empty() &&
               page.note == folium_ocr::OcrError::of(folium_ocr::OcrError::Kind::Cancelled).message();
      });
  } catch (const std::exception& e) {
    result = std::unexpected(folium_ocr::OcrError::failed(e.what()));
  } catch (...) {
    result = std::unexpected(folium_ocr::OcrError::failed("unknown error"));
  }
  std::lock_guard lock(shared.mutex);
  if (shared.broken) return;
  // Marks the progress complete even after a cancel, as no more pages will come.
  shared.progress.done = shared.progress.total;
  // Set only when there are pages to keep. If recognition failed after the user cancelled, the
  // error is what gets reported.
  shared.progress.cancelled = shared.progress.cancel && result.has_value();
  shared.progress.result = std::move(result);
}

// Handles the picked files one after another and goes on after a failed one, whose reason ends up
// in the summary. The message stored at the end is how poll() knows that the job is done.
void run_files_job(FilesInput input, const RecognizerSource& source,
                   const folium_engine::jobs::Token& stop) {
  i18n::set_current(input.lang);
  std::vector<std::string> failures;
  std::size_t words = 0;
  std::size_t written = 0;
  // Holds an error until a source has delivered, so there is something valid to assign to in the
  // try block below.
  std::expected<eo::Recognizer, folium_ocr::OcrError> recognize =
      std::unexpected(folium_ocr::OcrError::not_installed());
  try {
    // Only the application's end stops the job; the user cannot.
    recognize = source([&stop] { return stop.stop_requested(); });
  } catch (const std::exception& e) {
    recognize = std::unexpected(folium_ocr::OcrError::failed(e.what()));
  }
  if (!recognize) {
    // The worker speaks the interface language it was given.
    failures.push_back(i18n::describe(recognize.error()));
  } else {
    // When the application ends, the loop returns without leaving a message. Copies already
    // written stay in the folder.
    for (std::size_t i = 0; i < input.files.size(); ++i) {
      // Only the application's end stops the job; the user cannot.
      if (stop.stop_requested()) return;
      {
        std::lock_guard lock(input.run->mutex);
        // `i` is the number of files finished before this one. The notice adds one, so the first
        // file reads as 1 while `done` is 0.
        input.run->progress.done = i;
      }
      std::expected<std::size_t, FileError> one;
      try {
        // Anything thrown while handling one file is caught here and turned into that file's
        // failure, so the remaining files still get their turn.
        one = one_file(input.files[i], input, *recognize);
      } catch (const std::exception& e) {
        one = std::unexpected(FileError::threw(e.what()));
      } catch (...) {
        one = std::unexpected(FileError::of(FileError::Kind::Failed));
      }
      if (one) {
        words += *one;
        ++written;
      } else {
        failures.push_back(input.files[i].name + ": " + i18n::describe(one.error()));
      }
      // Swapping with an empty vector gives the memory back, which clear() need not do. The files
      // were read in full before the job began, so this lowers the memory in use as the job
      // advances.
      std::vector<std::uint8_t>().swap(input.files[i].bytes);
    }
  }
  // Built before the lock is taken, so the interface thread does not wait for the translation
  // work.
  std::string summary = files_summary(words, written, failures);
  std::lock_guard lock(input.run->mutex);
  input.run->progress.done = input.run->progress.total;
  input.run->progress.message = std::move(summary);
}

// Three files with 12 words and one failure give "Recognized 12 words in 3 files; failed: a.pdf:
// reason". When the engine was missing, both counts are 0 and the reason stands alone in the list.
// `files` counts the copies written, not the files picked.
std::string files_summary(std::size_t words, std::size_t files,
                          const std::vector<std::string>& failures) {
  std::string text =
      files == 1
          ? i18n::fmt(i18n::t("Recognized {w} words in 1 file"), {{"w", std::to_string(words)}})
          : i18n::fmt(i18n::t("Recognized {w} words in {n} files"),
                      {{"w", std::to_string(words)}, {"n", std::to_string(files)}});
  if (!failures.empty()) {
    std::string list;
    for (const auto& line : failures) list += (list.empty() ? "" : "; ") + line;
    text += i18n::fmt(i18n::t("; failed: {list}"), {{"list", list}});
  }
  return text;
}

// Puts the sentence together from parts that are translated separately, each with its own
// singular. For 1 word, 3 pages and 2 skipped pages it gives "Recognized 1 word on 3 pages; 2
// pages already had text". The last part is left out when no page was skipped.
std::string document_summary(std::size_t words, std::size_t pages, std::size_t had_text) {
  const auto count = [](std::size_t n, std::string_view one, std::string_view many) {
    return n == 1 ? std::string(i18n::t(one))
                  : i18n::fmt(i18n::t(many), {{"n", std::to_string(n)}});
  };
  std::string text = i18n::fmt(
      i18n::t("{words} on {pages}"),
      {{"words", count(words, i18n::en("Recognized 1 word"), i18n::en("Recognized {n} words"))},
       {"pages", count(pages, i18n::en("1 page"), i18n::en("{n} pages"))}});
  if (had_text > 0)
    text += count(had_text, i18n::en("; 1 page already had text"),
                  i18n::en("; {n} pages already had text"));
  return text;
}

}  // namespace folium_ui::ocr_ui
