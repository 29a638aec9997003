// What the HTML engine's native tests share: a measurer whose characters have
// fixed widths, and documents that stay as long as the test run.
#pragma once
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

#include "html.h"

namespace htmltest {

// Every character is half as wide as the font is high (8 pixels at 16).
class FixedMeasurer : public html::Measurer {
 public:
  int width(const html::FontDesc& f, std::u16string_view t) override { return int(t.size()) * f.px / 2; }
  int ascent(const html::FontDesc& f) override { return f.px * 3 / 4; }
  int descent(const html::FontDesc& f) override { return f.px - f.px * 3 / 4; }
  // Pictures named "NxM.*" are N by M pixels; others cannot be read.
  bool image_size(const std::string& src, int& w, int& h) override {
    return std::sscanf(src.c_str(), "%dx%d.", &w, &h) == 2;
  }
};

// A layout's items point into its document: the documents of a test run stay.
inline const html::Document& keep(html::Document d) {
  static std::deque<html::Document> docs;
  docs.push_back(std::move(d));
  return docs.back();
}

// A page laid out with the fixed measurer.
inline html::Layout lay(const std::string& src, int width = 600) {
  FixedMeasurer m;
  return html::layout(keep(html::parse(src)), width, m);
}

inline std::string u8(std::u16string_view s) { return html::narrow_utf8(std::u16string(s)); }

}  // namespace htmltest
