// What the pages are drawn from, the comment list, and the field values that their fonts
// cannot draw.

#include <cstdio>

#include "byte_sequences.hpp"
#include "errors.hpp"
#include "reader_password.hpp"
#include "store_bytes.hpp"
#include "folium/annot/upkeep.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/cos/writer.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
#include "folium/forms/values.hpp"
#include "folium/model/pages.hpp"
#include "folium/organize/page_tree.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "folium/annot/edit.hpp"

namespace folium_engine {
namespace {

// A copy of the store in which every annotation lacking an appearance has one, or nothing
// when none lacked one.
std::optional<Store> with_missing_appearances(const Store& store,
                                              folium_annot::AppearanceCache& cache,
                                              folium_forms::WidgetAppearanceCache& field_cache) {
  auto comments = folium_annot::with_missing_appearances_cached(store, cache);
  // Fields without appearances are drawn from their values, as other viewers draw them. A
  // document whose walk just found neither a form nor a widget has no field to draw.
  if (!folium_annot::may_hold_fields(store, cache)) return comments;
  // After an edit of comments alone the fields are drawn as they were for the last copy.
  auto fields =
      folium_forms::with_missing_widget_appearances(comments ? *comments : store, field_cache);
  return fields ? std::move(fields) : std::move(comments);
}

// One character with escapes for quotes, backslashes and control characters, so that a
// hostile field value cannot break the sentence apart.
void append_escaped(std::string& out, char32_t c, bool escape_apostrophe) {
  switch (c) {
    case U'\\':
      out += "\\\\";
      return;
    case U'"':
      out += "\\\"";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\t':
      out += "\\t";
      return;
    case U'\0':
      out += "\\0";
      return;
    case U'\'':
      out += escape_apostrophe ? "\\'" : "'";
      return;
    default:
      break;
  }
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c > 0x10FFFF ||
      (c >= 0xD800 && c <= 0xDFFF)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
    out += buf;
    return;
  }
  // Surrogates and values past U+10FFFF were escaped above.
  folium_cos::utf8::append_utf8(out, c);
}

// Decodes UTF-8, giving U+FFFD for every malformed sequence.
std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = detail::sequence_length(s, i);
    if (len == 0) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len; ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += c;
    i += len;
  }
  return out;
}

}  // namespace

folium_feature::Args UndrawnField::args(folium_feature::Translate) const {
  std::string name;
  for (char32_t c : decode_utf8(field_)) append_escaped(name, c, false);
  std::string character;
  append_escaped(character, character_, true);
  char code[32];
  std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(character_));
  return {{"field", folium_feature::data(name)}, {"character", character}, {"code", code}};
}

std::vector<UndrawnField> undrawn_field_warnings(const Store& store) {
  std::vector<UndrawnField> out;
  for (auto& field : folium_forms::undrawn_fields(store))
    out.emplace_back(std::move(field.first), field.second);
  return out;
}

namespace {

// Updates written on top of one another before the copy is written whole again: each is a
// section more for the drawing's reader to chain through.
constexpr std::size_t MAX_LAYERS = 32;
// A copy differing from the last by more objects than this is written whole.
constexpr std::size_t MAX_LAYERED_OBJECTS = 4096;

}  // namespace

Buffer display_bytes(Editor* editor, const Buffer& bytes, bool rewritten) {
  if (!editor) return bytes;
  // Drawing what is missing is a convenience: any failure shows the file as it is.
  auto made = guard([&] { return with_missing_appearances(editor->store, editor->appearances,
                                    editor->field_appearances);
  });
  std::optional<ShownCopy> last = std::exchange(editor->shown, std::nullopt);
  if (!made || !*made) return bytes;
  Store& with = **made;
  if (rewritten) return rewritten_bytes(with).value_or(bytes);
  // The copy carries the store's edits as well as the new appearances, so its update over
  // the bytes the store was read from shows the current bytes plus the appearances.
  // Only the drawing reads this update: its table is written in a few long subsections.
  auto options = detail::write_options(std::nullopt);
  options.joined_subsections = true;
  namespace writer = folium_cos::writer;
  std::optional<writer::WrittenUpdate> update;
  std::size_t layers = 0;
  if (last && last->layers < MAX_LAYERS) {
    const writer::WrittenUpdate over{last->bytes, {last->xref_at, last->size}};
    auto written = guard([&] {
      return writer::write_update_over(with, last->from, over, MAX_LAYERED_OBJECTS, options);
    });
    if (written && *written) {
      update = std::move(**written);
      layers = last->layers + 1;
    }
  }
  last.reset();
  if (!update) {
    auto written = guard([&] { return writer::write_incremental_update(with, options); });
    if (written && *written) {
      update = std::move(**written);
    } else {
      // A document an update cannot describe is written whole.
      auto whole = guard([&] { return writer::write_incremental_buffer(with, options); });
      if (!whole || !*whole) return bytes;
      return std::move(**whole);
    }
  }
  editor->shown = ShownCopy{std::move(with), update->bytes, update->end.xref_at, update->end.size,
                            layers};
  return std::move(update->bytes);
}

namespace {

// A copy of the store whose page tree is written flat, when the rasteriser's reader would
// read the tree otherwise than the session's walk (a loop, a chain too deep for it, a
// /Count it trusts, a /Pages that names a page), so that the pages another reader finds
// are the pages the session lists and edits. Nothing when the tree is plain, or cannot be
// rewritten flat (it is then written as it is).
std::optional<Store> flattened(const Store& store) {
  if (folium_model::page_list(store)->shape().plain()) return std::nullopt;
  std::optional<Store> flat = store.clone();
  if (auto pages = folium_organize::walk(*flat); !pages || !folium_organize::rebuild(*flat, *pages))
    flat.reset();
  return flat;
}

}  // namespace

bool read_with_repairs(const Store& store) {
  return !store.repairs().empty() || !folium_model::page_list(store)->shape().plain();
}

std::optional<Buffer> rewritten_bytes(const Store& store) {
  std::optional<Store> flat = flattened(store);
  if (empty_password_owns(store)) {
    if (!flat) flat = store.clone();
    flat->remove_encryption();
  }
  const Store& written_from = flat ? *flat : store;
  auto written = guard([&] {
    return folium_cos::writer::write_full(written_from, detail::write_options(std::nullopt));
  });
  if (!written || !*written) return std::nullopt;
  return folium_cos::bytes::make_buffer(std::move(**written));
}

std::expected<Buffer, EditError> repaired_bytes(const Store& store,
                                                const folium_cos::writer::WriteOptions& options) {
  const std::optional<Store> flat = flattened(store);
  const Store& written_from = flat ? *flat : store;
  auto written = guard([&] { return folium_cos::writer::write_full(written_from, options); });
  if (!written) return std::unexpected(errors::write_failed(Reason::fault(written.error())));
  if (!*written) return std::unexpected(errors::write_failed(Reason::cos(written->error())));
  return folium_cos::bytes::make_buffer(std::move(**written));
}

std::function<Buffer(const Buffer&)> rewrite_when_refused(std::optional<std::string> password) {
  return [password = std::move(password)](const Buffer& refused) -> Buffer {
    auto store = guard([&] { return Store::open_with_password(refused, password); });
    if (!store || !*store) return nullptr;
    return rewritten_bytes(**store).value_or(nullptr);
  };
}

std::vector<folium_render::inspect::Annotation> comment_list(const Store& store) {
  std::vector<folium_render::inspect::Annotation> out;
  for (auto& s : folium_annot::summaries(store)) {
    folium_render::inspect::Annotation a;
    a.subtype = std::move(s.subtype);
    a.author = std::move(s.author);
    a.contents = std::move(s.contents);
    if (s.modified) a.modified = folium_render::inspect::pretty_date(*s.modified);
    a.name = std::move(s.name);
    a.in_reply_to = std::move(s.in_reply_to);
    a.state = std::move(s.state);
    a.quad_points = std::move(s.quads);
    a.intent = std::move(s.intent);
    a.color = s.color;
    a.page = s.page;
    a.rect = {s.rect[0], s.rect[1], s.rect[2], s.rect[3]};
    a.index = s.index;
    a.locked = s.locked;
    a.fill_sign = s.fill_sign;
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace folium_engine
