#pragma once
// The slot that holds the loaded recognition engine: filled on the first successful
// load, never by a failure, so that a later call looks for the models again.

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "folium/ocr/ocr.hpp"

namespace folium_engine::ocr::detail {

class EngineSlot {
 public:
  using Handle = std::shared_ptr<const folium_ocr::Ocr>;
  using Finder = std::function<std::expected<Handle, folium_ocr::OcrError>()>;

  // The stored engine, else the finder's (kept only on success). The lock is held for
  // the whole search and load, so two callers never load twice.
  std::expected<Handle, folium_ocr::OcrError> get(const Finder& find) {
    // A holder that failed while holding the lock left nothing half-done: the slot is
    // either empty or holds a loaded engine.
    std::lock_guard lock(mutex_);
    if (engine_) return engine_;
    auto loaded = find();
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    engine_ = *loaded;
    return engine_;
  }

 private:
  std::mutex mutex_;
  Handle engine_;
};

}  // namespace folium_engine::ocr::detail
