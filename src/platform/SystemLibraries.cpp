#include "platform/SystemLibraries.h"

#include <commctrl.h>

namespace velmorant {

namespace {
// The function `name` of the system DLL `dll`, which is loaded for good by the first look-up.
// Looked up at every call, not kept: a look-up costs little beside what these functions do, and
// keeps nothing that two threads could race for.
template <class F> F Lookup(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    if (!module) {
        module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

using CoInitializeExFn = HRESULT(WINAPI*)(void*, DWORD);
using CoUninitializeFn = void(WINAPI*)();
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
using PropVariantClearFn = HRESULT(WINAPI*)(PROPVARIANT*);
using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
} // namespace

HRESULT ComInitialize(DWORD model) {
    const auto f = Lookup<CoInitializeExFn>(L"ole32.dll", "CoInitializeEx");
    return f ? f(nullptr, model) : E_NOTIMPL;
}

void ComUninitialize() {
    const auto f = Lookup<CoUninitializeFn>(L"ole32.dll", "CoUninitialize");
    if (f) {
        f();
    }
}

HRESULT ComCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    const auto f = Lookup<CoCreateInstanceFn>(L"ole32.dll", "CoCreateInstance");
    if (!f) {
        *object = nullptr;
        return E_NOTIMPL;
    }
    return f(clsid, outer, context, iid, object);
}

HRESULT ComClearPropVariant(PROPVARIANT* value) {
    const auto f = Lookup<PropVariantClearFn>(L"ole32.dll", "PropVariantClear");
    return f ? f(value) : E_NOTIMPL;
}

bool StartCommonControls(DWORD classes) {
    const auto f = Lookup<InitCommonControlsExFn>(L"comctl32.dll", "InitCommonControlsEx");
    const INITCOMMONCONTROLSEX icc{sizeof(icc), classes};
    return f && f(&icc) != FALSE;
}

} // namespace velmorant
