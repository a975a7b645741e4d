#include "loom/ui/gui/textures.hpp"

#include <algorithm>
#include <atomic>
#include <memory>

namespace loom_ui::gui {

namespace {

// Width × height × 4 bytes: anything else would make the renderer read past the pixels.
bool well_formed(const ImageView& image) {
  return image.width > 0 && image.height > 0 &&
         image.rgba.size() ==
             static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
}

}  // namespace

void Textures::add_decoder(std::string prefix, Decoder decoder, bool may_wait) {
  decoders_[std::move(prefix)] = Source{std::move(decoder), may_wait};
}

const Textures::Source* Textures::source_of(const std::string& address) const {
  const Source* best = nullptr;
  std::size_t best_len = 0;
  for (const auto& [prefix, source] : decoders_) {
    if (address.starts_with(prefix) && (best == nullptr || prefix.size() > best_len)) {
      best = &source;
      best_len = prefix.size();
    }
  }
  return best;
}

std::optional<void*> Textures::upload_decoded(const Key& key, const std::optional<Image>& image) {
  if (!image || !well_formed(*image)) return std::nullopt;
  // A texture the renderer could not take (too large, out of memory) is none: a draw
  // command must never carry an empty texture.
  void* handle = backend_->upload(*image);
  if (handle == nullptr) return std::nullopt;
  live_[key] = {handle, true};
  return handle;
}

std::optional<void*> Textures::decode_and_upload(const Key& key, const Source& source) {
  return upload_decoded(key, source.decode(key.first, key.second.first, key.second.second));
}

std::optional<void*> Textures::get(const std::string& address, int width, int height) {
  Key key{address, {width, height}};
  if (auto it = live_.find(key); it != live_.end()) {
    it->second.used = true;
    return it->second.handle;
  }
  if (backend_ == nullptr) return std::nullopt;
  const Source* source = source_of(address);
  if (source == nullptr) return std::nullopt;
  if (putting_off_ && source->may_wait) {
    if (std::find(put_off_.begin(), put_off_.end(), key) == put_off_.end())
      put_off_.push_back(std::move(key));
    return std::nullopt;
  }
  return decode_and_upload(key, *source);
}

namespace {

// The images put off, shared by this thread and a helper: each is claimed once from
// `next`; one the helper claimed counts as made once its `done` is set, and only then is
// its image read here.
struct PutOffBatch {
  struct Item {
    std::string address;
    int width = 0;
    int height = 0;
    Decoder decode;
    std::optional<Image> image;
    std::atomic<bool> done = false;
  };
  explicit PutOffBatch(std::size_t n) : items(n) {}
  std::vector<Item> items;
  std::atomic<std::size_t> next = 0;

  std::optional<Image> decode(std::size_t i) {
    const Item& item = items[i];
    return item.decode(item.address, item.width, item.height);
  }
  // The helper's part: claims and decodes items until none is left.
  void help() {
    for (std::size_t i = next.fetch_add(1); i < items.size(); i = next.fetch_add(1)) {
      items[i].image = decode(i);
      items[i].done.store(true, std::memory_order_release);
    }
  }
};

}  // namespace

std::size_t Textures::decode_put_off(const Helper& helper) {
  std::vector<Key> noted = std::exchange(put_off_, {});
  if (backend_ == nullptr) return noted.size();
  // Looked up again: a decoder added or replaced since a key was noted serves it.
  std::vector<std::pair<Key, Decoder>> batch_items;
  for (Key& key : noted) {
    if (auto it = live_.find(key); it != live_.end()) {
      it->second.used = true;
      continue;
    }
    if (const Source* source = source_of(key.first)) batch_items.emplace_back(key, source->decode);
  }
  if (batch_items.empty()) return noted.size();
  auto batch = std::make_shared<PutOffBatch>(batch_items.size());
  for (std::size_t i = 0; i < batch_items.size(); ++i) {
    auto& item = batch->items[i];
    item.address = batch_items[i].first.first;
    item.width = batch_items[i].first.second.first;
    item.height = batch_items[i].first.second.second;
    item.decode = std::move(batch_items[i].second);
  }
  if (helper && batch_items.size() > 1) (void)helper([batch] { batch->help(); });
  // This thread's part, then the helper's: what it made is taken, what it is still making
  // is made here again rather than waited for.
  std::vector<std::optional<Image>> images(batch_items.size());
  std::vector<bool> here(batch_items.size(), false);
  for (std::size_t i = batch->next.fetch_add(1); i < images.size(); i = batch->next.fetch_add(1)) {
    images[i] = batch->decode(i);
    here[i] = true;
  }
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (!here[i]) {
      auto& item = batch->items[i];
      images[i] = item.done.load(std::memory_order_acquire) ? std::move(item.image)
                                                              : batch->decode(i);
    }
    (void)upload_decoded(batch_items[i].first, images[i]);
  }
  return noted.size();
}

void* Textures::put(const std::string& address, const ImageView& image) {
  Key key{address, {image.width, image.height}};
  if (auto it = live_.find(key); it != live_.end()) {
    it->second.used = true;
    return it->second.handle;
  }
  if (backend_ == nullptr || !well_formed(image)) return nullptr;
  void* handle = backend_->upload(image);
  if (handle == nullptr) return nullptr;
  live_[key] = {handle, true};
  return handle;
}

void Textures::retire(const std::string& address, int width, int height) {
  auto it = live_.find(Key{address, {width, height}});
  if (it == live_.end()) return;
  retired_.push_back(it->second.handle);
  live_.erase(it);
}

void Textures::end_frame() {
  // The frame that could still draw a retired texture has been rendered by now.
  for (void* handle : retiring_)
    if (backend_ != nullptr) backend_->free(handle);
  retiring_ = std::move(retired_);
  retired_.clear();
  for (auto it = live_.begin(); it != live_.end();) {
    if (!it->second.used) {
      if (backend_ != nullptr) backend_->free(it->second.handle);
      it = live_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

void Textures::clear() {
  for (void* handle : retiring_)
    if (backend_ != nullptr) backend_->free(handle);
  for (void* handle : retired_)
    if (backend_ != nullptr) backend_->free(handle);
  retiring_.clear();
  retired_.clear();
  put_off_.clear();
  for (auto& [key, entry] : live_) {
    if (backend_ != nullptr) backend_->free(entry.handle);
  }
  live_.clear();
}

}  // namespace loom_ui::gui
