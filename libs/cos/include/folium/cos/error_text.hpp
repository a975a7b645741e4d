#pragma once
// The object layer's error in the shape every library's error takes: one English template
// per kind, in kind order, and the named values that fill it. The parser's reason for a
// syntax or decoding failure is a diagnostic of the file's bytes and is passed on as it
// is, bounded like any value taken from a document.

#include "folium/cos/error.hpp"
#include "folium/feature/kinds.hpp"

namespace folium_cos {

inline constexpr folium_feature::Templates<CosError::Kind, 10> kCosTemplates{{
    {CosError::Kind::NotPdf, "not a PDF file (no %PDF- header)"},
    {CosError::Kind::Syntax, "syntax error at byte {offset}: {reason}"},
    {CosError::Kind::MissingObject, "object {number} is missing"},
    {CosError::Kind::NotDictionary, "object {object} is not a dictionary"},
    {CosError::Kind::Decode, "stream data could not be decoded: {reason}"},
    {CosError::Kind::PasswordRequired, "the document is protected by a password"},
    {CosError::Kind::WrongPassword, "the password is incorrect"},
    {CosError::Kind::UnsupportedSecurity, "unsupported security: {reason}"},
    {CosError::Kind::Poisoned, "internal lock poisoned"},
    {CosError::Kind::ReadOnly,
     "this document was opened read-only with a decode limit and cannot be saved"},
}};
static_assert(folium_feature::in_kind_order(kCosTemplates));

// The named values of `error`'s template.
folium_feature::Args args(const CosError& error);

}  // namespace folium_cos

template <>
struct folium_feature::Shape<folium_cos::CosError>
    : folium_feature::FieldShape<folium_cos::CosError, folium_cos::kCosTemplates> {};
