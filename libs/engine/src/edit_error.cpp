/*
 * Builds the named values that fill an error's message, by visiting the error's variant. Plain
 * cases give no values, cases with a reason give it already worded, and errors of lower libraries
 * go through one shared path. All wording passes through the caller's translate, so the values
 * come out in the language of the message around them.
 */
#include "folium/engine/edit_error.hpp"

#include <string>
#include <type_traits>

#include "overloaded.hpp"

namespace folium_engine {

folium_feature::Args EditError::args(folium_feature::Translate translate) const {
  using E = EditError;
  using folium_feature::Args;
  using folium_feature::say;
  // Captures translate by reference, which is sound because these helpers run only within this
  // call.
  const auto wrapped = [&](const auto& e) -> Args {
    return {folium_feature::carried_arg(e.error, translate)};
  };
  const auto reason = [&](const Reason& r) -> Args {
    return {folium_feature::message_arg(say(r, translate))};
  };
  // A library's error after the name of the file it was about, when there is one.
  const auto named = [&](const auto& e) -> Args {
    // With no file name the library's error stands alone. Otherwise name and reason, say "a.pdf"
    // and "no pages", are filled into the kNamedReason pattern, and the result is passed on as the
    // single value "error".
    if (e.source.empty()) return wrapped(e);
    const std::string name = folium_feature::data(e.source);
    const std::string said = say(e.error, translate);
    const folium_feature::Named values[] = {{"name", name}, {"reason", said}};
    return {{"error", folium_feature::fill(translate(kNamedReason), values)}};
  };
  // There is no catch-all handler, so a new alternative that is not a Kept error stops compiling
  // until it gets its own line here.
  return std::visit(
      Overloaded{
          // Every lower library's error kept whole is said alone.
          [&]<class Wrapped>(const Kept<Wrapped>& e) { return wrapped(e); },
          [](const E::NoSuchDocument&) -> Args { return {}; },
          [&](const E::CannotEdit& e) { return reason(e.reason); },
          [&](const E::NotPermitted& e) -> Args {
            return {{"action", std::string(translate(e.action))}};
          },
          [&](const E::Message& e) { return reason(e.reason); },
          [](const E::WrongPassword&) -> Args { return {}; },
          [&](const E::Print& e) { return named(e); },
          [&](const E::Data& e) { return named(e); },
          [&](const E::WriteFailed& e) { return reason(e.reason); },
          [&](const E::ReopenFailed& e) { return reason(e.reason); },
          [&](const E::Source& e) -> Args {
            return {{"name", folium_feature::data(e.name)}, {"reason", say(e.reason, translate)}};
          },
          [](const E::NothingToUndo&) -> Args { return {}; },
          [](const E::NothingToRedo&) -> Args { return {}; },
          [](const E::Cancelled&) -> Args { return {}; },
          [&](const E::SignedDocument& e) -> Args {
            return {{"operation", std::string(translate(e.operation))}};
          },
          [](const E::SignedNeedsIncremental&) -> Args { return {}; },
          [&](const E::Failed& e) { return reason(e.reason); },
      },
      value_);
}

}  // namespace folium_engine
