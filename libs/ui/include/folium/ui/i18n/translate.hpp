#pragma once
// The translation lookups every screen calls: the English text in the code is the key,
// the current language's catalogue gives the translation, and English answers whenever
// there is none. `t`, `tr_ctx` and `key_name` return views and never allocate, so they
// may be called for every widget in every frame.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "folium/ui/i18n/languages.hpp"

namespace folium_ui::i18n {

/// One named value for `fmt`: the placeholder's name (without braces) and its text.
using Arg = std::pair<std::string_view, std::string_view>;

/// Marks an English text kept in a table and translated where it is shown, so that the
/// build's text list finds it; it changes nothing.
constexpr const char* en(const char* english) { return english; }

/// The plain translation of an English text, or the text itself.
std::string_view t(std::string_view english);
/// The translation under a context, else the plain translation, else the English text.
std::string_view tr_ctx(std::string_view context, std::string_view english);
/// A key's name under the context "key", else the English name (no plain fallback).
std::string_view key_name(std::string_view english);

/// Fills each "{name}" of a template with the first pair of that name; an unknown name
/// stays as written, and inserted values are never scanned again.
std::string fmt(std::string_view templ, std::span<const Arg> args);
inline std::string fmt(std::string_view templ, std::initializer_list<Arg> args) {
  return fmt(templ, std::span<const Arg>(args.begin(), args.size()));
}

/// The form of a count in a language: the catalogue's plural entry for "one|other" (the
/// last form when it has too few), else the English pair; "{n}" is filled with the count.
std::string trn(Lang lang, std::uint64_t n, std::string_view one, std::string_view other);

/// A label inside a running sentence: unchanged in German, otherwise in lower case.
std::string in_sentence(std::string_view label);

/// A menu item's text: the catalogue's entry for the command id, else `command_label`.
std::string menu_label(std::string_view id, std::string_view english);
/// "Undo …" and "Redo …" with their action translated; any other label through `t`.
std::string command_label(std::string_view english);
/// The action part of an undo or redo entry, translated with its known templates.
std::string action_label(std::string_view english);

}  // namespace folium_ui::i18n
