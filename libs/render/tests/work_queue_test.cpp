/*
 * These tests drive the render work queue through its cycle: set_wanted fills it, pop hands a
 * request to a worker, a result or failure comes back under the request's key, and take_result
 * collects it. The tests act as both worker and consumer, mostly on one thread, and read the state
 * in between through snapshot. Only the last tests start a second thread, because there a send has
 * to wait for room.
 */
#include "folium/render/raster/work_queue.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace folium_render::raster;
using namespace folium_render::raster::work_queue;

// Fields not set here keep their defaults, so two calls with the same arguments give equal keys.
// Tests rely on this to rebuild the key of a request they no longer hold.
RenderRequest req(std::size_t page, float scale = 1.0F) {
  RenderRequest r;
  r.page = page;
  r.scale = scale;
  return r;
}

// The key ties the result to the request that was popped. With pixels at 0 the result carries no
// image, so only the count of waiting results matters; a large value tests the byte budget.
RenderedPage result_for(const RenderRequest& r, std::size_t pixels = 0) {
  RenderedPage out;
  out.key = Key::of(r);
  if (pixels != 0) out.pixels = *folium_render::pixels::Pixels::zeroed(pixels);
  return out;
}

std::vector<std::size_t> pages_of(const std::vector<Key>& keys) {
  std::vector<std::size_t> out;
  for (const auto& k : keys) out.push_back(k.page);
  return out;
}

// The flag is shared, so a test that keeps its copy can clear it after the result was sent.
Token token(bool value) { return std::make_shared<std::atomic<bool>>(value); }

TEST(WorkQueueKey, EveryFieldTakesPartInIdentity) {
  const RenderRequest base = req(3, 1.5F);
  auto with = [&](auto change) {
    RenderRequest r = base;
    change(r);
    return Key::of(r);
  };
  const Key k = Key::of(base);
  // Each entry changes one field of the base request. 1.5000001F rounds to the next float above
  // 1.5F, so this also shows that scales are compared without a tolerance.
  const std::vector<Key> others = {
      with([](RenderRequest& r) { r.page = 4; }),
      with([](RenderRequest& r) { r.kind = RequestKind::Text; }),
      with([](RenderRequest& r) {
        // A tile of four zeros must still differ from having no tile.
        r.tile = Tile{0, 0, 0, 0};
      }),
      with([](RenderRequest& r) { r.scale = 1.5000001F; }),
      with([](RenderRequest& r) { r.generation = 1; }),
      with([](RenderRequest& r) { r.interpreter_switch = true; }),
  };
  for (const auto& o : others) EXPECT_FALSE(o == k);
  EXPECT_EQ(with([](RenderRequest&) {}), k);
  // Equal keys must hash alike, or a hashed lookup would miss a request that is already known.
  EXPECT_EQ(KeyHash{}(with([](RenderRequest&) {})), KeyHash{}(k));
  // Tiles compare by their four numbers.
  RenderRequest t1 = base;
  t1.tile = Tile{1, 2, 3, 4};
  RenderRequest t2 = t1;
  EXPECT_EQ(Key::of(t1), Key::of(t2));
  t2.tile->height = 5;
  EXPECT_FALSE(Key::of(t1) == Key::of(t2));
}

TEST(WorkQueue, TakesMostWantedFirstAndKeepsFirstOfDuplicates) {
  WorkQueue q;
  EXPECT_TRUE(q.set_wanted({req(5), req(2), req(5), req(9)}).empty());
  const auto snap = q.snapshot();
  // Pending runs from least to most wanted, and pop takes from the back. The list 5, 2, 5, 9 loses
  // its second 5 and is stored as 9, 2, 5.
  EXPECT_EQ(pages_of(snap.pending), (std::vector<std::size_t>{9, 2, 5}));
  EXPECT_EQ(q.pop()->page, 5U);
  EXPECT_EQ(q.pop()->page, 2U);
  EXPECT_EQ(q.pop()->page, 9U);
  EXPECT_FALSE(q.pop().has_value());
  // A popped request counts as in flight until it is answered or cancelled.
  EXPECT_EQ(q.snapshot().in_flight, 3U);
}

TEST(WorkQueue, InFlightAndWaitingRequestsAreNotQueuedAgainButDeliveredOnesAre) {
  WorkQueue q;
  (void)q.set_wanted({req(0), req(1), req(2)});
  auto a = q.pop();  // page 0 in flight
  auto b = q.pop();  // page 1 in flight
  ASSERT_TRUE(a && b);
  // The return value tells the worker whether the queue has closed; false means it is still open.
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*b), {}));  // page 1 waits
  EXPECT_TRUE(q.set_wanted({req(0), req(1), req(2)}).empty());
  EXPECT_EQ(pages_of(q.snapshot().pending), (std::vector<std::size_t>{2}));
  auto got = q.take_result();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->key.page, 1U);
  (void)q.set_wanted({req(0), req(1), req(2)});
  // Once collected, page 1 is no longer remembered and is queued again. Page 0 is still in flight
  // and stays out.
  EXPECT_EQ(pages_of(q.snapshot().pending), (std::vector<std::size_t>{2, 1}));
}

TEST(WorkQueue, EmptyListCancelsEverything) {
  WorkQueue q;
  (void)q.set_wanted({req(0), req(1), req(2)});
  auto a = q.pop();
  auto b = q.pop();
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*b), {}));
  auto obsolete = q.set_wanted({});
  // Only in-flight work is reported, so that its worker can be stopped. Page 2 was pending and
  // page 1 was waiting for collection; both are simply dropped.
  EXPECT_EQ(pages_of(obsolete), (std::vector<std::size_t>{0}));
  EXPECT_FALSE(q.pop().has_value());
  EXPECT_FALSE(q.take_result().has_value());
  EXPECT_TRUE(q.cancel_obsolete(Key::of(*a)));
  EXPECT_EQ(q.snapshot().in_flight, 0U);
  // A late result for a dropped key is not kept.
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*a), {}));
  EXPECT_TRUE(q.snapshot().completed.empty());
}

TEST(WorkQueue, ThirtyTwoWaitingResultsStopTakingWork) {
  WorkQueue q;
  std::vector<RenderRequest> list;
  for (std::size_t i = 0; i < 40; ++i) list.push_back(req(i));
  (void)q.set_wanted(list);
  for (int i = 0; i < 32; ++i) {
    auto r = q.pop();
    ASSERT_TRUE(r);
    EXPECT_FALSE(q.send_valid_with_tokens(result_for(*r), {}));
  }
  // Eight requests are still pending, but pop gives none until a result is collected.
  EXPECT_FALSE(q.pop().has_value());
  EXPECT_EQ(q.snapshot().pending.size(), 8U);
  ASSERT_TRUE(q.take_result().has_value());
  EXPECT_TRUE(q.pop().has_value());
}

TEST(WorkQueue, ResultsArePickedByWantedPositionAndUnwantedOnesDropped) {
  WorkQueue q;
  (void)q.set_wanted({req(0), req(1), req(2)});
  auto a = q.pop();
  auto b = q.pop();
  auto c = q.pop();
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*c), {}));
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*b), {}));
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*a), {}));
  EXPECT_EQ(q.take_result()->key.page, 0U);  // arrived last, wanted most
  (void)q.set_wanted({req(2)});              // page 1 no longer wanted
  EXPECT_EQ(q.take_result()->key.page, 2U);
  EXPECT_FALSE(q.take_result().has_value());
}

TEST(WorkQueue, ClearedTokenRequeuesOnceAtItsPlace) {
  WorkQueue q;
  (void)q.set_wanted({req(0), req(1), req(2), req(3)});
  auto p0 = q.pop();
  auto p1 = q.pop();
  Token valid = token(true);
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*p1), {valid}));
  valid->store(false);
  // The token is read again at collection. Its cleared flag discards the result and puts page 1
  // back behind page 0 in priority, which is still in flight.
  EXPECT_FALSE(q.take_result().has_value());
  EXPECT_EQ(pages_of(q.snapshot().pending), (std::vector<std::size_t>{3, 2, 1}));
  // A handed-back result whose token already reads false is retried, not kept, and the
  // page is not queued twice.
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*p1), {token(false)}));
  EXPECT_EQ(pages_of(q.snapshot().pending), (std::vector<std::size_t>{3, 2, 1}));
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*p0), {token(false)}));
  EXPECT_EQ(pages_of(q.snapshot().pending), (std::vector<std::size_t>{3, 2, 1, 0}));
  EXPECT_TRUE(q.snapshot().completed.empty());
}

TEST(WorkQueue, FailuresGoToTheFrontOnlyWhenWanted) {
  WorkQueue q;
  (void)q.set_wanted({req(0), req(1)});
  auto a = q.pop();
  auto b = q.pop();
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*a), {}));
  RenderedPage fail = result_for(*b);
  fail.error = "boom";
  q.push_failure(std::move(fail));
  // The failed page 1 comes before page 0 although page 0 is wanted more.
  EXPECT_EQ(pages_of(q.snapshot().completed), (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(q.snapshot().in_flight, 0U);

  WorkQueue other;
  (void)other.set_wanted({req(0)});
  auto c = other.pop();
  (void)other.set_wanted({req(7)});
  // Page 0 is no longer wanted, so its failure is discarded, yet its in-flight entry must still be
  // released.
  other.push_failure(result_for(*c));
  const auto snap = other.snapshot();
  EXPECT_TRUE(snap.completed.empty());
  EXPECT_EQ(snap.in_flight, 0U);
  EXPECT_EQ(pages_of(snap.pending), (std::vector<std::size_t>{7}));
}

TEST(WorkQueue, FailureEvictsNewestResultsWhenFull) {
  WorkQueue q;
  std::vector<RenderRequest> list;
  for (std::size_t i = 0; i < 33; ++i) list.push_back(req(i));
  (void)q.set_wanted(list);
  std::optional<RenderRequest> last;
  for (int i = 0; i < 32; ++i) EXPECT_FALSE(q.send_valid_with_tokens(result_for(*q.pop()), {}));
  (void)q.take_result();  // page 0 delivered, room for one
  last = q.pop();         // page 32
  ASSERT_TRUE(last);
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*last), {}));  // 32 waiting again
  RenderedPage fail;
  // Page 0 was already delivered, but it is still on the wanted list, so its failure is accepted.
  fail.key = Key::of(req(0));
  fail.error = "x";
  q.push_failure(std::move(fail));
  const auto snap = q.snapshot();
  // The failure did not wait for room: pages 1 to 32 were waiting, page 32 left, and page 0 went
  // in front.
  EXPECT_EQ(snap.completed.size(), 32U);
  EXPECT_EQ(snap.completed.front().page, 0U);
  // The newest result (page 32) made room and is queued again.
  EXPECT_EQ(pages_of(snap.pending), (std::vector<std::size_t>{32}));
}

TEST(WorkQueue, ClosingEmptiesAndRefuses) {
  auto q = std::make_shared<WorkQueue>();
  std::optional<RenderRequest> r;
  {
    // Destroying the receiver at the end of this scope closes the queue.
    ResultReceiver receiver(q);
    (void)q->set_wanted({req(0), req(1)});
    r = q->pop();
  }
  EXPECT_TRUE(q->snapshot().closed);
  EXPECT_FALSE(q->pop().has_value());
  EXPECT_TRUE(q->cancel_obsolete(Key::of(*r)));
  // True tells the worker that the queue is closed and it can stop.
  EXPECT_TRUE(q->send_valid_with_tokens(result_for(*r), {}));
  EXPECT_TRUE(q->set_wanted({req(3)}).empty());
  EXPECT_TRUE(q->snapshot().pending.empty());
}

// At four bytes a pixel this is 33554436 bytes, four more than 32 MiB.
constexpr std::size_t OVER_BUDGET_PIXELS = 8U * 1024 * 1024 + 1;  // just over 32 MiB

TEST(WorkQueueThreads, OversizedResultFitsAnEmptyQueueAndTheNextWaitsForRoom) {
  WorkQueue q;
  (void)q.set_wanted({req(0), req(1)});
  auto a = q.pop();
  auto b = q.pop();
  // This runs on the test's own thread, so it would hang if an oversized result could not enter an
  // empty queue.
  EXPECT_FALSE(q.send_valid_with_tokens(result_for(*a, OVER_BUDGET_PIXELS), {}));
  EXPECT_GT(q.snapshot().completed_bytes, 32U * 1024 * 1024);
  auto second = std::async(std::launch::async, [&] {
    return q.send_valid_with_tokens(result_for(*b, OVER_BUDGET_PIXELS), {});
  });
  // The sender cannot place its result until the first one is collected.
  auto first = q.take_result();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->key.page, 0U);
  EXPECT_FALSE(second.get());
  auto next = q.take_result();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->key.page, 1U);
}

TEST(WorkQueueThreads, ClosingReleasesAWorkerWaitingForRoom) {
  auto q = std::make_shared<WorkQueue>();
  auto receiver = std::make_unique<ResultReceiver>(q);
  (void)q->set_wanted({req(0), req(1)});
  auto a = q->pop();
  auto b = q->pop();
  EXPECT_FALSE(q->send_valid_with_tokens(result_for(*a, OVER_BUDGET_PIXELS), {}));
  auto waiting = std::async(std::launch::async, [&] {
    return q->send_valid_with_tokens(result_for(*b, OVER_BUDGET_PIXELS), {});
  });
  // The outcome is the same whichever thread runs first: a send already waiting is woken, and one
  // that starts later is refused.
  receiver.reset();
  EXPECT_TRUE(waiting.get());
}

}  // namespace
