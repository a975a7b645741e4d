// The page's fonts offered to the text editor.

#include "folium/edit/text_fonts.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "folium/cos/utf8.hpp"
#include "folium/edit/text.hpp"
#include "folium/fonts/embedded_sfnt.hpp"
#include "folium/fonts/embedding.hpp"
#include "folium/fonts/metrics.hpp"
#include "page_resources.hpp"

namespace folium_edit::text {

namespace {

// A missing key and a value that does not resolve to a dictionary both give an empty Dict, so
// lookups can be chained, Resources and then Font, with no check in between.
Dict dict_at(const Document& doc, const Dict& dict, std::string_view key) {
  const Object* value = dict.get(key);
  if (value == nullptr) return {};
  auto d = doc.dict(*value);
  return d ? std::move(*d) : Dict{};
}

// Cuts after the last plus sign: "ABCDEF+Lato" gives "Lato", and a name with no plus comes back
// whole.
std::string without_subset_tag(std::string_view name) {
  const auto plus = name.rfind('+');
  return std::string(plus == std::string_view::npos ? name : name.substr(plus + 1));
}

}  // namespace

// Two passes fill one list under one byte budget: first the sfnt programs embedded in the page's
// fonts, then the faces matching their names. Page fonts therefore get their share of the budget
// first.
std::expected<std::vector<TextEditorFont>, EditError> text_editor_fonts(const Document& doc,
                                                                       std::size_t page) {
  auto found = page_dict(doc, page);
  if (!found) return std::unexpected(found.error());
  const Dict resources = dict_at(doc, found->dict, "Resources");
  const Dict fonts = dict_at(doc, resources, "Font");
  std::vector<TextEditorFont> out;
  std::size_t budget = EDITOR_FONT_BUDGET;
  // Counts the entries looked at, including those skipped below, so a long Font dictionary full of
  // unusable entries still ends the loop.
  std::size_t examined = 0;
  for (const auto& [name, value] : fonts) {
    if (examined++ >= EDITOR_FONT_ENTRIES) break;
    const auto font = doc.dict(value);
    if (!font) continue;
    auto program = folium_fonts::pdf::embedded_sfnt(doc, *font);
    // A program too big for what is left is passed over rather than ending the loop, so a smaller
    // one later can still fit. The test also keeps the unsigned subtraction below from wrapping.
    if (!program || program->size() > budget) continue;
    budget -= program->size();
    const auto metrics = folium_fonts::pdf::Metrics::from_dict(doc, *font);
    out.push_back({folium_cos::utf8::lossy_utf8(name), without_subset_tag(metrics.base_font),
                   std::move(*program)});
  }
  // Fixed before the second pass appends to the list; otherwise the added faces would be searched
  // for matches of their own.
  const std::size_t page_fonts = out.size();
  for (std::size_t i = 0; i < page_fonts; ++i) {
    // A copy, because push_back below may reallocate the list and leave a reference into it
    // dangling.
    const std::string display = out[i].display_name;
    for (const auto& face : folium_fonts::embedding::matching_faces(display)) {
      if (!face.data || face.data->size() > budget) continue;
      std::string resource = "FLApproved" + face.family + " " + face.style;
      // Two page fonts can match the same face; it is offered once, under the display name of the
      // first.
      if (std::ranges::any_of(out, [&](const auto& f) { return f.resource == resource; })) continue;
      budget -= face.data->size();
      out.push_back({std::move(resource), display, *face.data});
    }
  }
  return out;
}

EditError embedding_refusal(folium_fonts::embedding::EmbedError reason) {
  using E = folium_fonts::embedding::EmbedError;
  using K = EditErrorKind;
  // There is no default label, so a compiler that checks enum switches can point out a reason
  // added without a case. A value outside the list falls through to the general refusal at the
  // end.
  switch (reason) {
    case E::TooLarge:
      return EditError::refused(K::EmbedTooLarge);
    case E::NotStandalone:
      return EditError::refused(K::EmbedNotStandalone);
    case E::Variable:
      return EditError::refused(K::EmbedVariable);
    case E::NoOutlines:
      return EditError::refused(K::EmbedNoOutlines);
    case E::Restricted:
      return EditError::refused(K::EmbedRestricted);
    case E::NoUnicode:
      return EditError::refused(K::EmbedNoUnicode);
    case E::TooManyMappings:
      return EditError::refused(K::EmbedTooManyMappings);
    case E::GlyphOutside:
      return EditError::refused(K::EmbedGlyphOutside);
    case E::NoFamilyName:
      return EditError::refused(K::EmbedNoFamilyName);
    case E::FamilyExcluded:
      return EditError::refused(K::EmbedFamilyExcluded);
    case E::AdobeExcluded:
      return EditError::refused(K::EmbedAdobeExcluded);
    case E::NoOpenLicence:
      return EditError::refused(K::EmbedNoOpenLicence);
    case E::MappingBudget:
      return EditError::refused(K::EmbedMappingBudget);
    case E::GlyphLimit:
      return EditError::refused(K::EmbedGlyphLimit);
    case E::UnavailableGlyph:
      return EditError::refused(K::EmbedUnavailableGlyph);
    case E::InvalidAdvance:
      return EditError::refused(K::EmbedInvalidAdvance);
    case E::InvalidFamilyName:
      return EditError::refused(K::EmbedInvalidFamilyName);
    case E::NoBounds:
      return EditError::refused(K::EmbedNoBounds);
    case E::CidUnmapped:
      return EditError::refused(K::EmbedCidUnmapped);
  }
  return EditError::refused(K::ContentNotAdded);
}

// Size, validity and names are checked before the page is looked up, and the page's dictionary is
// written only in the last step. The result is the resource name under which the font was put into
// Font.
std::expected<std::string, EditError> register_text_font(Document& doc, std::size_t page,
                                                         std::span<const std::uint8_t> font) {
  namespace embedding = folium_fonts::embedding;
  // Checked before anything reads the program, so that a huge file is never parsed.
  if (font.size() > FONT_FILE_LIMIT) return std::unexpected(EditError::refused(EditError::Kind::FontFileTooLarge));
  if (auto valid = embedding::validate_document_input(font); !valid)
    return std::unexpected(embedding_refusal(valid.error()));
  const auto names = embedding::names(font);
  if (!names) return std::unexpected(embedding_refusal(names.error()));
  auto found = page_dict(doc, page);
  if (!found) return std::unexpected(std::move(found.error()));
  const Object* value = resources_entry(*found);
  // Stays empty when the page has no usable Resources, so the font then starts a new dictionary.
  Dict resources;
  if (value)
    if (auto d = doc.dict(*value)) resources = std::move(*d);
  Dict fonts = dict_at(doc, resources, "Font");
  // Must run before the Font dictionary is moved into the resources below, since it is handed that
  // dictionary to work on.
  auto name = embedding::embed(doc, fonts, font, names->second);
  if (!name) return std::unexpected(embedding_refusal(name.error()));
  resources.set("Font", Object(std::move(fonts)));
  const auto ref = found->reference;
  // Stores Resources as a direct dictionary in the page's entry, replacing whatever stood there, a
  // reference included.
  auto stored = doc.update_dict(ref.num, ref.gen, [&](Dict& d) { d.set("Resources", Object(std::move(resources))); });
  if (!stored) return std::unexpected(EditError::of_cos(std::move(stored.error())));
  return *name;
}

}  // namespace folium_edit::text
