// The control as an in-process server: the class FO_Html and what the COM
// runtime registers for it, the class and its type library.
#include <olectl.h>
#include <windows.h>

#include <iterator>

#include "FO_HtmlImpl1.h"
#include "inproc.h"

namespace folio {
namespace {

// MiscStatus 0x12000 (simple frame, acts like a label); toolbox bitmap 1. The
// control registers no "safe for scripting" or "safe for initialising"
// category: a page host asks IObjectSafety, which limits what an untrusted
// caller may open.
constexpr comrt::ClassValue kControlValues[] = {
    {L"\\Control", nullptr, L"", false},
    {L"\\MiscStatus", nullptr, L"0", false},
    {L"\\MiscStatus\\1", nullptr, L"73728", false},
    {L"\\ToolboxBitmap32", nullptr, L", 1", true},
};

// The interfaces of the control's type library, both the control's own.
constexpr GUID kInterfaces[] = {IID_IFO_Html, DIID_IFO_HtmlEvents};
constexpr GUID kInterfaceClasses[] = {CLSID_FO_Html, CLSID_FO_Html};

}  // namespace
}  // namespace folio

extern const comrt::Server g_server = {
    &folio::CLSID_FO_Html,
    folio::create_control,
    &folio::g_module,
    &folio::g_objects,
    &folio::g_locks,
    L"FO_Html Control",
    L"folioctl.FO_Html",
    L"1.0",
    folio::kControlValues,
    std::size(folio::kControlValues),
    &folio::LIBID_folioctl,
    folio::kLibMajor,
    folio::kLibMinor,
    folio::kLibLcid,
    L"",
    nullptr,
    0,
    folio::kInterfaces,
    folio::kInterfaceClasses,
    std::size(folio::kInterfaces),
};
