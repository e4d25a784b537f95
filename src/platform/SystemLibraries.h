#pragma once
// The few functions of ole32 and comctl32 that the program calls, looked up at their first call
// rather than imported: the saver's way to its black window then loads neither ole32 (with rpcrt4
// and combase: only the decoding threads start COM) nor comctl32 (only the setup dialog has common
// controls), which under Wine made its start a tenth slower than a bare window's. Each DLL is
// loaded from the system folder (its side-by-side version where the manifest names one) at the
// first call of one of its functions and stays for the life of the process. A function that cannot
// be found fails as the call itself would. (The look-up is GetProcAddress at every call, which
// tests can see through the import of GetProcAddress.)

#include <windows.h>

#include <propidl.h>
#include <unknwn.h>

namespace velmorant {

// CoInitializeEx, CoUninitialize, CoCreateInstance and PropVariantClear of ole32.
HRESULT ComInitialize(DWORD model);
void ComUninitialize();
HRESULT ComCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
HRESULT ComClearPropVariant(PROPVARIANT* value);

// InitCommonControlsEx of comctl32 for these classes (ICC_...).
bool StartCommonControls(DWORD classes);

} // namespace velmorant
