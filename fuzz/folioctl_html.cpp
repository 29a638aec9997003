// The control's HTML view: the file's bytes decoded and parsed, then laid out at a
// few widths and hit-tested, as loading a file and painting it does; the whole
// text selected and copied, which must read the same at every width.
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_common.h"
#include "folioctl/frameset.h"
#include "folioctl/html.h"
#include "folioctl/selection.h"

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
  std::u16string copied[2];
  int k = 0;
  for (int width : {600, 37}) {
    const html::Layout l = html::layout(doc, width, m);
    for (const html::LinkArea& a : l.link_areas) l.link_at(a.x + a.w / 2, a.y + a.h / 2);
    l.link_at(-1, -1);
    html::TextPos from, to, p, a, b;
    if (html::text_start(l, from) && html::text_end(l, to)) {
      copied[k] = html::copy_text(l, from, to);
      // A point in the middle of the page: its word, and its place found again from its offset.
      if (html::hit_test(l, m, width / 2, l.height / 2, p)) {
        html::word_at(l, p, a, b);
        html::copy_text(l, a, b);
        if (html::position_at(l, html::text_offset(l, p)) != p && p.offset != 0) std::abort();
      }
    }
    ++k;
  }
  if (copied[0] != copied[1]) std::abort();  // where lines wrap never changes the copied text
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
