// The control's HTML view: the file's bytes decoded and parsed, then laid out at a
// few widths and hit-tested, as loading a file and painting it does.
#include <string_view>

#include "fuzz_common.h"
#include "folioctl/frameset.h"
#include "folioctl/html.h"

namespace {
class FixedMeasurer : public html::Measurer {
 public:
  int width(const html::FontDesc& f, std::u16string_view t) override { return int(t.size()) * f.px / 2; }
  int ascent(const html::FontDesc& f) override { return f.px * 3 / 4; }
  int descent(const html::FontDesc& f) override { return f.px - f.px * 3 / 4; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const html::Document doc = html::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  FixedMeasurer m;
  for (int width : {600, 37}) {
    const html::Layout l = html::layout(doc, width, m);
    for (const html::LinkArea& a : l.link_areas) l.link_at(a.x + a.w / 2, a.y + a.h / 2);
    l.link_at(-1, -1);
  }
  // A frameset page: its frames placed at a few sizes, as the viewer does.
  html::Frameset fs;
  if (html::find_frameset(doc, fs)) {
    for (int size : {700, 3, 0}) {
      std::vector<html::FrameBox> frames;
      std::vector<html::BorderBox> borders;
      html::arrange_frameset(fs, 0, 0, size, size, frames, borders, 128);
    }
  }
  html::base_target(doc);
  return 0;
}
