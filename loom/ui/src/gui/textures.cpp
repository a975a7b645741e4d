#include "loom/ui/gui/textures.hpp"

#include <algorithm>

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

std::optional<void*> Textures::decode_and_upload(const Key& key, const Source& source) {
  auto image = source.decode(key.first, key.second.first, key.second.second);
  if (!image || !well_formed(*image)) return std::nullopt;
  // A texture the renderer could not take (too large, out of memory) is none: a draw
  // command must never carry an empty texture.
  void* handle = backend_->upload(*image);
  if (handle == nullptr) return std::nullopt;
  live_[key] = {handle, true};
  return handle;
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

std::size_t Textures::decode_put_off() {
  std::vector<Key> noted = std::exchange(put_off_, {});
  if (backend_ == nullptr) return noted.size();
  for (const Key& key : noted) {
    if (auto it = live_.find(key); it != live_.end()) {
      it->second.used = true;
      continue;
    }
    // Looked up again: a decoder added or replaced since the key was noted serves it.
    if (const Source* source = source_of(key.first)) (void)decode_and_upload(key, *source);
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
