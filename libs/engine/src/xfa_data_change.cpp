// An XFA form after its data changed: laid out again, calculated, and its fields following
// the new data.

#include "folium/engine/xfa_data_change.hpp"

#include <algorithm>
#include <set>

#include "folium/engine/session.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/engine/xfa_notes.hpp"
#include "folium/engine/xfa_runner.hpp"
#include "folium/forms/forms.hpp"
#include "folium/forms/values.hpp"

namespace folium_engine {
namespace {

using folium_forms::FieldKind;
using folium_forms::FieldValue;

// The relayout, the calculations after an import, and the finish, within one budget.
void run_form(Store& store, EditCtx& ctx, bool imported) {
  xfa::RunnerShared shared{ctx.output, ctx.page_count, ctx.xfa_state, false, ctx.layout_later};
  auto ran = guard([&] {
    xfa::Runner runner(store, ctx.template_, shared, xfa::kRunnerBudgetMs);
    std::optional<folium_feature::AnyError> failed = runner.relayout();
    if (!failed && imported) failed = runner.calculates();
    if (failed) {
      ctx.output.errors.push_back(js::Line::note(std::move(*failed)));
      return;
    }
    auto finished = xfa::Runner::finish(std::move(runner));
    if (auto* failed = std::get_if<folium_feature::AnyError>(&finished))
      ctx.output.errors.push_back(js::Line::note(std::move(*failed)));
  });
  if (!ran)
    ctx.output.errors.push_back(js::Line::note(xfa::RunnerNote::relayout_faulted(ran.error())));
  ctx.xfa_state = shared.datasets_stream;
  ctx.ran_too_long = ctx.ran_too_long || shared.stopped;
  ctx.layout_owed = ctx.layout_owed || shared.layout_owed;
}

// The value that empties a field of this kind; none for buttons and signatures.
std::optional<FieldValue> empty_value(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text: return FieldValue::text("");
    case FieldKind::CheckBox: return FieldValue::check(false);
    case FieldKind::Radio: return FieldValue::radio(std::nullopt);
    case FieldKind::Combo:
    case FieldKind::List: return FieldValue::choice({});
    case FieldKind::PushButton:
    case FieldKind::Signature: break;
  }
  return std::nullopt;
}

// Empties the filled fields for which the datasets hold no value.
void empty_uncovered(Store& store, EditCtx& ctx) {
  std::set<std::string> covered;
  for (auto& [name, value] : folium_xfa::data::read_values_with(store, nullptr, xfa_field_data(store)))
    covered.insert(name);
  folium_forms::scripting::NoScripts none;
  for (const auto& f : folium_forms::fields_with_adopted(store).list) {
    if (covered.contains(f.name) || f.value.empty()) continue;
    const auto value = empty_value(f.kind);
    if (!value) continue;
    if (auto set = folium_forms::set_value_with(store, f.name, *value, none); !set)
      ctx.output.errors.push_back(js::Line::note(
          xfa::RunnerNote::not_emptied(f.name, folium_feature::AnyError(std::move(set.error())))));
  }
}

}  // namespace

void xfa_after_data_change(Store& store, EditCtx& ctx, bool imported) {
  if (ctx.template_) run_form(store, ctx, imported);
  const auto taken = xfa_values_from_datasets(store);
  if (!taken.empty())
    ctx.output.console.push_back(js::Line::note(
        xfa::RunnerNote::counted(xfa::RunnerNoteKind::ValuesTaken, taken.size())));
  if (imported && !ctx.template_) empty_uncovered(store, ctx);
}

}  // namespace folium_engine
