#pragma once
// Which way a window is drawn. "auto" asks a helper process (this program with --probe-gpu) what
// the accelerated renderer runs on, so that an emulated GL driver (and its tens of megabytes of
// code generator) is never loaded into the game itself: a real graphics card gets the GPU
// renderer, GL emulated on the processor gets our software drawing, which draws only what
// changed.
#include <string>

namespace dh {

struct RendererChoice {
    bool gpu = false;
    std::string why;  // one line for the log
};

// `requested` is "software", "gpu" or "auto".
RendererChoice ChooseRenderer(const std::string& requested);

// What `duelhall --probe-gpu` prints, for ChooseRenderer: one line naming the renderer.
int PrintGpuProbe();

}  // namespace dh
