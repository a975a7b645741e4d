// Waking the frame loop from another thread.

#include "folium/ui/shared/waker.hpp"

#include "loom/ui/gui/context.hpp"

namespace folium_ui {

void Waker::wake() {
  std::lock_guard lock(lock_);
  if (wake_) wake_();
}

void Waker::shutdown() {
  std::lock_guard lock(lock_);
  wake_ = nullptr;
}

std::shared_ptr<Waker> context_waker(loom_ui::gui::Context& ctx) {
  return std::make_shared<Waker>([&ctx] {
    ctx.request_repaint();
    ctx.wake();
  });
}

}  // namespace folium_ui
