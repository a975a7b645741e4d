// The probe's signature commands: photos and pictures read and written as files, placed
// through the session and saved.

#include "signature_commands.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/signature_image.hpp"
#include "folium/engine/signature_preview.hpp"
#include "folium/engine/signature_scan.hpp"
#include "folium/engine/typed_signature.hpp"
#include "folium/probe/probe.hpp"

namespace capture_probe {
namespace {

using folium_engine::signature_image::SignatureImage;
using folium_engine::signature_scan::ScanError;
using folium_engine::signature_scan::SignaturePhoto;

using folium_probe::fail;
using folium_probe::number;
using folium_probe::write_out;

// A picture imported as the signature pad imports it.
std::expected<SignatureImage, std::string> import_picture(const std::string& path) {
  // On failure errno is read at once, before another library call can change it.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return std::unexpected(
        folium_engine::signature_image::SignatureImageError::read(std::strerror(errno)).message());
  auto read = SignatureImage::read(file);
  if (!read) return std::unexpected(read.error().message());
  // Both signature-image and place get their picture through this step, so the PNG one writes and
  // the picture the other places are prepared alike.
  auto cleared = read->remove_white_background(245, 35);
  if (!cleared) return std::unexpected(cleared.error().message());
  return std::move(*cleared);
}

// The words `place` and `typed` take, PDF PAGE X Y WHAT OUT [--initials]: the document, the
// page and the point, and whether the initials are meant.
struct PagePoint {
  // Owns the session that info() reads from, so a reference got from info() must not outlive this
  // object.
  std::unique_ptr<Opened> opened;
  std::size_t page = 0;
  double x = 0, y = 0;
  bool initials = false;
  // Nothing is checked here: it relies on page_point having filled page through open_page, which
  // refuses a number beyond the last page. Callers read it before their edit is applied.
  const auto& info() const { return opened->session.get(opened->id)->info.pages[page]; }
};

// `usage` when the words are too few or too many.
std::expected<PagePoint, std::string> page_point(const Args& args, std::string_view usage) {
  // A seventh word has to be exactly --initials. Once this test is passed, a count of seven alone
  // means that the flag was given, which is how the returned value is set.
  if (args.size() < 6 || args.size() > 7 || (args.size() == 7 && args[6] != "--initials"))
    return std::unexpected(std::string(usage));
  auto at = open_page(args[0], args[1]);
  if (!at) return std::unexpected(std::move(at.error()));
  const auto x = number<double>(args[2]), y = number<double>(args[3]);
  if (!x || !y) return std::unexpected(std::string("the point is two numbers"));
  return PagePoint{std::move(at->opened), at->page, *x, *y, args.size() == 7};
}

// The stream's default format keeps six significant digits and drops trailing zeros: 123.4567 is
// printed as 123.457 and 72.0 as 72.
std::string rect_text(const std::array<double, 4>& r) {
  std::ostringstream out;
  out << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
  return out.str();
}

// Shared end of place and typed: the edit is applied to the open document, the document is turned
// into bytes and these are written to out_path. The first step that fails ends it, so nothing is
// written when the edit is refused. The result is an exit code, 0 when the file was written, and
// callers print their rectangle only then.
int apply_and_save(Opened& opened, folium_engine::Edit edit, const std::string& out_path) {
  if (auto applied = opened.session.apply(opened.id, std::move(edit)); !applied)
    return fail(applied.error().message());
  auto saved = opened.session.save_bytes(opened.id);
  if (!saved) return fail(saved.error().message());
  return write_out(out_path, **saved);
}

}  // namespace

std::expected<std::size_t, std::string> page_of(const Opened& opened, const std::string& text) {
  const auto page = number<std::size_t>(text);
  const auto* doc = opened.session.get(opened.id);
  // Zero is refused before the subtraction below, where an unsigned 0 - 1 would wrap to a huge
  // index. In a document of three pages, "3" gives index 2, while "0", "4" and a word that is no
  // number give the error.
  if (!page || *page == 0 || !doc || *page > doc->info.pages.size())
    return std::unexpected("no page " + text);
  return *page - 1;
}

std::expected<OpenedPage, std::string> open_page(const std::string& path, const std::string& page) {
  auto opened = folium_probe::open_in_session(path);
  if (!opened) return std::unexpected(opened.error());
  // The index is worked out while opened still owns the document; the return then moves the
  // document and its index out together. When the page is not there, the document is released with
  // opened.
  const auto index = page_of(**opened, page);
  if (!index) return std::unexpected(index.error());
  return OpenedPage{std::move(*opened), *index};
}

int signature_photo(const Args& args) {
  if (args.size() < 2 || args.size() > 3)
    return fail("usage: signature-photo PHOTO OUT [SENSITIVITY]");
  std::uint8_t sensitivity = 50;
  if (args.size() == 3) {
    const auto s = number<std::size_t>(args[2]);
    if (!s || *s > 255) return fail("the sensitivity is 0 to 100");
    sensitivity = static_cast<std::uint8_t>(*s);
  }
  std::FILE* file = std::fopen(args[0].c_str(), "rb");
  if (!file) return fail(ScanError::read(std::strerror(errno)).message());
  // One byte more than the limit is asked for, so a file that is too large fills the buffer to
  // MAX_INPUT_BYTES + 1 and can be told from one that just fits.
  std::vector<std::uint8_t> bytes(folium_engine::signature_image::MAX_INPUT_BYTES + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  // A short count from fread can mean the end of the file or an error, and ferror tells which. It
  // has to be asked before fclose, after which the stream may no longer be used.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return fail(ScanError::read(std::strerror(EIO)).message());
  // Cuts off the unread rest of the buffer, so the decoder sees just the bytes that came from the
  // file.
  bytes.resize(got);
  auto photo = SignaturePhoto::from_bytes(bytes);
  if (!photo) return fail(photo.error().message());
  // The same frame is scanned and later printed, so the printed numbers describe the part of the
  // photo that the PNG shows.
  const auto frame = photo->auto_frame();
  auto image = photo->scan(frame, sensitivity, 2400);
  if (!image) return fail(image.error().message());
  if (const int failed = write_out(args[1], *image->png)) return failed;
  std::cout << "frame " << frame.x << " " << frame.y << " " << frame.width << " " << frame.height
            << "\nimage " << image->width << " " << image->height << "\n";
  return 0;
}

int signature_image(const Args& args) {
  if (args.size() != 2) return fail("usage: signature-image FILE OUT");
  auto image = import_picture(args[0]);
  if (!image) return fail(image.error());
  if (const int failed = write_out(args[1], *image->png)) return failed;
  std::cout << "image " << image->width << " " << image->height << "\n";
  return 0;
}

int place(const Args& args) {
  auto at = page_point(args, "usage: place PDF PAGE X Y PICTURE OUT [--initials]");
  if (!at) return fail(at.error());
  auto picture = import_picture(args[4]);
  if (!picture) return fail(picture.error());
  const auto& info = at->info();
  auto edit = picture->edit(at->page, info, at->x, at->y, at->initials, "");
  if (!edit) return fail("the point is not finite");
  // Worked out from the same page, point and initials flag as the edit, before the edit changes
  // the document. It is read without a test of its own, relying on the edit having accepted that
  // point.
  const auto rect = *picture->rect(info, at->x, at->y, at->initials);
  if (const int failed = apply_and_save(*at->opened, std::move(*edit), args[5])) return failed;
  std::cout << rect_text(rect) << "\n";
  return 0;
}

int typed(const Args& args) {
  auto at = page_point(args, "usage: typed PDF PAGE X Y TEXT OUT [--initials]");
  if (!at) return fail(at.error());
  // The height comes from the text and the initials flag first, since the shape is then built to
  // that height and to the page's rotation.
  const double height = folium_engine::typed_signature_height(args[4], at->initials);
  auto shape =
      folium_engine::typed_signature_shape(at->x, at->y, args[4], height, at->info().rotation);
  if (!shape) return fail("nothing to draw for that text");
  // The call that built the shape was given the page's rotation but not its index, so the index is
  // set here, before the shape goes into the edit.
  shape->page = static_cast<std::uint32_t>(at->page);
  // A copy, taken now because the shape is moved into the edit on the next step and can't be read
  // after that.
  const auto rect = shape->shape.get<folium_annot::shapes::TypedSignature>()->rect;
  if (const int failed = apply_and_save(
          *at->opened, folium_engine::Edit::AddAnnotation{std::move(*shape)}, args[5]))
    return failed;
  std::cout << rect_text(rect) << "\n";
  return 0;
}

int preview(const Args& args) {
  if (args.size() != 4) return fail("usage: preview PDF PAGE INDEX OUT");
  const auto at = open_page(args[0], args[1]);
  if (!at) return fail(at.error());
  const auto index = number<std::size_t>(args[2]);
  if (!index) return fail("the index is a number from 0");
  const auto* doc = at->opened->session.get(at->opened->id);
  auto got = doc->image_signature_preview(at->page, *index);
  if (!got) return fail(got.error().message());
  // Two levels of result: an error in the outer one has already ended the command, and an empty
  // inner one means there is no preview. That case prints "nothing", exits with 0 and leaves OUT
  // unwritten.
  if (!*got) {
    std::cout << "nothing\n";
    return 0;
  }
  const auto& p = **got;
  if (const int failed = write_out(args[3], *p.document)) return failed;
  std::cout << "rotation " << p.rotation << " opacity " << p.opacity << " image " << p.image.width
            << " " << p.image.height << "\n";
  return 0;
}

}  // namespace capture_probe
