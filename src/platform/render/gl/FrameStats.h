#pragma once

namespace engine::gl {

// What the last frame cost the GPU side.
struct FrameStats {
    int drawCalls = 0;    // every glDraw* call, 3D and interface
    int uiDrawCalls = 0;  // the interface's share
    int meshObjects = 0;  // mesh renderer sub-meshes drawn
    int batches = 0;      // instanced draws they were grouped into
    int culled = 0;       // mesh renderers left out as outside the view
    int triangles = 0;
    int particles = 0;
    int glyphs = 0;
    void Clear() { *this = FrameStats{}; }
};

}  // namespace engine::gl
