/*
 * Draws ImGui frames into a GLFW window through Vulkan, keeps uploaded pictures as textures and
 * can read a finished frame back as pixels. make_vulkan_renderer builds the object and runs init;
 * after that each frame goes through new_frame, render and present in that order. Pictures given
 * to upload are only staged, and the next render records their copies ahead of its drawing. Frame
 * submissions are numbered, and the submitted_ and completed_ counters decide when freed textures
 * and staging buffers can be destroyed. Nothing here takes a lock, so calls on one renderer must
 * not overlap.
 */
#include <imgui.h>
#include <loom_impl_vulkan.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app_logger.hpp"
#include "folium/platform/log.hpp"
#include "renderer.hpp"

namespace folium {

namespace {

// Passed to both the window helper and the drawing backend, in init and again on a rebuild; the
// two have to be told the same number.
constexpr std::uint32_t kMinImageCount = 2;

// Puts the numeric result code in the text, as in "vkCreateDevice failed (-3)".
std::string vk_error(const char* what, VkResult r) {
  return std::string(what) + " failed (" + std::to_string(r) + ")";
}

DeviceType device_type(VkPhysicalDeviceType t) {
  switch (t) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
      return DeviceType::IntegratedGpu;
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
      return DeviceType::DiscreteGpu;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
      return DeviceType::VirtualGpu;
    case VK_PHYSICAL_DEVICE_TYPE_CPU:
      return DeviceType::Cpu;
    default:
      return DeviceType::Other;
  }
}

// Vulkan's error codes are negative. Zero and positive codes, such as the one for a suboptimal
// swapchain, pass without a log line. An error is logged only; the caller carries on.
void check_result(VkResult r) {
  if (r < 0) folium_platform::log::error(kLogTarget, "Vulkan: " + std::to_string(r));
}

// The GPUs the instance knows, with the queue family of each that draws and presents to
// the surface (none: UINT32_MAX).
struct Adapters {
  // The three vectors run in parallel: index i means the same GPU in each, and init uses the
  // chosen index on all of them.
  std::vector<VkPhysicalDevice> physical;
  std::vector<Adapter> adapters;
  std::vector<std::uint32_t> families;
};

// Asks each GPU for its properties and looks for one queue family that can both draw and present
// to this surface. GPUs without such a family stay in the list with can_present false.
Adapters adapters_of(VkInstance instance, VkSurfaceKHR surface) {
  Adapters found;
  std::uint32_t n = 0;
  // The first call only counts the devices, the second fills the list.
  vkEnumeratePhysicalDevices(instance, &n, nullptr);
  std::vector<VkPhysicalDevice>& physical = found.physical;
  physical.resize(n);
  if (n > 0) vkEnumeratePhysicalDevices(instance, &n, physical.data());
  // The second call may write fewer devices than were counted and updates n, so the list is cut to
  // what was really filled.
  physical.resize(n);
  for (VkPhysicalDevice pd : physical) {
    VkPhysicalDeviceProperties props{};
    vkGetPhysicalDeviceProperties(pd, &props);
    Adapter a;
    a.name = props.deviceName;
    a.vendor = props.vendorID;
    a.device = props.deviceID;
    a.type = device_type(props.deviceType);
    a.max_image_dimension_2d = props.limits.maxImageDimension2D;
    a.can_present = false;
    std::uint32_t qn = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(pd, &qn, nullptr);
    std::vector<VkQueueFamilyProperties> qf(qn);
    vkGetPhysicalDeviceQueueFamilyProperties(pd, &qn, qf.data());
    std::uint32_t family = UINT32_MAX;
    for (std::uint32_t i = 0; i < qn; ++i) {
      VkBool32 present = VK_FALSE;
      vkGetPhysicalDeviceSurfaceSupportKHR(pd, i, surface, &present);
      // One family must do both, because init creates a single queue. If family 0 only computes
      // and family 1 draws and presents, the result is 1.
      if ((qf[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && present) {
        family = i;
        break;
      }
    }
    a.can_present = family != UINT32_MAX;
    found.adapters.push_back(std::move(a));
    found.families.push_back(family);
  }
  return found;
}

// The adapter to draw on: the setup's choice, else the first in the GPU API's order that
// can present.
std::expected<std::size_t, std::string> choose_adapter(const GpuSetup& setup,
                                                       const std::vector<Adapter>& adapters) {
  // The selector's answer is passed on unchecked. It must be an index into adapters, of an entry
  // that can present, as init uses it directly to pick the device and its queue family.
  if (setup.selector) return setup.selector(adapters, true);
  // The GPU API's own order decides (MESA_VK_DEVICE_SELECT may have set it).
  auto it = std::find_if(adapters.begin(), adapters.end(),
                         [](const Adapter& a) { return a.can_present; });
  // An empty list ends here too, with 0 in the log line.
  if (it == adapters.end()) {
    folium_platform::log::warn(kLogTarget, "no GPU can draw to this window; " +
                                               std::to_string(adapters.size()) +
                                               " were considered");
    return std::unexpected(std::string("no GPU can draw to this window"));
  }
  folium_platform::log::info(kLogTarget, "drawing on " + it->name + " (" +
                                             std::string(device_type_name(it->type)) + ", " +
                                             it->backend + ")");
  return static_cast<std::size_t>(it - adapters.begin());
}

// Owns the Vulkan objects it creates, from the instance down to each texture, but only borrows the
// window, which must outlive it. Objects the GPU may still be using go to retired_ instead of
// being destroyed at once.
class VulkanRenderer final : public Renderer {
 public:
  // Creates nothing in Vulkan; init has to succeed before any frame is drawn.
  explicit VulkanRenderer(GLFWwindow* window) : window_(window) {}

  // Also runs after an init that stopped halfway, so each handle is tested first. Children go
  // before their parents, with the device and the instance last.
  ~VulkanRenderer() override {
    if (device_) vkDeviceWaitIdle(device_);
    // The device is idle, so every batch counts as ended and the reap below empties retired_.
    completed_ = submitted_;
    // These copies were never recorded in a frame, so copies_ is the only owner of their staging
    // buffers. Their images are still in textures_.
    for (auto& copy : copies_) destroy_staging(copy.buffer, copy.memory);
    copies_.clear();
    reap();
    // Textures go before the backend shuts down, because destroy_texture returns their descriptor
    // sets through it.
    for (auto& [set, tex] : textures_) destroy_texture(set, tex);
    textures_.clear();
    if (backend_ready_) Loom_ImplVulkan_Shutdown();
    if (capture_buffer_) vkDestroyBuffer(device_, capture_buffer_, nullptr);
    if (capture_memory_) vkFreeMemory(device_, capture_memory_, nullptr);
    if (upload_pool_) vkDestroyCommandPool(device_, upload_pool_, nullptr);
    // Once the helper window exists the surface goes with it; the other branch covers an init that
    // failed between the two.
    if (window_ready_)
      Loom_ImplVulkanH_DestroyWindow(instance_, device_, &wd_, nullptr);
    else if (surface_)
      vkDestroySurfaceKHR(instance_, surface_, nullptr);
    if (pool_) vkDestroyDescriptorPool(device_, pool_, nullptr);
    if (device_) vkDestroyDevice(device_, nullptr);
    if (instance_) vkDestroyInstance(instance_, nullptr);
  }

  // Builds everything in order of dependence: instance, surface, GPU choice, device, pools,
  // swapchain, backend. On a failure it returns the reason and leaves what already exists to the
  // destructor.
  std::expected<void, std::string> init(const GpuSetup& setup) {
    std::uint32_t ext_count = 0;
    // GLFW gives null when Vulkan cannot present to windows on this system. The array belongs to
    // GLFW and is not freed here.
    const char** exts = glfwGetRequiredInstanceExtensions(&ext_count);
    if (exts == nullptr) return std::unexpected(std::string("Vulkan cannot draw to windows here"));
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "Quire";
    app.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo ci{};
    ci.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    ci.pApplicationInfo = &app;
    ci.enabledExtensionCount = ext_count;
    ci.ppEnabledExtensionNames = exts;
    if (VkResult r = vkCreateInstance(&ci, nullptr, &instance_); r != VK_SUCCESS) {
      // A failed create call must not leave a handle that the destructor would then destroy; the
      // same reset follows the other create calls below.
      instance_ = VK_NULL_HANDLE;
      return std::unexpected(vk_error("vkCreateInstance", r));
    }
    // The surface comes before the choice of GPU, since whether a queue family can present is
    // asked for one particular surface.
    if (VkResult r = glfwCreateWindowSurface(instance_, window_, nullptr, &surface_);
        r != VK_SUCCESS) {
      surface_ = VK_NULL_HANDLE;
      return std::unexpected(vk_error("creating the window surface", r));
    }

    const Adapters found = adapters_of(instance_, surface_);
    const auto& [physical, adapters, families] = found;
    const auto picked = choose_adapter(setup, adapters);
    if (!picked) return std::unexpected(picked.error());
    const std::size_t chosen = *picked;
    physical_ = physical[chosen];
    family_ = families[chosen];
    DeviceRequest request =
        setup.device_request ? setup.device_request(adapters[chosen]) : DeviceRequest{};
    // The GPU's own limit on the side of a 2D image; upload refuses larger pictures.
    image_limit_ = adapters[chosen].max_image_dimension_2d;
    facts_ = {true, adapters[chosen].name, std::string(device_type_name(adapters[chosen].type)),
              "Vulkan", request.max_texture_dimension_2d};

    // The create call reads the priority through a pointer, so the variable must live until
    // vkCreateDevice has run.
    float priority = 1.0f;
    VkDeviceQueueCreateInfo qci{};
    qci.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    qci.queueFamilyIndex = family_;
    qci.queueCount = 1;
    qci.pQueuePriorities = &priority;
    const char* device_exts[] = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
    VkDeviceCreateInfo dci{};
    dci.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    dci.queueCreateInfoCount = 1;
    dci.pQueueCreateInfos = &qci;
    dci.enabledExtensionCount = 1;
    dci.ppEnabledExtensionNames = device_exts;
    if (VkResult r = vkCreateDevice(physical_, &dci, nullptr, &device_); r != VK_SUCCESS) {
      device_ = VK_NULL_HANDLE;
      return std::unexpected(vk_error("vkCreateDevice", r));
    }
    vkGetDeviceQueue(device_, family_, 0, &queue_);

    // Room for 1024 sets with one sampled image each, which bounds how many textures can be
    // registered at a time.
    VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1024}};
    VkDescriptorPoolCreateInfo pci{};
    pci.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    // Lets single sets be returned to the pool; without the flag a freed texture could not give
    // its set back.
    pci.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    pci.maxSets = 1024;
    pci.poolSizeCount = 1;
    pci.pPoolSizes = sizes;
    if (VkResult r = vkCreateDescriptorPool(device_, &pci, nullptr, &pool_); r != VK_SUCCESS) {
      pool_ = VK_NULL_HANDLE;
      return std::unexpected(vk_error("vkCreateDescriptorPool", r));
    }

    // This pool serves one_shot only. The frames use the command pools that the helper keeps for
    // each swapchain image.
    VkCommandPoolCreateInfo cpi{};
    cpi.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    cpi.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    cpi.queueFamilyIndex = family_;
    if (VkResult r = vkCreateCommandPool(device_, &cpi, nullptr, &upload_pool_); r != VK_SUCCESS) {
      upload_pool_ = VK_NULL_HANDLE;
      return std::unexpected(vk_error("vkCreateCommandPool", r));
    }

    wd_.Surface = surface_;
    // Both formats have 8 bits per channel and differ in the order of red and blue. read_capture
    // relies on this: it handles four bytes per pixel in one of these two orders.
    const VkFormat formats[] = {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM};
    wd_.SurfaceFormat = Loom_ImplVulkanH_SelectSurfaceFormat(physical_, surface_, formats, 2,
                                                             VK_COLORSPACE_SRGB_NONLINEAR_KHR);
    // FIFO is the mode that every Vulkan surface has to offer, and it shows frames in step with
    // the display.
    VkPresentModeKHR modes[] = {VK_PRESENT_MODE_FIFO_KHR};
    wd_.PresentMode = Loom_ImplVulkanH_SelectPresentMode(physical_, surface_, modes, 1);
    int w = 0, h = 0;
    // The size in pixels, which on scaled displays differs from the window size in screen
    // coordinates.
    glfwGetFramebufferSize(window_, &w, &h);
    Loom_ImplVulkanH_CreateOrResizeWindow(instance_, physical_, device_, &wd_, family_, nullptr, w,
                                          h, kMinImageCount);
    // From here on the destructor leaves the surface to the helper window.
    window_ready_ = true;

    Loom_ImplVulkan_InitInfo info{};
    info.Instance = instance_;
    info.PhysicalDevice = physical_;
    info.Device = device_;
    info.QueueFamily = family_;
    info.Queue = queue_;
    info.DescriptorPool = pool_;
    info.MinImageCount = kMinImageCount;
    info.ImageCount = wd_.ImageCount;
    // One sample per pixel, which must agree with the render pass the backend is started with.
    info.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
    info.CheckVkResultFn = check_result;
    if (!Loom_ImplVulkan_Init(&info, wd_.RenderPass))
      return std::unexpected(std::string("the Vulkan backend did not start"));
    backend_ready_ = true;
    return {};
  }

  void new_frame() override {
    Loom_ImplVulkan_NewFrame();
    // The font atlas is (re)built before the frame: upload it whenever it changed.
    ImFontAtlas* fonts = ImGui::GetIO().Fonts;
    // Uploads when the atlas is not built, has no texture yet, or carries another texture than the
    // one last uploaded. The test matters because upload_fonts stops the whole device.
    if (!fonts->IsBuilt() || fonts->TexID == nullptr || fonts_uploaded_ != fonts->TexID)
      upload_fonts();
  }

  // Does nothing before the backend has started; after that it uploads even when the atlas looks
  // unchanged.
  void reload_fonts() override {
    if (backend_ready_) upload_fonts();
  }

  // Records and submits one frame for a framebuffer of w by h pixels. With a capture pointer it
  // also waits for the frame and stores its pixels there; the target stays untouched when the
  // frame is skipped or no readback buffer can be made.
  void render(ImDrawData* data, std::array<float, 4> clear, int w, int h, const Repaint&,
              std::optional<loom_ui::gui::Image>* capture) override {
    // A minimised window can report a size of zero, and no swapchain can have that size.
    if (w <= 0 || h <= 0) return;
    if (rebuild_ || wd_.Width != w || wd_.Height != h) {
      // Images, framebuffers and command buffers of the old swapchain may still be in use, so the
      // device must finish before they are replaced.
      vkDeviceWaitIdle(device_);
      // After the wait all batches have ended. Old entries in frame_serial_ do no harm later, as
      // completed_ is only ever raised.
      completed_ = submitted_;
      reap();
      Loom_ImplVulkan_SetMinImageCount(kMinImageCount);
      Loom_ImplVulkanH_CreateOrResizeWindow(instance_, physical_, device_, &wd_, family_, nullptr,
                                            w, h, kMinImageCount);
      wd_.FrameIndex = 0;
      rebuild_ = false;
    }
    std::memcpy(&wd_.ClearValue.color.float32[0], clear.data(), 4 * sizeof(float));
    // The semaphores have an index of their own, because the image index is known only after the
    // acquire call that already needs one.
    VkSemaphore acquired = wd_.FrameSemaphores[wd_.SemaphoreIndex].ImageAcquiredSemaphore;
    VkSemaphore done = wd_.FrameSemaphores[wd_.SemaphoreIndex].RenderCompleteSemaphore;
    VkResult r = vkAcquireNextImageKHR(device_, wd_.Swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE,
                                       &wd_.FrameIndex);
    if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) {
      // This frame is dropped: present sees rendered_ false and does nothing, and the next render
      // with a usable size rebuilds the swapchain.
      rebuild_ = true;
      rendered_ = false;
      return;
    }
    Loom_ImplVulkanH_Frame* fd = &wd_.Frames[wd_.FrameIndex];
    // Waits for the last batch that drew into this image, since its command buffer is about to be
    // reused.
    vkWaitForFences(device_, 1, &fd->Fence, VK_TRUE, UINT64_MAX);
    // A signalled fence also means every batch submitted before its own has finished.
    if (wd_.FrameIndex < frame_serial_.size())
      completed_ = std::max(completed_, frame_serial_[wd_.FrameIndex]);
    // Runs right after completed_ has moved, so freed textures go as soon as a frame shows that
    // they are out of use.
    reap();
    // Reset only after the wait and before the submission, which needs an unsignalled fence.
    vkResetFences(device_, 1, &fd->Fence);
    vkResetCommandPool(device_, fd->CommandPool, 0);
    VkCommandBufferBeginInfo bi{};
    bi.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(fd->CommandBuffer, &bi);
    // Copies and their layout changes cannot be recorded inside a render pass, and the drawing
    // below may already sample these pictures.
    record_copies(fd->CommandBuffer);
    VkRenderPassBeginInfo rp{};
    rp.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    rp.renderPass = wd_.RenderPass;
    rp.framebuffer = fd->Framebuffer;
    rp.renderArea.extent.width = static_cast<std::uint32_t>(wd_.Width);
    rp.renderArea.extent.height = static_cast<std::uint32_t>(wd_.Height);
    rp.clearValueCount = 1;
    rp.pClearValues = &wd_.ClearValue;
    vkCmdBeginRenderPass(fd->CommandBuffer, &rp, VK_SUBPASS_CONTENTS_INLINE);
    Loom_ImplVulkan_RenderDrawData(data, fd->CommandBuffer);
    vkCmdEndRenderPass(fd->CommandBuffer);
    // Comes after the render pass, when the image is complete and in the layout for presenting.
    // False means that no readback was recorded.
    bool reading = capture != nullptr && record_capture(fd->CommandBuffer, fd->Backbuffer);
    vkEndCommandBuffer(fd->CommandBuffer);
    // Only colour output has to wait for the acquired image; earlier work such as the picture
    // copies can start before it.
    VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo si{};
    si.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    si.waitSemaphoreCount = 1;
    si.pWaitSemaphores = &acquired;
    si.pWaitDstStageMask = &wait_stage;
    si.commandBufferCount = 1;
    si.pCommandBuffers = &fd->CommandBuffer;
    si.signalSemaphoreCount = 1;
    si.pSignalSemaphores = &done;
    check_result(vkQueueSubmit(queue_, 1, &si, fd->Fence));
    // The batch gets its number here. record_copies has already tagged its staging buffers with
    // submitted_ + 1, so there must be exactly one increment per submission.
    ++submitted_;
    // Grows the list when an image index appears for the first time: batch 1 on image 2 gives the
    // entries 0, 0, 1.
    if (frame_serial_.size() <= wd_.FrameIndex) frame_serial_.resize(wd_.FrameIndex + 1, 0);
    frame_serial_[wd_.FrameIndex] = submitted_;
    rendered_ = true;
    if (reading) {
      // The pixels can be read only once the GPU has written them, so a captured frame blocks
      // until its own batch has ended.
      vkWaitForFences(device_, 1, &fd->Fence, VK_TRUE, UINT64_MAX);
      completed_ = std::max(completed_, submitted_);
      *capture = read_capture();
    }
  }

  // Shows the image that the last render submitted. It does nothing when that render dropped its
  // frame or a rebuild is due.
  void present() override {
    if (!rendered_ || rebuild_) return;
    // The same semaphore that render signals: SemaphoreIndex moves on only at the end of this
    // method, so both see one value.
    VkSemaphore done = wd_.FrameSemaphores[wd_.SemaphoreIndex].RenderCompleteSemaphore;
    VkPresentInfoKHR pi{};
    pi.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    pi.waitSemaphoreCount = 1;
    pi.pWaitSemaphores = &done;
    pi.swapchainCount = 1;
    pi.pSwapchains = &wd_.Swapchain;
    pi.pImageIndices = &wd_.FrameIndex;
    VkResult r = vkQueuePresentKHR(queue_, &pi);
    if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) rebuild_ = true;
    // Moves to the next pair of semaphores and wraps around: with 3 images the index runs 0, 1, 2,
    // 0.
    wd_.SemaphoreIndex = (wd_.SemaphoreIndex + 1) % wd_.ImageCount;
  }

  RendererFacts facts() const override { return facts_; }

  // Makes a texture from tightly packed RGBA pixels and returns its descriptor set as the handle,
  // or null on failure. The pixels are copied into a staging buffer before it returns, so the
  // caller need not keep them.
  void* upload(const loom_ui::gui::ImageView& image) override {
    // An image over the device's limit cannot be created; pixels of another size would
    // be copied past their end.
    auto w = static_cast<std::uint32_t>(std::max(image.width, 0));
    auto h = static_cast<std::uint32_t>(std::max(image.height, 0));
    // A negative side has become 0 above and is refused. The data must hold four bytes per pixel,
    // so a 3 by 2 picture needs exactly 24.
    if (w == 0 || h == 0 || (image_limit_ != 0 && (w > image_limit_ || h > image_limit_)) ||
        image.rgba.size() != static_cast<std::size_t>(w) * h * 4) {
      return nullptr;
    }
    Texture tex;
    VkDeviceSize size = static_cast<VkDeviceSize>(image.rgba.size());
    VkBuffer staging = VK_NULL_HANDLE;
    VkDeviceMemory staging_memory = VK_NULL_HANDLE;
    // On failure make_buffer has already released what it created, so there is nothing to clean up
    // here.
    if (!make_buffer(size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, staging, staging_memory))
      return nullptr;
    void* mapped = nullptr;
    vkMapMemory(device_, staging_memory, 0, size, 0, &mapped);
    std::memcpy(mapped, image.rgba.data(), image.rgba.size());
    // No flush is needed, since make_buffer asks for coherent memory.
    vkUnmapMemory(device_, staging_memory);

    VkImageCreateInfo ici{};
    ici.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    ici.imageType = VK_IMAGE_TYPE_2D;
    ici.format = VK_FORMAT_R8G8B8A8_UNORM;
    ici.extent = {static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height),
                  1};
    ici.mipLevels = 1;
    ici.arrayLayers = 1;
    ici.samples = VK_SAMPLE_COUNT_1_BIT;
    ici.tiling = VK_IMAGE_TILING_OPTIMAL;
    // The image is written by one transfer and afterwards only sampled by shaders.
    ici.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    ici.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    // From here ok carries the result through the steps; after a failure the later ones are
    // skipped and one place below cleans up.
    bool ok = vkCreateImage(device_, &ici, nullptr, &tex.image) == VK_SUCCESS;
    if (ok) {
      VkMemoryRequirements req{};
      vkGetImageMemoryRequirements(device_, tex.image, &req);
      ok = allocate(req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, tex.memory) &&
           vkBindImageMemory(device_, tex.image, tex.memory, 0) == VK_SUCCESS;
    }
    if (ok) {
      VkImageViewCreateInfo vci{};
      vci.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
      vci.image = tex.image;
      vci.viewType = VK_IMAGE_VIEW_TYPE_2D;
      vci.format = VK_FORMAT_R8G8B8A8_UNORM;
      vci.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
      ok = vkCreateImageView(device_, &vci, nullptr, &tex.view) == VK_SUCCESS;
    }
    // Names the layout the image will have when it is drawn. It is still undefined now;
    // record_copies changes it before the first draw.
    VkDescriptorSet set =
        ok ? Loom_ImplVulkan_AddTexture(tex.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL)
           : VK_NULL_HANDLE;
    // No commands refer to these objects yet, so they can be destroyed at once instead of being
    // retired.
    if (set == VK_NULL_HANDLE) {
      destroy_staging(staging, staging_memory);
      destroy_texture(VK_NULL_HANDLE, tex);
      return nullptr;
    }
    // The copy goes into the next frame's own commands, ahead of its drawing, instead of a
    // submission of its own that would wait for the frame still being drawn.
    copies_.push_back({tex.image, staging, staging_memory, ici.extent});
    textures_[set] = tex;
    return reinterpret_cast<void*>(set);
  }

  // Gives a texture back. A null or unknown handle, or one already freed, is not found and is
  // ignored. Draw data passed to a later render must no longer use the handle, because the wait
  // covers only batches already submitted.
  void free(void* handle) override {
    auto set = reinterpret_cast<VkDescriptorSet>(handle);
    auto it = textures_.find(set);
    if (it == textures_.end()) return;
    // Copied out first, since erasing the entry ends the life of what the iterator refers to.
    const Texture tex = it->second;
    textures_.erase(it);
    // A copy never submitted goes with its texture; one submitted, like the drawing that
    // sampled the texture, may still be running: the texture waits for the last batch
    // submitted so far, and is destroyed once a frame's fence says that batch has ended.
    std::erase_if(copies_, [&](const PendingCopy& copy) {
      if (copy.image != tex.image) return false;
      destroy_staging(copy.buffer, copy.memory);
      return true;
    });
    retired_.push_back({set, tex, VK_NULL_HANDLE, VK_NULL_HANDLE, submitted_});
    // If the last batch is already known to have ended, the texture goes right away.
    reap();
  }

 private:
  // The objects behind one picture. The matching descriptor set is the key in textures_, which is
  // also the handle that callers hold.
  struct Texture {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
  };

  // A picture's pixels on their way to its image, copied by the next frame.
  struct PendingCopy {
    // Not owned: the image belongs to its entry in textures_. The buffer and memory below are
    // owned until record_copies hands them to retired_.
    VkImage image = VK_NULL_HANDLE;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkExtent3D extent{};
  };
  // What waits for the batch numbered `after` to finish: a freed texture, or the staging
  // buffer of a copy.
  struct Retired {
    // An entry fills either the set and texture or the buffer and memory; the other half stays
    // null and is skipped on destruction.
    VkDescriptorSet set = VK_NULL_HANDLE;
    Texture tex;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    std::uint64_t after = 0;
  };

  // Records the waiting copies into the frame's commands. Each image goes from undefined to
  // transfer target and then to shader reading.
  void record_copies(VkCommandBuffer cb) {
    for (const auto& copy : copies_) {
      // Starting from the undefined layout discards the old contents, which is fine because the
      // copy writes the whole image.
      barrier(cb, copy.image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
              VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_HOST_BIT,
              VK_PIPELINE_STAGE_TRANSFER_BIT);
      // Row length and image height stay zero, which tells Vulkan that the rows lie in the buffer
      // without padding.
      VkBufferImageCopy region{};
      region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
      region.imageExtent = copy.extent;
      vkCmdCopyBufferToImage(cb, copy.buffer, copy.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                             1, &region);
      // Makes drawing in the same command buffer wait until the pixels have been written.
      barrier(cb, copy.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
              VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
              VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
              VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
      // The staging buffer lives until the batch these commands go in has ended.
      retired_.push_back({VK_NULL_HANDLE, {}, copy.buffer, copy.memory, submitted_ + 1});
    }
    copies_.clear();
  }

  // Destroys what no batch still running can use.
  void reap() {
    // With completed_ at 5, an entry waiting for batch 5 is destroyed and one waiting for batch 6
    // stays.
    std::erase_if(retired_, [&](const Retired& r) {
      if (r.after > completed_) return false;
      if (r.set != VK_NULL_HANDLE || r.tex.image != VK_NULL_HANDLE) destroy_texture(r.set, r.tex);
      destroy_staging(r.buffer, r.memory);
      return true;
    });
  }

  // Null handles are skipped, so it also suits entries that hold only a texture. The caller must
  // know that the GPU has finished with the buffer.
  void destroy_staging(VkBuffer buffer, VkDeviceMemory memory) {
    if (buffer) vkDestroyBuffer(device_, buffer, nullptr);
    if (memory) vkFreeMemory(device_, memory, nullptr);
  }

  // The set goes before the view it refers to, the view before its image, and the image before its
  // memory. The GPU must no longer use any of them.
  void destroy_texture(VkDescriptorSet set, const Texture& tex) {
    if (set != VK_NULL_HANDLE) Loom_ImplVulkan_RemoveTexture(set);
    if (tex.view) vkDestroyImageView(device_, tex.view, nullptr);
    if (tex.image) vkDestroyImage(device_, tex.image, nullptr);
    if (tex.memory) vkFreeMemory(device_, tex.memory, nullptr);
  }

  // Takes the first memory type that the resource allows and that has all the wanted flags. With
  // memoryTypeBits 0b0110 only types 1 and 2 are considered. False means that no type fits or the
  // allocation failed.
  bool allocate(const VkMemoryRequirements& req, VkMemoryPropertyFlags flags,
                VkDeviceMemory& memory) {
    VkPhysicalDeviceMemoryProperties props{};
    vkGetPhysicalDeviceMemoryProperties(physical_, &props);
    for (std::uint32_t i = 0; i < props.memoryTypeCount; ++i) {
      if ((req.memoryTypeBits & (1u << i)) &&
          (props.memoryTypes[i].propertyFlags & flags) == flags) {
        VkMemoryAllocateInfo ai{};
        ai.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        ai.allocationSize = req.size;
        ai.memoryTypeIndex = i;
        return vkAllocateMemory(device_, &ai, nullptr, &memory) == VK_SUCCESS;
      }
    }
    return false;
  }

  // Creates a buffer in memory that the CPU can map. Both handles must come in as null, because
  // the clean-up tests memory to see whether it was allocated.
  bool make_buffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer,
                   VkDeviceMemory& memory) {
    VkBufferCreateInfo bci{};
    bci.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    bci.size = size;
    bci.usage = usage;
    bci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkCreateBuffer(device_, &bci, nullptr, &buffer) != VK_SUCCESS) return false;
    VkMemoryRequirements req{};
    vkGetBufferMemoryRequirements(device_, buffer, &req);
    // Visible memory can be mapped; coherent memory needs no explicit flush or invalidate around
    // the copies.
    if (!allocate(req, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                  memory) ||
        vkBindBufferMemory(device_, buffer, memory, 0) != VK_SUCCESS) {
      vkDestroyBuffer(device_, buffer, nullptr);
      buffer = VK_NULL_HANDLE;
      if (memory) vkFreeMemory(device_, memory, nullptr);
      memory = VK_NULL_HANDLE;
      return false;
    }
    return true;
  }

  // Changes the layout of a colour image with one mip level and one layer. Work in dst_stage waits
  // for src_stage, and src and dst name the memory accesses to be ordered.
  static void barrier(VkCommandBuffer cb, VkImage image, VkImageLayout from, VkImageLayout to,
                      VkAccessFlags src, VkAccessFlags dst, VkPipelineStageFlags src_stage,
                      VkPipelineStageFlags dst_stage) {
    VkImageMemoryBarrier b{};
    b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    b.oldLayout = from;
    b.newLayout = to;
    b.srcAccessMask = src;
    b.dstAccessMask = dst;
    // The image stays with the same queue family, so no ownership is transferred.
    b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(cb, src_stage, dst_stage, 0, 0, nullptr, 0, nullptr, 1, &b);
  }

  // Records commands through the given callable, submits them and waits for the queue to empty.
  // These submissions are not counted in submitted_, since nothing of theirs is still running on
  // return. If no command buffer can be allocated, record is never called.
  template <class F>
  void one_shot(F&& record) {
    VkCommandBufferAllocateInfo ai{};
    ai.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    ai.commandPool = upload_pool_;
    ai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    ai.commandBufferCount = 1;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    if (vkAllocateCommandBuffers(device_, &ai, &cb) != VK_SUCCESS) return;
    VkCommandBufferBeginInfo bi{};
    bi.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(cb, &bi);
    record(cb);
    vkEndCommandBuffer(cb);
    VkSubmitInfo si{};
    si.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    si.commandBufferCount = 1;
    si.pCommandBuffers = &cb;
    vkQueueSubmit(queue_, 1, &si, VK_NULL_HANDLE);
    vkQueueWaitIdle(queue_);
    vkFreeCommandBuffers(device_, upload_pool_, 1, &cb);
  }

  void upload_fonts() {
    // Earlier frames may still be sampling the old font texture, so the device finishes before it
    // is replaced.
    vkDeviceWaitIdle(device_);
    one_shot([](VkCommandBuffer cb) { Loom_ImplVulkan_CreateFontsTexture(cb); });
    // The upload buffers can go now because one_shot has waited for the copy.
    Loom_ImplVulkan_DestroyFontUploadObjects();
    // Remembered so that new_frame uploads again only when the atlas gets another texture.
    fonts_uploaded_ = ImGui::GetIO().Fonts->TexID;
  }

  // Adds a copy of the finished image to the frame's commands. The readback buffer is kept between
  // captures and remade only when the byte count changes.
  bool record_capture(VkCommandBuffer cb, VkImage image) {
    VkDeviceSize size = static_cast<VkDeviceSize>(wd_.Width) * wd_.Height * 4;
    // 800 by 600 pixels need 1,920,000 bytes. A 600 by 800 window needs as many and can use the
    // same buffer.
    if (size != capture_size_) {
      if (capture_buffer_) vkDestroyBuffer(device_, capture_buffer_, nullptr);
      if (capture_memory_) vkFreeMemory(device_, capture_memory_, nullptr);
      capture_buffer_ = VK_NULL_HANDLE;
      capture_memory_ = VK_NULL_HANDLE;
      // Stays 0 if the new buffer cannot be made, so the next capture tries again.
      capture_size_ = 0;
      if (!make_buffer(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, capture_buffer_, capture_memory_))
        return false;
      capture_size_ = size;
    }
    // Waits for the drawing to reach the image and moves it out of the layout the render pass left
    // it in.
    barrier(cb, image, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
            VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT,
            VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {static_cast<std::uint32_t>(wd_.Width),
                          static_cast<std::uint32_t>(wd_.Height), 1};
    vkCmdCopyImageToBuffer(cb, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, capture_buffer_, 1,
                           &region);
    // Back to the layout for presenting, since present still shows this image after the capture.
    barrier(cb, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
            VK_ACCESS_TRANSFER_READ_BIT, 0, VK_PIPELINE_STAGE_TRANSFER_BIT,
            VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT);
    return true;
  }

  // Call it only after the fence of the captured frame has signalled. If the memory cannot be
  // mapped, the result is an empty image.
  loom_ui::gui::Image read_capture() {
    loom_ui::gui::Image image{wd_.Width, wd_.Height, std::vector<std::uint8_t>(capture_size_)};
    void* mapped = nullptr;
    if (vkMapMemory(device_, capture_memory_, 0, capture_size_, 0, &mapped) != VK_SUCCESS)
      return {};
    std::memcpy(image.rgba.data(), mapped, capture_size_);
    vkUnmapMemory(device_, capture_memory_);
    // The result is always RGBA, so red and blue change places for a BGRA surface: bytes 10, 20,
    // 30, 255 become 30, 20, 10, 255.
    if (wd_.SurfaceFormat.format == VK_FORMAT_B8G8R8A8_UNORM) {
      for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        std::swap(image.rgba[i], image.rgba[i + 2]);
    }
    return image;
  }

  // Borrowed, never destroyed here.
  GLFWwindow* window_;
  VkInstance instance_ = VK_NULL_HANDLE;
  VkSurfaceKHR surface_ = VK_NULL_HANDLE;
  VkPhysicalDevice physical_ = VK_NULL_HANDLE;
  std::uint32_t family_ = 0;
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  VkDescriptorPool pool_ = VK_NULL_HANDLE;
  VkCommandPool upload_pool_ = VK_NULL_HANDLE;
  // The helper's state: the swapchain with its size, format and render pass, and the frames and
  // semaphores that render and present index.
  Loom_ImplVulkanH_Window wd_;
  bool window_ready_ = false;
  bool backend_ready_ = false;
  // Set when Vulkan reports that the swapchain no longer fits the surface. present then does
  // nothing until render has rebuilt it.
  bool rebuild_ = false;
  // Whether the last attempted frame was really submitted, so that there is an image to present.
  bool rendered_ = false;
  ImTextureID fonts_uploaded_ = nullptr;
  VkBuffer capture_buffer_ = VK_NULL_HANDLE;
  VkDeviceMemory capture_memory_ = VK_NULL_HANDLE;
  // Size in bytes of the current readback buffer; 0 means there is none.
  VkDeviceSize capture_size_ = 0;
  RendererFacts facts_;
  // A value of 0 switches off the size check in upload.
  std::uint32_t image_limit_ = 0;
  // The live textures by handle. free takes an entry out at once, even though its Vulkan objects
  // may live on in retired_.
  std::map<VkDescriptorSet, Texture> textures_;
  std::vector<PendingCopy> copies_;
  std::vector<Retired> retired_;
  // Batches of frame commands submitted, and how many of them are known to have ended.
  std::uint64_t submitted_ = 0;
  // Never more than submitted_. It rises when a fence wait or an idle device proves that batches
  // have ended.
  std::uint64_t completed_ = 0;
  // The batch each frame slot submitted last, so that waiting on its fence tells how far
  // the device has come.
  std::vector<std::uint64_t> frame_serial_;
};

}  // namespace

std::expected<std::unique_ptr<Renderer>, ShellError> make_vulkan_renderer(GLFWwindow* window,
                                                                          const GpuSetup& setup) {
  auto r = std::make_unique<VulkanRenderer>(window);
  // On failure r is destroyed on return, and its destructor releases whatever init had already
  // created.
  if (auto ok = r->init(setup); !ok) return std::unexpected(ShellError{ok.error(), true});
  return r;
}

}  // namespace folium
