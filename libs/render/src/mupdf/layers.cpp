// Layer visibility: the document's default configuration, then the session's choices.

#include <cstdint>
#include <unordered_map>

#include "mupdf/document.hpp"

namespace folium_render::mupdf {
namespace {

std::uint64_t key(std::int64_t num, std::int64_t gen) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(num)) << 32) |
         static_cast<std::uint32_t>(gen);
}

// Turns `on` every entry of `list` that names one of the document's groups.
void set_listed(fz_context* ctx, pdf_document* doc, pdf_obj* groups, pdf_obj* list, int on) {
  const int n = pdf_array_len(ctx, list);
  const int count = pdf_array_len(ctx, groups);
  for (int i = 0; i < n; ++i) {
    pdf_obj* item = pdf_array_get(ctx, list, i);
    for (int j = 0; j < count; ++j) {
      if (pdf_objcmp_resolve(ctx, pdf_array_get(ctx, groups, j), item) == 0) {
        pdf_enable_layer(ctx, doc, j, on);
        break;
      }
    }
  }
}

}  // namespace

void apply_layers(raster::DocumentHandle& document, const raster::SharedLayers& layers) {
  // Every run of a document sets the states anew only when the choices changed: a file with
  // many groups and long ON/OFF lists costs a comparison per pair.
  if (document.layers_set && document.layers_applied == layers) return;
  document.layers_applied = layers;
  document.layers_set = true;
  fz_context* ctx = document.ctx;
  pdf_document* doc = document.doc;
  // Later choices for the same group win, as if applied in list order. Built before any
  // rasteriser call: nothing with a destructor may live across its error unwinding.
  std::unordered_map<std::uint64_t, bool> chosen;
  if (layers) {
    for (const auto& choice : *layers)
      chosen[key(choice.object, choice.generation)] = choice.visible;
  }
  fz_try(ctx) {
    pdf_obj* props = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/OCProperties");
    pdf_obj* groups = pdf_dict_get(ctx, props, PDF_NAME(OCGs));
    // The rasteriser keeps one state per entry of /OCGs, in that order.
    const int count = pdf_count_layers(ctx, doc);
    if (count > 0 && count == pdf_array_len(ctx, groups)) {
      // The default configuration is /D; the rasteriser would start from the first of
      // /Configs when there is one.
      pdf_obj* config = pdf_dict_get(ctx, props, PDF_NAME(D));
      const int base =
          pdf_name_eq(ctx, pdf_dict_get(ctx, config, PDF_NAME(BaseState)), PDF_NAME(OFF)) ? 0 : 1;
      for (int j = 0; j < count; ++j) pdf_enable_layer(ctx, doc, j, base);
      set_listed(ctx, doc, groups, pdf_dict_get(ctx, config, PDF_NAME(ON)), 1);
      set_listed(ctx, doc, groups, pdf_dict_get(ctx, config, PDF_NAME(OFF)), 0);
      if (!chosen.empty()) {
        for (int j = 0; j < count; ++j) {
          pdf_obj* group = pdf_array_get(ctx, groups, j);
          if (!pdf_is_indirect(ctx, group)) continue;
          const auto found = chosen.find(key(pdf_to_num(ctx, group), pdf_to_gen(ctx, group)));
          if (found != chosen.end()) pdf_enable_layer(ctx, doc, j, found->second ? 1 : 0);
        }
      }
    }
  }
  fz_catch(ctx) {
    // A broken optional-content configuration leaves every group as the rasteriser has it.
  }
}

}  // namespace folium_render::mupdf
