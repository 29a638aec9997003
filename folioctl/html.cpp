/*
 * Turns a page's bytes into a tree of nodes, then lays that tree out as positioned items for
 * painting. decode_text chooses the encoding from a byte-order mark, then a <meta> charset, then
 * the bytes themselves. parse_text scans tags and text into a Builder that repairs nesting, and
 * css::cascade then attaches styles. Flow walks the tree, passing a Style copy down to each
 * element, gathers words into a line of Frags and emits Items when the line ends; tables and
 * measuring run nested Flows that share the output or a scratch Layout. layout() does a whole page
 * at once, while LayoutJob::step reruns the walk from the root and lets the block container's
 * children continue where the last run stopped, ending each run by throwing Pause.
 */
#include "html.h"
#include "forms.h"

#include "css.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <set>
#include <tuple>
#include <unordered_map>

namespace html {
namespace {

constexpr size_t kMaxDepth = 200;  // deeper markup is flattened into its parent
// Tables nested this many deep are laid out as plain blocks instead of grids, which bounds the
// repeated measuring that each table level adds.
constexpr int kMaxTableDepth = 5;

// Only ASCII letters are folded; every other character, accented letters included, comes back
// unchanged, so tag and entity matching is ASCII case-insensitive.
char16_t lower(char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c; }
// The HTML white-space set. A no-break space (U+00A0) is not in it, so &nbsp; is neither collapsed
// by the Builder nor a place where add_text splits words, and a line cannot wrap there.
bool is_space(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_alpha(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Characters allowed in tag and entity names; a tag name ends at the first character outside this
// set, such as a space, '>' or '/'.
bool is_name_char(char16_t c) {
  return is_alpha(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
}

// Lower-cases ASCII only: any character at or above 128 becomes '?', so an attribute name holding
// such a character never equals a known name.
std::string ascii_lower(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? char(lower(c)) : '?';
  return out;
}

// Windows-1252 bytes 0x80..0x9F; the rest of the code page is Latin-1.
const char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Appends one code point as UTF-16. Zero, surrogate values and anything past U+10FFFF become
// U+FFFD; above U+FFFF the value is split into a pair, e.g. 0x1F600 gives 0xD83D then 0xDE00.
void append_code_point(std::u16string& out, uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += char16_t(0xD800 + (cp >> 10));
    out += char16_t(0xDC00 + (cp & 0x3FF));
  } else {
    out += char16_t(cp);
  }
}

// Strict UTF-8. Returns false on an invalid lead byte, a cut-off sequence, a bad continuation byte
// or an overlong form, and leaves `out` partly filled; callers then fall back to another decoding.
// The lead byte's top bits set n, the count of continuation bytes: 110xxxxx gives 1, 1110xxxx
// gives 2, 11110xxx gives 3.
bool decode_utf8(std::string_view b, std::u16string& out) {
  out.clear();
  out.reserve(b.size());
  for (size_t i = 0; i < b.size();) {
    const uint8_t c = uint8_t(b[i]);
    int n;
    uint32_t cp;
    if (c < 0x80) {
      n = 0, cp = c;
    } else if ((c >> 5) == 6) {
      n = 1, cp = c & 0x1F;
    } else if ((c >> 4) == 14) {
      n = 2, cp = c & 0x0F;
    } else if ((c >> 3) == 30) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The sequence needs n more bytes after i; a lone 0xC3 as the last byte gives i + 1 == size
    // and fails.
    if (i + size_t(n) >= b.size()) return false;
    for (int k = 1; k <= n; ++k) {
      const uint8_t d = uint8_t(b[i + size_t(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Rejects overlong forms: 0xC0 0x80 decodes to 0 with n = 1, which is below 0x80, so the whole
    // buffer is refused rather than read as a NUL. Values past U+10FFFF are not refused here;
    // append_code_point turns them into U+FFFD.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000)) return false;
    append_code_point(out, cp);
    i += size_t(n) + 1;
  }
  return true;
}

// ------------------------------------------------------------------ entities
// Every character entity of HTML 4.01 (Latin-1, symbols and Greek, special
// characters: 252 names), and "apos".
uint32_t named_entity(const std::string& name) {
  // Lookups are case-sensitive, so "Eacute" and "eacute" are different characters and "AMP" is
  // unknown.
  static const std::map<std::string, uint32_t, std::less<>> table = {
      {"AElig", 198}, {"Aacute", 193}, {"Acirc", 194}, {"Agrave", 192}, {"Alpha", 913}, {"Aring", 197},
      {"Atilde", 195}, {"Auml", 196}, {"Beta", 914}, {"Ccedil", 199}, {"Chi", 935}, {"Dagger", 8225},
      {"Delta", 916}, {"ETH", 208}, {"Eacute", 201}, {"Ecirc", 202}, {"Egrave", 200}, {"Epsilon", 917},
      {"Eta", 919}, {"Euml", 203}, {"Gamma", 915}, {"Iacute", 205}, {"Icirc", 206}, {"Igrave", 204},
      {"Iota", 921}, {"Iuml", 207}, {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924}, {"Ntilde", 209},
      {"Nu", 925}, {"OElig", 338}, {"Oacute", 211}, {"Ocirc", 212}, {"Ograve", 210}, {"Omega", 937},
      {"Omicron", 927}, {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214}, {"Phi", 934}, {"Pi", 928},
      {"Prime", 8243}, {"Psi", 936}, {"Rho", 929}, {"Scaron", 352}, {"Sigma", 931}, {"THORN", 222},
      {"Tau", 932}, {"Theta", 920}, {"Uacute", 218}, {"Ucirc", 219}, {"Ugrave", 217}, {"Upsilon", 933},
      {"Uuml", 220}, {"Xi", 926}, {"Yacute", 221}, {"Yuml", 376}, {"Zeta", 918}, {"aacute", 225},
      {"acirc", 226}, {"acute", 180}, {"aelig", 230}, {"agrave", 224}, {"alefsym", 8501}, {"alpha", 945},
      {"amp", 38}, {"and", 8743}, {"ang", 8736}, {"apos", 39}, {"aring", 229}, {"asymp", 8776},
      {"atilde", 227}, {"auml", 228}, {"bdquo", 8222}, {"beta", 946}, {"brvbar", 166}, {"bull", 8226},
      {"cap", 8745}, {"ccedil", 231}, {"cedil", 184}, {"cent", 162}, {"chi", 967}, {"circ", 710},
      {"clubs", 9827}, {"cong", 8773}, {"copy", 169}, {"crarr", 8629}, {"cup", 8746}, {"curren", 164},
      {"dArr", 8659}, {"dagger", 8224}, {"darr", 8595}, {"deg", 176}, {"delta", 948}, {"diams", 9830},
      {"divide", 247}, {"eacute", 233}, {"ecirc", 234}, {"egrave", 232}, {"empty", 8709}, {"emsp", 8195},
      {"ensp", 8194}, {"epsilon", 949}, {"equiv", 8801}, {"eta", 951}, {"eth", 240}, {"euml", 235},
      {"euro", 8364}, {"exist", 8707}, {"fnof", 402}, {"forall", 8704}, {"frac12", 189}, {"frac14", 188},
      {"frac34", 190}, {"frasl", 8260}, {"gamma", 947}, {"ge", 8805}, {"gt", 62}, {"hArr", 8660},
      {"harr", 8596}, {"hearts", 9829}, {"hellip", 8230}, {"iacute", 237}, {"icirc", 238}, {"iexcl", 161},
      {"igrave", 236}, {"image", 8465}, {"infin", 8734}, {"int", 8747}, {"iota", 953}, {"iquest", 191},
      {"isin", 8712}, {"iuml", 239}, {"kappa", 954}, {"lArr", 8656}, {"lambda", 955}, {"lang", 9001},
      {"laquo", 171}, {"larr", 8592}, {"lceil", 8968}, {"ldquo", 8220}, {"le", 8804}, {"lfloor", 8970},
      {"lowast", 8727}, {"loz", 9674}, {"lrm", 8206}, {"lsaquo", 8249}, {"lsquo", 8216}, {"lt", 60},
      {"macr", 175}, {"mdash", 8212}, {"micro", 181}, {"middot", 183}, {"minus", 8722}, {"mu", 956},
      {"nabla", 8711}, {"nbsp", 160}, {"ndash", 8211}, {"ne", 8800}, {"ni", 8715}, {"not", 172},
      {"notin", 8713}, {"nsub", 8836}, {"ntilde", 241}, {"nu", 957}, {"oacute", 243}, {"ocirc", 244},
      {"oelig", 339}, {"ograve", 242}, {"oline", 8254}, {"omega", 969}, {"omicron", 959}, {"oplus", 8853},
      {"or", 8744}, {"ordf", 170}, {"ordm", 186}, {"oslash", 248}, {"otilde", 245}, {"otimes", 8855},
      {"ouml", 246}, {"para", 182}, {"part", 8706}, {"permil", 8240}, {"perp", 8869}, {"phi", 966},
      {"pi", 960}, {"piv", 982}, {"plusmn", 177}, {"pound", 163}, {"prime", 8242}, {"prod", 8719},
      {"prop", 8733}, {"psi", 968}, {"quot", 34}, {"rArr", 8658}, {"radic", 8730}, {"rang", 9002},
      {"raquo", 187}, {"rarr", 8594}, {"rceil", 8969}, {"rdquo", 8221}, {"real", 8476}, {"reg", 174},
      {"rfloor", 8971}, {"rho", 961}, {"rlm", 8207}, {"rsaquo", 8250}, {"rsquo", 8217}, {"sbquo", 8218},
      {"scaron", 353}, {"sdot", 8901}, {"sect", 167}, {"shy", 173}, {"sigma", 963}, {"sigmaf", 962},
      {"sim", 8764}, {"spades", 9824}, {"sub", 8834}, {"sube", 8838}, {"sum", 8721}, {"sup", 8835},
      {"sup1", 185}, {"sup2", 178}, {"sup3", 179}, {"supe", 8839}, {"szlig", 223}, {"tau", 964},
      {"there4", 8756}, {"theta", 952}, {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254},
      {"tilde", 732}, {"times", 215}, {"trade", 8482}, {"uArr", 8657}, {"uacute", 250}, {"uarr", 8593},
      {"ucirc", 251}, {"ugrave", 249}, {"uml", 168}, {"upsih", 978}, {"upsilon", 965}, {"uuml", 252},
      {"weierp", 8472}, {"xi", 958}, {"yacute", 253}, {"yen", 165}, {"yuml", 255}, {"zeta", 950},
      {"zwj", 8205}, {"zwnj", 8204}
  };
  // An unknown name gives 0, which decode_entities takes as "not a reference": it keeps the
  // ampersand as text.
  auto it = table.find(name);
  return it == table.end() ? 0 : it->second;
}

// Decodes character references in s[from, to); unknown ones stay as written.
std::u16string decode_entities(const std::u16string& s, size_t from, size_t to) {
  std::u16string out;
  for (size_t i = from; i < to;) {
    if (s[i] != '&') {
      // Copy the run up to the next reference in one piece.
      size_t j = i;
      while (j < to && s[j] != '&') ++j;
      out.append(s, i, j - i);
      i = j;
      continue;
    }
    // A reference starts here. j walks past the digits or the name; cp stays 0 when nothing valid
    // was read.
    size_t j = i + 1;
    uint32_t cp = 0;
    if (j < to && s[j] == '#') {
      ++j;
      const bool hex = j < to && (s[j] == 'x' || s[j] == 'X');
      if (hex) ++j;
      const size_t digits = j;
      // At most 8 digits are read, so the value cannot overflow 32 bits. A number too large for
      // Unicode, such as &#x7FFFFFFF;, still ends as U+FFFD in append_code_point.
      while (j < to && j - digits < 8 &&
             ((s[j] >= '0' && s[j] <= '9') ||
              (hex && ((s[j] >= 'a' && s[j] <= 'f') || (s[j] >= 'A' && s[j] <= 'F'))))) {
        const char16_t c = s[j];
        const uint32_t d = c <= '9' ? c - '0' : (lower(c) - 'a' + 10);
        cp = cp * (hex ? 16 : 10) + d;
        ++j;
      }
      // With no digits, as in "&#;" or "&#x", cp stays 0, so the '&' is copied and scanning goes
      // on right after it.
      if (j == digits) cp = 0;
      // Numeric references to the 0x80..0x9F range mean Windows-1252, as browsers read them.
      if (cp >= 0x80 && cp < 0xA0) cp = kCp1252High[cp - 0x80];
      if (j == digits) j = i + 1;
    } else {
      std::string name;
      while (j < to && is_name_char(s[j]) && name.size() < 12) name += char(s[j++]);
      cp = named_entity(name);
    }
    // cp 0 covers unknown names, missing digits and &#0;. Only the '&' is emitted, and the
    // characters after it are scanned again as ordinary text.
    if (cp == 0) {
      out += s[i++];
      continue;
    }
    // The semicolon is optional, so "&amp" followed by a space still decodes; at most one ';' is
    // consumed.
    if (j < to && s[j] == ';') ++j;
    append_code_point(out, cp);
    i = j;
  }
  return out;
}

// Numbers of the tags the layout treats specially; 0 for any other.
enum TagId {
  // Zero means no special handling by number; node() still picks out such elements by name for
  // form controls, fieldsets and CSS display.
  kTag_other = 0,
  kTag_a,
  kTag_address,
  kTag_b,
  kTag_base,
  kTag_big,
  kTag_blockquote,
  kTag_body,
  kTag_br,
  kTag_center,
  kTag_cite,
  kTag_code,
  kTag_dd,
  kTag_dfn,
  kTag_dir,
  kTag_div,
  kTag_dl,
  kTag_dt,
  kTag_em,
  kTag_font,
  // h1..h6 must stay consecutive, because node() tests for headings with a range from kTag_h1 to
  // kTag_h6.
  kTag_h1,
  kTag_h2,
  kTag_h3,
  kTag_h4,
  kTag_h5,
  kTag_h6,
  kTag_head,
  kTag_hr,
  kTag_i,
  kTag_img,
  kTag_ins,
  kTag_kbd,
  kTag_li,
  kTag_link,
  kTag_listing,
  kTag_menu,
  kTag_meta,
  kTag_ol,
  kTag_p,
  kTag_plaintext,
  kTag_pre,
  kTag_samp,
  kTag_script,
  kTag_small,
  kTag_strong,
  kTag_style,
  kTag_sub,
  kTag_sup,
  kTag_table,
  kTag_title,
  kTag_tt,
  kTag_u,
  kTag_ul,
  kTag_var,
  kTag_xmp,
  kTag_s,
  kTag_strike,
  kTag_del,
};

// Maps a lower-case tag name to its TagId. Start() stores the result in each Node, so the layout
// compares integers instead of strings. Names are not folded here; parse_text lower-cases them
// first.
int tag_id(const std::string& tag) {
  static const std::unordered_map<std::string, int> ids = {
      {"a", kTag_a},
      {"address", kTag_address},
      {"b", kTag_b},
      {"base", kTag_base},
      {"big", kTag_big},
      {"blockquote", kTag_blockquote},
      {"body", kTag_body},
      {"br", kTag_br},
      {"center", kTag_center},
      {"cite", kTag_cite},
      {"code", kTag_code},
      {"dd", kTag_dd},
      {"dfn", kTag_dfn},
      {"dir", kTag_dir},
      {"div", kTag_div},
      {"dl", kTag_dl},
      {"dt", kTag_dt},
      {"em", kTag_em},
      {"font", kTag_font},
      {"h1", kTag_h1},
      {"h2", kTag_h2},
      {"h3", kTag_h3},
      {"h4", kTag_h4},
      {"h5", kTag_h5},
      {"h6", kTag_h6},
      {"head", kTag_head},
      {"hr", kTag_hr},
      {"i", kTag_i},
      {"img", kTag_img},
      {"ins", kTag_ins},
      {"kbd", kTag_kbd},
      {"li", kTag_li},
      {"link", kTag_link},
      {"listing", kTag_listing},
      {"menu", kTag_menu},
      {"meta", kTag_meta},
      {"ol", kTag_ol},
      {"p", kTag_p},
      {"plaintext", kTag_plaintext},
      {"pre", kTag_pre},
      {"samp", kTag_samp},
      {"script", kTag_script},
      {"small", kTag_small},
      {"strong", kTag_strong},
      {"style", kTag_style},
      {"sub", kTag_sub},
      {"sup", kTag_sup},
      {"table", kTag_table},
      {"title", kTag_title},
      {"tt", kTag_tt},
      {"u", kTag_u},
      {"ul", kTag_ul},
      {"var", kTag_var},
      {"xmp", kTag_xmp},
      {"s", kTag_s},
      {"strike", kTag_strike},
      {"del", kTag_del},
  };
  auto it = ids.find(tag);
  return it == ids.end() ? kTag_other : it->second;
}

// ------------------------------------------------------------------ tree building
const std::set<std::string>& void_tags() {
  // Elements that never hold content: the Builder adds them to the tree but does not push them, so
  // text after <br> or <img> goes to their parent.
  static const std::set<std::string> t = {"br",    "hr",  "img",  "meta", "link", "input",
                                          "base",  "area", "col", "param", "wbr", "basefont"};
  return t;
}
const std::set<std::string>& closes_p() {
  // Start tags that implicitly end an open <p>, since HTML lets </p> be left out; Builder::start
  // sets the barriers that stop the search.
  static const std::set<std::string> t = {"p",  "h1", "h2", "h3",  "h4",  "h5", "h6",
                                          "ul", "ol", "dl", "pre", "div", "table", "hr",
                                          "blockquote", "center", "address", "li", "dt", "dd"};
  return t;
}

// Builds the tree while the scanner reports text, start tags and end tags. stack_ holds the open
// elements, from the document root at index 0 out to the innermost one.
class Builder {
 public:
  // The root is pushed first, and every loop over the stack stops above index 0, so a stray end
  // tag can never pop it.
  explicit Builder(Document& d) : doc_(d) {
    doc_.root.tag = "#document";
    stack_.push_back(&doc_.root);
  }

  // Adds text to the innermost open element, merging it into that element's last child when the
  // child is already a text node (empty tag). Outside preformatted elements each run of white
  // space shrinks to one space here, e.g. "a \n\t b" becomes "a b".
  void text(std::u16string t) {
    if (t.empty()) return;
    Node* cur = stack_.back();
    Node* last = !cur->children.empty() && cur->children.back()->tag.empty() ? cur->children.back().get() : nullptr;
    if (!preformatted()) {
      // White space collapses here, once: the layout then finds a line's
      // words side by side in the text and shows them without a copy.
      size_t o = 0;
      // Starting in the "space" state when the node being extended already ends in a space keeps
      // two pieces of text from leaving a double space where they join.
      bool space = last && !last->text.empty() && last->text.back() == u' ';
      for (char16_t c : t) {
        if (is_space(c)) {
          if (!space) t[o++] = u' ';
          space = true;
        } else {
          t[o++] = c;
          space = false;
        }
      }
      t.resize(o);
      if (t.empty()) return;
    }
    if (last) {
      last->text += t;
      return;
    }
    // A new node keeps only the collapsed text's size; later merges grow it again.
    t.shrink_to_fit();
    auto n = std::make_unique<Node>();
    n->text = std::move(t);
    cur->children.push_back(std::move(n));
  }

  // Before opening the element, ends the ones its start implies. A new <li> ends an open <li>
  // unless a list or table lies between them, and likewise for <dt>/<dd>, rows and cells. Block
  // starts end an open <p> within the same cell, item, div or quote.
  void start(const std::string& tag, std::vector<std::pair<std::string, std::string>> attrs) {
    if (tag == "li") close_until({"li"}, {"ul", "ol", "table"});
    if (tag == "dt" || tag == "dd") close_until({"dt", "dd"}, {"dl", "table"});
    if (tag == "tr") close_until({"tr"}, {"table"});
    if (tag == "td" || tag == "th") close_until({"td", "th"}, {"tr", "table"});
    if (tag == "tr" || tag == "td" || tag == "th" || tag == "tbody" || tag == "thead" ||
        tag == "tfoot")
      close_until({"p"}, {"td", "th", "table"});
    if (closes_p().count(tag)) close_until({"p"}, {"td", "th", "table", "li", "div", "blockquote"});
    // Cells outside a row get one, so tables always have row structure.
    if ((tag == "td" || tag == "th") && inside_table_without_row()) start("tr", {});
    auto n = std::make_unique<Node>();
    n->tag = tag;
    n->id = tag_id(tag);
    n->attrs = std::move(attrs);
    Node* raw = n.get();
    stack_.back()->children.push_back(std::move(n));
    // Past kMaxDepth open elements a start tag is still recorded but not pushed, so its content
    // lands in its parent instead of nesting deeper.
    if (!void_tags().count(tag) && stack_.size() < kMaxDepth) stack_.push_back(raw);
  }

  void end(const std::string& tag) {
    // Close the innermost open element of that name, but not across a table cell
    // boundary for inline closers, so a stray end tag cannot swallow the page.
    for (size_t i = stack_.size(); i-- > 1;) {
      const std::string& t = stack_[i]->tag;
      // Cutting the stack at i also closes every element opened inside it and left unclosed:
      // "</b>" in "<b><i>x" closes the <i> too.
      if (t == tag) {
        stack_.resize(i);
        return;
      }
      // Only end tags of table structure may search past a cell or a table; an unmatched "</div>"
      // inside a cell is then ignored.
      if ((t == "td" || t == "th" || t == "table") && tag != "table" && tag != "tr" &&
          tag != "tbody" && tag != "thead" && tag != "tfoot")
        return;
    }
  }

 private:
  // Searches the open elements from the innermost outward. If a barrier comes first, nothing is
  // closed; if a target comes first, it is closed along with everything inside it.
  void close_until(std::initializer_list<const char*> targets,
                   std::initializer_list<const char*> barriers) {
    for (size_t i = stack_.size(); i-- > 1;) {
      const std::string& t = stack_[i]->tag;
      for (const char* b : barriers)
        if (t == b) return;
      for (const char* x : targets)
        if (t == x) {
          stack_.resize(i);
          return;
        }
    }
  }
  // True inside any element whose text keeps its white space; text() then skips collapsing.
  bool preformatted() const {
    for (size_t i = stack_.size(); i-- > 1;) {
      const std::string& t = stack_[i]->tag;
      if (t == "pre" || t == "listing" || t == "xmp" || t == "plaintext" || t == "textarea") return true;
    }
    return false;
  }
  // True when the innermost table-related element is a table or a table section rather than a row
  // or cell, i.e. where a cell would have no row.
  bool inside_table_without_row() const {
    for (size_t i = stack_.size(); i-- > 1;) {
      const std::string& t = stack_[i]->tag;
      if (t == "tr") return false;
      if (t == "table" || t == "tbody" || t == "thead" || t == "tfoot") return true;
      if (t == "td" || t == "th") return false;
    }
    return false;
  }

  Document& doc_;
  std::vector<Node*> stack_;
};

// Case-insensitive search in which `what` must already be lower case, because only the characters
// of `s` are folded. Returns npos for an empty pattern or when there is no match.
size_t find_ci(const std::u16string& s, const std::u16string& what, size_t from) {
  if (what.empty() || s.size() < what.size()) return std::u16string::npos;
  for (size_t i = from; i + what.size() <= s.size(); ++i) {
    size_t k = 0;
    while (k < what.size() && lower(s[i + k]) == what[k]) ++k;
    if (k == what.size()) return i;
  }
  return std::u16string::npos;
}

}  // namespace

namespace {

// Windows-1252 to UTF-16. Bytes below 0x80 and from 0xA0 up map to the same code point; the
// 0x80..0x9F range goes through kCp1252High. It never fails, so it is the last fallback.
std::u16string decode_1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const uint8_t b = uint8_t(c);
    out += (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
  }
  return out;
}

// Takes the bytes in pairs, in the given byte order; surrogates pass through unchecked.
std::u16string decode_utf16(std::string_view b, bool big_endian) {
  std::u16string out;
  out.reserve(b.size() / 2);
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    const uint8_t lo = uint8_t(b[i + (big_endian ? 1 : 0)]), hi = uint8_t(b[i + (big_endian ? 0 : 1)]);
    out += char16_t(lo | (hi << 8));
  }
  if (b.size() % 2) out += u'\uFFFD';  // a cut-off last character
  return out;
}

// UTF-8 with every bad sequence shown as U+FFFD: for pages that say they are UTF-8.
std::u16string decode_utf8_lenient(std::string_view b) {
  // Strict decoding handles the usual case in one pass; only a buffer with a bad sequence is
  // decoded again, piece by piece.
  std::u16string out;
  if (decode_utf8(b, out)) return out;
  out.clear();
  for (size_t i = 0; i < b.size();) {
    size_t n = 1;
    const uint8_t c = uint8_t(b[i]);
    // A piece's length comes from its lead byte alone. For "A\xE2\x82" (a cut-off three-byte
    // sequence) the piece at 0xE2 does not fit, so it becomes U+FFFD; the stray 0x82 then fails
    // alone and gives a second U+FFFD after the "A".
    if (c >= 0xC0) n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    std::u16string one;
    if (i + n <= b.size() && decode_utf8(b.substr(i, n), one)) {
      out += one;
      i += n;
    } else {
      out += c < 0x80 ? char16_t(c) : u'\uFFFD';
      ++i;
    }
  }
  return out;
}

// The charset a <meta> near the start names, lower case; empty when none.
std::string meta_charset(std::string_view bytes) {
  // Searches only the first 1024 bytes, lower-cased byte by byte, so the tag must come early. The
  // label is taken from the first <meta> holding "charset" followed, after blanks, by '='.
  const std::string_view head = bytes.substr(0, 1024);
  std::string low(head);
  for (char& c : low) c = char(std::tolower(uint8_t(c)));
  for (size_t at = low.find("<meta"); at != std::string::npos; at = low.find("<meta", at + 5)) {
    const size_t end = low.find('>', at);
    // When no '>' follows, the rest of the searched head counts as the tag.
    const std::string_view tag = std::string_view(low).substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t cs = tag.find("charset");
    if (cs == std::string_view::npos) continue;
    size_t i = cs + 7;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    // <meta charset="UTF-8"> gives "utf-8", and content="text/html; charset=windows-1251" gives
    // "windows-1251"; a tag where "charset" is not followed by '=' is skipped.
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '"' || tag[i] == '\'')) ++i;
    std::string label;
    while (i < tag.size() && (std::isalnum(uint8_t(tag[i])) || tag[i] == '-' || tag[i] == '_' || tag[i] == ':' ||
                              tag[i] == '.'))
      label += tag[i++];
    if (!label.empty()) return label;
  }
  return {};
}

}  // namespace

// Returns the Windows code page number for a charset label, compared case-insensitively, or 0 for
// a label it does not know. ASCII and Latin-1 labels map to 1252, which covers both.
unsigned codepage_of(std::string_view label) {
  std::string l(label);
  for (char& c : l) c = char(std::tolower(uint8_t(c)));
  static const std::map<std::string, unsigned, std::less<>> names = {
      {"utf-8", 65001},         {"utf8", 65001},           {"unicode-1-1-utf-8", 65001},
      {"us-ascii", 1252},       {"ascii", 1252},           {"iso-8859-1", 1252},
      {"latin1", 1252},         {"l1", 1252},              {"cp1252", 1252},
      {"iso-8859-2", 28592},    {"latin2", 28592},         {"iso-8859-3", 28593},
      {"iso-8859-4", 28594},    {"iso-8859-5", 28595},     {"iso-8859-6", 28596},
      {"iso-8859-7", 28597},    {"iso-8859-8", 28598},     {"iso-8859-9", 28599},
      {"iso-8859-13", 28603},   {"iso-8859-15", 28605},    {"koi8-r", 20866},
      {"koi8-u", 21866},        {"shift_jis", 932},        {"shift-jis", 932},
      {"sjis", 932},            {"x-sjis", 932},           {"windows-31j", 932},
      {"euc-jp", 20932},        {"gb2312", 936},           {"gbk", 936},
      {"x-gbk", 936},           {"gb18030", 54936},        {"big5", 950},
      {"euc-kr", 949},          {"ks_c_5601-1987", 949},   {"tis-620", 874},
      {"ibm852", 852},          {"cp852", 852},            {"ibm866", 866},
      {"cp866", 866},           {"utf-16", 1200},          {"utf-16le", 1200},
      {"utf-16be", 1201},
  };
  if (auto it = names.find(l); it != names.end()) return it->second;
  // windows-1250 ... windows-1258, cp1250, x-cp1250
  for (const char* prefix : {"windows-", "x-cp", "cp"}) {
    const size_t n = std::char_traits<char>::length(prefix);
    // Matches exactly four digits "125x" after the prefix, with x from 0 to 8: "x-cp1251" gives
    // 1251 and "windows-1259" gives 0.
    if (l.size() == n + 4 && l.compare(0, n, prefix) == 0 && l[n] == '1' && l[n + 1] == '2' && l[n + 2] == '5' &&
        l[n + 3] >= '0' && l[n + 3] <= '8')
      return unsigned(1250 + (l[n + 3] - '0'));
  }
  return 0;
}

// Chooses the decoding in this order: a byte-order mark (which is left out of the result), then a
// <meta> charset, then the bytes themselves. At that last step, pure ASCII or invalid UTF-8 is
// read as Windows-1252 and anything else as UTF-8. `convert` handles other code pages; when it is
// empty or fails, the guess from the bytes applies.
std::u16string decode_text(std::string_view bytes, const Converter& convert) {
  std::u16string out;
  const auto starts = [&](std::initializer_list<uint8_t> mark) {
    if (bytes.size() < mark.size()) return false;
    size_t i = 0;
    for (uint8_t m : mark)
      if (uint8_t(bytes[i++]) != m) return false;
    return true;
  };
  if (starts({0xEF, 0xBB, 0xBF})) return decode_utf8_lenient(bytes.substr(3));
  if (starts({0xFF, 0xFE})) return decode_utf16(bytes.substr(2), false);
  if (starts({0xFE, 0xFF})) return decode_utf16(bytes.substr(2), true);
  // A page in one of the engine's own encodings is read as it says, and a
  // page in another as the platform converts it.
  if (const std::string label = meta_charset(bytes); !label.empty()) {
    const unsigned cp = codepage_of(label);
    // A file without a mark cannot be UTF-16 and still hold this tag in ASCII.
    if (cp == 65001 || cp == 1200 || cp == 1201) return decode_utf8_lenient(bytes);
    if (cp == 1252) return decode_1252(bytes);
    // A failed conversion may leave `out` partly filled, so it is cleared before the guess below
    // reuses it.
    if (cp != 0 && convert && convert(cp, bytes, out)) return out;
    out.clear();
  }
  // All-ASCII text reads the same in Windows-1252, so the strict UTF-8 pass is skipped for it.
  bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 0x80; });
  if (!ascii && decode_utf8(bytes, out)) return out;
  return decode_1252(bytes);
}

Document parse(std::string_view bytes, const Converter& convert) { return parse_text(decode_text(bytes, convert)); }

// Scans the decoded text once, left to right. i steps to each '<', and the text since text_from
// goes to the Builder, with references decoded, only when a tag, a comment or the end of input
// ends it. Comments, declarations and processing instructions are skipped, and raw-text elements
// are read up to their end tag here. The style text gathered from <style> is applied by
// css::cascade at the end.
Document parse_text(const std::u16string& s) {
  Document doc;
  Builder b(doc);
  size_t i = 0;
  const size_t n = s.size();
  size_t text_from = 0;
  // Only text after text_from is flushed, so every construct that is consumed must move text_from
  // past itself, or its markup would show as text.
  auto flush_text = [&](size_t to) {
    if (to > text_from) b.text(decode_entities(s, text_from, to));
  };
  while (i < n) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    // Comment, declaration or processing instruction: skipped whole.
    if (i + 3 < n && s[i + 1] == '!' && s[i + 2] == '-' && s[i + 3] == '-') {
      flush_text(i);
      size_t e = s.find(u"-->", i + 4);
      // An unclosed comment swallows the rest of the file.
      i = e == std::u16string::npos ? n : e + 3;
      text_from = i;
      continue;
    }
    if (i + 1 < n && (s[i + 1] == '!' || s[i + 1] == '?')) {
      flush_text(i);
      size_t e = s.find(u'>', i + 2);
      i = e == std::u16string::npos ? n : e + 1;
      text_from = i;
      continue;
    }
    const bool closing = i + 1 < n && s[i + 1] == '/';
    size_t j = i + (closing ? 2 : 1);
    // A '<' not followed by a letter, as in "a < b" or "</ >", stays in the text: only i moves on,
    // not text_from.
    if (j >= n || !is_alpha(s[j])) {
      ++i;  // a lone '<' is text
      continue;
    }
    std::u16string name16;
    while (j < n && is_name_char(s[j])) name16 += s[j++];
    const std::string name = ascii_lower(name16);
    std::vector<std::pair<std::string, std::string>> attrs;
    bool ok = false;
    // Reads attributes until '>'. A '/' is skipped wherever it appears, so "<br/>" and "<img ...
    // />" end normally.
    while (j < n) {
      while (j < n && is_space(s[j])) ++j;
      if (j >= n) break;
      if (s[j] == '>') {
        ok = true;
        ++j;
        break;
      }
      if (s[j] == '/' ) {
        ++j;
        continue;
      }
      // ok stays false but j < n, so the tag is still used with the attributes read so far, and
      // scanning resumes at that '<'.
      if (s[j] == '<') break;  // unterminated tag: stop before the next one
      std::u16string an;
      while (j < n && !is_space(s[j]) && s[j] != '=' && s[j] != '>' && s[j] != '/' && s[j] != '<')
        an += s[j++];
      // A lone character with no name before it, such as '=', is skipped.
      if (an.empty()) {
        ++j;
        continue;
      }
      while (j < n && is_space(s[j])) ++j;
      std::u16string value;
      if (j < n && s[j] == '=') {
        ++j;
        while (j < n && is_space(s[j])) ++j;
        // Quoted values run to the matching quote and may hold '>' or spaces; unquoted values end
        // at white space or '>'. Both have references decoded: title="a&amp;b" stores "a&b".
        if (j < n && (s[j] == '"' || s[j] == '\'')) {
          const char16_t q = s[j++];
          const size_t vs = j;
          while (j < n && s[j] != q) ++j;
          value = decode_entities(s, vs, j);
          if (j < n) ++j;
        } else {
          const size_t vs = j;
          while (j < n && !is_space(s[j]) && s[j] != '>') ++j;
          value = decode_entities(s, vs, j);
        }
      }
      const std::string key = ascii_lower(an);
      bool seen = false;
      // The first occurrence of an attribute name wins. Names are lower-cased, and values are
      // stored as UTF-8.
      for (const auto& a : attrs) seen = seen || a.first == key;
      if (!seen) attrs.emplace_back(key, narrow_utf8(value));
    }
    // Only reaching the end of input without a '>' drops the tag; the text before it is still
    // kept.
    if (!ok && j >= n) {
      // A tag cut off by the end of the file is dropped.
      flush_text(i);
      text_from = n;
      break;
    }
    flush_text(i);
    i = j;
    text_from = i;
    if (closing) {
      b.end(name);
      continue;
    }
    // Decided before attrs is moved into the Builder; only style sheets for the screen are
    // collected.
    const bool sheet = name == "style" && css::for_screen(attrs);
    b.start(name, std::move(attrs));
    // A line break right after the start tag of preformatted text is not content.
    if (name == "pre" || name == "listing") {
      if (i < n && s[i] == '\r') ++i;
      if (i < n && s[i] == '\n') ++i;
      text_from = i;
    }
    // Raw text elements: their content is not markup.
    if (name == "script" || name == "style" || name == "title" || name == "textarea" ||
        name == "xmp") {
      // The end tag is searched for without its '>', case-insensitively, so "</SCRIPT >" also ends
      // the element; with no end tag the element runs to the end of the file.
      const std::u16string endtag = u"</" + std::u16string(name.begin(), name.end());
      size_t e = find_ci(s, endtag, i);
      const size_t stop = e == std::u16string::npos ? n : e;
      // Each raw-text element's content goes to one place: a title to doc.title, <textarea> and
      // <xmp> text into the tree (xmp's undecoded), a screen <style> into style_text. Script
      // content goes nowhere.
      if (name == "title") {
        doc.title = decode_entities(s, i, stop);
      } else if (name == "textarea" || name == "xmp") {
        // The textarea or xmp element is still open here, so preformatted() makes b.text keep its
        // white space.
        b.text(name == "xmp" ? s.substr(i, stop - i) : decode_entities(s, i, stop));
      } else if (sheet) {
        doc.style_text += narrow_utf8(s.substr(i, stop - i)) + "\n";
      }
      // Closes the element that b.start opened above; scanning then continues after the end tag's
      // '>'.
      b.end(name);
      if (e == std::u16string::npos) {
        i = n;
      } else {
        size_t gt = s.find(u'>', e);
        i = gt == std::u16string::npos ? n : gt + 1;
      }
      text_from = i;
    }
  }
  flush_text(n);
  // Styles are computed once the whole tree and all the style text are known; each Node's style
  // index is what the layout's css_box reads.
  css::cascade(doc);
  return doc;
}

// Lower-cases ASCII bytes only; UTF-8 sequences pass through unchanged.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

// UTF-16 to UTF-8. A high surrogate followed by a low one is combined: 0xD83D 0xDE00 gives 0x1F600
// and the bytes F0 9F 98 80. An unpaired surrogate is written as a three-byte sequence of its own
// value.
std::string narrow_utf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Accepts a name from the table, or three or six hex digits with an optional '#', after removing
// blanks and lower-casing: "#F0A" expands to "ff00aa" and gives 0xFF00AA. On false, rgb is left
// untouched, so callers keep their own value.
bool parse_color(const std::string& value, uint32_t& rgb) {
  static const std::map<std::string, uint32_t> names = {
      {"black", 0x000000},  {"white", 0xFFFFFF},   {"red", 0xFF0000},    {"green", 0x008000},
      {"blue", 0x0000FF},   {"navy", 0x000080},    {"maroon", 0x800000}, {"gray", 0x808080},
      {"grey", 0x808080},   {"silver", 0xC0C0C0},  {"yellow", 0xFFFF00}, {"purple", 0x800080},
      {"teal", 0x008080},   {"olive", 0x808000},   {"lime", 0x00FF00},   {"aqua", 0x00FFFF},
      {"fuchsia", 0xFF00FF}, {"orange", 0xFFA500}, {"brown", 0xA52A2A},  {"darkblue", 0x00008B},
      {"darkgreen", 0x006400}, {"darkred", 0x8B0000}, {"lightgrey", 0xD3D3D3},
      {"lightgray", 0xD3D3D3}, {"lightyellow", 0xFFFFE0}, {"lightblue", 0xADD8E6},
  };
  std::string v;
  for (char c : value)
    if (c != ' ' && c != '\t') v += char(std::tolower(uint8_t(c)));
  auto it = names.find(v);
  if (it != names.end()) {
    rgb = it->second;
    return true;
  }
  if (!v.empty() && v[0] == '#') v.erase(0, 1);
  if (v.size() == 3) v = {v[0], v[0], v[1], v[1], v[2], v[2]};
  if (v.size() != 6 || !std::all_of(v.begin(), v.end(), [](char c) { return std::isxdigit(uint8_t(c)); }))
    return false;
  rgb = uint32_t(std::strtoul(v.c_str(), nullptr, 16));
  return true;
}

// Orders descriptions field by field, so they can key the layout's font set and the GdiFonts
// cache. Both operators list the same fields, so two descriptions equal under == are also
// equivalent under <; intern() relies on this when it reuses the last font it found.
bool FontDesc::operator<(const FontDesc& o) const {
  return std::tie(face, alternates, px, bold, italic, underline, strike, fixed) <
         std::tie(o.face, o.alternates, o.px, o.bold, o.italic, o.underline, o.strike, o.fixed);
}
bool FontDesc::operator==(const FontDesc& o) const {
  return std::tie(face, alternates, px, bold, italic, underline, strike, fixed) ==
         std::tie(o.face, o.alternates, o.px, o.bold, o.italic, o.underline, o.strike, o.fixed);
}

// Linear search in the order the areas were added; the first area holding the point wins, and -1
// means none does. Each area covers x up to but not including x + w, and likewise for y.
int Layout::link_at(int x, int y) const {
  for (const LinkArea& a : link_areas)
    if (x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h) return a.link;
  return -1;
}

// ------------------------------------------------------------------ layout
namespace {

// The inherited style, passed down by value through node(). Each element changes only its own
// copy, so its changes end with the element.
struct Style {
  FontDesc font;
  uint32_t color = 0;
  // Index into the layout's links for text inside <a href>; -1 outside links.
  int link = -1;
  bool pre = false;    // keep spaces and line ends
  int align = 0;       // 0 left, 1 centre, 2 right
  int shift = 0;       // baseline offset in pixels: negative raised (<sup>), positive lowered (<sub>)
  bool has_bg = false;  // a background behind the text (CSS on an inline element)
  uint32_t bg = 0;
};

// A piece of a line: a view of the document's text while its characters
// stand together there, else its own copy.
struct Frag {
  // x is measured from the line's left edge (left_), before any alignment shift; w is the measured
  // width.
  int x, w;
  const FontDesc* font;
  std::u16string_view str;
  std::u16string own;
  uint32_t color;
  int link;
  int image = -1;  // an inline picture of height h standing on the baseline
  uint8_t before = Item::kNone;  // a space before it on its line, or nothing
  int h = 0;
  int border = 0;
  int shift = 0;  // baseline offset
  std::shared_ptr<forms::Control> control{};  // a form control of width w
  bool has_bg = false;
  uint32_t bg = 0;
  std::u16string_view text() const { return own.empty() ? str : std::u16string_view(own); }
  // Appends t; `stable` text lives as long as the document.
  void append(std::u16string_view t, bool stable) {
    // Three cases. The first stable text of a piece becomes a view. Stable text that starts
    // exactly where the view ends extends the view, as with words the Builder left side by side.
    // Anything else switches the piece to an owned copy, which then takes all later text.
    if (own.empty() && stable && str.empty()) {
      str = t;
      return;
    }
    if (own.empty() && stable && str.data() + str.size() == t.data()) {
      str = std::u16string_view(str.data(), str.size() + t.size());
      return;
    }
    if (own.empty()) own.assign(str);
    own += t;
  }
  // Appends the space before `next`: the document's own when it stands there.
  void append_space(std::u16string_view next, bool stable) {
    // Extends the view over the document's own space when the next word follows it after exactly
    // one ' ', as in "a b" within one text node; otherwise a space is copied, and the piece then
    // owns its text.
    if (own.empty() && stable && !str.empty() && str.data() + str.size() + 1 == next.data() &&
        str.data()[str.size()] == u' ') {
      str = std::u16string_view(str.data(), str.size() + 1);
      return;
    }
    append(u" ", false);
  }
};

// Reads the leading decimal integer of an attribute: "20px" gives 20 and "+2" gives 2, while empty
// or non-numeric text gives `fallback`. The result is clamped to ±100000 so later sums cannot
// overflow.
int to_int(const std::string* v, int fallback) {
  if (!v || v->empty()) return fallback;
  char* end = nullptr;
  long x = std::strtol(v->c_str(), &end, 10);
  if (end == v->c_str()) return fallback;
  return int(std::clamp(x, -100000L, 100000L));
}

// A length attribute: pixels, or a percentage of `of`.
int length(const std::string* v, int of, int fallback) {
  if (!v || v->empty()) return fallback;
  const int n = to_int(v, -1);
  if (n < 0) return fallback;
  // Percentages are capped at 100: width="50%" of 600 gives 300, and "150%" gives 600. A negative
  // value gives the fallback.
  return v->find('%') != std::string::npos ? of * std::min(n, 100) / 100 : n;
}

// Returns 0 for left, 1 for centre and 2 for right, as in Style::align. "justify" is laid out as
// left, and an unknown value keeps the fallback.
int align_of(const std::string* v, int fallback) {
  if (!v) return fallback;
  std::string a;
  for (char c : *v) a += char(std::tolower(uint8_t(c)));
  if (a == "center" || a == "middle") return 1;
  if (a == "right") return 2;
  if (a == "left" || a == "justify") return 0;
  return fallback;
}

struct Resume;
struct Pause {};  // a run of blocks ended before its container did

// Lays out a subtree into a Layout. Words gather in line_ until the line fills or a block ends;
// flush_line then turns them into Items at absolute positions. left_ and right_ bound the current
// lines and y_ is the top of the line being built. Nested Flows for table cells and for measuring
// share out_ (or a scratch layout) and the measure cache.
class Flow {
 public:
  Flow(Layout& out, Measurer& m, const Settings& s, int left, int right, int y)
      : out_(out), m_(m), s_(s), left_(left), right_(right), y_(y) {}

  int y() const { return y_; }
  int max_x() const { return max_x_; }

  // With a Resume set, only the block container's children are laid out in runs; every other
  // element is walked as usual.
  void children(const Node& n, Style st, size_t depth) {
    if (resume_ && resumes_at(n)) return resumable_children(n, st, depth);
    for (const auto& c : n.children) node(*c, st, depth + 1);
  }

  // A layout made a few blocks at a time: the runs all start here; each lays
  // out its blocks of the container and pauses.
  void resume(Resume* r) { resume_ = r; }

  // Emits a half-built last line. Callers call it once after children(), or the last words would
  // be lost.
  void finish() { flush_line(false); }

  // Dispatches on the element's TagId. Each branch restores what it changes, such as left_, right_
  // and align_, before it returns. An id is recorded as an anchor before the head and display
  // checks, so even a hidden element's id gets a position.
  void node(const Node& n, Style st, size_t depth) {
    // Elements deeper than kMaxDepth are dropped with their content, which bounds recursion in
    // nested Flows too.
    if (depth > kMaxDepth) return;
    if (n.tag.empty()) {
      add_text(n.text, st);
      return;
    }
    const std::string& t = n.tag;
    const int id = n.id;
    if (const std::string* id = n.attr("id")) anchor(*id);
    if (id == kTag_head || id == kTag_script || id == kTag_style || id == kTag_title || id == kTag_meta ||
        id == kTag_link || id == kTag_base)
      return;
    const css::Box box = css_box(n, st);
    if (box.display == css::Box::none) return;
    if (id == kTag_body) {
      uint32_t c;
      // body's HTML attributes are applied before its CSS (restyle), so a style sheet overrides
      // bgcolor, text and link colours.
      if (const std::string* bg = n.attr("bgcolor"); bg && parse_color(*bg, c)) out_.background = c;
      if (const std::string* tc = n.attr("text"); tc && parse_color(*tc, c)) st.color = c;
      if (const std::string* lc = n.attr("link"); lc && parse_color(*lc, c)) link_color_ = c;
      restyle(st, box);
      if (box.has_background) out_.background = box.background;
      // The body's own margins stand for the viewer's.
      const int saved_l = left_, saved_r = right_;
      // The Flow's edges already include s_.margin. Taking it away and adding the body's own
      // margin, or s_.margin again as the default, leaves the edges unchanged when there is no
      // CSS. With margin 8 and a body margin of 0, left_ goes from 8 to 0. The clamps keep at
      // least one pixel between the edges.
      left_ = std::min(right_ - 1, std::max(0, left_ - s_.margin + box.margin_or(3, s_.margin)));
      right_ = std::max(left_ + 1, right_ + s_.margin - box.margin_or(1, s_.margin));
      // The body's top margin replaces the default only while nothing has been placed and y_ still
      // equals s_.margin; a margin_height setting starts y_ elsewhere and so wins.
      if (out_.items.empty() && line_.empty() && y_ == s_.margin) y_ = box.margin_or(0, s_.margin);
      children(n, st, depth);
      // A line begun inside the body must be emitted with the body's edges before they are
      // restored.
      if (left_ != saved_l || right_ != saved_r) flush_line(false);
      left_ = saved_l;
      right_ = saved_r;
      return;
    }
    if (id == kTag_br) {
      line_break(st);
      return;
    }
    if (id == kTag_hr) {
      // A rule gets half a font size of collapsible space above and below. Its width defaults to
      // the whole line and its height to 2 pixels, clamped to 1..100, and it is centred unless
      // align says otherwise.
      block_break(st.font.px / 2);
      const int avail = right_ - left_;
      const int w = std::max(1, length(n.attr("width"), avail, avail));
      const int h = std::clamp(to_int(n.attr("size"), 2), 1, 100);
      int x = left_;
      const int a = align_of(n.attr("align"), 1);
      if (a == 1) x += (avail - w) / 2;
      if (a == 2) x += avail - w;
      Item it;
      it.kind = Item::rule;
      it.x = x;
      it.y = y_;
      it.w = w;
      it.h = h;
      it.color = 0x808080;
      out_.items.push_back(it);
      y_ += h;
      max_x_ = std::max(max_x_, x + w);
      last_margin_ = 0;
      block_break(st.font.px / 2);
      return;
    }
    if (id == kTag_p || id == kTag_div || id == kTag_center || id == kTag_address || id == kTag_blockquote ||
        id == kTag_dl || id == kTag_dd || id == kTag_dt || (id >= kTag_h1 && id <= kTag_h6)) {
      // Paragraphs, quotes, addresses and lists of definitions get one font size of space around
      // them, while divs, centre, dd and dt get none; headings replace this below.
      int margin = (id == kTag_div || id == kTag_center || id == kTag_dd || id == kTag_dt) ? 0 : st.font.px;
      Style inner = st;
      inner.align = align_of(n.attr("align"), id == kTag_center ? 1 : st.align);
      if (t[0] == 'h' && t.size() == 2) {
        // Heading sizes are percentages of the default: with 16 px, h1 is 32 px and h6 is 10 px,
        // and an h1 gets 32 * 2 / 3 = 21 px of space around it.
        static const int scale[6] = {200, 150, 117, 100, 83, 67};
        inner.font.px = std::max(6, s_.default_px * scale[t[1] - '1'] / 100);
        inner.font.bold = true;
        margin = inner.font.px * 2 / 3;
      }
      if (id == kTag_address) inner.font.italic = true;
      restyle(inner, box);
      // display:inline on a block element: its children join the surrounding line, with no break
      // and no box.
      if (box.display == css::Box::inline_) {
        children(n, inner, depth);
        return;
      }
      // CSS margins, where given, replace the default space above and below. Sides are indexed 0
      // top, 1 right, 2 bottom, 3 left throughout, and margin_or returns the default for a side
      // with no value.
      block_break(box.margin_or(0, margin));
      const int saved_l = left_, saved_r = right_;
      // A quote narrows both sides by 40 px; dd indents on the left only.
      if (id == kTag_blockquote) {
        left_ += 40;
        right_ = std::max(left_ + 1, right_ - 40);
      }
      if (id == kTag_dd) left_ += 40;
      const Opened opened = open_box(box);
      const int saved_align = align_;
      align_ = inner.align;
      children(n, inner, depth);
      close_box(box, opened);
      block_break(box.margin_or(2, margin));
      align_ = saved_align;
      left_ = saved_l;
      right_ = saved_r;
      return;
    }
    if (id == kTag_ul || id == kTag_ol || id == kTag_menu || id == kTag_dir) {
      // Lists: the first level gets a font size of space around it and nested levels none. Items
      // are indented by the CSS left margin plus padding, with a 40 px default padding. Only <li>
      // children get markers; other children are laid out as ordinary nodes.
      restyle(st, box);
      block_break(box.margin_or(0, list_depth_ == 0 ? st.font.px : 0));
      const int saved_l = left_;
      left_ = std::min(right_ - 1, left_ + box.margin_or(3, 0) + box.padding_or(3, 40));
      ++list_depth_;
      // Numbering starts at the start attribute (default 1) and counts only items that are shown,
      // so a hidden item takes no number.
      int counter = to_int(n.attr("start"), 1);
      for (const auto& c : n.children) {
        if (c->tag == "li") {
          const css::Box item = css_box(*c, st);
          if (item.display == css::Box::none) continue;
          Style li = st;
          restyle(li, item);
          block_break(0);  // text before the item ends its line without the item's marker
          // The marker waits in pending_marker_ until the item's first line is emitted. flush_line
          // puts it 6 px left of the text edge and then clears it, so it appears once.
          pending_marker_ = box.no_marker || item.no_marker ? std::u16string()
                            : id == kTag_ol ? std::u16string(u"") + to_u16(std::to_string(counter++) + ".")
                                            : std::u16string(u"\u2022");
          marker_font_ = li.font;
          marker_color_ = li.color;
          if (const std::string* id = c->attr("id")) anchor(*id);
          children(*c, li, depth + 1);
          block_break(0);
          if (!pending_marker_.empty()) {  // empty item: the marker gets its own line
            line_break(st);
          }
        } else {
          node(*c, st, depth + 1);
        }
      }
      --list_depth_;
      left_ = saved_l;
      block_break(box.margin_or(2, list_depth_ == 0 ? st.font.px : 0));
      return;
    }
    if (id == kTag_li) {  // outside a list
      restyle(st, box);
      block_break(0);
      children(n, st, depth);
      block_break(0);
      return;
    }
    // Preformatted blocks use the pre face at 13/16 of the default size (13 px for 16) and keep
    // spaces and line ends; their lines are never wrapped.
    if (id == kTag_pre || id == kTag_listing || id == kTag_xmp || id == kTag_plaintext) {
      block_break(st.font.px);
      Style inner = st;
      inner.pre = true;
      inner.font.face = s_.pre_face;
      inner.font.alternates.clear();
      inner.font.fixed = true;
      inner.font.px = std::max(6, s_.default_px * 13 / 16);
      restyle(inner, box);
      children(n, inner, depth);
      flush_line(false);
      block_break(st.font.px);
      return;
    }
    if (id == kTag_table) {
      // Tables nested beyond any real page's depth flow as plain blocks.
      if (table_depth_ >= kMaxTableDepth) {
        block_break(0);
        children(n, st, depth);
        block_break(0);
        return;
      }
      restyle(st, box);
      ++table_depth_;
      table(n, st, depth, box);
      --table_depth_;
      return;
    }
    if (id == kTag_img) {
      image(n, st, box);
      return;
    }
    // Form controls, image inputs and fieldsets have no TagId; the forms module or the tag name
    // picks them out.
    if (id == kTag_other && forms::is_control(n)) {
      control(n, st);
      return;
    }
    if (id == kTag_other && forms::is_image_input(n)) {
      image(n, st, box);
      return;
    }
    if (id == kTag_other && n.tag == "fieldset") {
      fieldset(n, st, depth);
      return;
    }
    // Inline elements change only the copied style, so their effect ends with the element; text
    // and nested elements continue the surrounding line.
    Style inner = st;
    if (id == kTag_b || id == kTag_strong) inner.font.bold = true;
    if (id == kTag_i || id == kTag_em || id == kTag_cite || id == kTag_var || id == kTag_dfn) inner.font.italic = true;
    if (id == kTag_u || id == kTag_ins) inner.font.underline = true;
    if (id == kTag_tt || id == kTag_code || id == kTag_kbd || id == kTag_samp) {
      inner.font.face = s_.pre_face;
      inner.font.alternates.clear();
      inner.font.fixed = true;
      inner.font.px = std::max(6, st.font.px * 13 / 16);
    }
    if (id == kTag_big) inner.font.px = st.font.px * 6 / 5;
    if (id == kTag_s || id == kTag_strike || id == kTag_del) inner.font.strike = true;
    // Superscripts rise by a third of the surrounding text's size, subscripts sink by a fifth.
    if (id == kTag_sup) inner.shift = st.shift - std::max(1, st.font.px / 3);
    if (id == kTag_sub) inner.shift = st.shift + std::max(1, st.font.px / 5);
    // Small, sub and sup text is 5/6 of the surrounding size, but at least 6 px.
    if (id == kTag_small || id == kTag_sub || id == kTag_sup) inner.font.px = std::max(6, st.font.px * 5 / 6);
    if (id == kTag_font) {
      if (const std::string* face = n.attr("face"); face && !face->empty()) {
        // The first name, and the others to try after it.
        auto trim = [](std::string v) {
          const char* ws = " \t\r\n\"'";
          v.erase(0, v.find_first_not_of(ws));
          v.erase(v.find_last_not_of(ws) + 1);
          return v;
        };
        const size_t comma = face->find(',');
        inner.font.face = trim(face->substr(0, comma));
        inner.font.alternates = comma == std::string::npos ? std::string() : trim(face->substr(comma + 1));
        inner.font.fixed = false;
      }
      if (const std::string* size = n.attr("size"); size && !size->empty()) {
        // A size of 1..7 picks an entry from a scale built for a 16 px default and scales it to
        // the actual default. A leading '+' or '-' counts from 3, so "+1" gives 18 px and "-2"
        // gives 10 px at the 16 px default; out-of-range sizes are clamped.
        static const int px[7] = {10, 13, 16, 18, 24, 32, 48};
        int k = to_int(size, 3);
        if ((*size)[0] == '+' || (*size)[0] == '-') k = 3 + k;
        inner.font.px = px[std::clamp(k, 1, 7) - 1] * s_.default_px / 16;
      }
      uint32_t c;
      if (const std::string* col = n.attr("color"); col && parse_color(*col, c)) inner.color = c;
    }
    if (id == kTag_a) {
      // A link is an index into out_.links, and its target, when given, is kept apart in
      // link_targets. The colour and underline are set before restyle, so CSS can override them.
      if (const std::string* name = n.attr("name")) anchor(*name);
      if (const std::string* href = n.attr("href")) {
        inner.link = int(out_.links.size());
        out_.links.push_back(*href);
        if (const std::string* t = n.attr("target"); t && !t->empty()) out_.link_targets[inner.link] = *t;
        inner.color = link_color_;
        inner.font.underline = true;
      }
    }
    restyle(inner, box);
    if (box.has_background) {
      // A CSS background on <html> paints the whole page; on other inline elements, flush_line
      // draws it behind each piece of their text.
      if (t == "html") {
        out_.background = box.background;
      } else {
        inner.has_bg = true;
        inner.bg = box.background;
      }
    }
    if (box.display == css::Box::block) {
      // An inline element shown as a block.
      block_break(box.margin_or(0, 0));
      const int saved_l = left_, saved_r = right_, saved_align = align_;
      // A block draws its background once, as a single rectangle through open_box and close_box,
      // so the per-piece background is turned off.
      inner.has_bg = false;
      const Opened opened = open_box(box);
      align_ = inner.align;
      children(n, inner, depth);
      close_box(box, opened);
      block_break(box.margin_or(2, 0));
      align_ = saved_align;
      left_ = saved_l;
      right_ = saved_r;
      return;
    }
    children(n, inner, depth);
  }

  void set_link_color(uint32_t c) { link_color_ = c; }
  void set_styles(const css::Cascade* styles) { styles_ = styles; }

 private:
  // Converts attribute text, which the parser stored as UTF-8, back to UTF-16 through decode_text;
  // non-ASCII text then decodes as strict UTF-8.
  static std::u16string to_u16(const std::string& s) {
    std::u16string out = decode_text(s);
    return out;
  }

  // A text of the layout's own, kept as long as the layout.
  std::u16string_view keep(std::u16string&& t) {
    // The view returned points into out_.texts, the layout's own store, not into the document.
    out_.texts.push_back(std::move(t));
    return out_.texts.back();
  }

  // What the element's style sheet rules and style attribute set, read in its context.
  css::Box css_box(const Node& n, const Style& st) const {
    // With no style sheet, or no valid style index for this element, the result is a default Box,
    // whose margin_or and padding_or return the given defaults. Percentages are resolved against
    // the current line width.
    if (!styles_ || n.style < 0 || size_t(n.style) >= styles_->size()) return {};
    return css::compute(styles_->at(n.style), {st.font.px, s_.default_px, right_ - left_, st.color});
  }
  // Copies the box's text properties (font, colour and alignment) into the style.
  static void restyle(Style& st, const css::Box& b) { b.apply_text(st.font, st.color, st.align); }

  // A block's CSS box around its content: margins, border and padding narrow
  // its lines, its background goes under them and its border around them.
  struct Opened {
    // What open_box saved: the box's outer edges, its top, and the item index where its background
    // must be inserted.
    int left, right, top;
    size_t at;
  };
  // Narrows the edges by margin, border and padding, and moves y_ down by the top border and
  // padding. With left_ 8, margin-left 10, border 1 and padding 4, the box edge is at 18 and text
  // starts at 23. A box without such properties changes nothing.
  Opened open_box(const css::Box& b) {
    Opened o{left_, right_, y_, out_.items.size()};
    if (!b.boxed()) return o;
    const int bw = std::max(0, b.border);
    o.left = std::min(right_ - 1, left_ + b.margin_or(3, 0));
    o.right = std::max(o.left + 1, right_ - b.margin_or(1, 0));
    left_ = std::min(o.right - 1, o.left + bw + b.padding_or(3, 0));
    right_ = std::max(left_ + 1, o.right - bw - b.padding_or(1, 0));
    if (bw + b.padding_or(0, 0) > 0) {
      y_ += bw + b.padding_or(0, 0);
      last_margin_ = 0;  // margins inside do not collapse through a border or padding
    }
    return o;
  }
  void close_box(const css::Box& b, const Opened& o) {
    // The background is inserted at the index saved when the box opened, so it paints before, and
    // so under, everything the box holds; the frame is appended last and paints over it.
    if (b.boxed()) {
      flush_line(false);
      const int bw = std::max(0, b.border);
      if (bw + b.padding_or(2, 0) > 0) {
        y_ += bw + b.padding_or(2, 0);
        last_margin_ = 0;
      }
      if (b.has_background) {
        Item it;
        it.kind = Item::rect;
        it.x = o.left;
        it.y = o.top;
        it.w = o.right - o.left;
        it.h = y_ - o.top;
        it.color = b.background;
        out_.items.insert(out_.items.begin() + long(o.at), it);
      }
      if (bw > 0) {
        Item it;
        it.kind = Item::frame;
        it.border = uint8_t(bw);
        it.x = o.left;
        it.y = o.top;
        it.w = o.right - o.left;
        it.h = y_ - o.top;
        it.color = b.border_color;
        out_.items.push_back(it);
      }
      max_x_ = std::max(max_x_, o.right);
    }
  }

  void anchor(const std::string& name) {
    // The first position recorded for a name wins. y_ is the top of the line being built when the
    // element starts.
    if (!name.empty() && !out_.anchors.count(name)) out_.anchors[name] = y_;
  }

  // Places text; `stable` text (the document's own) lives as long as the layout.
  void add_text(std::u16string_view text, const Style& st, bool stable = true) {
    // Preformatted text: each '\n' ends a line, and tabs expand to the next multiple of 8 columns
    // counted in column_, so a tab at column 3 adds 5 spaces. Lines holding tabs or '\r' are
    // copied; the others stay views of the document.
    if (st.pre) {
      size_t from = 0;
      for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
          const std::u16string_view line = text.substr(from, i - from);
          if (line.find_first_of(u"\r\t") == std::u16string_view::npos) {
            if (!line.empty()) place(line, st, false, stable);
            column_ += line.size();
          } else {
            std::u16string piece;
            for (char16_t c : line) {
              if (c == '\r') continue;
              if (c == '\t') {
                const size_t col = column_ + piece.size();
                piece.append(8 - col % 8, u' ');
              } else {
                piece += c;
              }
            }
            if (!piece.empty()) place(piece, st, false, false);
            column_ += piece.size();
          }
          if (i < text.size()) {
            line_break(st);
            column_ = 0;
          }
          from = i + 1;
        }
      }
      return;
    }
    // Normal text: each run of non-space characters is a word. Spaces only set space_, which
    // place() turns into one gap, so repeated spaces never widen the line.
    size_t i = 0;
    while (i < text.size()) {
      if (is_space(text[i])) {
        space_ = true;
        ++i;
        continue;
      }
      size_t j = i;
      while (j < text.size() && !is_space(text[j])) ++j;
      place(text.substr(i, j - i), st, true, stable);
      i = j;
    }
  }

  // Places one word (or a piece of preformatted line) on the current line.
  // A measured width may include room left after slanted text; a space's own
  // advance and that room follow from the widths of one and of two spaces.
  int space_advance(const FontDesc& f) { return m_.width(f, u"  ") - m_.width(f, u" "); }
  // E.g. width(" ") = 5 and width("  ") = 9 give a space advance of 4 and a lean of 1 px.
  int lean(const FontDesc& f) { return 2 * m_.width(f, u" ") - m_.width(f, u"  "); }

  // A word that would pass right_ wraps to a new line, unless the line is empty: a word wider than
  // the line stays on a line of its own and reaches past right_.
  void place(std::u16string_view word, const Style& st, bool wrap, bool stable) {
    const bool gap = space_ && !line_.empty();
    space_ = false;
    const int spw = gap ? space_advance(st.font) : 0;
    const int w = m_.width(st.font, word);
    join_ = gap ? Item::kSpace : Item::kNone;
    if (wrap && !line_.empty() && line_x_ + spw + w > right_ - left_) {
      flush_line(false);
      line_soft_ = true;
      place_at(word, w, st, stable);
      return;
    }
    if (gap && same_style(st)) {
      // Words of one style share a piece with the space between them: the
      // font spaces them as it draws, and an underline runs across the gap.
      // Only the piece's end keeps room for slanted text.
      line_.back().append_space(word, stable);
      // The previous piece's width ended with its lean; that room now lies inside the merged
      // piece, so it is taken back. A piece 40 wide including a 1 px lean, with a 4 px space,
      // becomes 43 before the word's width is added.
      line_.back().w += spw - lean(st.font);
      line_x_ = line_.back().x + line_.back().w;
    } else {
      line_x_ += spw;
    }
    place_at(word, w, st, stable);
  }

  // The layout's one copy of a font.
  const FontDesc* intern(const FontDesc& f) {
    // Consecutive words mostly share a font, so the last interned pointer is compared first.
    // Pointers to elements of the layout's font set stay valid as the set grows.
    if (last_font_ && *last_font_ == f) return last_font_;
    last_font_ = &*out_.fonts.insert(f).first;
    return last_font_;
  }

  // Pieces merge only when every property drawn with the text matches and the last piece is text
  // rather than a picture or a control.
  bool same_style(const Style& st) {
    if (line_.empty()) return false;
    const Frag& b = line_.back();
    return b.image < 0 && !b.control && *b.font == st.font && b.color == st.color && b.link == st.link &&
           b.shift == st.shift && b.has_bg == st.has_bg && (!b.has_bg || b.bg == st.bg);
  }

  // An <img>: a box of the given or natural size in the line, or, when neither
  // is known, its alternative text.
  void image(const Node& n, const Style& st, const css::Box& box) {
    const std::string* src = n.attr("src");
    const std::string* alt = n.attr("alt");
    const std::u16string alt16 = alt ? to_u16(*alt) : std::u16string();
    const int avail = right_ - left_;
    // The size comes from the attributes (percentages are of the line width), then CSS, then the
    // picture itself. A missing side keeps the aspect ratio: a 200x100 picture with width=50 gets
    // height 25.
    int w = length(n.attr("width"), avail, -1), h = length(n.attr("height"), avail, -1);
    if (box.width >= 0) w = box.width;
    if (box.height >= 0) h = box.height;
    int iw = 0, ih = 0;
    const bool natural = src && !src->empty() && m_.image_size(*src, iw, ih) && iw > 0 && ih > 0;
    if (natural) {
      if (w < 0 && h < 0) {
        w = iw;
        h = ih;
      } else if (w < 0) {
        w = int(int64_t(iw) * h / ih);
      } else if (h < 0) {
        h = int(int64_t(ih) * w / iw);
      }
    }
    // Without a size, the alternative text is shown in brackets as ordinary text, so alt="Logo"
    // gives "[Logo]"; with neither a size nor alt text, nothing is placed.
    if (w <= 0 || h <= 0) {
      if (!alt16.empty()) add_text(u"[" + alt16 + u"]", st, false);
      return;
    }
    w = std::min(w, 10000);
    h = std::min(h, 10000);
    const bool gap = space_ && !line_.empty();
    space_ = false;
    const int spw = gap ? space_advance(st.font) : 0;
    if (!line_.empty() && line_x_ + spw + w > avail) {
      flush_line(false);
      line_soft_ = true;
    } else {
      line_x_ += spw;
    }
    Frag f{line_x_, w, intern(st.font), {}, alt16, st.color, st.link};
    f.before = gap ? Item::kSpace : Item::kNone;
    f.image = int(out_.images.size());
    f.h = h;
    // A picture inside a link gets a 1 px border by default; the border attribute is clamped to
    // 0..20, and a CSS border overrides it.
    f.border = std::clamp(to_int(n.attr("border"), st.link >= 0 ? 1 : 0), 0, 20);
    if (box.border >= 0) f.border = box.border;
    out_.images.push_back(src ? *src : std::string());
    line_.push_back(std::move(f));
    line_x_ += w;
    line_font_ = st.font;
    has_font_ = true;
  }

  // A form control: an inline box on the line, its text on the line's baseline.
  void control(const Node& n, const Style& st) {
    // Controls with no size are skipped. A control wraps like a word, and flush_line lines its own
    // baseline up with the line's baseline.
    auto c = std::make_shared<forms::Control>(forms::layout_control(n, m_, s_));
    if (c->w <= 0 || c->h <= 0) return;
    const bool gap = space_ && !line_.empty();
    space_ = false;
    const int spw = gap ? space_advance(st.font) : 0;
    if (!line_.empty() && line_x_ + spw + c->w > right_ - left_) {
      flush_line(false);
      line_soft_ = true;
    } else {
      line_x_ += spw;
    }
    Frag f{line_x_, c->w, intern(st.font), {}, {}, st.color, st.link};
    f.before = gap ? Item::kSpace : Item::kNone;
    f.shift = st.shift;
    f.control = std::move(c);
    line_x_ += f.w;
    line_.push_back(std::move(f));
    line_font_ = st.font;
    has_font_ = true;
  }

  // A <fieldset>: its content in an etched frame, the first <legend> standing
  // in a gap of the frame's top side.
  void fieldset(const Node& n, const Style& st, size_t depth) {
    // A 2 px frame inset by kMargin, with the content a further kPadX inside it. The legend is
    // laid out first, at the fieldset's top. Its items' horizontal extent, widened by 2 px on each
    // side, becomes the gap in the frame's top side, and the frame's top runs through the middle
    // of the legend's line.
    constexpr int kMargin = 2, kPadX = 10, kPadTop = 4, kPadBottom = 10;
    block_break(0);
    const size_t at = out_.items.size();
    const int saved_l = left_, saved_r = right_, saved_max = max_x_, top = y_;
    const int x0 = left_ + kMargin, x1 = std::max(x0 + 2 * (2 + kPadX) + 1, right_ - kMargin);
    left_ = x0 + 2 + kPadX;
    right_ = x1 - 2 - kPadX;
    // max_x_ is reset so it measures the content's own reach; it is combined with the saved value
    // at the end.
    max_x_ = left_;
    const Node* legend = nullptr;
    for (const auto& c : n.children)
      if (c->tag == "legend") {
        legend = c.get();
        break;
      }
    int gap0 = 0, gap1 = 0, frame_top = top + kMargin;
    const size_t from = out_.items.size();
    if (legend) {
      y_ = top;
      children(*legend, st, depth + 1);
      flush_line(false);
    }
    if (out_.items.size() > from) {
      for (size_t i = from; i < out_.items.size(); ++i) {
        gap0 = i == from ? out_.items[i].x : std::min(gap0, out_.items[i].x);
        gap1 = std::max(gap1, out_.items[i].x + out_.items[i].w);
      }
      gap0 -= 2;
      gap1 += 2;
      frame_top = std::max(top, (top + y_) / 2 - 1);
    } else {
      // Without a legend, the frame starts kMargin below the top and the content starts 2 px below
      // the frame.
      y_ = frame_top + 2;
    }
    y_ += kPadTop;
    last_margin_ = kPadTop;
    for (const auto& c : n.children)
      if (c.get() != legend) node(*c, st, depth + 1);
    block_break(0);
    const int bottom = y_ + kPadBottom + 2;
    std::vector<Item> frame = forms::group_frame(x0, frame_top, x1, bottom, gap0, gap1);
    // The frame's items are inserted before the legend and the content, so they paint underneath.
    out_.items.insert(out_.items.begin() + long(at), frame.begin(), frame.end());
    max_x_ = std::max(saved_max, max_x_ + kPadX + 2 + kMargin);
    left_ = saved_l;
    right_ = saved_r;
    y_ = bottom + kMargin;
    last_margin_ = 0;
    block_break(0);
  }

  // Extends the last piece when it has the same style and ends exactly where this word starts,
  // with no gap. Otherwise it starts a new piece, which carries join_ as what copied text puts
  // before it.
  void place_at(std::u16string_view word, int w, const Style& st, bool stable) {
    if (same_style(st) && line_.back().x + line_.back().w == line_x_) {
      line_.back().append(word, stable);
      line_.back().w += w;
    } else {
      Frag f{line_x_, w, intern(st.font), {}, {}, st.color, st.link};
      f.before = join_;
      f.shift = st.shift;
      f.has_bg = st.has_bg;
      f.bg = st.bg;
      f.append(word, stable);
      line_.push_back(std::move(f));
    }
    line_x_ += w;
    line_font_ = st.font;
    has_font_ = true;
  }

  // A break on an empty line still moves down one line of the current font, so "<br><br>" leaves a
  // blank line.
  void line_break(const Style& st) {
    if (line_.empty()) {
      line_font_ = st.font;
      has_font_ = true;
      flush_line(true);
    } else {
      flush_line(false);
    }
  }

  // Emits the line. Its ascent and descent are the largest over its pieces: baseline shifts change
  // a piece's reach, pictures stand on the baseline, and controls use their own baseline. Pieces
  // become Items at left_ plus the alignment shift, link areas are recorded, and y_ moves below
  // the line. Called with nothing on the line and empty_line false, it only clears a pending
  // space.
  void flush_line(bool empty_line) {
    if (line_.empty() && !empty_line) {
      space_ = false;
      return;
    }
    int asc = 0, desc = 0;
    for (const Frag& f : line_) {
      if (f.control) {
        asc = std::max(asc, f.control->baseline - f.shift);
        desc = std::max(desc, f.control->h - f.control->baseline + f.shift);
        continue;
      }
      if (f.image >= 0) {
        asc = std::max(asc, f.h);  // pictures stand on the baseline
        continue;
      }
      asc = std::max(asc, m_.ascent(*f.font) - f.shift);
      desc = std::max(desc, m_.descent(*f.font) + f.shift);
    }
    // An empty line takes its height from the last font used, so blank lines match the text around
    // them.
    if (line_.empty() && has_font_) {
      asc = m_.ascent(line_font_);
      desc = m_.descent(line_font_);
    }
    if (!pending_marker_.empty()) {
      asc = std::max(asc, m_.ascent(marker_font_));
      desc = std::max(desc, m_.descent(marker_font_));
    }
    const int baseline = y_ + asc;
    const int used = line_x_;
    // A line that follows a line end, rather than a wrap, starts with line
    // ends in copied text: one more for each empty line before it.
    const uint8_t hard = uint8_t(Item::kLineEnd + std::min(blank_lines_, 100));
    if (line_.empty() && pending_marker_.empty()) ++blank_lines_;
    bool marked = false;
    int shift = 0;
    // Centring and right alignment move the whole line by the unused width, e.g. width 500 with
    // 300 used, centred, moves it 100 px. A line wider than the space stays at the left edge.
    if (align_ == 1) shift = std::max(0, (right_ - left_ - used) / 2);
    if (align_ == 2) shift = std::max(0, right_ - left_ - used);
    if (!pending_marker_.empty()) {
      Item it;
      const int mw = m_.width(marker_font_, pending_marker_);
      it.kind = Item::text;
      // The marker sits left of the content edge, 6 px from it, on the line's baseline.
      it.x = left_ - mw - 6;
      it.y = baseline;
      it.w = mw;
      it.h = asc + desc;
      it.font = intern(marker_font_);
      it.str = keep(std::move(pending_marker_));
      it.color = marker_color_;
      it.before = hard;
      marked = true;
      out_.items.push_back(it);
      pending_marker_.clear();
    }
    for (Frag& f : line_) {
      if (f.has_bg) {
        Item r;
        r.kind = Item::rect;
        r.x = left_ + shift + f.x;
        r.y = y_;
        r.w = f.w;
        r.h = asc + desc;
        r.color = f.bg;
        out_.items.push_back(r);
      }
      // What stands before the piece in copied text (see Item::before).
      const uint8_t before = &f != &line_.front() ? f.before : marked ? Item::kSpace : line_soft_ ? f.before : hard;
      if (f.control) {
        const int x0 = left_ + shift + f.x, y0 = baseline + f.shift - f.control->baseline;
        bool first = true;  // a control's texts copy as words after what stands before it
        for (forms::Piece& p : f.control->pieces) {
          Item it = p.item;
          it.x += x0;
          it.y += y0;
          if (it.kind == Item::text) {
            it.font = intern(p.font);
            it.str = keep(std::move(p.text));
            it.before = first ? before : Item::kSpace;
            first = false;
          }
          out_.items.push_back(it);
        }
        if (f.link >= 0) out_.link_areas.push_back({x0, y0, f.w, f.control->h, f.link});
        max_x_ = std::max(max_x_, x0 + f.w);
        continue;
      }
      Item it;
      it.kind = f.image >= 0 ? Item::picture : Item::text;
      it.x = left_ + shift + f.x;
      // Text items have y at their baseline (shifted for sub and sup) and h as the line's height;
      // pictures have y at their top.
      it.y = f.image >= 0 ? baseline - f.h : baseline + f.shift;
      it.w = f.w;
      it.h = f.image >= 0 ? f.h : asc + desc;
      it.font = f.font;
      // Owned text moves into the layout's text store; views of the document are kept as they are.
      it.str = f.own.empty() ? f.str : keep(std::move(f.own));
      it.color = f.color;
      it.link = f.link;
      it.image = f.image;
      it.border = uint8_t(f.border);
      it.before = before;
      if (f.link >= 0) out_.link_areas.push_back({it.x, y_, f.w, asc + desc, f.link});
      max_x_ = std::max(max_x_, it.x + f.w);
      out_.items.push_back(std::move(it));
    }
    // Only a line with content or a marker resets the count of blank lines before the next line of
    // copied text.
    if (!line_.empty() || marked) blank_lines_ = 0;
    y_ += asc + desc;
    line_.clear();
    line_x_ = 0;
    space_ = false;
    line_soft_ = false;
    last_margin_ = 0;
  }

  // Ends the current line and leaves `margin` pixels above what follows, sharing
  // the space with the margin already left (margins collapse).
  void block_break(int margin) {
    // A paragraph's 16 px bottom space followed by a heading's 21 px top space adds only 5 more
    // pixels. Every emitted line resets last_margin_, so margins never collapse across text.
    flush_line(false);
    if (margin > last_margin_) {
      y_ += margin - last_margin_;
      last_margin_ = margin;
    }
    column_ = 0;
  }

  // A table cell as it is measured and placed. It holds its row and starting column in the grid,
  // the columns it spans, and its style after the th defaults, alignment and CSS. min_w and max_w
  // include its padding.
  struct Cell {
    const Node* node;
    int row, col, span;
    Style style;
    int min_w = 0, max_w = 0;
    css::Box box = {};
    int pad[4] = {0, 0, 0, 0};  // top, right, bottom, left
  };

  // Lays out a table in three passes. The first collects rows and cells; captions are placed as
  // they are found, above the grid. The second measures each cell's narrowest and widest content
  // to size the columns. The third lays out each row's cells in nested Flows at the column
  // positions and makes the row as tall as its tallest cell; backgrounds and frames are then
  // inserted under the content.
  void table(const Node& n, const Style& st, size_t depth, const css::Box& box) {
    block_break(0);
    std::vector<std::vector<const Node*>> rows;
    std::vector<const Node*> row_nodes;
    // Rows are <tr> children of the table or of its sections, through any depth of sections; cells
    // are only the direct td/th children of a row.
    std::function<void(const Node&, size_t)> collect = [&](const Node& p, size_t d) {
      if (d > kMaxDepth) return;
      for (const auto& c : p.children) {
        if (c->tag == "tr") {
          rows.emplace_back();
          row_nodes.push_back(c.get());
          for (const auto& cell : c->children)
            if (cell->tag == "td" || cell->tag == "th") rows.back().push_back(cell.get());
        } else if (c->tag == "tbody" || c->tag == "thead" || c->tag == "tfoot") {
          collect(*c, d + 1);
        } else if (c->tag == "caption") {
          Style cap = st;
          cap.align = 1;
          const int saved = align_;
          align_ = 1;
          children(*c, cap, d + 1);
          flush_line(false);
          align_ = saved;
        }
      }
    };
    collect(n, depth);
    // A table without rows places only its captions.
    if (rows.empty()) return;
    // The border is clamped to 0..20 and the spacing and padding to 0..50 pixels; padding defaults
    // to 1 and spacing to 2.
    int border = std::clamp(to_int(n.attr("border"), 0), 0, 20);
    const bool cell_frames = border > 0;  // CSS borders of a table frame only the table
    if (box.border >= 0) border = box.border;
    const int pad = std::clamp(to_int(n.attr("cellpadding"), 1), 0, 50);
    const int spacing = std::clamp(to_int(n.attr("cellspacing"), 2), 0, 50);
    uint32_t table_bg = 0;
    bool has_table_bg = false;
    if (const std::string* bg = n.attr("bgcolor")) has_table_bg = parse_color(*bg, table_bg);
    if (box.has_background) has_table_bg = true, table_bg = box.background;

    std::vector<Cell> cells;
    int ncols = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      int col = 0;
      for (const Node* c : rows[r]) {
        Cell cell{c, int(r), col, std::clamp(to_int(c->attr("colspan"), 1), 1, 64), st, 0, 0};
        if (c->tag == "th") {
          cell.style.font.bold = true;
          cell.style.align = 1;
        }
        // Cell alignment comes from the cell's own align, else the row's, else the th default
        // (centre) or the inherited alignment.
        cell.style.align = align_of(c->attr("align"), align_of(row_nodes[r]->attr("align"), cell.style.align));
        cell.box = css_box(*c, cell.style);
        restyle(cell.style, cell.box);
        cell.pad[0] = cell.box.padding_or(0, pad), cell.pad[1] = cell.box.padding_or(1, pad);
        cell.pad[2] = cell.box.padding_or(2, pad), cell.pad[3] = cell.box.padding_or(3, pad);
        col += cell.span;
        cells.push_back(cell);
      }
      ncols = std::max(ncols, col);
    }
    if (ncols == 0) return;
    // Content widths: the widest word, and everything on one line.
    for (Cell& c : cells) {
      if (c.box.display == css::Box::none) continue;
      // Measuring at width 1 makes every word wrap, so the widest line is the widest word; at
      // 1<<20 nothing wraps, which gives the one-line width.
      c.min_w = measure(*c.node, c.style, depth, 1) + c.pad[1] + c.pad[3];
      c.max_w = measure(*c.node, c.style, depth, 1 << 20) + c.pad[1] + c.pad[3];
      if (const std::string* w = c.node->attr("width"); w && w->find('%') == std::string::npos) {
        const int fixed = to_int(w, 0);
        // A fixed pixel width becomes the preferred width, but never below the content's minimum.
        if (fixed > 0) c.max_w = std::max(c.min_w, fixed);
      }
      if (c.box.width > 0 && !c.box.width_percent) c.max_w = std::max(c.min_w, std::min(c.box.width, 100000));
    }
    std::vector<int> minw(static_cast<size_t>(ncols), 0), maxw(static_cast<size_t>(ncols), 0);
    for (const Cell& c : cells) {
      if (c.span != 1) continue;
      minw[size_t(c.col)] = std::max(minw[size_t(c.col)], c.min_w);
      maxw[size_t(c.col)] = std::max(maxw[size_t(c.col)], c.max_w);
    }
    for (const Cell& c : cells) {  // spanning cells widen their columns evenly
      if (c.span == 1) continue;
      int have_min = 0, have_max = 0;
      for (int k = c.col; k < std::min(ncols, c.col + c.span); ++k) {
        have_min += minw[size_t(k)];
        have_max += maxw[size_t(k)];
      }
      const int span = std::min(ncols, c.col + c.span) - c.col;
      if (span <= 0) continue;
      for (int k = c.col; k < c.col + span; ++k) {
        // The shortfall is shared evenly, rounded up: a 100 px cell over two columns with 30 px
        // minimums adds 20 px to each.
        if (c.min_w > have_min) minw[size_t(k)] += (c.min_w - have_min + span - 1) / span;
        if (c.max_w > have_max) maxw[size_t(k)] += (c.max_w - have_max + span - 1) / span;
      }
    }
    const int avail = right_ - left_;
    // Chrome is all that is not content: the spacing between and around the columns, plus the
    // outer border on both sides. Three columns with spacing 2 and border 1 make 10 px.
    const int chrome = spacing * (ncols + 1) + 2 * border;
    int sum_min = 0, sum_max = 0;
    for (int k = 0; k < ncols; ++k) {
      maxw[size_t(k)] = std::max(maxw[size_t(k)], minw[size_t(k)]);
      sum_min += minw[size_t(k)];
      sum_max += maxw[size_t(k)];
    }
    int target = length(n.attr("width"), avail, -1);
    if (box.width >= 0) target = std::min(box.width, 100000);
    // Without a width, the table shrinks to fit its content, up to the width of the line.
    if (target < 0) target = std::min(avail, sum_max + chrome);
    const int content = std::max(0, target - chrome);
    std::vector<int> colw(static_cast<size_t>(ncols));
    for (int k = 0; k < ncols; ++k) {
      // When every natural width fits, the spare room is shared in proportion to the natural
      // widths. When the room lies between the minimum and natural totals, each column gets its
      // minimum plus a share in proportion to its own range: with totals 100 and 300 and content
      // 200, each column gets half its range. With less room, columns keep their minimums and the
      // table overflows.
      if (content >= sum_max) {
        // Room to spare: spread it in proportion to the natural widths.
        colw[size_t(k)] = sum_max > 0 ? maxw[size_t(k)] + (content - sum_max) * maxw[size_t(k)] / sum_max
                                      : content / ncols;
      } else if (content > sum_min && sum_max > sum_min) {
        colw[size_t(k)] = minw[size_t(k)] + int(int64_t(content - sum_min) *
                                                (maxw[size_t(k)] - minw[size_t(k)]) / (sum_max - sum_min));
      } else {
        colw[size_t(k)] = minw[size_t(k)];
      }
    }
    int table_w = chrome;
    for (int w : colw) table_w += w;
    int x0 = left_;
    const int a = align_of(n.attr("align"), align_);
    if (a == 1) x0 += std::max(0, (avail - table_w) / 2);
    if (a == 2) x0 += std::max(0, avail - table_w);
    std::vector<int> colx(static_cast<size_t>(ncols));
    int x = x0 + border + spacing;
    for (int k = 0; k < ncols; ++k) {
      colx[size_t(k)] = x;
      x += colw[size_t(k)] + spacing;
    }

    const int top = y_;
    const size_t table_bg_at = out_.items.size();
    // Rows stack down from the top border plus spacing; each cell's content starts inside the cell
    // by its padding.
    int y = top + border + spacing;
    size_t ci = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      const size_t row_start = out_.items.size();
      int row_h = 0;
      struct Placed {
        int x, w;
        size_t at;
        uint32_t bg;
        bool has_bg;
        int border;  // CSS border width, -1 none given
        uint32_t border_color;
      };
      std::vector<Placed> placed;
      for (; ci < cells.size() && cells[ci].row == int(r); ++ci) {
        const Cell& c = cells[ci];
        const int last = std::min(ncols, c.col + c.span) - 1;
        const int cx = colx[size_t(c.col)];
        const int cw = colx[size_t(last)] + colw[size_t(last)] - cx;
        const size_t at = out_.items.size();
        const int pl = c.pad[3], pr = c.pad[1], pt = c.pad[0], pb = c.pad[2];
        // A nested Flow writes the cell's items straight into out_. It shares the link colour,
        // styles, measure cache and table depth, so nested tables keep to the same limits.
        Flow sub(out_, m_, s_, cx + pl, std::max(cx + pl + 1, cx + cw - pr), y + pt);
        sub.link_color_ = link_color_;
        sub.styles_ = styles_;
        sub.measured_ = measured_;
        sub.table_depth_ = table_depth_;
        sub.align_ = c.style.align;
        if (c.box.display != css::Box::none) sub.children(*c.node, c.style, depth + 1);
        sub.finish();
        // The row is as tall as its tallest cell's content plus bottom padding, and at least the
        // padding plus one pixel.
        row_h = std::max(row_h, sub.y() - y + pb);
        row_h = std::max(row_h, pt + pb + 1);
        uint32_t bg = 0;
        bool has_bg = false;
        if (const std::string* b = c.node->attr("bgcolor")) has_bg = parse_color(*b, bg);
        if (c.box.has_background) has_bg = true, bg = c.box.background;
        if (!has_bg) {
          const css::Box row = css_box(*row_nodes[r], st);
          if (row.has_background) has_bg = true, bg = row.background;
        }
        if (!has_bg)
          if (const std::string* b = row_nodes[r]->attr("bgcolor")) has_bg = parse_color(*b, bg);
        placed.push_back({cx, cw, at, bg, has_bg, c.box.border, c.box.border_color});
      }
      row_h = std::max(row_h, 2 * pad + 1);
      // In copied text a cell follows the one before it in its row after a tab
      // (one more for each empty cell between them).
      for (size_t k = 0, tabs = 0; k < placed.size(); ++k) {
        // A cell's items start at its `at` index, so a cell that placed nothing is passed over.
        // For cells "a", empty, "b", the first text of "b" gets kTab + 1, which is two tabs in
        // copied text.
        const size_t end = k + 1 < placed.size() ? placed[k + 1].at : out_.items.size();
        bool content = false;
        for (size_t i = placed[k].at; i < end && !content; ++i) {
          Item& first = out_.items[i];
          if (first.kind != Item::text && first.kind != Item::picture) continue;
          if (tabs > 0) first.before = uint8_t(Item::kTab + std::min<size_t>(tabs - 1, 100));
          content = true;
        }
        if (content) tabs = 1;
        else if (tabs > 0) ++tabs;
      }
      // Cell backgrounds and frames go under and around the cells' text.
      std::vector<Item> under;
      for (const Placed& p : placed) {
        if (p.has_bg) {
          Item it;
          it.kind = Item::rect;
          it.x = p.x;
          it.y = y;
          it.w = p.w;
          it.h = row_h;
          it.color = p.bg;
          under.push_back(it);
        }
        if (p.border > 0 || (p.border < 0 && cell_frames)) {
          Item it;
          it.kind = Item::frame;
          it.x = p.x;
          it.y = y;
          it.w = p.w;
          it.h = row_h;
          it.color = 0x808080;
          if (p.border > 0) it.border = uint8_t(p.border), it.color = p.border_color;
          under.push_back(it);
        }
      }
      // Inserted at the row's first item, so the backgrounds and frames paint before the row's
      // text; cell heights are known only once the whole row is done.
      out_.items.insert(out_.items.begin() + long(row_start), under.begin(), under.end());
      y += row_h + spacing;
    }
    const int bottom = y + border;
    if (has_table_bg) {
      Item it;
      it.kind = Item::rect;
      it.x = x0;
      it.y = top;
      it.w = table_w;
      it.h = bottom - top;
      it.color = table_bg;
      // The table background goes before everything the table placed, row backgrounds included.
      out_.items.insert(out_.items.begin() + long(table_bg_at), it);
    }
    if (border > 0) {
      Item it;
      it.kind = Item::frame;
      it.x = x0;
      it.y = top;
      it.w = table_w;
      it.h = bottom - top;
      it.color = 0x404040;
      // Without a CSS border the frame keeps the Item's default border width and a fixed grey; the
      // border attribute only decides whether there is a frame.
      if (box.border > 0) it.border = uint8_t(border), it.color = box.border_color;
      out_.items.push_back(it);
    }
    max_x_ = std::max(max_x_, x0 + table_w);
    y_ = bottom;
    last_margin_ = 0;
    block_break(0);
  }

  // Width of a cell's content laid out at `width`: 1 gives the widest word.
  // Remembered per cell, so nested tables are measured once, not once per level.
  int measure(const Node& n, const Style& st, size_t depth, int width) {
    // Keyed by node address and width. The map is shared with every Flow made for this layout, so
    // a nested table measured once at a width is not measured again by the tables around it.
    const auto key = std::make_pair(&n, width);
    auto it = measured_->find(key);
    if (it != measured_->end()) return it->second;
    // A scratch layout: its items are thrown away, and only the widest x counts.
    Layout scratch;
    Flow f(scratch, m_, s_, 0, width, 0);
    f.link_color_ = link_color_;
    f.styles_ = styles_;
    f.measured_ = measured_;
    f.table_depth_ = table_depth_;
    f.children(n, st, depth + 1);
    f.finish();
    (*measured_)[key] = f.max_x();
    return f.max_x();
  }

  Layout& out_;
  Measurer& m_;
  const Settings& s_;
  // left_ and right_ are the absolute x bounds of the lines; y_ is the top of the line being
  // built.
  int left_, right_, y_;
  int max_x_ = 0;
  std::vector<Frag> line_;
  int line_x_ = 0;
  // A space has been seen since the last word, so the next word on the same line gets a gap.
  bool space_ = false;
  FontDesc line_font_;
  bool has_font_ = false;
  // The space already left below the last block, against which the next margin collapses; each
  // emitted line resets it.
  int last_margin_ = 0;
  int align_ = 0;
  int list_depth_ = 0;
  // The column within a preformatted line, for tab stops.
  size_t column_ = 0;
  std::u16string pending_marker_;
  FontDesc marker_font_;
  uint32_t marker_color_ = 0;
  uint32_t link_color_ = 0x0000FF;
  const css::Cascade* styles_ = nullptr;
  int table_depth_ = 0;
  uint8_t join_ = Item::kNone;  // what stands before the word being placed
  bool line_soft_ = false;      // the line being built began where the one before wrapped
  int blank_lines_ = 0;         // empty lines since the last line with text
  const FontDesc* last_font_ = nullptr;
  // Shared rather than copied by nested Flows and by the copy that a Pause keeps.
  std::shared_ptr<std::map<std::pair<const Node*, int>, int>> measured_ =
      std::make_shared<std::map<std::pair<const Node*, int>, int>>();
  // Set for a layout made a few blocks at a time. Every member above that
  // changes while laying out is also in restore().
  Resume* resume_ = nullptr;

  bool resumes_at(const Node& n) const;
  void resumable_children(const Node& n, const Style& st, size_t depth);
  // Takes over the state another run paused with.
  void restore(const Flow& f) {
    left_ = f.left_;
    right_ = f.right_;
    y_ = f.y_;
    max_x_ = f.max_x_;
    // The pending line is copied, so a run resumes in the middle of a line exactly as the paused
    // run left it.
    line_ = f.line_;
    line_x_ = f.line_x_;
    space_ = f.space_;
    line_font_ = f.line_font_;
    has_font_ = f.has_font_;
    last_margin_ = f.last_margin_;
    align_ = f.align_;
    list_depth_ = f.list_depth_;
    column_ = f.column_;
    pending_marker_ = f.pending_marker_;
    marker_font_ = f.marker_font_;
    marker_color_ = f.marker_color_;
    link_color_ = f.link_color_;
    styles_ = f.styles_;
    table_depth_ = f.table_depth_;
    join_ = f.join_;
    line_soft_ = f.line_soft_;
    blank_lines_ = f.blank_lines_;
    last_font_ = f.last_font_;
    measured_ = f.measured_;
  }
};

// Where a run of blocks stands: the container, the next block, and the state
// the last run paused with. A run lays out the elements around the container
// anew (they do the same each time) and then takes over that state.
struct Resume {
  const Node* container = nullptr;
  size_t next = 0;
  // The most blocks one run lays out; each run lays out at least one.
  size_t budget = 0;
  bool estimated = false;  // a window: the first run starts at `next`, at height `start_y`
  int start_y = 0;
  // A copy of the Flow taken when the run paused; the next run walks down to the container again
  // and then restores this state.
  std::unique_ptr<Flow> paused;
  size_t items = 0, links = 0, images = 0, areas = 0;  // the sizes it paused at
  std::vector<int> block_y;                            // from the first block on
};

bool Flow::resumes_at(const Node& n) const { return &n == resume_->container; }

// Continues the container's blocks. After a pause it restores the saved state and cuts out_ back
// to the paused sizes, dropping what the enclosing elements placed again on the way down. A
// window's first run instead drops everything placed so far and starts at start_y. It lays out up
// to budget blocks and, if any remain, saves a copy of itself and throws Pause, which unwinds
// through node() to LayoutJob::step.
void Flow::resumable_children(const Node& n, const Style& st, size_t depth) {
  Resume& r = *resume_;
  if (r.paused) {
    // What the enclosing elements placed again belongs to the first run.
    restore(*r.paused);
    out_.items.resize(r.items);
    out_.links.resize(r.links);
    out_.images.resize(r.images);
    out_.link_areas.resize(r.areas);
  } else if (r.estimated) {
    // A window starts with its first block, nothing of what comes before.
    out_.items.clear();
    out_.links.clear();
    out_.images.clear();
    out_.link_areas.clear();
    out_.anchors.clear();
    line_.clear();
    line_x_ = 0;
    space_ = false;
    column_ = 0;
    join_ = Item::kNone;
    line_soft_ = false;
    blank_lines_ = 0;
    y_ = r.start_y;
    last_margin_ = 0;
  }
  size_t i = r.next;
  // E.g. with next 10, budget 5 and 12 children, blocks 10 and 11 are laid out and the walk ends
  // normally.
  const size_t end = std::min(n.children.size(), r.next + std::max<size_t>(1, r.budget));
  for (; i < end; ++i) {
    // Each block's top is recorded before it is laid out, for block_y and block_at.
    r.block_y.push_back(y_);
    node(*n.children[i], st, depth + 1);
  }
  r.next = i;
  if (i < n.children.size()) {
    r.paused = std::make_unique<Flow>(*this);
    r.items = out_.items.size();
    r.links = out_.links.size();
    r.images = out_.images.size();
    r.areas = out_.link_areas.size();
    throw Pause{};
  }
}

// Adds the painting spans of the items from `from` on.
void add_spans(Layout& out, size_t from) {
  // Every kSpan consecutive items share one span, the vertical extent that covers them all, and
  // item i belongs to span i / kSpan. Text items reach up from their baseline y by h.
  for (size_t i = from; i < out.items.size(); ++i) {
    const Item& it = out.items[i];
    const int top = it.kind == Item::text ? it.y - it.h : it.y;
    const int bottom = top + it.h;
    if (i % Layout::kSpan == 0) {
      out.spans.push_back({top, bottom});
    } else {
      out.spans.back().top = std::min(out.spans.back().top, top);
      out.spans.back().bottom = std::max(out.spans.back().bottom, bottom);
    }
  }
}

// Elements that place nothing themselves.
bool unseen(const Node& n) {
  // A text node of white space only places nothing.
  if (n.tag.empty()) return std::all_of(n.text.begin(), n.text.end(), is_space);
  // Plain arrays: nothing of the engine's own stays in the heap between pages.
  static constexpr std::string_view tags[] = {"head", "title", "meta", "script", "style", "link", "base"};
  return std::find(std::begin(tags), std::end(tags), n.tag) != std::end(tags);
}

// The container whose children are the blocks: from the document down
// through elements that hold all of its content alone and only pass their
// style on (or only start and end a block).
const Node* block_container(const Document& doc) {
  // Descends while the current node has exactly one visible child that is a wrapper with children,
  // at most 8 levels. For html > (head, body > div > (p, p)) the head is not visible, so the
  // descent ends at the div and the paragraphs become the blocks.
  static constexpr std::string_view wrappers[] = {"html", "body", "div", "center", "blockquote", "font", "span",
                                                  "form", "b", "i", "em", "strong", "big", "small"};
  const auto wrapper = [&](const std::string& tag) {
    return std::find(std::begin(wrappers), std::end(wrappers), tag) != std::end(wrappers);
  };
  const Node* c = &doc.root;
  for (size_t depth = 0; depth < 8; ++depth) {
    const Node* only = nullptr;
    size_t seen = 0;
    for (const auto& k : c->children)
      if (!unseen(*k) && ++seen == 1) only = k.get();
    // More than one visible child, a text child, a non-wrapper or an element without children
    // stops the descent at the current node.
    if (seen != 1 || only->tag.empty() || !wrapper(only->tag) || only->children.empty()) break;
    c = only;
  }
  return c;
}

// margin_height, when not negative, is used for the top and bottom instead of the general margin.
int top_margin(const Settings& s) { return s.margin_height >= 0 ? s.margin_height : s.margin; }

// How layout() and every run of a LayoutJob begin a page: its margins, the
// document's style sheet and the style of its text.
Flow page_flow(Layout& out, Measurer& m, const Settings& s, const Document& doc) {
  // Lines run between the side margins and are at least one pixel wide.
  const int left = s.margin, right = std::max(left + 1, out.width - s.margin);
  Flow flow(out, m, s, left, right, top_margin(s));
  flow.set_link_color(s.link);
  flow.set_styles(doc.styles.get());
  return flow;
}

// Page text starts in the default face, size and colour; the link colour is set on the Flow by
// page_flow.
Style page_style(const Settings& s) {
  Style st;
  st.font.face = s.default_face;
  st.font.px = s.default_px;
  st.color = s.text;
  return st;
}

}  // namespace

// Lays out the whole document in one walk. The height includes the bottom margin, and
// content_width can exceed width when content reaches past the right edge.
Layout layout(const Document& doc, int width, Measurer& m, const Settings& s) {
  Layout out;
  out.width = std::max(1, width);
  out.background = s.background;
  Flow flow = page_flow(out, m, s, doc);
  flow.children(doc.root, page_style(s), 0);
  flow.finish();
  out.height = flow.y() + top_margin(s);
  // Preformatted lines, long words and wide tables may reach past the width.
  out.content_width = std::max(out.width, flow.max_x() + s.margin);
  // Spare capacity is released because the layout is kept; spans are built once all items are
  // final.
  out.items.shrink_to_fit();
  out.link_areas.shrink_to_fit();
  out.spans.reserve(out.items.size() / Layout::kSpan + 1);
  add_spans(out, 0);
  return out;
}

struct LayoutJob::Run {
  Resume resume;
};

// A job may start at block `first`, at an estimated height y, to lay out a window of the page;
// first 0 lays out from the top. first is clamped to the number of blocks.
LayoutJob::LayoutJob(const Document& doc, int width, Measurer& m, const Settings& s, size_t first, int y)
    : doc_(doc), m_(m), s_(s), run_(std::make_unique<Run>()), first_(first) {
  out_.width = std::max(1, width);
  out_.background = s.background;
  out_.height = first > 0 ? y : 0;
  out_.content_width = out_.width;
  Resume& r = run_->resume;
  r.container = block_container(doc);
  first_ = std::min(first, r.container->children.size());
  r.next = first_;
  // A window (first > 0) starts its first run at start_y with nothing placed before it; see
  // resumable_children.
  r.estimated = first_ > 0;
  r.start_y = y;
}

LayoutJob::~LayoutJob() = default;

size_t LayoutJob::blocks() const { return run_->resume.container->children.size(); }
size_t LayoutJob::next() const { return run_->resume.next; }

// Blocks before the first one laid out report the first one's top, and blocks not yet reached
// report the current height.
int LayoutJob::block_y(size_t i) const {
  const std::vector<int>& ys = run_->resume.block_y;
  if (i >= first_ + ys.size()) return out_.height;
  return ys[i < first_ ? 0 : i - first_];
}

// Returns the block whose recorded top is the last at or above y, and the first block for y above
// them all: with tops 0, 40 and 90, y 50 gives first_ + 1.
size_t LayoutJob::block_at(int y) const {
  const std::vector<int>& ys = run_->resume.block_y;
  const auto it = std::upper_bound(ys.begin(), ys.end(), y);
  return first_ + (it == ys.begin() ? 0 : size_t(it - ys.begin()) - 1);
}

// Each step walks from the root with page_flow's start again. Only the block container resumes, so
// the elements around it are placed again and then cut away by resumable_children. Returns true
// once the whole document is laid out, and later calls do nothing.
bool LayoutJob::step(size_t blocks) {
  if (done_) return true;
  Resume& r = run_->resume;
  const size_t from = out_.items.size();
  // The same start as layout(): the elements around the container place
  // nothing twice, its blocks continue where the last run paused.
  Flow flow = page_flow(out_, m_, s_, doc_);
  flow.resume(&r);
  r.budget = blocks;
  const size_t was = r.next;
  try {
    flow.children(doc_.root, page_style(s_), 0);
    flow.finish();
    done_ = true;
    // Finished: the final height and width replace the paused run's values, and the paused copy is
    // freed.
    out_.height = flow.y() + top_margin(s_);
    out_.content_width = std::max(out_.width, flow.max_x() + s_.margin);
    out_.items.shrink_to_fit();
    out_.link_areas.shrink_to_fit();
    r.paused.reset();
  } catch (const Pause&) {
    // Paused: the height so far is where the paused run's next line would start, and more blocks
    // follow.
    out_.height = r.paused->y();
    out_.content_width = std::max(out_.width, r.paused->max_x() + s_.margin);
  } catch (...) {
    // Out of memory in the middle of a block: nothing more can follow it.
    r.next = was;
    r.paused.reset();
    throw;
  }
  // Items kept from earlier steps already have their spans, so only this step's items are added.
  add_spans(out_, std::min(from, out_.items.size()));
  return done_;
}

}  // namespace html
