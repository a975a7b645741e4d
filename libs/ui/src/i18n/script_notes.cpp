// What a form's scripts changed and what the XFA runner said of them, in the user's
// language: the counts with their plural forms, the rest through the runner's own table.

#include <string>
#include <vector>

#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::i18n {

// Gives an empty string when all three counts are zero. With 2 values and 1 row the English text
// is "2 field values, 1 added or removed row".
std::string describe(const folium_engine::xfa::Changes& changes) {
  const Lang lang = current();
  std::vector<std::string> parts;
  const auto count = [](std::uint64_t n) { return std::to_string(n); };
  if (changes.values != 0)
    parts.push_back(fmt(trn(lang, changes.values, "{n} field value", "{n} field values"),
                        {{"n", count(changes.values)}}));
  if (changes.rows != 0)
    parts.push_back(fmt(
        trn(lang, changes.rows, "{n} added or removed row", "{n} added or removed rows"),
        {{"n", count(changes.rows)}}));
  if (changes.objects != 0)
    parts.push_back(fmt(trn(lang, changes.objects, "{n} shown, hidden or locked object",
                            "{n} shown, hidden or locked objects"),
                        {{"n", count(changes.objects)}}));
  // Joins from the left: the text so far becomes {list} and the next part {item}, so a translation
  // can choose its own separator.
  std::string out;
  for (const auto& part : parts)
    out = out.empty() ? part : fmt(t("{list}, {item}"), {{"list", out}, {"item", part}});
  return out;
}

std::string describe(const folium_engine::xfa::RunnerNote& note) {
  using K = folium_engine::xfa::RunnerNoteKind;
  const Lang lang = current();
  const std::string n = std::to_string(note.count());
  // Both English forms are alike, but the pair still goes through trn because another language may
  // vary the sentence with the count. trn fills in {n} itself; the outer fmt is there for
  // {reason}.
  if (note.kind() == K::Stopped)
    return fmt(trn(lang, note.count(),
                   "The form's scripts were stopped: {reason}; {n} more were skipped",
                   "The form's scripts were stopped: {reason}; {n} more were skipped"),
               {{"reason", folium_feature::said(note.reason(), &t)},
                {"n", n}});
  if (note.kind() == K::TooMuchOutput)
    return fmt(trn(lang, note.count(),
                   "The form's scripts produced too much output; {n} more messages were left out",
                   "The form's scripts produced too much output; {n} more messages were left out"),
               {{"n", n}});
  return folium_feature::say(note, &t);
}

// A line that carries a runner note takes the route above, so its counts get their plural forms;
// any other line, with or without a note, is said through t.
std::string describe(const folium_engine::js::Line& line) {
  if (const auto* note = line.note()) {
    if (const auto* runner = note->get_if<folium_engine::xfa::RunnerNote>())
      return describe(*runner);
  }
  return line.said(&t);
}

}  // namespace folium_ui::i18n
