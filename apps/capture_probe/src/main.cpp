// A developer probe over the session's capture services (text recognition, signature photos
// and pictures, typed signatures, camera pages), driven as the program drives them. Pages are numbered from 1.
//
//   quire_capture_probe ocr-image PICTURE
//     reads the PNG or JPEG file PICTURE and prints one line per recognised word: the line
//     number (from 1), the text and the word's box x0, y0, x1, y1 in pixels, tab-separated.
//
//   quire_capture_probe ocr-pdf IN OUT [DPI] [--include-text-pages]
//     opens IN, recognises every page at DPI (300 when not given), leaving pages that
//     already hold text alone unless --include-text-pages is given, adds the words as one
//     undo step and writes the saved document to OUT. Prints "page N words W skipped S"
//     per page (from 1), with " note …" when the page has one, then "total W".
//
//   quire_capture_probe signature-photo PHOTO OUT [SENSITIVITY]
//     reads the photo as the signature pad does, frames it as it first does and scans the
//     frame at 2400 pixels with the ink sensitivity (50 when not given); writes the
//     picture's PNG to OUT and prints "frame X Y W H" and "image W H".
//
//   quire_capture_probe signature-image FILE OUT
//     imports a signature picture as the signature pad does (its white paper made
//     transparent), writes its PNG to OUT and prints "image W H".
//
//   quire_capture_probe place PDF PAGE X Y PICTURE OUT [--initials]
//     places the picture, imported as above, as a signature (or initials) with its left
//     edge's middle at the user-space point, saves to OUT and prints "x0 y0 x1 y1".
//
//   quire_capture_probe typed PDF PAGE X Y TEXT OUT [--initials]
//     places TEXT as a typed signature (or initials) at the point, fitted as Fill & Sign
//     fits it, saves to OUT and prints the rectangle.
//
//   quire_capture_probe preview PDF PAGE INDEX OUT
//     the drag preview of the annotation at INDEX of the page's /Annots: writes its
//     document to OUT and prints "rotation R opacity O image W H", or prints "nothing".
//
//   quire_capture_probe corners FILE PAGE
//     finds the paper's corners on the page as camera capture does and prints them in user
//     space, "x0 y0 x1 y1 x2 y2 x3 y3" (top-left, top-right, bottom-right, bottom-left, three
//     decimals), or "none".
//
//   quire_capture_probe enhance FILE PAGE LEVEL STRENGTH OUT [x0 y0 x1 y1 x2 y2 x3 y3]
//     makes the page a clean scan with the corners given (user space, any order), or those
//     found ("no corners" and exit 1 when none are), at LEVEL (0 Original, 1 Colour, 2
//     Greyscale, 3 Black and white) and STRENGTH (0 to 100); writes the saved document to OUT
//     and prints the undo label of its newest step.
//
// On failure it writes the message to standard error and exits with 1 (2 for a wrong
// command line of the recognition commands).

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/image_codecs.hpp"
#include "folium/engine/ocr.hpp"
#include "folium/engine/recognition.hpp"
#include "folium/engine/session.hpp"
#include "folium/probe/probe.hpp"
#include "camera_commands.hpp"
#include "signature_commands.hpp"

namespace {

// The most bytes a decoded picture may take.
constexpr std::size_t DECODE_LIMIT = std::size_t{1} << 30;

// What the probe says when no command fits.
constexpr std::string_view kUsage =
    "usage: quire_capture_probe ocr-image PICTURE\n"
    "       quire_capture_probe ocr-pdf IN OUT [DPI] [--include-text-pages]\n"
    "       quire_capture_probe signature-photo|signature-image|place|typed|preview ...\n"
    "       quire_capture_probe corners FILE PAGE\n"
    "       quire_capture_probe enhance FILE PAGE LEVEL STRENGTH OUT [x0 y0 ... x3 y3]";
int usage() { return folium_probe::wrong_command_line(kUsage); }

using folium_probe::fail;
using folium_probe::read_bytes;

std::string number(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

int ocr_image(const std::string& path) {
  auto bytes = read_bytes(path);
  if (!bytes) return fail("cannot read " + path);
  static constexpr std::uint8_t PNG[] = {0x89, 'P', 'N', 'G'};
  const bool png = bytes->size() >= 4 && std::equal(PNG, PNG + 4, bytes->begin());
  auto raster = png ? folium_engine::codecs::decode_png(*bytes, DECODE_LIMIT)
                    : folium_engine::codecs::decode_jpeg(*bytes, DECODE_LIMIT);
  if (!raster) return fail(raster.error().message());
  auto engine = folium_engine::ocr::engine();
  if (!engine) return fail(engine.error().message());
  auto lines = (*engine)->recognize(raster->samples, raster->width, raster->height);
  if (!lines) return fail(lines.error().message());
  std::string out;
  for (std::size_t i = 0; i < lines->size(); ++i)
    for (const auto& word : (*lines)[i].words)
      out += std::to_string(i + 1) + "\t" + word.text + "\t" + number(word.rect.x0) + "\t" +
             number(word.rect.y0) + "\t" + number(word.rect.x1) + "\t" + number(word.rect.y1) + "\n";
  std::cout << out;
  return 0;
}

int ocr_pdf(const folium_probe::Words& args) {
  const std::string in(args[0]);
  const std::string out_path(args[1]);
  float dpi = 300;
  bool include_text_pages = false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--include-text-pages") {
      include_text_pages = true;
      continue;
    }
    const auto parsed = folium_probe::number<float>(args[i]);
    if (!parsed) return usage();
    dpi = *parsed;
  }
  auto bytes = read_bytes(in);
  if (!bytes) return fail("cannot read " + in);
  folium_engine::Session session;
  auto id = session.open(in, in, folium_cos::bytes::make_buffer(std::move(*bytes)), std::nullopt);
  if (!id) return fail(id.error().message());
  auto snapshot = session.snapshot(*id);
  if (!snapshot) return fail(snapshot.error().message());
  auto pages = folium_engine::ocr::recognize(*snapshot, {}, {"en", dpi, !include_text_pages},
                                             session.faults);
  if (!pages) return fail(pages.error().message());
  if (auto words = folium_engine::ocr::apply_words(session, *id, *pages); !words)
    return fail(words.error().message());
  auto saved = session.save_bytes(*id);
  if (!saved) return fail(saved.error().message());
  if (const int failed = folium_probe::write_out(out_path, **saved)) return failed;
  std::size_t total = 0;
  for (const auto& page : *pages) {
    total += page.words.size();
    std::cout << "page " << page.page + 1 << " words " << page.words.size() << " skipped "
              << page.skipped;
    if (page.note) std::cout << " note " << *page.note;
    std::cout << "\n";
  }
  std::cout << "total " << total << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using folium_probe::after_name;
  using folium_probe::kAnyCount;
  using folium_probe::Words;
  // The signature commands check their own words and say their own usage.
  const auto rest = [](int (*run)(const capture_probe::Args&)) {
    return [run](const Words& words) { return run(after_name(words)); };
  };
  const folium_probe::Command commands[] = {
      {"signature-photo", 0, kAnyCount, rest(capture_probe::signature_photo)},
      {"signature-image", 0, kAnyCount, rest(capture_probe::signature_image)},
      {"place", 0, kAnyCount, rest(capture_probe::place)},
      {"typed", 0, kAnyCount, rest(capture_probe::typed)},
      {"preview", 0, kAnyCount, rest(capture_probe::preview)},
      {"corners", 0, kAnyCount, rest(capture_probe::corners)},
      {"enhance", 0, kAnyCount, rest(capture_probe::enhance)},
      {"ocr-image", 1, 1, [](const Words& words) { return ocr_image(words[1]); }},
      {"ocr-pdf", 2, 4, [](const Words& words) { return ocr_pdf(after_name(words)); }},
  };
  return folium_probe::run_command(argc, argv, commands, kUsage,
                                   folium_probe::kWrongCommandLine);
}
