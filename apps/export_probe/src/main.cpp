// quire_export_probe: a page model given as JSON written through one of the writers, or a
// PDF file opened in a session and exported as an office file.
//   write FORMAT MODEL.json OUT   FORMAT docx, pptx, rtf or html
//   office FILE.pdf FORMAT OUT    FORMAT docx, pptx, html or rtf
// The model: {"title": …, "pages": [{"width", "height", "blocks": [{"text", "x0", "y0", "x1",
// "y1", "size", "color": [r, g, b], "angle", "bold", "italic"}], "images": [{"data_base64",
// "ext", "x0", "y0", "x1", "y1", "width", "height", "angle"}]}]}. A model that does not read
// is reported on stderr with exit status 1; a wrong command line gives the usage and 2. A PDF that does not open is reported the same way.

#include <cstdio>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "folium/cos/bytes.hpp"
#include "folium/engine/session.hpp"
#include "folium/export/export.hpp"
#include "folium/probe/probe.hpp"
#include "folium/probe/session.hpp"

namespace {

using json = nlohmann::json;
// Either the value read or a message that names the place in the model. The readers below share
// this error type, so a message passes up unchanged to write_model, which prints it.
template <class T>
using Read = std::expected<T, std::string>;

// A missing key gives the fallback, but a key of another type is an error, null included. The
// message carries the path, as in "pages[0].blocks[2].x0 is not a number".
Read<double> number(const json& object, const char* key, double fallback,
                    const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_number()) return std::unexpected(where + "." + key + " is not a number");
  return it->get<double>();
}

// Missing means false. Only JSON's true and false are accepted, so 0 or 1 is an error.
Read<bool> flag(const json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) return false;
  if (!it->is_boolean()) return std::unexpected(where + "." + key + " is not true or false");
  return it->get<bool>();
}

// Missing gives an empty string, so a block without text or a model without a title still reads.
Read<std::string> text(const json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) return std::string();
  if (!it->is_string()) return std::unexpected(where + "." + key + " is not a string");
  return it->get<std::string>();
}

// Gathers six bits for each character and gives out a byte whenever eight are there. "TWE=" brings
// 19, 22 and 4: after W there are 12 bits, and the upper eight give 77; after E there are 10,
// which give 97, and the last two bits are dropped. White space and line breaks are errors.
Read<std::vector<std::uint8_t>> base64(std::string_view s, const std::string& where) {
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int bits = 0;
  std::size_t i = 0;
  for (; i < s.size() && s[i] != '='; ++i) {
    const char c = s[i];
    int v = -1;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    if (v < 0) return std::unexpected(where + ".data_base64 is not base64");
    // Bits already given out are never cleared from acc. They move up and fall off the unsigned
    // value, and the cast to a byte below cuts away what is left of them.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  // After the first '=' nothing but more '=' may follow. Their number is not checked.
  for (; i < s.size(); ++i)
    if (s[i] != '=') return std::unexpected(where + ".data_base64 is not base64");
  return out;
}

// Evaluates the reader once, returns its error from the enclosing function, or else declares var
// with the value moved out. It expands to several statements and two names, so it needs a braced
// block and a var not yet used in that scope. The enclosing function must itself return a Read.
#define TRY(var, expr)                                         \
  auto var##_read = (expr);                                    \
  if (!var##_read) return std::unexpected(var##_read.error()); \
  auto var = std::move(*var##_read)

// Reads the fields in a fixed order and stops at the first that fails, so a block with several
// faults reports one. Corners and angle fall back to 0 and the size to 12.
Read<folium_export::Block> read_block(const json& j, const std::string& where) {
  if (!j.is_object()) return std::unexpected(where + " is not an object");
  folium_export::Block b;
  TRY(t, text(j, "text", where));
  TRY(x0, number(j, "x0", 0, where));
  TRY(y0, number(j, "y0", 0, where));
  TRY(x1, number(j, "x1", 0, where));
  TRY(y1, number(j, "y1", 0, where));
  TRY(size, number(j, "size", 12, where));
  TRY(angle, number(j, "angle", 0, where));
  TRY(bold, flag(j, "bold", where));
  TRY(italic, flag(j, "italic", where));
  b.text = std::move(t);
  b.x0 = x0, b.y0 = y0, b.x1 = x1, b.y1 = y1, b.size = size, b.angle = angle, b.bold = bold,
  b.italic = italic;
  // Without "color" the block keeps the colour it was constructed with. If present, it must be an
  // array of exactly three numbers, which are passed on unscaled.
  if (const auto it = j.find("color"); it != j.end()) {
    if (!it->is_array() || it->size() != 3)
      return std::unexpected(where + ".color is not three numbers");
    for (std::size_t k = 0; k < 3; ++k) {
      if (!(*it)[k].is_number()) return std::unexpected(where + ".color is not three numbers");
      b.color[k] = (*it)[k].get<double>();
    }
  }
  return b;
}

Read<folium_export::Image> read_image(const json& j, const std::string& where) {
  if (!j.is_object()) return std::unexpected(where + " is not an object");
  folium_export::Image image;
  TRY(data, text(j, "data_base64", where));
  // A missing "data_base64" reads as an empty string and so decodes to no bytes, without an error.
  TRY(bytes, base64(data, where));
  TRY(ext, text(j, "ext", where));
  TRY(x0, number(j, "x0", 0, where));
  TRY(y0, number(j, "y0", 0, where));
  TRY(x1, number(j, "x1", 0, where));
  TRY(y1, number(j, "y1", 0, where));
  // The size defaults to the extent of the corners, so these two reads must come after x0 to y1.
  // With x0 = 72 and x1 = 172 a missing width becomes 100.
  TRY(width, number(j, "width", x1 - x0, where));
  TRY(height, number(j, "height", y1 - y0, where));
  TRY(angle, number(j, "angle", 0, where));
  image.data = std::move(bytes);
  image.ext = std::move(ext);
  image.x0 = x0, image.y0 = y0, image.x1 = x1, image.y1 = y1;
  image.width = width, image.height = height, image.angle = angle;
  return image;
}

struct Model {
  std::string title;
  std::vector<folium_export::Page> pages;
};

// Builds the whole model or gives the first error; no partly read model reaches a writer. "pages"
// must be there as a list, though it may be empty.
Read<Model> read_model(const std::string& bytes) {
  // Turns exceptions off: text that is not JSON comes back as a discarded value, which the next
  // line turns into a message.
  const json j = json::parse(bytes, nullptr, false);
  if (j.is_discarded()) return std::unexpected(std::string("the model is not JSON"));
  if (!j.is_object()) return std::unexpected(std::string("the model is not an object"));
  Model model;
  TRY(title, text(j, "title", "model"));
  model.title = std::move(title);
  const auto pages = j.find("pages");
  if (pages == j.end() || !pages->is_array())
    return std::unexpected(std::string("model.pages is not a list"));
  for (std::size_t p = 0; p < pages->size(); ++p) {
    const json& page_json = (*pages)[p];
    const std::string where = "pages[" + std::to_string(p) + "]";
    if (!page_json.is_object()) return std::unexpected(where + " is not an object");
    folium_export::Page page;
    // A page without a size is taken as 612 by 792.
    TRY(width, number(page_json, "width", 612, where));
    TRY(height, number(page_json, "height", 792, where));
    page.width = width, page.height = height;
    // Both lists go through one loop, so they share the rule that a missing list is an empty one
    // and that any other type is an error. Items are named by place, such as "pages[1].images[0]".
    for (const char* key : {"blocks", "images"}) {
      const auto list = page_json.find(key);
      if (list == page_json.end()) continue;
      if (!list->is_array()) return std::unexpected(where + "." + key + " is not a list");
      for (std::size_t k = 0; k < list->size(); ++k) {
        const std::string item = where + "." + key + "[" + std::to_string(k) + "]";
        // The string_view makes this a comparison of the characters; == on the two char pointers
        // would compare addresses.
        if (std::string_view(key) == "blocks") {
          TRY(block, read_block((*list)[k], item));
          page.blocks.push_back(std::move(block));
        } else {
          TRY(image, read_image((*list)[k], item));
          page.images.push_back(std::move(image));
        }
      }
    }
    model.pages.push_back(std::move(page));
  }
  return model;
}

// What the probe says when no command fits.
constexpr std::string_view kUsage =
    "usage: quire_export_probe write docx|pptx|rtf|html MODEL.json OUT\n"
    "       quire_export_probe office FILE.pdf docx|pptx|html|rtf OUT";
int usage() { return folium_probe::wrong_command_line(kUsage); }

// Both commands must pass this check before they run. Past it an unknown name would go unnoticed:
// office would export with index 0, and write_model would write an empty file.
bool known_format(std::string_view format) {
  return format == "docx" || format == "pptx" || format == "rtf" || format == "html";
}

// Turns the helper's status, 0 for success, into true, which the callers turn back into an exit
// status.
bool write_out(const std::string& path, const std::vector<std::uint8_t>& out) {
  return folium_probe::write_out(path, out) == 0;
}

// The office export of a PDF file, as the window's export commands make it.
int office(const std::string& path, std::string_view format, const std::string& out_path) {
  // The index is the engine's number for the format: docx 0, pptx 1, html 2, rtf 3. This is not
  // the order in which write lists its formats, so the two must not be mixed up.
  std::uint8_t index = 0;
  if (format == "pptx") index = 1;
  if (format == "html") index = 2;
  if (format == "rtf") index = 3;
  const auto opened = folium_probe::open_in_session(path);
  if (!opened) return folium_probe::fail("quire_export_probe: " + opened.error());
  // The document is looked up in the session by its id, so opened has to stay alive until the
  // export has returned its bytes.
  const auto exported = (*opened)->session.get((*opened)->id)->export_office(index);
  if (!exported) {
    std::fprintf(stderr, "quire_export_probe: %s\n", exported.error().message().c_str());
    return 1;
  }
  return write_out(out_path, *exported) ? 0 : 1;
}

// write: the model read from JSON through one writer.
int write_model(const folium_probe::Words& words) {
  // words[0] is the command's own name. The format, the model and the output follow as words 1 to
  // 3; office has the input file first and its format second.
  const std::string_view format = words[1];
  // Comes before any reading, so a wrong format gives the usage and its status even if the model
  // file is missing too.
  if (!known_format(format)) return usage();
  const auto bytes = folium_probe::read_bytes(words[2]);
  if (!bytes) return folium_probe::fail("quire_export_probe: cannot read " + words[2]);
  const auto model = read_model(std::string(bytes->begin(), bytes->end()));
  if (!model) {
    std::fprintf(stderr, "quire_export_probe: %s\n", model.error().c_str());
    return 1;
  }
  std::vector<std::uint8_t> out;
  // Exactly one of these lines runs, given the check above. The RTF writer takes no title, so the
  // model's title has no effect on that format.
  if (format == "docx") out = folium_export::docx(model->pages, model->title);
  if (format == "pptx") out = folium_export::pptx::pptx(model->pages, model->title);
  if (format == "rtf") out = folium_export::rtf(model->pages);
  if (format == "html") out = folium_export::html(model->pages, model->title);
  return write_out(words[3], out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // office is wrapped in a lambda that checks the format and picks the words apart, while
  // write_model takes the words as they are and does its own check.
  const folium_probe::Command commands[] = {
      {"office", 3, 3,
       [](const folium_probe::Words& words) {
         return known_format(words[2]) ? office(words[1], words[2], words[3]) : usage();
       }},
      {"write", 3, 3, write_model},
  };
  return folium_probe::run_command(argc, argv, commands, kUsage,
                                   folium_probe::kWrongCommandLine);
}
