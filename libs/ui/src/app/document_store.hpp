#pragma once
// The application's side of the documents family (app/document_store.cpp): the steps of
// saving that change the session, the known change stamps and the recovery copies.

#include "folium/ui/documents/family.hpp"

namespace folium_ui {

class DocumentStore final : public documents::Store {
 public:
  // Keeps `app` only: nothing is called before the application is built.
  explicit DocumentStore(FoliumApp& app) : app_(app) {}
  DocumentStore(const DocumentStore&) = delete;
  DocumentStore& operator=(const DocumentStore&) = delete;

  std::expected<void, folium_engine::EditError> flatten_fill_sign(folium_engine::DocId id) override;
  std::expected<folium_cos::bytes::Buffer, folium_engine::EditError> save_bytes(
      folium_engine::DocId id) override;
  std::expected<void, folium_engine::EditError> mark_saved(folium_engine::DocId id,
                                                           folium_cos::bytes::Buffer bytes,
                                                           const std::string& path) override;
  void wrote_file(folium_engine::DocId id, const std::string& path) override;
  void forget_recovery(folium_engine::DocId id) override;

 private:
  FoliumApp& app_;
};

}  // namespace folium_ui
