/*
 * Two error values pair a kind with a payload and are turned into text late. A static factory
 * picks the kind and stores what belongs to it; when the text is wanted, args() turns the payload
 * into the named values that the kind's row in a constant table has places for. XfaReason can hold
 * one further XfaReason, and XfaError holds either an object layer error or an XfaReason, so
 * args() works outwards from the innermost sentence. The enumerators, the table rows and the names
 * handed out by args() have to be changed together.
 */
#pragma once
// The one error of the XFA forms library: the object layer's error carried whole, a
// document that is not an XFA form, a template that could not be read, or a refusal of its
// own. A refusal is a reason of the table below with its named
// values, never a finished sentence, so that the screens say it in the user's language.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_xfa {

// The kind decides which member of XfaError is filled: cos_ for Cos, reason_ for Template and
// Message, neither for NotXfa.
enum class XfaErrorKind : std::uint8_t {
  Cos,       // the object layer's error, said by its own words
  NotXfa,
  Template,  // the template could not be read, for a reason below
  Message,   // a refusal said by its reason alone
};

// The {reason} here is the name that XfaError::args() gives the said reason under Template;
// renaming one means renaming the other.
inline constexpr folium_feature::Templates<XfaErrorKind, 4> kXfaTemplates{{
    folium_feature::carried_row(XfaErrorKind::Cos),
    {XfaErrorKind::NotXfa, "the document is not an XFA form"},
    {XfaErrorKind::Template, "the XFA template could not be read: {reason}"},
    folium_feature::message_row(XfaErrorKind::Message),
}};
// The build stops if the check rejects the table. Rows stand in enumerator order, so a new kind
// goes to the same place in both lists and the count of 4 goes up with it.
static_assert(folium_feature::in_kind_order(kXfaTemplates));

// Why the packets or a template were refused, the XML reader's own reasons after them;
// then why form data was refused, and the notes its writers leave for the user.
enum class XfaReasonKind : std::uint8_t {
  // Takes no value: the 64 MB is written into the row itself, so a changed bound needs a changed
  // sentence.
  PacketsTooLarge,
  PacketsHoldNoTemplate,
  TooDeep,      // depth, limit
  TemplateXml,  // the XML reader's reason, within
  NoTemplateElement,
  NoRootSubform,
  // The Xml reasons name neither template nor data, because the same ones are wrapped by
  // TemplateXml, DataFileNotXml and NoteUnreadable, whose rows say which XML was being read.
  XmlDoctype,        // at
  XmlTooManyNodes,   // limit
  XmlCutOff,         // at
  XmlMalformed,      // at
  XmlMismatchedEnd,  // at
  XmlUnclosed,       // at
  XmlReference,      // at
  XmlNoElement,
  XmlOutsideRoot,  // at
  // The row writes "MB" after the value, so limit is given in megabytes, not bytes.
  DataFileTooLarge,  // limit
  DataFileTooDeep,   // limit
  DataFileNotXml,    // the XML reader's reason, within
  NoDataElement,
  NoDatasets,
  NotFormData,    // name
  // Both values are bare element names; the row puts the angle brackets around them.
  WrongDataRoot,  // root, expected
  TooManyDataNodes,
  DataNotWritten,
  DataUnreadable,
  PictureNeedsPath,
  PictureTooLarge,  // limit
  // The notes from here to NoteIllFormed are worded as sentences of their own, with a capital. The
  // refusals before and after them start in lower case, since XfaError can set them behind a
  // colon.
  NoteTooDeep,
  NoteUnreadable,  // the XML reader's reason, within
  NotePacketsNotExtended,
  NoteNoDatasets,
  NoteDatasetsNotExtended,
  NoteImportNotWritten,
  NoteNodesNotAdded,
  NoteSameNode,
  NoteNotUpdated,
  // The fields concerned go into one value, items, as text already joined; the row only sets it
  // after a colon.
  SkippedTooDeep,     // items
  SkippedStructured,  // items
  SkippedCharacters,  // items
  NoteNotStream,
  // Its {error} can be filled by a value of that name as well as by a wrapped reason.
  NoteNotDecoded,  // error
  NoteNotUnicode,
  NoteTooLarge,  // limit
  NoteIllFormed,
  LayoutTooDeep,
  LayoutTooManyObjects,
  LayoutTooManyPages,  // limit
  NoPageArea,
  PicturesTooLarge,
  NoCatalog,
  CatalogNotDictionary,
  NoPagesLaidOut,
  LayoutStopped,
};

// The words in braces are the names a caller passes to XfaReason::with(), except {error}, which
// args() also supplies from the wrapped reason.
inline constexpr folium_feature::Templates<XfaReasonKind, 53> kXfaReasonTemplates{{
    {XfaReasonKind::PacketsTooLarge, "the XFA packets are larger than 64 MB"},
    {XfaReasonKind::PacketsHoldNoTemplate, "the XFA packets hold no template"},
    {XfaReasonKind::TooDeep,
     "the template nests XML elements {depth} deep, past the {limit} the reader accepts"},
    {XfaReasonKind::TemplateXml, "template XML: {error}"},
    {XfaReasonKind::NoTemplateElement, "no <template> element"},
    {XfaReasonKind::NoRootSubform, "the template has no root subform"},
    {XfaReasonKind::XmlDoctype, "a document type declaration is not accepted (byte {at})"},
    {XfaReasonKind::XmlTooManyNodes, "the XML holds more than {limit} nodes"},
    {XfaReasonKind::XmlCutOff, "the XML ends inside the markup that begins at byte {at}"},
    {XfaReasonKind::XmlMalformed, "malformed markup at byte {at}"},
    {XfaReasonKind::XmlMismatchedEnd, "the end tag at byte {at} does not match its element"},
    {XfaReasonKind::XmlUnclosed, "the element at byte {at} is never closed"},
    {XfaReasonKind::XmlReference, "an unknown or malformed reference at byte {at}"},
    {XfaReasonKind::XmlNoElement, "the XML holds no element"},
    {XfaReasonKind::XmlOutsideRoot, "text outside any element at byte {at}"},
    {XfaReasonKind::DataFileTooLarge, "the data file is larger than {limit} MB"},
    {XfaReasonKind::DataFileTooDeep, "the data file nests more than {limit} levels deep"},
    {XfaReasonKind::DataFileNotXml, "the data file is not XML: {error}"},
    {XfaReasonKind::NoDataElement, "the datasets hold no data element"},
    {XfaReasonKind::NoDatasets, "the XDP holds no datasets"},
    {XfaReasonKind::NotFormData, "<{name}> is not XFA form data"},
    {XfaReasonKind::WrongDataRoot,
     "the data file's root is <{root}>; this form's data root is <{expected}>"},
    {XfaReasonKind::TooManyDataNodes, "the data file holds too many nodes"},
    {XfaReasonKind::DataNotWritten, "the data could not be written"},
    {XfaReasonKind::DataUnreadable, "the XFA data could not be read"},
    {XfaReasonKind::PictureNeedsPath, "a picture needs a data path"},
    {XfaReasonKind::PictureTooLarge, "the picture is larger than {limit} MB"},
    {XfaReasonKind::NoteTooDeep,
     "The XFA data nests XML elements deeper than the reader accepts; the field values were "
     "not written to it"},
    {XfaReasonKind::NoteUnreadable,
     "The XFA data could not be read ({error}); the field values were not written to it"},
    {XfaReasonKind::NotePacketsNotExtended,
     "The XFA packets could not be extended with data; the field values were not written"},
    {XfaReasonKind::NoteNoDatasets,
     "The XFA datasets packet holds no datasets element; the field values were not written "
     "to it"},
    {XfaReasonKind::NoteDatasetsNotExtended,
     "The XFA datasets could not be extended with data; the field values were not written"},
    {XfaReasonKind::NoteImportNotWritten,
     "The XFA data element could not be rewritten; the data was not imported"},
    {XfaReasonKind::NoteNodesNotAdded,
     "Some XFA data nodes could not be added; their field values were not written"},
    {XfaReasonKind::NoteSameNode,
     "XFA data not written for fields bound to the same data node as another field"},
    {XfaReasonKind::NoteNotUpdated,
     "The XFA data could not be updated; the field values were not written to it"},
    {XfaReasonKind::SkippedTooDeep,
     "XFA data not written for fields whose data path is too deep or repeats too often: "
     "{items}"},
    {XfaReasonKind::SkippedStructured,
     "XFA data not written for fields whose data node holds structured content: {items}"},
    {XfaReasonKind::SkippedCharacters,
     "Characters XML can't hold were left out of the XFA data of: {items}"},
    {XfaReasonKind::NoteNotStream,
     "The XFA data packet is not a stream; the field values were not written to it"},
    {XfaReasonKind::NoteNotDecoded,
     "The XFA data could not be decoded ({error}); the field values were not written to it"},
    {XfaReasonKind::NoteNotUnicode,
     "The XFA data is neither UTF-8 nor UTF-16; the field values were not written to it, so "
     "it stays as it was"},
    {XfaReasonKind::NoteTooLarge, "The XFA data would be larger than {limit} MB; it was not written"},
    {XfaReasonKind::NoteIllFormed,
     "The XFA data would not be well-formed XML after this change; it was not written"},
    {XfaReasonKind::LayoutTooDeep, "the form is nested too deeply to lay out"},
    {XfaReasonKind::LayoutTooManyObjects, "the form has too many objects to lay out"},
    {XfaReasonKind::LayoutTooManyPages, "the form lays out to more than {limit} pages"},
    {XfaReasonKind::NoPageArea, "the template has no page area"},
    {XfaReasonKind::PicturesTooLarge, "the form's pictures are too large together to lay out"},
    {XfaReasonKind::NoCatalog, "the document has no catalog"},
    {XfaReasonKind::CatalogNotDictionary, "the catalog is not a dictionary"},
    {XfaReasonKind::NoPagesLaidOut, "the template laid out to no pages"},
    {XfaReasonKind::LayoutStopped, "the layout was stopped"},
}};
static_assert(folium_feature::in_kind_order(kXfaReasonTemplates));

// A reason with its named values (numbers, or text taken from the document and bounded
// when said) and, for a reason that wraps another, that one.
class XfaReason : public folium_feature::ErrorBase<XfaReason, XfaReasonKind, kXfaReasonTemplates> {
 public:
  // The names in values must be spelled as in the kind's row. With TooDeep, depth "70" and limit
  // "64", the row reads "the template nests XML elements 70 deep, past the 64 the reader accepts".
  static XfaReason with(Kind kind, std::vector<std::pair<std::string, std::string>> values,
                        std::optional<XfaReason> within = std::nullopt) {
    XfaReason r = of(kind);
    r.values_ = std::move(values);
    if (within) r.within_.push_back(std::move(*within));
    return r;
  }
  const std::vector<std::pair<std::string, std::string>>& values() const { return values_; }
  // Null when nothing is wrapped; otherwise the pointer leads into this object and must not
  // outlive it.
  const XfaReason* within() const { return within_.empty() ? nullptr : &within_.front(); }

  // The wrapped reason is said first, with the same translate, and its whole sentence becomes the
  // value "error". TemplateXml around XmlMalformed with at "120" gives "template XML: malformed
  // markup at byte 120".
  folium_feature::Args args(folium_feature::Translate translate) const {
    folium_feature::Args out;
    for (const auto& [name, value] : values_) out.push_back({name, folium_feature::data(value)});
    if (!within_.empty()) out.push_back({"error", folium_feature::say(within_.front(), translate)});
    return out;
  }
  // Values compare as an ordered list, so the same pairs in another order make unequal reasons.
  friend bool operator==(const XfaReason&, const XfaReason&) = default;

 private:
  std::vector<std::pair<std::string, std::string>> values_;
  // A vector because the class is still incomplete here, which std::optional does not allow for
  // its element. with() adds one entry at most, and within() and args() look only at the first.
  std::vector<XfaReason> within_;  // at most one
};

class XfaError : public folium_feature::ErrorBase<XfaError, XfaErrorKind, kXfaTemplates> {
 public:
  static XfaError cos(folium_cos::CosError error) {
    return with(Kind::Cos, &XfaError::cos_, std::move(error));
  }
  static XfaError not_xfa() { return of(Kind::NotXfa); }
  // Shares reason_ with refused(); only the kind tells whether the sentence gets the "could not be
  // read" lead-in.
  static XfaError bad_template(XfaReason reason) {
    return with(Kind::Template, &XfaError::reason_, std::move(reason));
  }
  static XfaError refused(XfaReason reason) {
    return with(Kind::Message, &XfaError::reason_, std::move(reason));
  }

  const folium_cos::CosError* cos_error() const { return cos_ ? &*cos_ : nullptr; }
  // Set for both Template and Message, so a caller who must tell them apart asks kind() too.
  const XfaReason* reason() const { return reason_ ? &*reason_ : nullptr; }

  folium_feature::Args args(folium_feature::Translate translate) const {
    switch (kind()) {
      case Kind::Cos:
        // An empty cos_ yields no arguments instead of being dereferenced.
        return cos_ ? folium_feature::Args{{"error", folium_feature::say(*cos_, translate)}}
                    : folium_feature::Args{};
      case Kind::NotXfa:
        return {};
      case Kind::Template:
        return {{"reason", folium_feature::said(reason_, translate)}};
      case Kind::Message:
        // The name of this argument comes from message_arg, the counterpart of the message_row
        // used in the table, so it isn't spelled out here.
        return {folium_feature::message_arg(folium_feature::said(reason_, translate))};
    }
    // Reached only by a kind outside the four enumerators, as each case above returns.
    return {};
  }
  friend bool operator==(const XfaError&, const XfaError&) = default;

 private:
  std::optional<folium_cos::CosError> cos_;
  std::optional<XfaReason> reason_;
};

}  // namespace folium_xfa
