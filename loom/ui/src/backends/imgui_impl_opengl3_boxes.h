// The OpenGL backend's drawing of a frame again in boxes over the pixels the framebuffer keeps.
#pragma once

#include <imgui.h>

// One box of ImGui_ImplOpenGL3_RenderDrawDataInBoxes: its pixels in framebuffer rows counted
// from the bottom (as glScissor takes them), whether they are cleared first with the current
// clear colour, and a clip rectangle for every command of the frame's lists, counted over the
// lists in order (in the frame's coordinates, as ImDrawCmd::ClipRect; one of no area leaves
// the command out).
struct ImGui_ImplOpenGL3_Box
{
    int             X, Y, Width, Height;
    bool            Clear;
    const ImVec4*   Clips;
};

// Draws `draw_data` once in each box in turn, sending each list's vertices and indices once.
// The scissor test must be on; the state is put back as ImGui_ImplOpenGL3_RenderDrawData puts it.
IMGUI_IMPL_API void ImGui_ImplOpenGL3_RenderDrawDataInBoxes(ImDrawData* draw_data, const ImGui_ImplOpenGL3_Box* boxes, int box_count);
// The draw calls the last ImGui_ImplOpenGL3_RenderDrawDataInBoxes made, for all its boxes.
IMGUI_IMPL_API int ImGui_ImplOpenGL3_BoxesDrawCalls();

// Makes the program (before the font atlas, which may still be being built) and draws with
// it once per texture, changing no pixel, so that a software rasteriser compiles what the
// first frame draws with while the window waits for its fonts. The textures stay the caller's.
IMGUI_IMPL_API void ImGui_ImplOpenGL3_WarmUp(const ImTextureID* textures, int texture_count, int fb_width, int fb_height);
