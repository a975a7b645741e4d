#pragma once
// Edit operations that make small real changes through the object layer, for screens
// that apply edits before the feature libraries exist: rotation, document information,
// and page moves and insertions that only note themselves in the information.

#include "folium/engine/fakes/fakes.hpp"
#include "folium/engine/run_edit.hpp"
#include "folium/engine/run_edit_ctx.hpp"
#include "folium/engine/session.hpp"

namespace folium_ui::testing {

inline void install_edit_fakes(folium_engine::Session& session) {
  using folium_engine::Edit;
  using folium_engine::EditCtx;
  using Store = folium_cos::document::Document;
  session.features = folium_engine::fakes::features();
  auto& ops = session.features.edits;
  const auto note = [](const char* what) {
    return [what](Store& store, const Edit&, EditCtx&,
                  const auto&) -> std::expected<void, std::string> {
      folium_engine::fakes::set_info(store, "Subject", what);
      return {};
    };
  };
  ops.op<Edit::RotatePages>() = [](Store& store, const Edit& e, EditCtx&,
              const auto&) -> std::expected<void, std::string> {
    const auto& r = *e.get_if<Edit::RotatePages>();
    folium_engine::fakes::rotate_pages(store, r.pages, static_cast<int>(r.degrees));
    return {};
  };
  ops.op<Edit::DeletePages>() = note("pages deleted");
  ops.op<Edit::MovePages>() = note("pages moved");
  ops.op<Edit::InsertBlankPage>() = note("blank page");
  ops.op<Edit::SetInfo>() = [](Store& store, const Edit& e, EditCtx&,
              const auto&) -> std::expected<void, std::string> {
    const auto& i = *e.get_if<Edit::SetInfo>();
    folium_engine::fakes::set_info(store, i.key, i.value);
    return {};
  };
}

}  // namespace folium_ui::testing
