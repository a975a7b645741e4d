#pragma once
// Making a smaller copy of the active document from the window: the run on the jobs service
// with its stage shown as progress and a Cancel, and the copy offered for saving beside a
// report of the sizes. The open document is never changed. Built from the documents,
// notice, jobs and dialog services; the application owns one and polls it once a frame.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/optimizer.hpp"
#include "folium/optimize/audit.hpp"
#include "folium/optimize/optimize.hpp"
#include "folium/redact/redact.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::optimize_ui {

// Where a run was started: the one-step command or the optimizer's dialog.
enum class Origin : std::uint8_t { Preset, Dialog };

// What the running job and the window share, behind its mutex: the stage the job is at and
// whether the user asked it to stop.
struct OptimizeProgress {
  std::mutex mutex;
  folium_engine::optimizer::OptimizeStage stage;
  bool cancel = false;
};

using Outcome = std::expected<folium_engine::OptimizeReport, folium_engine::EditError>;

// One kind of picture as the optimizer's dialog edits it: downsampled to `target_ppi` when
// above `threshold_ppi` (never below the target), and encoded again as JPEG at `quality`, as
// ZIP, or as it was.
struct ImageOptions {
  double target_ppi = 150;
  double threshold_ppi = 225;
  folium_optimize::Compression::Kind compression = folium_optimize::Compression::Kind::Jpeg;
  std::uint8_t quality = 60;
  bool downsample = true;
  friend bool operator==(const ImageOptions&, const ImageOptions&) = default;
};

// Everything the optimizer's dialog edits, kept while the program runs (never saved). The
// hidden kinds are in the order they were ticked, without duplicates.
struct OptimizeOptions {
  std::vector<folium_redact::sanitize::Hidden> hidden;
  ImageOptions color;
  ImageOptions gray;
  bool discard_thumbnails = true;
  bool discard_alternates = true;
  bool discard_tags = false;
  bool discard_print_settings = false;
  bool flate_unencoded = true;
  bool remove_invalid_links = true;
  bool remove_unreferenced_dests = true;
  bool audit_requested = false;
  std::uint8_t tab = 0;
  friend bool operator==(const OptimizeOptions&, const OptimizeOptions&) = default;
};

// The JPEG quality presets in their order, each with the English label the dialog shows
// translated.
struct QualityPreset {
  std::string_view label;
  std::uint8_t quality;
};
inline constexpr QualityPreset kQualityPresets[] = {
    {"Minimum", 25}, {"Low", 45}, {"Medium", 60}, {"High", 80}, {"Maximum", 95}};
// The preset nearest to `quality`, the lower one on a tie.
const QualityPreset& nearest_preset(std::uint8_t quality);
// The threshold after the target moved: never below the target (a target that is not a
// number leaves it).
void keep_threshold(ImageOptions& image);
// Chooses a compression: JPEG chosen anew starts at quality 60, JPEG chosen again keeps its
// quality; the others leave the quality as it was.
void choose_compression(ImageOptions& image, folium_optimize::Compression::Kind kind);
// Ticks or unticks a hidden kind: ticking appends it, unticking takes every occurrence out
// and keeps the others' order.
void tick_hidden(std::vector<folium_redact::sanitize::Hidden>& hidden,
                 folium_redact::sanitize::Hidden kind, bool ticked);
// The optimizer's settings the options stand for.
folium_optimize::OptimizeSettings settings_of(const OptimizeOptions& options);

// A byte count as the reports show it: bytes below 1 KB, then KB and MB with one decimal.
std::string size_text(std::uint64_t bytes);
// The progress shown for a stage: its text ("Cancelling…" once a stop is asked, then
// without Cancel) and its share of the work.
ProgressText progress_of(const folium_engine::optimizer::OptimizeStage& stage, bool cancel);
// The name offered for the copy of `name`: "Report.pdf" gives "Report (reduced).pdf" or
// "Report (optimized).pdf".
std::string copy_name(std::string_view name, Origin origin);
// How much smaller `after` is than `before`, in whole percent (a half goes to the even).
std::uint64_t percent_smaller(std::uint64_t before, std::uint64_t after);
// What a dialog run adds to its report: "; 3 images optimized, 4 items discarded", or
// nothing.
std::string detail_of(const folium_engine::OptimizeReport& report, Origin origin);

// One row of the space audit as the table shows it: the category's English label, its bytes
// as plain digits and its share of the total with two decimals.
struct AuditRow {
  std::string_view label;
  std::string bytes;
  std::string percent;
  friend bool operator==(const AuditRow&, const AuditRow&) = default;
};
// A category's label as the table shows it, in English, marked for the catalogues.
std::string_view category_label(folium_optimize::audit::SpaceCategory category);
// The rows the table shows: each category over 0 bytes in the audit's order, its share of
// the rows' total; `total` gets that total.
std::vector<AuditRow> audit_rows(const std::vector<folium_optimize::audit::SpaceUse>& uses,
                                 std::uint64_t& total);

// A discard box of the optimizer's dialog: its English label and the hidden kinds it stands
// for (none: the kind is not removable yet and the box stays greyed out).
struct DiscardBox {
  std::string_view label;
  std::vector<folium_redact::sanitize::Hidden> kinds;
};
// Whether the box shows ticked: every kind it stands for is in `hidden`.
bool box_ticked(const DiscardBox& box, const std::vector<folium_redact::sanitize::Hidden>& hidden);
// Ticks or unticks every kind of the box, in the box's order.
void tick_box(std::vector<folium_redact::sanitize::Hidden>& hidden, const DiscardBox& box, bool ticked);
// The four tabs of the dialog, in order, in English.
inline constexpr std::string_view kTabs[] = {"Images", "Discard Objects", "Discard User Data",
                                             "Clean Up"};

}  // namespace folium_ui::optimize_ui

namespace folium_ui {

class OptimizeRuns : services::Uses<services::Documents, services::Notices, services::Jobs, services::Dialogs> {
 public:
  explicit OptimizeRuns(services::Services& services) : Uses(services) {}
  OptimizeRuns(const OptimizeRuns&) = delete;
  OptimizeRuns& operator=(const OptimizeRuns&) = delete;

  // "Reduce file size…": a run with the fixed preset and no hidden information removed.
  void reduce_file_size();
  // Starts a run of the active document with `settings`, removing the `hidden` kinds.
  void start(optimize_ui::Origin origin, const folium_optimize::OptimizeSettings& settings,
             std::vector<folium_redact::sanitize::Hidden> hidden);
  // Once a frame: the job's stage as progress, and its outcome once it ended.
  void poll();
  // Asks the running job to stop at its next stage.
  void cancel();
  // Says the outcome of a run on `doc`, or offers its copy for saving; nothing when the
  // document has closed meanwhile.
  void save(folium_engine::DocId doc, optimize_ui::Origin origin, optimize_ui::Outcome outcome);
  bool running() const { return progress_ != nullptr; }

  // Adds the family's commands to `registry`.
  void register_commands(CommandRegistry& registry);
  // Binds the optimizer's dialog and its space audit to this object's bodies.
  void bind_dialogs(dialogs::DialogBindings& bindings);

  // The optimizer's dialog ("Optimize"): its tabs, and OK starting a run with the options.
  float body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // The space audit ("AuditSpace"): the striped table of the last audit, and OK back.
  float audit_body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Measures the active document into the audit's rows (none without a document).
  void audit();

  // What the dialog edits, kept for the whole run so it opens again as it was left.
  optimize_ui::OptimizeOptions options;
  // The last audit's categories, empty when no document could be measured.
  std::vector<folium_optimize::audit::SpaceUse> audited;

 private:
  // Writes `bytes` to `path` and reports the sizes.
  void write_copy(const std::string& path, const folium_cos::bytes::Buffer& bytes,
                  std::uint64_t before, const std::string& detail);

  std::shared_ptr<optimize_ui::OptimizeProgress> progress_;
  folium_engine::jobs::Result<optimize_ui::Outcome> job_;
  folium_engine::DocId doc_;
  optimize_ui::Origin origin_ = optimize_ui::Origin::Preset;
  std::optional<std::string> shown_;  // the progress text last shown
};

}  // namespace folium_ui
