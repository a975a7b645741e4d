#pragma once
// The state of one run as its host functions and limit callbacks see it. It lives on the
// worker's stack and is reached through the context's private slot.

#include <jsapi.h>

#include <atomic>
#include <cstdint>

#include "folium/js/records.hpp"

namespace folium_js::xfa {
struct XfaRun;
}

namespace folium_js::detail {

// Why a run was stopped from outside the script.
enum class Stop : std::uint8_t { None, Time, Memory, Fault };

struct RunState {
  static constexpr std::uint32_t kTag = 0x464a5352;  // the record's type, checked on access
  std::uint32_t tag = kTag;
  Host host;
  // Borrows of the host: readers count up, a writer sets -1. A conflicting borrow is a
  // program fault that ends the run with the internal-error text.
  int borrows = 0;
  // Set by the watchdog thread when the run's time budget is spent.
  std::atomic<bool> expired{false};
  // Set on the worker when a collection or an allocation failure asks for a memory check.
  bool check_memory = false;
  bool out_of_memory = false;
  // Bytes of the texts the host keeps (messages, console lines, requests, field values),
  // which the engine's heap cap does not see. What scripts add is held to the same cap on
  // top of what the run was given.
  std::size_t held_bytes = 0;
  std::size_t held_cap = 0;
  // The engine's memory figures (gcBytes, mallocBytes), kept out of the scripts' reach.
  JS::PersistentRootedObject* memory_info = nullptr;
  Stop stop = Stop::None;
  // An XFA script's run: its script host and the objects its scope is made of; null for a
  // document script.
  xfa::XfaRun* xfa = nullptr;
};

}  // namespace folium_js::detail
