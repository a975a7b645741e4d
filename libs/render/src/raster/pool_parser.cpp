// Getting a worker its document: one shared parse for all workers of a pool, or a private
// copy once the shared document was given up.

#include <chrono>

#include "folium/render/raster/worker.hpp"

namespace folium_render::raster {
namespace {

constexpr auto PARSE_WAIT_SLICE = std::chrono::milliseconds(50);

PoolDocument guarded_parse(const WorkerInputs& in) {
  try {
    return in.job->parse(in.bytes, in.config);
  } catch (...) {
    return nullptr;
  }
}

bool stopping(const WorkerInputs& in, const std::atomic<bool>& cancel) {
  return cancel.load(std::memory_order_acquire) || in.stop->load(std::memory_order_acquire);
}

// The last check before the worker keeps a new document.
DocumentStep keep(const WorkerInputs& in, const std::atomic<bool>& cancel, WorkerDocument doc,
                  std::optional<WorkerDocument>& out) {
  if (stopping(in, cancel)) {
    return take_busy(*in.shared, in.n) ? DocumentStep::Dropped : DocumentStep::EndWorker;
  }
  out = std::move(doc);
  return DocumentStep::Kept;
}

}  // namespace

DocumentStep obtain_document(const WorkerInputs& in, const std::atomic<bool>& cancel,
                             std::optional<WorkerDocument>& out) {
  PoolParser& parser = in.shared->parser;
  std::unique_lock lock(parser.mutex);
  bool shared_parse = false;
  bool private_parse = false;
  if (!cancel.load(std::memory_order_acquire)) {
    for (;;) {
      if (in.stop->load(std::memory_order_acquire)) break;
      if (in.wake->look() == WakeChannel::Look::Closed) break;
      const ParserState state = parser.state_value;
      if (state == ParserState::Parsing) {
        parser.ready.wait_for(lock, PARSE_WAIT_SLICE);
        if (cancel.load(std::memory_order_acquire)) break;
        continue;
      }
      if (state == ParserState::Idle) {
        parser.state_value = ParserState::Parsing;
        parser.parsing_since = std::chrono::steady_clock::now();
        shared_parse = true;
        break;
      }
      if (state == ParserState::Ready) {
        if (parser.document) {
          WorkerDocument doc;
          doc.document = parser.document;
          doc.shared = true;
          lock.unlock();
          return keep(in, cancel, std::move(doc), out);
        }
        break;
      }
      if (state == ParserState::RetiredAfterReady) private_parse = true;
      break;  // retired before ready, or a private parse
    }
  }
  lock.unlock();

  WorkerDocument doc;
  if (shared_parse) {
    // The parse is timed like a render, so a parse that hangs is given up by the pool and
    // the workers waiting for it are released by the parser's retirement.
    (void)set_busy_stage(*in.shared, in.n, BusyStage::Parsing);
    PoolDocument parsed = guarded_parse(in);
    {
      const std::lock_guard relock(parser.mutex);
      if (parser.state_value == ParserState::Parsing) {
        parser.state_value = ParserState::Ready;
        parser.document = parsed;
        doc.document = std::move(parsed);
        doc.shared = true;
      }
    }
    parser.ready.notify_all();
    return keep(in, cancel, std::move(doc), out);
  }
  if (private_parse && !stopping(in, cancel) &&
      set_busy_stage(*in.shared, in.n, BusyStage::Parsing)) {
    doc.document = guarded_parse(in);
  }
  return keep(in, cancel, std::move(doc), out);
}

}  // namespace folium_render::raster
