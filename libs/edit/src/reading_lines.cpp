// The reading walk: page content into lines with each form's text at the place of its Do.

#include <algorithm>

#include "folium/edit/text.hpp"
#include "text_detail.hpp"

namespace folium_edit::text::reading_lines {

// Calls enter for each Do, which calls walk again for the form's content, so nested forms add to
// the same context.lines.
void walk(LineWalk& context, std::span<const Op> ops, const Dict& resources, Carry& carry,
          std::int64_t stream) {
  const Document& doc = *context.document;
  Dict fonts;
  if (const Object* f = resources.get("Font")) {
    if (auto d = doc.dict(*f)) fonts = std::move(*d);
  }
  FontCache cache;
  std::vector<Shown> runs;
  std::vector<DoCall> dos;
  interpret(runs, doc, ops, fonts, cache, carry, &dos, true);

  // A stream of -1 becomes the largest size_t here, a number past any list of streams.
  const auto number = static_cast<std::size_t>(stream);
  std::size_t next_do = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Shown& run = runs[i];
    bool entered = false;
    // Merges runs and forms by operator index: with runs at 3 and 8 and a Do at 5, the form's
    // lines fall between the two.
    while (next_do < dos.size() && dos[next_do].op < run.op) {
      enter(context, resources, dos[next_do].name, dos[next_do].state);
      ++next_do;
      entered = true;
    }
    // After a Do the last line may belong to the form, so the run starts a new line. The first run
    // does too, as the last line may be the caller's.
    if (i > 0 && !entered && !context.lines.empty() &&
        detail::continues(context.lines.back(), runs[i - 1], run, false)) {
      detail::join(context.lines.back(), runs[i - 1], run);
    } else {
      context.lines.push_back(detail::line_of(run, number));
    }
  }
  for (; next_do < dos.size(); ++next_do) enter(context, resources, dos[next_do].name, dos[next_do].state);
}

void enter(LineWalk& context, const Dict& resources, std::string_view name, const Ts& at_do) {
  const Document& doc = *context.document;
  auto call = form_call(doc, resources, name, at_do.ctm, context.forms, context.forms_entered, context.budget);
  if (!call) return;
  // Capped so that the budget stops at zero.
  context.budget -= std::min(context.budget, call->content.size());
  const auto parsed = folium_content::parse(std::span<const std::uint8_t>(call->content));
  Carry carry;
  carry.ts = at_do;
  carry.ts.ctm = call->matrix;
  const std::int64_t number = context.next_stream;
  // At -1 numbering is off and stays off.
  if (context.next_stream != -1) ++context.next_stream;
  if (call->reference) context.forms.push_back(*call->reference);
  walk(context, parsed.ops, call->resources, carry, number);
  if (call->reference) context.forms.pop_back();
}

}  // namespace folium_edit::text::reading_lines
