// Each error kind's English template, translated and filled here, once. The templates
// repeat the words of the libraries' own messages exactly: a user of the English interface
// reads the same sentence either way, and the catalogues translate the templates.

#include "folium/ui/i18n/describe.hpp"

#include "folium/engine/open_warning.hpp"

#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::i18n {
namespace {

std::string number(std::size_t n) { return std::to_string(n); }

// The kinds of change the session names when a document's protection refuses one, listed
// so that the catalogues hold them: the template of `NotPermitted` is filled with one.
[[maybe_unused]] constexpr std::array kRefusedChanges{
    en("page changes"),           en("comments"),
    en("filling in form fields"), en("changing security"),
    en("changes to the document"), en("copying text and images"),
    en("splitting the document"), en("extracting pages"),
    en("printing"),
};

// The sentences the feature entries still hand over as text, looked up whole until they
// have kinds of their own; and the file name before a printing error.
[[maybe_unused]] constexpr std::array kPassedSentences{
    en("this change is not built yet"),
    en("{name}: {reason}"),
};

}  // namespace

std::string describe_refused_move(const folium_engine::EditError& error) {
  // The two refusals a user can act on are named by their kinds; anything else asks for a
  // smaller move.
  using K = folium_edit::EditErrorKind;
  if (const auto* editing = error.get_if<folium_engine::EditError::Editing>()) {
    if (editing->error.kind() == K::ClippingInGroup)
      return std::string(t("Text used as a clipping path cannot be moved with this selection."));
    if (editing->error.kind() == K::VerticalInGroup)
      return std::string(t("Vertical text cannot be moved with this selection."));
  }
  return std::string(
      t("These objects could not be moved. Select them again and try a smaller move."));
}

std::string describe(const folium_engine::links::BlockedLink& error) {
  using K = folium_engine::links::BlockedLink::Kind;
  switch (error.kind) {
    case K::Empty:
      return std::string(t("the address is empty"));
    case K::TooLong:
      return fmt(t("the address is {count} characters long"), {{"count", number(error.count)}});
    case K::Hidden:
      return std::string(t("the address contains hidden or invisible characters"));
    case K::Incomplete:
      return std::string(t("the address isn't a complete web or email address"));
    case K::Scheme:
      return fmt(t("it is a \u201c{scheme}:\u201d address"), {{"scheme", error.scheme}});
    case K::MailAttachment:
      return std::string(
          t("it asks your email app to attach or insert a file from your computer"));
    case K::MailEncoded:
      return std::string(
          t("it contains encoded text that some email apps turn into other instructions"));
  }
  return error.message();
}

std::string describe(const folium_engine::links::RemoteDocumentPathError& error) {
  using K = folium_engine::links::RemoteDocumentPathError::Kind;
  switch (error.kind) {
    case K::Empty:
      return std::string(t("the file specification is empty"));
    case K::TooLong:
      return std::string(t("the file specification is too long"));
    case K::Hidden:
      return std::string(t("the file specification contains hidden or control characters"));
    case K::NotLocal:
      return std::string(t("only local document paths are supported"));
    case K::NeedsSource:
      return std::string(t("a relative link needs a source document path"));
    case K::NotPdf:
      return std::string(t("the linked file is not a .pdf file"));
    case K::NotRegular:
      return std::string(t("the linked path is not a regular file"));
    case K::TooLarge:
      return std::string(t("the linked file is too large to open"));
    case K::Unreadable:
      // The system's reason in the user's language where its number was kept.
      return fmt(t("the linked file couldn't be read: {reason}"),
                 {{"reason", system_reason(error.system_code, error.system_text)}});
  }
  return error.message();
}

std::string describe(const folium_render::structure::StructError& error,
                     folium_feature::Translate translate) {
  using K = folium_render::structure::StructError::Kind;
  using folium_render::structure::kind_name;
  switch (error.kind) {
    case K::NotFound:
      return fmt(translate(en("object ID {number} {generation} not found")),
                 {{"number", std::to_string(error.id.num)},
                  {"generation", std::to_string(error.id.gen)}});
    case K::WrongType:
      return fmt(translate(en("object has wrong type; expected type {expected} but found type {found}")),
                 {{"expected", kind_name(error.expected)}, {"found", kind_name(error.found)}});
    case K::MissingKey:
      return fmt(translate(en("missing required dictionary key \"{key}\"")), {{"key", error.text}});
    case K::ReferenceLimit:
      return std::string(translate(en("dereferencing object reached limit, may indicate a reference cycle")));
    case K::NestingLimit:
      return std::string(
          translate(en("object graph traversal reached the nesting-depth limit, may indicate a reference "
            "cycle")));
    case K::ReferenceCycle:
      return fmt(translate(en("reference cycle with object ID {number} {generation}")),
                 {{"number", std::to_string(error.id.num)},
                  {"generation", std::to_string(error.id.gen)}});
    case K::DecodeLimit:
      return fmt(translate(en("decoded stream data exceeds the limit of {limit} bytes")),
                 {{"limit", std::to_string(error.limit)}});
    case K::Reader:
      return std::string(translate(error.text));
  }
  return error.message();
}

std::string describe(const folium_render::structure::StructError& error) {
  return describe(error, &t);
}

std::string describe(const folium_render::inspect::DocWarning& warning) {
  using W = folium_render::inspect::DocWarning;
  if (const auto* error = warning.structure())
    return fmt(t(folium_feature::template_of(W::templates, warning.kind())),
               {{"error", describe(*error)}});
  // What the opening scripts changed is counted: each count in its plural form.
  if (const auto* other = warning.other()) {
    using folium_engine::OpenWarning;
    const auto* opening = other->get_if<OpenWarning>();
    if (opening && opening->kind() == OpenWarning::Kind::ScriptsChanged)
      return fmt(t(folium_feature::template_of(OpenWarning::templates, opening->kind())),
                 {{"changes", describe(opening->changes())}});
  }
  return folium_feature::say(warning, &t);
}

std::string describe(const folium_engine::EditError& error) {
  using E = folium_engine::EditError;
  // An operation's name is said as the commands name it.
  if (const auto* refused = error.get_if<E::SignedDocument>())
    return fmt(t(folium_feature::template_of(E::templates, E::Kind::SignedDocument)),
               {{"operation", action_label(refused->operation)}});
  return folium_feature::say(error, &t);
}

}  // namespace folium_ui::i18n
