/*
 * Checks the start-up decisions about drawing: which renderer a setting selects, which display
 * adapters the system reports, which adapter wins the ranking, what the window options hold and
 * when a failed GPU start is repeated with OpenGL. Many tests are tables whose rows go through one
 * function, with the row's text streamed into the failure message. Vendor and device numbers link
 * the parts: they are read from PCI identifiers, gathered by display_list and compared with each
 * adapter's own numbers. Tests that count log records first empty the shared capture with take(),
 * so that earlier records don't count.
 */
#include "renderer_choice.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "folium/testing/log_capture.hpp"
#include "folium/testing/tools.hpp"
#include "glfw_shell.hpp"

namespace folium {
namespace {

namespace fs = std::filesystem;
using folium_testing::captured_log;
using Level = folium_platform::log::Level;

TEST(RendererChoice, ValuesAreTrimmedAndLowercased) {
  struct Row {
    const char* value;
    RendererChoice want;
  };
  // Blanks, tabs and line feeds are cut at the ends but not inside, so " GL " is OpenGl while "g
  // l" is an unknown word. Unset, empty and unknown values all end as Automatic, not as an error.
  const Row rows[] = {
      {nullptr, RendererChoice::Automatic},   {"", RendererChoice::Automatic},
      {"gl", RendererChoice::OpenGl},         {" GL ", RendererChoice::OpenGl},
      {"\tOpenGL\n", RendererChoice::OpenGl}, {"vulkan", RendererChoice::Gpu},
      {"VULKAN ", RendererChoice::Gpu},       {"dx12", RendererChoice::Automatic},
      {"g l", RendererChoice::Automatic},     {"\xff", RendererChoice::Automatic},
  };
  // A null value is replaced for the message, since streaming a null char pointer is undefined.
  for (const auto& r : rows)
    EXPECT_EQ(renderer_choice(r.value), r.want) << (r.value ? r.value : "(unset)");
}

TEST(GlDeviceType, MesaSoftwareRasterisersAreTheProcessor) {
  struct Row {
    const char* renderer;
    DeviceType type;
  };
  // The Radeon row holds "LLVM 15.0.6" and the Intel row "Mesa", yet both are Other: a match on
  // either word alone would take real cards for the processor.
  for (const Row& r :
       {Row{"llvmpipe (LLVM 15.0.6, 256 bits)", DeviceType::Cpu}, Row{"softpipe", DeviceType::Cpu},
        Row{"Mesa X11 Software Rasterizer", DeviceType::Cpu},
        Row{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", DeviceType::Other},
        Row{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", DeviceType::Other},
        Row{"", DeviceType::Other}})
    EXPECT_EQ(gl_device_type(r.renderer), r.type) << r.renderer;
}

TEST(PciIds, ReadsTheNumberAfterThePrefix) {
  struct Row {
    const char* id;
    const char* prefix;
    std::optional<std::uint32_t> want;
  };
  // The numbers are hexadecimal, and prefix and digits match in either case. A piece has to begin
  // with the prefix, so XVEN_ doesn't count, and has to be a number to its end: VEN_12G4 is passed
  // over whole instead of being read as 0x12, and the search goes on to VEN_10DE.
  const Row rows[] = {
      {"PCI\\VEN_8086&DEV_9A49&SUBSYS_30A217AA&REV_01", "VEN_", 0x8086},
      {"PCI\\VEN_8086&DEV_9A49&SUBSYS_30A217AA&REV_01", "DEV_", 0x9A49},
      {"pci\\ven_10de&dev_1f9d", "VEN_", 0x10DE},
      {"PCI\\VEN_+1002&DEV_73bf", "VEN_", 0x1002},
      {"PCI\\VEN_&DEV_1234", "VEN_", std::nullopt},        // nothing after the prefix
      {"PCI\\VEN_100000000&DEV_1", "VEN_", std::nullopt},  // 33 bits
      {"PCI\\VEN_FFFFFFFF", "VEN_", 0xFFFFFFFFu},          // 32 bits still fit
      {"PCI\\VEN_12G4&VEN_10DE", "VEN_", 0x10DE},          // the first piece that qualifies
      {"ROOT\\BasicDisplay\\0000", "VEN_", std::nullopt},  // software adapters
      {"PCI\\XVEN_8086", "VEN_", std::nullopt},
      {"", "VEN_", std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(pci_ids(r.id, r.prefix), r.want) << r.id << " " << r.prefix;
}

TEST(DisplayList, SkipsUnattachedAndUnnumberedAndMergesDuplicates) {
  // Five devices become two entries. The first card appears twice, not primary and then primary,
  // and its merged entry is primary while keeping the place of its first appearance.
  std::vector<DisplayDevice> devices = {
      {"PCI\\VEN_10DE&DEV_1F9D", true, false},
      {"PCI\\VEN_8086&DEV_9A49", false, true},  // not attached
      {"ROOT\\BasicRender", true, true},        // no numbers
      {"PCI\\VEN_10DE&DEV_1F9D", true, true},   // a second output of the first card
      {"PCI\\VEN_1002&DEV_73BF", true, false},
  };
  std::vector<DisplayGpu> want = {{0x10DE, 0x1F9D, true}, {0x1002, 0x73BF, false}};
  EXPECT_EQ(display_list(devices), want);
}

TEST(DisplayList, ReadsDrmCards) {
  folium_testing::TempDir dir;
  // Lays out one card the way Linux shows it under /sys/class/drm: identity files in "device" and
  // one folder per connector with its status. Each stream is a temporary, so its file is closed
  // and complete before the next statement.
  auto card = [&](const std::string& name, const char* vendor, const char* device, const char* boot,
                  const char* status) {
    fs::create_directories(dir.path() / name / "device");
    std::ofstream(dir.path() / name / "device" / "vendor") << vendor;
    std::ofstream(dir.path() / name / "device" / "device") << device;
    // A null boot leaves the file out altogether.
    if (boot) std::ofstream(dir.path() / name / "device" / "boot_vga") << boot;
    fs::create_directories(dir.path() / name / (name + "-HDMI-A-1"));
    std::ofstream(dir.path() / name / (name + "-HDMI-A-1") / "status") << status;
  };
  card("card0", "0x8086\n", "0x9a49\n", "1\n", "connected\n");
  card("card1", "0x10de\n", "0x1f9d\n", "0\n", "disconnected\n");
  // A render node without a card's files must not be counted, so the size below stays 2.
  fs::create_directories(dir.path() / "renderD128");
  auto devices = enumerate_display_devices(dir.path());
  ASSERT_EQ(devices.size(), 2u);
  // The file's "0x8086" and "0x9a49" come back in the PCI\VEN_ form with upper-case digits, the
  // same form the hand-made devices above use.
  EXPECT_EQ(devices[0].identifier, "PCI\\VEN_8086&DEV_9A49");
  EXPECT_TRUE(devices[0].attached);
  EXPECT_TRUE(devices[0].primary);
  EXPECT_FALSE(devices[1].attached);
  // card1 was enumerated, but its single connector is disconnected, so it drops out here and one
  // entry remains.
  EXPECT_EQ(display_list(devices), (std::vector<DisplayGpu>{{0x8086, 0x9A49, true}}));

  // Empties the capture, so the count of 1 below belongs to the call on the missing folder alone.
  // That call gives an empty list and a debug record, not a failure.
  captured_log().take();
  EXPECT_TRUE(enumerate_display_devices(dir.path() / "missing").empty());
  auto logged = captured_log().take();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].level, Level::Debug);
  EXPECT_TRUE(logged[0].message.starts_with("display devices: ")) << logged[0].message;
}

// Fills in just the fields the ranking tests vary; the others, such as max_image_dimension_2d,
// keep their defaults.
Adapter adapter(const char* name, std::uint32_t vendor, std::uint32_t device, DeviceType type,
                bool present = true) {
  Adapter a;
  a.name = name;
  a.vendor = vendor;
  a.device = device;
  a.type = type;
  a.can_present = present;
  return a;
}

TEST(AdapterSelector, RanksByDisplayPrimaryAndType) {
  const Adapter intel = adapter("Intel Iris", 0x8086, 0x9A49, DeviceType::IntegratedGpu);
  const Adapter nvidia = adapter("GeForce", 0x10DE, 0x1F9D, DeviceType::DiscreteGpu);
  const Adapter amd = adapter("Radeon", 0x1002, 0x73BF, DeviceType::DiscreteGpu);
  const Adapter cpu = adapter("llvmpipe", 0x10005, 0, DeviceType::Cpu);
  const Adapter virt = adapter("virtio", 0x1AF4, 0x1050, DeviceType::VirtualGpu);
  const Adapter other = adapter("other", 0x1234, 0x1, DeviceType::Other);
  struct Row {
    const char* name;
    std::vector<Adapter> adapters;
    std::vector<DisplayGpu> displays;
    // An index into this row's adapters, so reordering a row's adapters changes the right answer.
    std::size_t want;
  };
  // The pair 0x9999 and 1 matches no adapter; it keeps the list filled, with a primary entry,
  // while every adapter is off it. In the first row nvidia stands first and is discrete, but the
  // list holds intel's pair 0x8086 and 0x9A49, so index 1 wins.
  const Row rows[] = {
      {"laptop: the integrated GPU on the primary display wins",
       {nvidia, intel},
       {{0x8086, 0x9A49, true}},
       1},
      {"two unflagged entries: a listed discrete GPU ranks 0 and beats the integrated one",
       {intel, nvidia},
       {{0x8086, 0x9A49, false}, {0x10DE, 0x1F9D, false}},
       1},
      {"off the display list, the CPU adapter loses to every other type",
       {cpu, virt},
       {{0x9999, 1, true}},
       1},
      {"other beats virtual beats CPU", {cpu, virt, other}, {{0x9999, 1, true}}, 2},
      {"equal keys: the earlier wins", {amd, nvidia}, {{0x9999, 1, true}}, 0},
      {"the primary entry beats a listed non-primary one",
       {amd, nvidia},
       {{0x1002, 0x73BF, false}, {0x10DE, 0x1F9D, true}},
       1},
  };
  for (const auto& r : rows) {
    auto got = select_adapter(r.adapters, true, r.displays);
    // ASSERT ends the test here, because the next line reads a value that a refused selection
    // doesn't have.
    ASSERT_TRUE(got) << r.name;
    EXPECT_EQ(*got, r.want) << r.name;
  }
  // With a primary entry present the discrete exception is off: listed, not primary,
  // the integrated (1) beats the discrete (2).
  auto got =
      select_adapter({nvidia, intel}, true,
                     {{0x8086, 0x9A49, false}, {0x10DE, 0x1F9D, false}, {0x1002, 0x73BF, true}});
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 1u);
}

TEST(AdapterSelector, LogsTheChoiceAndRefusesWithoutACandidate) {
  captured_log().take();
  auto a = adapter("llvmpipe (LLVM 15.0.6, 256 bits)", 0x10005, 0, DeviceType::Cpu);
  // An empty display list doesn't prevent a choice: the one adapter that can present is taken,
  // even though it is a CPU type.
  ASSERT_TRUE(select_adapter({a}, true, {}));
  auto logged = captured_log().take();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].message, "drawing on llvmpipe (LLVM 15.0.6, 256 bits) (Cpu, Vulkan)");
  EXPECT_EQ(logged[0].level, Level::Info);

  a.can_present = false;
  // The same adapter is passed twice to show that the warning counts the adapters looked at, here
  // 2, while the returned error carries no number.
  auto none = select_adapter({a, a}, true, {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no GPU can draw to this window");
  logged = captured_log().take();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].level, Level::Warn);
  EXPECT_EQ(logged[0].message, "no GPU can draw to this window; 2 were considered");
  // Without a surface every adapter is a candidate.
  EXPECT_TRUE(select_adapter({a}, false, {}));
}

TEST(ConfigureGpu, RaisesTheTextureLimitAndInstallsTheSelectorOnlyWhenAllowed) {
  Adapter big = adapter("big", 1, 2, DeviceType::DiscreteGpu);
  big.max_image_dimension_2d = 16384;
  GpuSetup setup;
  // With a filled list and false as the last argument, all three settings are made.
  configure_gpu(setup, {{1, 2, true}}, false);
  // device_request is called with the adapter and passes its own limit on: 16384 in, 16384 out.
  EXPECT_EQ(setup.device_request(big).max_texture_dimension_2d, 16384u);
  EXPECT_TRUE(setup.low_power);
  EXPECT_TRUE(setup.selector);

  GpuSetup empty_list;
  // With no displays to rank by, no selector is installed, but low_power is still set.
  configure_gpu(empty_list, {}, false);
  EXPECT_FALSE(empty_list.selector);
  EXPECT_TRUE(empty_list.low_power);

  GpuSetup api_decides;
  // True as the last argument leaves both the selector and low_power off although the list is
  // filled. The raised texture limit doesn't depend on it, as the last check shows.
  configure_gpu(api_decides, {{1, 2, true}}, true);
  EXPECT_FALSE(api_decides.selector);
  EXPECT_FALSE(api_decides.low_power);
  EXPECT_EQ(api_decides.device_request(big).max_texture_dimension_2d, 16384u);
}

TEST(NativeOptions, WindowFactsIconAndStorage) {
  auto o = native_options(false, fs::path("/settings"));
  EXPECT_EQ(o.app_name, "Quire");
  EXPECT_EQ(o.title, "Quire");
  EXPECT_EQ(o.width, 1440);
  EXPECT_EQ(o.height, 920);
  EXPECT_EQ(o.min_width, 820);
  EXPECT_EQ(o.min_height, 520);
  EXPECT_TRUE(o.drag_and_drop);
  ASSERT_TRUE(o.icon);
  EXPECT_EQ(o.icon->width, 256);
  EXPECT_EQ(o.icon->height, 256);
  // Four bytes per pixel, 262144 in all; index 3 below is therefore the alpha of the first pixel.
  EXPECT_EQ(o.icon->rgba.size(), 256u * 256 * 4);
  EXPECT_EQ(o.icon->rgba[3], 0);  // a transparent corner
  EXPECT_EQ(o.persistence_path, fs::path("/settings/storage.json"));
  EXPECT_FALSE(o.gpu);
  // Without a settings folder there is no storage path at all, not a relative one.
  EXPECT_FALSE(native_options(false, std::nullopt).persistence_path);
  EXPECT_TRUE(native_options(true, std::nullopt).gpu);

  // 9 is the length of the text without its terminating zero.
  auto bad = decode_png(reinterpret_cast<const unsigned char*>("not a png"), 9);
  EXPECT_FALSE(bad);
}

TEST(RendererChoice, WithoutAnyDisplayAdapterAnAutomaticChoiceStartsWithOpenGl) {
  struct Row {
    RendererChoice choice;
    bool any_display_device;
    bool device_select_set;
    RendererChoice want;
  };
  // OpenGL is put in only when all three conditions meet: an automatic choice, no display device
  // and no device selection. The second and third rows each change one of them and stay Automatic;
  // explicit choices pass through as they are.
  const Row rows[] = {
      {RendererChoice::Automatic, false, false, RendererChoice::OpenGl},
      {RendererChoice::Automatic, true, false, RendererChoice::Automatic},
      {RendererChoice::Automatic, false, true, RendererChoice::Automatic},
      {RendererChoice::Gpu, false, false, RendererChoice::Gpu},
      {RendererChoice::OpenGl, true, false, RendererChoice::OpenGl},
  };
  for (const auto& r : rows)
    EXPECT_EQ(starting_renderer(r.choice, r.any_display_device, r.device_select_set), r.want)
        << static_cast<int>(r.choice) << r.any_display_device << r.device_select_set;
}

TEST(Fallback, OnlyAnAutomaticGpuFailureBeforeTheAppRunsAgainWithOpenGl) {
  struct Row {
    RendererChoice choice;
    bool gpu_error;
    bool created;
    int runs;
    std::size_t error_records;
  };
  // The first row has the one combination that runs twice: automatic choice, GPU error, app not
  // yet created. Each later row breaks one of these conditions and has to end after one run with
  // the failure returned.
  const Row rows[] = {
      {RendererChoice::Automatic, true, false, 2, 1},
      {RendererChoice::Automatic, true, true, 1, 0},
      {RendererChoice::Automatic, false, false, 1, 0},
      {RendererChoice::Gpu, true, false, 1, 0},
      {RendererChoice::OpenGl, true, false, 1, 0},
  };
  for (const auto& r : rows) {
    // Built anew for each row, since the row with created set stores into a flag that the
    // callback's copy shares with this state.
    StartupState state;
    state.settings_folder = fs::path("/settings");
    // Holds one use_gpu value per run, so its size is also the number of runs.
    std::vector<bool> gpu_flags;
    captured_log().take();
    auto result = run_with_fallback(r.choice, state, [&](const NativeOptions& o, StartupState s) {
      gpu_flags.push_back(o.use_gpu);
      // Every run keeps the storage in the settings folder and gets the whole record.
      EXPECT_EQ(o.persistence_path, fs::path("/settings/storage.json"));
      EXPECT_EQ(s.settings_folder, fs::path("/settings"));
      // The flag was pushed above, so a size over 1 means this is the second run.
      if (gpu_flags.size() > 1) return std::expected<void, ShellError>();  // the OpenGL run works
      if (r.created) s.launch.created->store(true);  // shared with the kept record
      return std::expected<void, ShellError>(std::unexpected(ShellError{"no device", r.gpu_error}));
    });
    EXPECT_EQ(static_cast<int>(gpu_flags.size()), r.runs);
    EXPECT_EQ(gpu_flags[0], r.choice != RendererChoice::OpenGl);
    if (r.runs == 2) {
      EXPECT_FALSE(gpu_flags[1]);
      EXPECT_TRUE(result);
    } else {
      EXPECT_FALSE(result);
    }
    std::size_t errors = 0;
    for (const auto& rec : captured_log().take()) {
      // Other levels may be logged freely; the row's number covers error records alone.
      if (rec.level != Level::Error) continue;
      ++errors;
      EXPECT_EQ(rec.target, "folium");
      // The record has to name the cause and also the variable and value with which a user can
      // pick OpenGL directly.
      EXPECT_NE(rec.message.find("no device"), std::string::npos);
      EXPECT_NE(rec.message.find("FOLIUM_RENDERER"), std::string::npos);
      EXPECT_NE(rec.message.find("\"gl\""), std::string::npos);
    }
    EXPECT_EQ(errors, r.error_records);
  }
}

}  // namespace
}  // namespace folium
