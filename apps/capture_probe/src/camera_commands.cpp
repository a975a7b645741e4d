// The probe's camera commands: the paper's corners found on a page, and the page made into a
// clean scan with given or found corners, saved.

#include "camera_commands.hpp"

#include <cstdio>
#include <iostream>
#include <string>

#include "folium/engine/camera.hpp"
#include "folium/probe/probe.hpp"

namespace capture_probe {
namespace {

using folium_engine::camera::Corners;
using folium_probe::fail;
using folium_probe::number;

std::string corners_text(const Corners& corners) {
  std::string out;
  char buffer[64];
  for (const auto& p : corners) {
    std::snprintf(buffer, sizeof buffer, "%s%.3f %.3f", out.empty() ? "" : " ", p.x, p.y);
    out += buffer;
  }
  return out;
}

}  // namespace

// A page on which no corners are found is an answer here, printed as "none", while enhance ends
// with an error in the same case.
int corners(const Args& args) {
  if (args.size() != 2) return fail("usage: corners FILE PAGE");
  const auto at = open_page(args[0], args[1]);
  if (!at) return fail(at.error());
  const auto found =
      folium_engine::camera::detect_corners(at->opened->session, at->opened->id, at->page);
  return folium_probe::print((found ? corners_text(*found) : std::string("none")) + "\n");
}

int enhance(const Args& args) {
  if (args.size() != 5 && args.size() != 13)
    return fail("usage: enhance FILE PAGE LEVEL STRENGTH OUT [x0 y0 x1 y1 x2 y2 x3 y3]");
  const auto at = open_page(args[0], args[1]);
  if (!at) return fail(at.error());
  Opened& doc = *at->opened;
  const std::size_t page = at->page;
  // The bound of 255 keeps the later cast of the strength to std::uint8_t from wrapping: 256 would
  // become 0.
  const auto level = number<unsigned>(args[2]);
  const auto strength = number<unsigned>(args[3]);
  if (!level || *level > 255 || !strength || *strength > 255)
    return fail("the level and the strength are 0 to 255");
  Corners corners{};
  if (args.size() == 13) {
    for (std::size_t i = 0; i < 4; ++i) {
      // The corner numbers follow OUT, two to a corner: i = 0 reads args[5] and args[6], i = 3
      // reads args[11] and args[12].
      const auto x = number<double>(args[5 + 2 * i]), y = number<double>(args[6 + 2 * i]);
      if (!x || !y) return fail("each corner is two numbers");
      corners[i] = {*x, *y};
    }
  } else {
    const auto found = folium_engine::camera::detect_corners(doc.session, doc.id, page);
    if (!found) return fail("no corners");
    corners = *found;
  }
  const auto done = folium_engine::camera::enhance_camera_page_at(
      doc.session, doc.id, page, corners, static_cast<folium_engine::camera::ScanLevel>(*level),
      static_cast<std::uint8_t>(*strength));
  if (!done) return fail(done.error().message());
  // The bytes are taken after the page is changed in the session, and they go to OUT, args[4].
  auto saved = doc.session.save_bytes(doc.id);
  if (!saved) return fail(saved.error().message());
  if (const int failed = folium_probe::write_out(args[4], **saved)) return failed;
  const auto* open_doc = doc.session.get(doc.id);
  // An empty undo stack gives a blank line rather than a read of back() on nothing.
  const auto& undo = open_doc->editor->undo;
  return folium_probe::print((undo.empty() ? std::string() : undo.back().label.text()) + "\n");
}

}  // namespace capture_probe
