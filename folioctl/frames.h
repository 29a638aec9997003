// The frames of a frameset page shown in a TFrameViewer: one child viewer per
// frame (each a window of its own with its own document, scroll bars and
// frames), placed by the page's frameset, with the borders between them.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "frameset.h"
#include "frameviewer.h"

namespace folio {

// Frameset pages inside frames of frameset pages: deeper ones show an error
// text in their frame instead of their frames (a page that names itself as a
// frame ends here).
constexpr int kMaxFrameDepth = 5;
// Frames in one view, every level together.
constexpr size_t kMaxFrames = 128;
// The pages a frameset's frames read, every level together: no more than one
// page may be (a frameset naming one large page many times stops here).
constexpr uint64_t kMaxFrameBytes = uint64_t(64) << 20;

struct FramePanes {
  html::Frameset set;
  const html::Document* doc = nullptr;  // the frameset page: a new page in its place has none of these frames
  size_t max_frames = kMaxFrames;  // the frames this set may make
  std::vector<html::FrameBox> boxes;  // in the viewer's client area, one per view
  std::vector<html::BorderBox> borders;
  std::vector<std::unique_ptr<TFrameViewer>> views;  // null for a cell with no <frame>
};

}  // namespace folio
