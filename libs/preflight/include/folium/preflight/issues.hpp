/*
 * Pairs an enumeration of findings with a constant table that describes each one. An enumerator's
 * numeric value is the index of its row, so a kind leads to its row by plain indexing, without a
 * search. A function run by the compiler walks the table and stops the build when a row is out of
 * place. The enumeration and the table therefore have to be edited together, at the same position.
 */
#pragma once
// Every kind of PDF/A issue: its ISO 19005 clause, its English template (at most one "{}")
// and whether the conversion repairs it, in the order the checks report them. The screens
// translate the templates; the catalogues list them from this table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace folium_preflight {

// The values are implicit, from 0 for NoMetadata to 34 for NotAssociated. Inserting a kind in the
// middle shifts the later ones, which is harmless as long as its row goes in at the same place.
enum class IssueKind : std::uint8_t {
  NoMetadata,
  NotIdentified,
  TitleDiffers,
  InfoDiffers,
  UndescribedSchema,
  Encrypted,
  NoBinaryComment,
  NoIntent,
  CmykNeedsIntent,
  NotCmykProfile,
  NotRgbProfile,
  DocumentActions,
  DocumentJavaScript,
  NeedAppearances,
  PageActions,
  Action,
  AnnotForbidden,
  AnnotFlags,
  AnnotAppearance,
  AppearanceKeys,
  AnnotActions,
  FieldActions,
  // This kind's template has a "{}" for the font's name; the next kind, Font, has none and reports
  // the same clause without naming the font.
  FontNamed,
  Font,
  Lzw,
  External,
  PostScript,
  Interpolated,
  Alternates,
  EmbeddedNotPdfa,
  NoRelationship,
  FileNames,
  NoMimeType,
  NoFileDate,
  NotAssociated,
};

// Both views point at string literals, which live as long as the program, so they can be copied
// out of a row freely.
struct IssueTemplate {
  IssueKind kind;
  std::string_view clause;
  std::string_view text;
  // Set for the kind as a whole, not for a single finding. convert does not read it: what verify
  // finds in the converted copy decides the outcome.
  bool fixable;
};

// The size is written out. A row too many does not compile, and a row too few leaves a zeroed last
// row whose kind is 0 instead of 34, which the order check rejects. A new kind needs its row and a
// larger size.
inline constexpr std::array<IssueTemplate, 35> kIssueTemplates{{
    {IssueKind::NoMetadata, "6.6.2.1", "The document has no XMP metadata", true},
    {IssueKind::NotIdentified, "6.6.4", "The metadata doesn't identify the file as {}", true},
    {IssueKind::TitleDiffers, "6.6.3", "The title in the metadata and the document information differ", true},
    {IssueKind::InfoDiffers, "6.6.3", "The document information's {} and the metadata differ", true},
    {IssueKind::UndescribedSchema, "6.6.2.3.1", "The metadata uses the schema {} without an extension schema describing it", false},
    {IssueKind::Encrypted, "6.1.3", "The document is encrypted", true},
    {IssueKind::NoBinaryComment, "6.1.2", "The file header isn't followed by a comment of binary bytes", true},
    {IssueKind::NoIntent, "6.2.3", "Device colour is used, but there is no PDF/A output intent", true},
    {IssueKind::CmykNeedsIntent, "6.2.4.3", "DeviceCMYK is used: it needs a CMYK output intent (not added automatically)", false},
    {IssueKind::NotCmykProfile, "6.2.4.3", "DeviceCMYK is used, but the PDF/A output intent isn't a CMYK profile", false},
    {IssueKind::NotRgbProfile, "6.2.4.3", "DeviceRGB is used, but the PDF/A output intent isn't an RGB profile", false},
    {IssueKind::DocumentActions, "6.5.2", "The document has additional actions (/AA)", true},
    {IssueKind::DocumentJavaScript, "6.5.1", "The document has document-level JavaScript", true},
    {IssueKind::NeedAppearances, "6.4.1", "The form asks viewers to make appearances (NeedAppearances)", true},
    {IssueKind::PageActions, "6.5.2", "Page {} has additional actions", true},
    {IssueKind::Action, "6.5.1", "A {} action isn't allowed", true},
    {IssueKind::AnnotForbidden, "6.3.1", "{} annotations aren't allowed", true},
    {IssueKind::AnnotFlags, "6.3.2", "A {} annotation isn't set to print, or is hidden", true},
    {IssueKind::AnnotAppearance, "6.3.3", "A {} annotation has no appearance stream", false},
    {IssueKind::AppearanceKeys, "6.3.3", "A {} annotation's appearance has more than the normal appearance", true},
    {IssueKind::AnnotActions, "6.5.2", "A {} annotation has additional actions", true},
    {IssueKind::FieldActions, "6.5.2", "A form field has additional actions", true},
    {IssueKind::FontNamed, "6.2.11.4", "The font {} isn't embedded", false},
    {IssueKind::Font, "6.2.11.4", "A font isn't embedded", false},
    {IssueKind::Lzw, "6.1.7.2", "A stream uses LZW compression", false},
    {IssueKind::External, "6.1.7.1", "A stream refers to an external file", false},
    {IssueKind::PostScript, "6.2.9", "PostScript XObjects aren't allowed", false},
    {IssueKind::Interpolated, "6.2.8", "An image asks to be interpolated", true},
    {IssueKind::Alternates, "6.2.8", "An image has alternates or OPI information", true},
    {IssueKind::EmbeddedNotPdfa, "6.8", "Embedded files must be PDF/A files themselves (use PDF/A-3 for others)", false},
    {IssueKind::NoRelationship, "6.8", "An embedded file has no AFRelationship", true},
    {IssueKind::FileNames, "6.8", "An embedded file's specification lacks its file names (/F and /UF)", true},
    {IssueKind::NoMimeType, "6.8", "An embedded file has no MIME type", true},
    {IssueKind::NoFileDate, "6.8", "An embedded file has no modification date", false},
    {IssueKind::NotAssociated, "6.8", "An embedded file isn't among the document's associated files (/AF)", true},
}};

// Compares each row's kind with its index. With the Encrypted row (kind 5) moved up to index 4,
// the comparison 5 != 4 gives false and the assertion below fails.
constexpr bool issues_in_kind_order() {
  for (std::size_t i = 0; i < kIssueTemplates.size(); ++i)
    if (static_cast<std::size_t>(kIssueTemplates[i].kind) != i) return false;
  return true;
}
static_assert(issues_in_kind_order());

}  // namespace folium_preflight
