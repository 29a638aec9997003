// The built control as a file: exports, resources and every entry of its type library.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "pe_reader.h"

namespace {

// These tests check the built control's binary: that it is a DLL for the right machine, exports
// the four COM server entry points, carries a toolbox bitmap, and has a type library whose
// interfaces, members, DISPIDs, enumerations and control class match fixed tables. control() loads
// the x64 file once and caches it in statics, and typelib() parses that file's TYPELIB resource
// once. Loading uses EXPECT rather than ASSERT because gtest's ASSERT only works in void
// functions. Because `loaded` is set even after a failed load, the failure is reported once and
// later tests see an empty file instead of retrying.
const pe::PeFile& control() {
  static pe::PeFile f;
  static bool loaded = false;
  if (!loaded) {
    std::string err;
    EXPECT_TRUE(f.load(std::string(WIN_DIR) + "/folioctl.ocx", err)) << err;
    loaded = true;
  }
  return f;
}

const pe::TypeLib& typelib() {
  static std::optional<pe::TypeLib> tl;
  // A missing resource or a parse error is reported once, and then an empty TypeLib is stored so
  // the function can still return a reference and later lookups fail through their own checks.
  if (!tl) {
    const pe::Resource* r = control().find("TYPELIB", "#1");
    EXPECT_NE(r, nullptr);
    std::string err;
    if (r) tl = pe::parse_typelib(r->data, err);
    EXPECT_TRUE(tl.has_value()) << err;
    if (!tl) tl = pe::TypeLib{};
  }
  return *tl;
}

TEST(FolioctlFile, IsAnX64DllExportingExactlyTheFourServerEntries) {
  const pe::PeFile& f = control();
  // 0x8664 is the PE machine value for x64, and bit 0x2000 in the characteristics marks the image
  // as a DLL.
  EXPECT_EQ(f.machine, 0x8664);
  EXPECT_TRUE(f.characteristics & 0x2000);
  std::set<std::string> got(f.exports.begin(), f.exports.end());
  EXPECT_EQ(got, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                        "DllUnregisterServer"}));
  // A set drops duplicates, so this size check also catches an export name listed twice.
  EXPECT_EQ(f.exports.size(), 4u);
}

// The x86 build of every deliverable: a 32-bit DLL whose four standard exports
// carry their plain names (no "@n" decoration), with the same resources.
TEST(FolioctlFile, X86BuildsAre32BitDllsWithThePlainServerEntries) {
  for (const char* file : {"folioctl.ocx", "glyphset.dll", "panelset.dll", "okwide.dll", "ok.dll", "clockset.dll",
                           "buttonset.dll"}) {
    // SCOPED_TRACE attaches the file name to each failure, and an ASSERT failure on a load ends
    // the whole test at that file.
    SCOPED_TRACE(file);
    pe::PeFile f;
    std::string err;
    ASSERT_TRUE(f.load(std::string(WIN32_DIR) + "/" + file, err)) << err;
    // 0x14c is the PE machine value for 32-bit x86.
    EXPECT_EQ(f.machine, 0x14c);
    EXPECT_TRUE(f.characteristics & 0x2000);
    std::set<std::string> got(f.exports.begin(), f.exports.end());
    EXPECT_EQ(got, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                          "DllUnregisterServer"}));
    EXPECT_NE(f.find("TYPELIB", "#1"), nullptr);
  }
}

TEST(FolioctlFile, CarriesToolboxBitmapOne) {
  // Resource type "#2" is the standard bitmap type. Its data starts with a 40-byte
  // BITMAPINFOHEADER, whose bit count field sits at offset 14.
  const pe::Resource* r = control().find("#2", "#1");
  ASSERT_NE(r, nullptr);
  ASSERT_GE(r->data.size(), 40u);
  EXPECT_EQ(r->data[14], 24);  // bits per pixel
}

TEST(FolioctlTypeLib, LibraryIdentity) {
  const pe::TypeLib& tl = typelib();
  EXPECT_EQ(tl.libid, "{F23C3E2B-A4D5-11D3-B505-00006E309A70}");
  EXPECT_EQ(tl.name, "folioctl");
  EXPECT_EQ(tl.help, "FO_HtmlProj1 Library");
  EXPECT_EQ(tl.major, 1);
  EXPECT_EQ(tl.minor, 0);
  EXPECT_EQ(tl.lcid, 1033u);
  EXPECT_EQ(tl.imported_files, std::vector<std::string>{"stdole2.tlb"});
}

TEST(FolioctlTypeLib, DualInterfaceHasEveryMemberWithItsDispid) {
  const pe::TypeInfo* t = typelib().find("IFO_Html");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->guid, "{F23C3E2C-A4D5-11D3-B505-00006E309A70}");
  EXPECT_EQ(t->help, "Dispatch interface for FO_Html Control");
  EXPECT_TRUE(t->flags & 0x40) << "TYPEFLAG_FDUAL";
  EXPECT_TRUE(t->flags & 0x100) << "TYPEFLAG_FOLEAUTOMATION";
  // name, DISPID, readable, writable, by reference
  struct Row {
    const char* name;
    int id;
    // The get, put and putref flags map to the COM invoke kinds 2, 4 and 8.
    bool get, put, putref;
  } rows[] = {{"Visible", 1, true, true, false},       {"AutoScroll", 2, true, true, false},
              {"AutoSize", 3, true, true, false},      {"AxBorderStyle", 4, true, true, false},
              {"Caption", -518, true, true, false},    {"Color", -501, true, true, false},
              {"Font", -512, true, true, true},        {"KeyPreview", 5, true, true, false},
              {"PixelsPerInch", 6, true, true, false}, {"PrintScale", 7, true, true, false},
              {"Scaled", 8, true, true, false},        {"Active", 9, true, false, false},
              {"DropTarget", 10, true, true, false},   {"HelpFile", 11, true, true, false},
              {"DoubleBuffered", 12, true, true, false}, {"VisibleDockClientCount", 13, true, false, false},
              {"Enabled", -514, true, true, false},    {"Cursor", 14, true, true, false}};
  // Each accessor is a separate function entry. The 15 rows with get and put give 30, Font gives
  // 3, and Active and VisibleDockClientCount give 1 each, so 1 + 35 = 36 entries.
  size_t expected_functions = 1;  // Method1
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int kinds = 0;
    for (const pe::Member& m : t->functions)
      if (m.name == r.name) {
        EXPECT_EQ(m.memid, r.id);
        // A property appears once for each accessor, so the invoke kinds of every member with the
        // row's name are ORed together. For Font this gives 2|4|8 = 14, and for Active it gives 2.
        kinds |= m.invkind;
      }
    EXPECT_EQ(kinds, (r.get ? 2 : 0) | (r.put ? 4 : 0) | (r.putref ? 8 : 0));
    expected_functions += r.get + r.put + r.putref;
  }
  auto m1 = std::find_if(t->functions.begin(), t->functions.end(),
                         [](const pe::Member& m) { return m.name == "Method1"; });
  ASSERT_NE(m1, t->functions.end());
  EXPECT_EQ(m1->memid, 17);
  // Invoke kind 1 marks a plain method rather than a property accessor.
  EXPECT_EQ(m1->invkind, 1);
  EXPECT_EQ(t->functions.size(), expected_functions);
}

TEST(FolioctlTypeLib, EventInterfaceMembers) {
  const pe::TypeInfo* t = typelib().find("IFO_HtmlEvents");
  ASSERT_NE(t, nullptr);
  // Kind 4 is a dispatch interface.
  EXPECT_EQ(t->kind, 4);
  EXPECT_EQ(t->guid, "{F23C3E2E-A4D5-11D3-B505-00006E309A70}");
  EXPECT_EQ(t->help, "Events interface for FO_Html Control");
  std::vector<std::pair<std::string, int>> got;
  // The member list keeps its order, so the comparison checks both the order and the DISPIDs.
  for (const pe::Member& m : t->functions) got.push_back({m.name, m.memid});
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"OnActivate", 1}, {"OnClick", 2}, {"OnCreate", 3},
                                                          {"OnDblClick", 5}, {"OnDestroy", 6},
                                                          {"OnDeactivate", 7}, {"OnKeyPress", 11},
                                                          {"OnPaint", 16}}));
}

TEST(FolioctlTypeLib, EnumerationsCountUpFromZero) {
  struct Row {
    const char* name;
    const char* guid;
    std::vector<std::string> values;
  } rows[] = {
      {"TxActiveFormBorderStyle", "{F23C3E32-A4D5-11D3-B505-00006E309A70}", {"afbNone", "afbSingle", "afbSunken", "afbRaised"}},
      {"TxPrintScale", "{F23C3E33-A4D5-11D3-B505-00006E309A70}", {"poNone", "poProportional", "poPrintToFit"}},
      {"TxMouseButton", "{F23C3E34-A4D5-11D3-B505-00006E309A70}", {"mbLeft", "mbRight", "mbMiddle"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const pe::TypeInfo* t = typelib().find(r.name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, 0);
    EXPECT_EQ(t->guid, r.guid);
    // The counts must match before the loop indexes both arrays. Each name in `variables` lines up
    // with its constant at the same index in `values`.
    ASSERT_EQ(t->variables.size(), r.values.size());
    for (size_t i = 0; i < r.values.size(); ++i) {
      EXPECT_EQ(t->variables[i].name, r.values[i]);
      EXPECT_EQ(t->values[i], int(i));
    }
  }
}

TEST(FolioctlTypeLib, ControlClass) {
  const pe::TypeInfo* t = typelib().find("FO_Html");
  ASSERT_NE(t, nullptr);
  // Kind 5 is a coclass.
  EXPECT_EQ(t->kind, 5);
  EXPECT_EQ(t->guid, "{F23C3E30-A4D5-11D3-B505-00006E309A70}");
  EXPECT_EQ(t->help, "FO_Html Control");
  EXPECT_TRUE(t->flags & 0x2) << "TYPEFLAG_FCANCREATE";
  EXPECT_TRUE(t->flags & 0x20) << "TYPEFLAG_FCONTROL";
  // The expected six types are the two interfaces, the three enumerations and this class, so any
  // extra type in the library fails this check.
  EXPECT_EQ(typelib().types.size(), 6u);
}

}  // namespace
