#pragma once
// Why a document could not be opened for inspection: a kind and its values, said through
// the table below (the shared shape, folium/feature/kinds.hpp). The reader's own message
// and a fault's text are shown as data.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "folium/feature/fault.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_render {

enum class OpenErrorKind : std::uint8_t {
  NotAPdf,
  OutOfMemory,
  ParserCrashed,     // `fault`
  PageTree,          // `reason`: the reader's message
  PageTreeCrashed,   // `fault`
  TooManyPages,
  NoPages,
  PageCountChanged,  // `before`, `after`
  PasswordRequired,
  WrongPassword,
  UnsupportedAlgorithm,
  InvalidEncryption,
  ReadFaulted,       // `fault`
  ReadFailed,
  NotOpen,
  VersionNotKept,
};

// The encryption kinds keep the names the reader gives those problems.
inline constexpr folium_feature::Templates<OpenErrorKind, 16> kOpenTemplates{{
    {OpenErrorKind::NotAPdf,
     "the file is not a readable PDF: no readable page tree or cross-reference data was found"},
    {OpenErrorKind::OutOfMemory, "the file is not a readable PDF: the parser crashed: out of memory"},
    {OpenErrorKind::ParserCrashed, "the file is not a readable PDF: the parser crashed: {fault}"},
    {OpenErrorKind::PageTree, "the file is not a readable PDF: the page tree could not be read: {reason}"},
    {OpenErrorKind::PageTreeCrashed,
     "the file is not a readable PDF: the page tree could not be read: {fault}"},
    {OpenErrorKind::TooManyPages,
     "the file is not a readable PDF: the page tree could not be read: it lists more than "
     "1,000,000 pages"},
    {OpenErrorKind::NoPages, "the file is not a readable PDF: the document has no pages"},
    {OpenErrorKind::PageCountChanged,
     "the file is not a readable PDF: the edit changed the page count from {before} to {after}"},
    {OpenErrorKind::PasswordRequired, "the document is protected by a password"},
    {OpenErrorKind::WrongPassword, "the password is incorrect"},
    {OpenErrorKind::UnsupportedAlgorithm, "encryption not supported: UnsupportedAlgorithm"},
    {OpenErrorKind::InvalidEncryption, "encryption not supported: InvalidEncryption"},
    {OpenErrorKind::ReadFaulted,
     "the file is not a readable PDF: reading it failed unexpectedly ({fault})"},
    {OpenErrorKind::ReadFailed, "the file is not a readable PDF: reading it failed unexpectedly"},
    {OpenErrorKind::NotOpen, "the file is not a readable PDF: the document is not open"},
    {OpenErrorKind::VersionNotKept, "the file is not a readable PDF: the new version was not kept"},
}};
static_assert(folium_feature::in_kind_order(kOpenTemplates));

class OpenError : public folium_feature::ErrorBase<OpenError, OpenErrorKind, kOpenTemplates> {
 public:
  OpenError() = default;

  // The reader's message of `PageTree`.
  std::string reason;
  // What a crash left, for the kinds that name a fault.
  folium_feature::Fault fault;
  // The page counts of `PageCountChanged`.
  std::uint64_t before = 0;
  std::uint64_t after = 0;

  static OpenError password_required() { return of(Kind::PasswordRequired); }
  static OpenError wrong_password() { return of(Kind::WrongPassword); }
  static OpenError crashed(Kind kind, folium_feature::Fault fault) {
    return OpenError(kind, {}, std::move(fault), 0, 0);
  }
  static OpenError page_tree(std::string reason) {
    return OpenError(Kind::PageTree, std::move(reason), {}, 0, 0);
  }
  static OpenError page_count_changed(std::uint64_t before, std::uint64_t after) {
    return OpenError(Kind::PageCountChanged, {}, {}, before, after);
  }

  // Neither a password to ask for nor an encryption the reader cannot use: the bytes
  // themselves could not be read.
  bool unreadable() const {
    return kind() != Kind::PasswordRequired && kind() != Kind::WrongPassword &&
           kind() != Kind::UnsupportedAlgorithm && kind() != Kind::InvalidEncryption;
  }

  // The values of the kind's template; the English sentence is `message()`, e.g. "the
  // password is incorrect".
  folium_feature::Args args(folium_feature::Translate translate) const;

  friend bool operator==(const OpenError&, const OpenError&) = default;

 private:
  OpenError(Kind kind, std::string reason, folium_feature::Fault fault, std::uint64_t before,
            std::uint64_t after)
      : ErrorBase(kind),
        reason(std::move(reason)),
        fault(std::move(fault)),
        before(before),
        after(after) {}
};

}  // namespace folium_render
