/*
 * Turns the application's saved choices and records into text or JSON and back, and supplies the
 * default comment styles. Names of inspector tabs and sort columns come from tables whose
 * positions are the enum values, so table and enum must keep the same order. Saved signatures and
 * signing graphics share one image path: the JSON string is limited in size, decoded from Base64,
 * checked for canonical form and then parsed as an image. The readers treat bad input in two ways:
 * a signature or graphic is refused whole, while guided actions lose only the entries or steps
 * that cannot be read.
 */
#include "folium/platform/base64.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/number_text.hpp"
#include "folium/ui/comments/tools.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

namespace folium_ui {

// ---- Base64 ----
namespace base64 {

namespace {
// Gives the six-bit value, 0 to 63, or -1 for any other character. The padding sign is among
// those, so decode has to deal with it before calling this.
int value_of(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string encode(const std::vector<std::uint8_t>& bytes) {
  return folium_platform::base64::encode(bytes);
}

// Accepts only whole groups of four characters, with no line breaks or spaces. Empty text is valid
// and gives no bytes. Example: "TWE=" has the values 19, 22, 4 and one pad, which make 0x4D6100,
// and the bytes 0x4D and 0x61 are kept.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding counts only as the third or fourth character of the last group. Anywhere else the
      // sign falls through to value_of and is refused.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      // Refuses a group such as "AA=A", where a character follows the padding.
      if (pad > 0) return std::nullopt;  // data after padding
      v[k] = value_of(c);
      if (v[k] < 0) return std::nullopt;
    }
    const std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    // The first byte is always present; one pad drops the third byte, two pads drop the second as
    // well.
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

}  // namespace base64

// ---- Inspector tabs ----
namespace {
// The position in this table is the panel's numeric value, so "Comments" is 0 and "Compare" is 10.
// Inserting or moving a name without the same change to the enum would make parse and name give
// the wrong panel.
constexpr std::array<std::string_view, 11> kRightPanels{
    "Comments",   "Bookmarks",     "Pages", "Fields", "Layers", "Attachments",
    "Signatures", "Accessibility", "Tags",  "Search", "Compare"};
}

// The match is exact, including case; an unknown name gives no value, so the caller chooses the
// fallback.
std::optional<RightPanel> RightPanel::parse(std::string_view name) {
  for (std::size_t i = 0; i < kRightPanels.size(); ++i)
    if (kRightPanels[i] == name) return RightPanel(static_cast<Value>(i));
  return std::nullopt;
}
std::string_view RightPanel::name() const { return kRightPanels[value_]; }

// ---- Combine columns ----
namespace combine_ui {
namespace {
// Indexed by SortKey in the same way, so the order here must follow the enum.
constexpr std::array<std::string_view, 5> kSortKeys{"name", "pages", "size", "modified",
                                                    "warnings"};
}
std::string_view sort_key_name(SortKey key) { return kSortKeys[static_cast<std::size_t>(key)]; }
std::optional<SortKey> parse_sort_key(std::string_view name) {
  for (std::size_t i = 0; i < kSortKeys.size(); ++i)
    if (kSortKeys[i] == name) return static_cast<SortKey>(i);
  return std::nullopt;
}
}  // namespace combine_ui

// ---- Comments ----
namespace comments {

// Builds one style per tool from the table and takes the author from default_author. The
// environment is passed in as a lookup function, whose result is null for a variable that is not
// set.
CommentPrefs CommentPrefs::make_default() {
  struct Row {
    std::string_view tool;
    Rgb color;
    double width;
  };
  // The size must equal the number of rows: too many rows do not compile, while too few would
  // leave entries with an empty tool name.
  static constexpr std::array<Row, 19> kDefaults{{
      {"comment.eraser", {0, 0.4, 0.87}, 2},
      {"comment.replace", {0.89, 0.13, 0.13}, 1},
      {"comment.attach", {0, 0.47, 0.84}, 1},
      {"comment.polygon", {0.89, 0.13, 0.13}, 2},
      {"comment.polyline", {0.89, 0.13, 0.13}, 2},
      {"comment.cloud", {0.89, 0.13, 0.13}, 2},
      {"comment.callout", {0, 0, 0}, 1},
      {"comment.caret", {0, 0.47, 0.84}, 1},
      {"comment.note", {1, 0.82, 0}, 1},
      {"comment.freetext", {0, 0, 0}, 0},
      {"comment.highlight", {1, 0.94, 0}, 1},
      {"comment.underline", {0, 0.47, 0.84}, 1},
      {"comment.strikeout", {0.89, 0.13, 0.13}, 1},
      {"comment.squiggly", {0.18, 0.62, 0.36}, 1},
      {"comment.ink", {0, 0.4, 0.87}, 2},
      {"comment.line", {0.89, 0.13, 0.13}, 2},
      {"comment.arrow", {0.89, 0.13, 0.13}, 2},
      {"comment.square", {0.89, 0.13, 0.13}, 2},
      {"comment.circle", {0.89, 0.13, 0.13}, 2},
  }};
  CommentPrefs prefs;
  prefs.author = default_author([](const char* name) { return std::getenv(name); });
  for (const Row& row : kDefaults)
    prefs.styles.push_back(ToolStyle{std::string(row.tool), row.color, std::nullopt, 1.0, row.width});
  return prefs;
}

// Returns a pointer into the list, so adding or removing styles can invalidate it. With duplicate
// names the first wins; an unknown tool gives null, which the caller has to test.
ToolStyle* CommentPrefs::style(std::string_view tool) {
  for (auto& s : styles)
    if (s.tool == tool) return &s;
  return nullptr;
}

}  // namespace comments

// ---- Saved signatures ----
namespace fill_sign {

// Writes a list of strokes, each a list of [x, y] pairs: one stroke of two points becomes
// [[[1.0,2.0],[3.0,4.0]]]. Widening a float to double is exact, so finite coordinates read back
// unchanged.
nlohmann::json strokes_to_json(const std::vector<Stroke>& strokes) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& stroke : strokes) {
    nlohmann::json s = nlohmann::json::array();
    for (const auto& p : stroke)
      s.push_back(nlohmann::json::array({static_cast<double>(p[0]), static_cast<double>(p[1])}));
    out.push_back(std::move(s));
  }
  return out;
}

// All or nothing: one malformed point refuses the whole list, so a drawing is never restored in
// part. Empty lists and empty strokes are accepted.
std::optional<std::vector<Stroke>> strokes_from_json(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<Stroke> out;
  for (const auto& s : value) {
    if (!s.is_array()) return std::nullopt;
    Stroke stroke;
    for (const auto& p : s) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        return std::nullopt;
      const double x = p[0].get<double>(), y = p[1].get<double>();
      // Checked before the casts, because converting a double outside float's range is undefined.
      if (!number_text::fits_f32(x) || !number_text::fits_f32(y)) return std::nullopt;
      stroke.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
    out.push_back(std::move(stroke));
  }
  return out;
}

// Compares the picture's contents, so two separately loaded copies are equal. The same buffer, or
// none on both sides, is settled first; one missing buffer means different, and that test also
// guards the dereferences after it.
bool operator==(const Image& a, const Image& b) {
  const auto same = [](const folium_cos::bytes::Buffer& x, const folium_cos::bytes::Buffer& y) {
    if (x == y) return true;
    if (!x || !y) return false;
    return std::equal(x->data(), x->data() + x->size(), y->data(), y->data() + y->size());
  };
  return a.image.width == b.image.width && a.image.height == b.image.height &&
         same(a.image.png, b.image.png) && same(a.image.rgba, b.image.rgba);
}

// Only the PNG bytes are written, not the decoded pixels. An image without PNG data becomes an
// empty string.
nlohmann::json image_data(const folium_engine::signature_image::SignatureImage& image) {
  if (!image.png) return "";
  return folium_platform::base64::encode(std::span(image.png->data(), image.png->size()));
}

// Checks go from cheap to costly: type, length, Base64, then the image itself. The limit applies
// to the encoded text, which is about a third longer than its bytes.
std::expected<folium_engine::signature_image::SignatureImage, std::string> read_image_data(
    const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected("invalid type: expected a Base64 string");
  const std::string& text = value.get_ref<const std::string&>();
  // Checked before any decoding, so an oversized setting costs nothing more.
  if (text.size() > kMaxImageData) return std::unexpected("signature image exceeds 4 MiB");
  // Decoding ignores unused low bits, so "TWE=" and "TWF=" give the same two bytes. Encoding them
  // again yields "TWE=", and the comparison below then refuses the second spelling.
  auto bytes = base64::decode(text);
  // Only the canonical text of its bytes: no stray bits after the last character.
  if (!bytes || base64::encode(*bytes) != text) return std::unexpected("invalid Base64");
  auto image = folium_engine::signature_image::SignatureImage::from_bytes(*bytes);
  if (!image) return std::unexpected(image.error().message());
  return std::move(*image);
}

// The signature holds one alternative, so one of the three tests succeeds and the object gets the
// single key that read_saved_sig demands, as in {"Typed":"AB"}.
nlohmann::json to_json(const SavedSig& sig) {
  nlohmann::json out = nlohmann::json::object();
  if (const auto* d = std::get_if<Drawn>(&sig)) out["Drawn"] = strokes_to_json(d->strokes);
  if (const auto* t = std::get_if<Typed>(&sig)) out["Typed"] = t->text;
  if (const auto* i = std::get_if<Image>(&sig)) out["Image"] = image_data(i->image);
  return out;
}

std::expected<SavedSig, std::string> read_saved_sig(const nlohmann::json& value) {
  if (value.is_string())
    return std::unexpected("invalid type: unit variant, expected a variant with a value");
  // The size test also protects the lines below, since an empty object has no first member to
  // read.
  if (!value.is_object() || value.size() != 1)
    return std::unexpected("invalid value: a map, expected a map with a single key");
  const std::string& name = value.begin().key();
  const nlohmann::json& inner = value.begin().value();
  if (name == "Drawn") {
    auto strokes = strokes_from_json(inner);
    if (!strokes) return std::unexpected("invalid type: expected strokes of [x, y] points");
    return SavedSig(Drawn{std::move(*strokes)});
  }
  if (name == "Typed") {
    if (!inner.is_string()) return std::unexpected("invalid type: expected a string");
    return SavedSig(Typed{inner.get<std::string>()});
  }
  if (name == "Image") {
    auto image = read_image_data(inner);
    if (!image) return std::unexpected(image.error());
    return SavedSig(Image{std::move(*image)});
  }
  return std::unexpected("unknown variant `" + name + "`, expected one of `Drawn`, `Typed`, `Image`");
}

// For callers that need no reason: the error text is dropped and only the absence of a value
// remains.
std::optional<SavedSig> saved_sig_from_json(const nlohmann::json& value) {
  auto sig = read_saved_sig(value);
  if (!sig) return std::nullopt;
  return std::move(*sig);
}

}  // namespace fill_sign

namespace sign_ui {

// The two choices without data are written as plain strings; an image becomes an object with one
// key.
nlohmann::json to_json(const SignGraphic& graphic) {
  if (std::holds_alternative<GraphicName>(graphic)) return "Name";
  if (std::holds_alternative<GraphicFillSign>(graphic)) return "FillSign";
  const auto& image = std::get<fill_sign::Image>(graphic);
  return nlohmann::json{{"Image", fill_sign::image_data(image.image)}};
}

// Takes a choice without data in two spellings, "Name" or {"Name":null}. A null inner pointer
// marks the plain string form, so a bare "Image", which has no data, is refused.
std::optional<SignGraphic> sign_graphic_from_json(const nlohmann::json& value) {
  std::string_view name;
  const nlohmann::json* inner = nullptr;
  if (value.is_string()) {
    name = value.get_ref<const std::string&>();
  } else if (value.is_object() && value.size() == 1) {
    name = value.begin().key();
    inner = &value.begin().value();
  } else {
    return std::nullopt;
  }
  if (name == "Name" && (inner == nullptr || inner->is_null())) return SignGraphic(GraphicName{});
  if (name == "FillSign" && (inner == nullptr || inner->is_null()))
    return SignGraphic(GraphicFillSign{});
  if (name == "Image" && inner != nullptr) {
    auto image = fill_sign::read_image_data(*inner);
    if (!image) return std::nullopt;
    return SignGraphic(fill_sign::Image{std::move(*image)});
  }
  return std::nullopt;
}

// Tells by prefix, with exact case, whether path names an entry in a system store instead of a
// file.
bool DigitalIdEntry::in_system_store() const {
  return path.starts_with("keychain:") || path.starts_with("windows:");
}

}  // namespace sign_ui

// ---- Guided actions ----
namespace actions_ui {

using folium_engine::actions::Action;
using folium_engine::actions::Step;

// Each step is a pair of id and text. A step that takes no text still gets an empty string, so the
// pairs have the same shape.
nlohmann::json to_json(const Action& action) {
  nlohmann::json steps = nlohmann::json::array();
  for (const auto& s : action.steps)
    steps.push_back(nlohmann::json::array({std::string(s.id()), s.has_text() ? s.text : ""}));
  return nlohmann::json{
      {"name", action.name}, {"description", action.description}, {"steps", std::move(steps)}};
}

// Reads leniently: an entry without a text name or a list of steps is skipped and the rest are
// kept. Input that is not an array gives an empty list.
std::vector<Action> decode(const nlohmann::json& array) {
  std::vector<Action> out;
  if (!array.is_array()) return out;
  for (const auto& e : array) {
    if (!e.is_object()) continue;
    auto name = e.find("name");
    auto steps = e.find("steps");
    if (name == e.end() || !name->is_string() || steps == e.end() || !steps->is_array()) continue;
    Action action;
    action.name = name->get<std::string>();
    if (auto d = e.find("description"); d != e.end() && d->is_string())
      action.description = d->get<std::string>();
    for (const auto& s : *steps) {
      // Emptiness is tested before the first element is read, because indexing past the end of a
      // constant array is undefined.
      if (!s.is_array() || s.empty() || !s[0].is_string()) continue;
      const std::string text =
          s.size() > 1 && s[1].is_string() ? s[1].get<std::string>() : std::string();
      // A step whose id is not recognised is dropped, but its action stays, even if no steps
      // remain.
      if (auto step = Step::from_id(s[0].get_ref<const std::string&>(), text))
        action.steps.push_back(std::move(*step));
    }
    out.push_back(std::move(action));
  }
  return out;
}

}  // namespace actions_ui

}  // namespace folium_ui
