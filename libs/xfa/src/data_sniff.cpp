// Telling XFA data files from ordinary form data, and importing them into the datasets.

#include <array>
#include <string_view>

#include "folium/cos/utf8.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/xfa.hpp"

namespace folium_xfa {
namespace {

constexpr std::size_t kSniffBytes = 65536;
constexpr int kMaxPrologItems = 100;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The length of the Unicode white space character at the start of `text`, 0 for none.
std::size_t white_space_at(std::string_view text) {
  std::size_t i = 0;
  bool ok = true;
  const char32_t c = folium_cos::utf8::next_utf8(text, i, ok);
  return ok && folium_cos::utf8::is_white_space(c) ? i : 0;
}

std::string_view skip_white_space(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = white_space_at(text);
    if (n == 0) break;
    text.remove_prefix(n);
  }
  return text;
}

// The text after the prolog item at its start (a processing instruction, a comment or
// another declaration such as a document type, which is skipped unread); the same text when
// none starts there; nothing when the item never ends.
std::optional<std::string_view> after_item(std::string_view text) {
  std::string_view end;
  std::size_t from = 0;
  if (text.starts_with("<?")) {
    end = "?>";
    from = 2;
  } else if (text.starts_with("<!--")) {
    end = "-->";
    from = 4;
  } else if (text.starts_with("<!")) {
    end = ">";
    from = 2;
  } else {
    return text;
  }
  const auto at = text.find(end, from);
  if (at == std::string_view::npos) return std::nullopt;
  return text.substr(at + end.size());
}

}  // namespace

bool is_data(std::string_view text) {
  if (text.size() > kSniffBytes && (static_cast<unsigned char>(text[kSniffBytes]) & 0xC0) != 0x80)
    text = text.substr(0, kSniffBytes);
  while (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  text = skip_white_space(text);
  for (int item = 0; item < kMaxPrologItems && text.size() >= 2; ++item) {
    const auto rest = after_item(text);
    if (!rest) return false;
    if (rest->size() == text.size()) break;
    text = skip_white_space(*rest);
  }
  if (!text.starts_with('<')) return false;
  text.remove_prefix(1);
  std::size_t end = 0;
  while (end < text.size() && text[end] != '/' && text[end] != '>' &&
         white_space_at(text.substr(end)) == 0)
    ++end;
  std::string_view name = text.substr(0, end);
  if (const auto colon = name.rfind(':'); colon != std::string_view::npos)
    name.remove_prefix(colon + 1);
  static constexpr std::array<std::string_view, 4> kFormData = {"xfdf", "fields", "html", "body"};
  if (name.empty()) return false;
  for (std::string_view other : kFormData)
    if (name == other) return false;
  return true;
}

std::expected<std::size_t, XfaError> import_data(folium_cos::document::Document& store,
                                                 const std::string& text,
                                                 std::optional<folium_cos::object::ObjRef>& datasets) {
  // A bare XML file must be rooted where the form's data is; without a readable template
  // any root is taken.
  std::optional<std::string> root;
  if (auto form = script::template_of(store)) root = form->root.common.name;
  auto imported = data::import_data(store, text, root, datasets);
  if (!imported) return std::unexpected(std::move(imported.error()));
  if (imported->write.stored) datasets = imported->write.stored;
  return imported->count;
}

}  // namespace folium_xfa
