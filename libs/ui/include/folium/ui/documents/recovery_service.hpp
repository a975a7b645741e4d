#pragma once
// Crash recovery as the application runs it: the store and its worker, the copies a former
// run left on offer, the key of each document's copy and the autosave clock, with the
// operations that copy documents aside, bring copies back and remove them
// (documents/recovery_flow.cpp). The documents family owns one, built from the narrow
// services, the family's store and the open-password prompt a recovered copy may wait on.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/documents/recovery.hpp"

namespace folium_ui {

class Passwords;
namespace documents {
class Store;
}  // namespace documents

class RecoveryService : services::Uses<services::Documents, services::Notices, services::Jobs, services::Dialogs> {
 public:
  RecoveryService(services::Services& services, documents::Store& store, Passwords& passwords)
      : Uses(services), store_(store), passwords_(passwords) {}
  RecoveryService(const RecoveryService&) = delete;
  RecoveryService& operator=(const RecoveryService&) = delete;

  // Keeps the store and offers the copies a former run left behind.
  void enable(recovery::RecoveryStore store);
  // Copies every document changed since its last copy (the disk work runs on the worker).
  void autosave_now();
  // The frame's autosave clock: a copy at most once a minute of input time.
  void autosave_step(double now);
  // Seconds from `now` until a document changed since its last copy is due for one;
  // nothing while every change is copied.
  std::optional<double> autosave_wait(double now) const;
  void recover(const std::vector<std::string>& keys);
  void finish(const recovery::RecoveryMeta& meta);
  void discard(const std::vector<std::string>& keys);
  void forget(folium_engine::DocId id);
  // The window closes: without unsaved work this run's copies go.
  void shutdown();
  // The password prompt of a recovered copy was cancelled: its record is on offer again.
  void prompt_cancelled();
  // A copy whose password prompt was cancelled goes back on offer in its place.
  void offer_again(recovery::RecoveryMeta meta);
  // Waits (at most the drain limit) for queued copies and removals; after the window closed.
  void drain();

  std::string note;
  std::optional<recovery::RecoveryStore> store;
  std::vector<recovery::RecoveryMeta> metas;
  std::map<std::uint64_t, std::string> keys;  // by document id
  std::shared_ptr<recovery::Worker> worker;
  // The system clock in Unix seconds and the process id, for the keys and records.
  std::function<std::uint64_t()> clock;
  std::function<long()> pid;
  double last_autosave_at = 0;

 private:
  documents::Store& store_;
  Passwords& passwords_;
};

}  // namespace folium_ui
