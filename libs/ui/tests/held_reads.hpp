#pragma once
// Reads of a document that wait until the test lets them go: the session's read gate holds
// every read the test names, so a test sees a file come in before those reads, and then
// after them once it calls `release()`. The other reads run as they come.

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

#include "folium/engine/reads.hpp"
#include "folium/engine/session.hpp"

namespace folium_ui::testing {

class HeldReads {
 public:
  HeldReads(folium_engine::Session& session,
            std::function<bool(const folium_engine::ReadAsk&)> held) {
    session.faults.read_gate =
        [opened = opened_, held = std::move(held)](
            const folium_engine::ReadAsk& ask) -> std::optional<folium_render::OpenError> {
      if (held(ask)) opened.wait();
      return std::nullopt;
    };
  }

  // The held reads (and every later one) run on.
  void release() { gate_->set_value(); }

 private:
  std::shared_ptr<std::promise<void>> gate_ = std::make_shared<std::promise<void>>();
  std::shared_future<void> opened_ = gate_->get_future().share();
};

// The reads of links and of signatures the sessions made with `faults` make, counted: the
// link read is one of the page reads, made once over a document whose page reads are made
// and again by each full refresh of it.
struct ReadCounts {
  std::atomic<int> links{0};
  std::atomic<int> signatures{0};
};
inline std::shared_ptr<ReadCounts> count_reads(folium_engine::Faults& faults) {
  auto counts = std::make_shared<ReadCounts>();
  faults.read_gate =
      [counts](const folium_engine::ReadAsk& ask) -> std::optional<folium_render::OpenError> {
    if (ask.kind == folium_engine::ReadKind::Links) ++counts->links;
    if (ask.kind == folium_engine::ReadKind::Signatures) ++counts->signatures;
    return std::nullopt;
  };
  return counts;
}

}  // namespace folium_ui::testing
