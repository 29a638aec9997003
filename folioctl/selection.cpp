#include "selection.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace html {

namespace {

bool is_content(const Item& it) { return it.kind == Item::text || it.kind == Item::picture; }

// Characters the join `before` stands for in copied text.
size_t join_length(uint8_t before) {
  if (before == Item::kNone) return 0;
  if (before == Item::kSpace) return 1;
  if (before >= Item::kTab) return size_t(before - Item::kTab) + 1;
  return 2 * (size_t(before - Item::kLineEnd) + 1);
}

void append_join(std::u16string& out, uint8_t before) {
  if (before == Item::kSpace) {
    out += u' ';
  } else if (before >= Item::kTab) {
    out.append(size_t(before - Item::kTab) + 1, u'\t');
  } else if (before >= Item::kLineEnd) {
    for (int n = before - Item::kLineEnd; n >= 0; --n) out += u"\r\n";
  }
}

// Of two joins met in a row (around a picture, which copies as nothing), the
// one that separates more: line ends over tabs over a space.
uint8_t stronger(uint8_t a, uint8_t b) {
  const auto rank = [](uint8_t j) {
    if (j == Item::kNone) return 0;
    if (j == Item::kSpace) return 1;
    if (j >= Item::kTab) return 2 << 8 | j;
    return 3 << 8 | j;
  };
  return rank(a) >= rank(b) ? a : b;
}

bool is_word_char(char16_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  if (c == 0xA0 || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || c == 0xFEFF) return false;
  if (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB5 && c != 0xBA) return false;  // Latin-1 signs
  return c != 0xD7 && c != 0xF7;
}

// Widths of the first k characters of a text item, as the painter places them.
int prefix_width(Measurer& m, const Item& it, size_t k) {
  return k == 0 ? 0 : m.width(*it.font, it.str.substr(0, k));
}

// The character boundary of `it` nearest to document x.
size_t nearest_offset(Measurer& m, const Item& it, int x) {
  const size_t n = it.str.size();
  const int dx = x - it.x;
  if (dx <= 0 || n == 0) return 0;
  // The last boundary at or left of x (widths grow with k), then whichever
  // of it and the next is nearer.
  size_t lo = 0, hi = n;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (prefix_width(m, it, mid) <= dx) lo = mid;
    else hi = mid - 1;
  }
  size_t k = lo;
  if (k < n) {
    size_t next = k + 1;
    if (next < n && it.str[next] >= 0xDC00 && it.str[next] <= 0xDFFF) ++next;  // no half of a pair
    if (prefix_width(m, it, next) - dx < dx - prefix_width(m, it, k)) k = next;
  }
  if (k > 0 && k < n && it.str[k] >= 0xDC00 && it.str[k] <= 0xDFFF) --k;
  return k;
}

}  // namespace

bool hit_test(const Layout& lay, Measurer& m, int x, int y, TextPos& out) {
  // The line box of a text item: its baseline, its height and its font's descent.
  const auto distance = [&](const Item& it, int& dv, int& dh) {
    const int bottom = it.y + m.descent(*it.font), top = bottom - std::max(1, it.h);
    dv = y < top ? top - y : y >= bottom ? y - bottom + 1 : 0;
    dh = x < it.x ? it.x - x : x >= it.x + it.w ? x - (it.x + it.w) + 1 : 0;
  };
  // Look in a band around y that grows until it holds the nearest line: an
  // item outside the band is further away than one inside it.
  const long long reach = std::max<long long>(lay.height, 1) + std::llabs(y) + 1;
  constexpr int kSlack = 256;  // items' painting extents and line boxes differ by a descent
  for (long long band = 64;; band *= 4) {
    const int top = int(std::max<long long>(INT_MIN / 2, y - band - kSlack));
    const int bottom = int(std::min<long long>(INT_MAX / 2, y + band + kSlack));
    const Item* best = nullptr;
    int best_v = INT_MAX, best_h = INT_MAX;
    lay.visit(top, bottom, [&](const Item& it) {
      if (it.kind != Item::text || !it.font) return;
      int dv, dh;
      distance(it, dv, dh);
      if (dv < best_v || (dv == best_v && dh < best_h)) {
        best = &it;
        best_v = dv;
        best_h = dh;
      }
    });
    if (best && (best_v <= band || band > reach)) {
      out.item = size_t(best - lay.items.data());
      out.offset = nearest_offset(m, *best, x);
      return true;
    }
    if (band > reach) return false;
  }
}

bool text_start(const Layout& lay, TextPos& out) {
  for (size_t i = 0; i < lay.items.size(); ++i)
    if (lay.items[i].kind == Item::text) {
      out = {i, 0};
      return true;
    }
  return false;
}

bool text_end(const Layout& lay, TextPos& out) {
  for (size_t i = lay.items.size(); i-- > 0;)
    if (lay.items[i].kind == Item::text) {
      out = {i, lay.items[i].str.size()};
      return true;
    }
  return false;
}

void word_at(const Layout& lay, TextPos at, TextPos& from, TextPos& to) {
  from = to = at;
  if (at.item >= lay.items.size() || lay.items[at.item].kind != Item::text) return;
  const std::u16string_view s = lay.items[at.item].str;
  size_t a = std::min(at.offset, s.size()), b = a;
  // A boundary touching a word on its right belongs to that word, else to the one on its left.
  if (!(b < s.size() && is_word_char(s[b])) && !(a > 0 && is_word_char(s[a - 1]))) return;
  while (a > 0 && is_word_char(s[a - 1])) --a;
  while (b < s.size() && is_word_char(s[b])) ++b;
  from.offset = a;
  to.offset = b;
}

bool selected_part(const Layout& lay, TextPos from, TextPos to, size_t item, size_t& a, size_t& b) {
  if (to < from) std::swap(from, to);
  if (item < from.item || item > to.item || item >= lay.items.size()) return false;
  const size_t n = lay.items[item].str.size();
  a = item == from.item ? std::min(from.offset, n) : 0;
  b = item == to.item ? std::min(to.offset, n) : n;
  return a < b;
}

std::u16string copy_text(const Layout& lay, TextPos from, TextPos to) {
  if (to < from) std::swap(from, to);
  std::u16string out;
  const size_t end = std::min(to.item + 1, lay.items.size());
  // The length first (at most this), so that a page's worth grows no copies.
  size_t length = 0;
  for (size_t i = from.item; i < end; ++i)
    if (is_content(lay.items[i])) length += join_length(lay.items[i].before) + lay.items[i].str.size();
  out.reserve(length);
  bool started = false;
  uint8_t pending = Item::kNone;  // joins of pictures passed since the last text
  for (size_t i = from.item; i < end; ++i) {
    const Item& it = lay.items[i];
    if (!is_content(it)) continue;
    const uint8_t join = stronger(pending, it.before);
    if (it.kind == Item::picture) {
      if (started) pending = join;
      continue;
    }
    if (started) append_join(out, join);
    pending = Item::kNone;
    started = true;
    const size_t n = it.str.size();
    const size_t a = i == from.item ? std::min(from.offset, n) : 0;
    const size_t b = i == to.item ? std::min(to.offset, n) : n;
    if (a < b) out.append(it.str.substr(a, b - a));
  }
  return out;
}

uint64_t text_offset(const Layout& lay, TextPos at) {
  uint64_t off = 0;
  bool first = true;
  const size_t end = std::min(at.item, lay.items.size());
  for (size_t i = 0; i < end; ++i) {
    const Item& it = lay.items[i];
    if (!is_content(it)) continue;
    if (!first) off += join_length(it.before);
    first = false;
    if (it.kind == Item::text) off += it.str.size();
  }
  if (at.item < lay.items.size() && is_content(lay.items[at.item])) {
    const Item& it = lay.items[at.item];
    if (!first) off += join_length(it.before);
    if (it.kind == Item::text) off += std::min(at.offset, it.str.size());
  }
  return off;
}

TextPos position_at(const Layout& lay, uint64_t offset) {
  uint64_t off = 0;
  bool first = true;
  TextPos last;
  for (size_t i = 0; i < lay.items.size(); ++i) {
    const Item& it = lay.items[i];
    if (!is_content(it)) continue;
    if (!first) off += join_length(it.before);
    first = false;
    if (it.kind != Item::text) continue;
    const uint64_t n = it.str.size();
    // A place within the join before an item goes to the item's start.
    if (offset <= off + n) return {i, size_t(offset > off ? offset - off : 0)};
    off += n;
    last = {i, size_t(n)};
  }
  return last;
}

}  // namespace html
