// velmora-thumbnails.dll: the in-process server of the DXF thumbnail
// provider. regsvr32 registers it for the current user (its class, and the
// thumbnail handler of ".dxf"); regsvr32 /u removes what it registered.
#include <windows.h>
#include <olectl.h>

#include <new>
#include <string>
#include <vector>

#include "shell/dxf_thumbnail_provider.h"

namespace {

using velmora::shell::DxfThumbnailProvider;
using velmora::shell::kDxfThumbnailClass;
using velmora::shell::liveObjects;

// Set from DllMain on process attach; DllRegisterServer reads it to find this DLL's own path for
// InprocServer32.
HMODULE g_module = nullptr;

// One static factory serves every request. Its reference count is fixed, so it is never deleted,
// and the module's lifetime rests on liveObjects instead.
class ClassFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = (iid == IID_IUnknown || iid == IID_IClassFactory) ? static_cast<IClassFactory*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // one static factory
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // A new provider starts with one reference. QueryInterface adds a second on success and
    // Release drops the first, so the caller ends up holding the only one; on failure the count
    // falls to zero and the provider deletes itself.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* provider = new (std::nothrow) DxfThumbnailProvider();
        if (!provider) return E_OUTOFMEMORY;
        const HRESULT result = provider->QueryInterface(iid, out);
        provider->Release();
        return result;
    }
    // Locks share the counter that providers and running preview threads raise, so DllCanUnloadNow
    // answers S_FALSE while any of them is held.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        lock ? ++liveObjects() : --liveObjects();
        return S_OK;
    }
};

ClassFactory g_factory;

std::wstring classText() {
    // StringFromGUID2 writes the braced form, 38 characters and a terminator, so 40 is enough.
    wchar_t text[40] = {};
    ::StringFromGUID2(kDxfThumbnailClass, text, 40);
    return text;
}

const std::wstring kThumbnailHandlerKey = L"Software\\Classes\\.dxf\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}";

// The size counts the terminating null, in bytes: "Apartment" is 9 characters, so 20 bytes.
bool setValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return ::RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Where the registration goes: the current user's classes, which the shell
// and COM read before the machine's. Wine's COM reads only the machine's, so
// there they are written too.
std::vector<HKEY> registrationRoots() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // An ntdll that exports wine_get_version is what marks Wine here.
    if (ntdll && ::GetProcAddress(ntdll, "wine_get_version")) return {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    return {HKEY_CURRENT_USER};
}

bool registerIn(HKEY root, const std::wstring& module) {
    const std::wstring classKey = L"Software\\Classes\\CLSID\\" + classText();
    // The writes stop at the first failure, and values already written stay in place.
    return setValue(root, classKey, nullptr, L"Velmora DXF thumbnails") &&
           setValue(root, classKey + L"\\InprocServer32", nullptr, module) &&
           setValue(root, classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
           setValue(root, kThumbnailHandlerKey, nullptr, classText());
}

bool unregisterIn(HKEY root) {
    // The ".dxf" handler only when it is still this one.
    wchar_t handler[64] = {};
    // The size is in bytes, 128 for 64 characters; a longer value fails the read, and the handler
    // key is kept.
    DWORD size = sizeof handler;
    if (::RegGetValueW(root, kThumbnailHandlerKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, handler, &size) ==
            ERROR_SUCCESS &&
        classText() == handler)
        ::RegDeleteKeyW(root, kThumbnailHandlerKey.c_str());
    // Only the class tree decides the result. A tree that is already gone counts as removed, so
    // unregistering twice succeeds.
    const LSTATUS removed = ::RegDeleteTreeW(root, (L"Software\\Classes\\CLSID\\" + classText()).c_str());
    return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != kDxfThumbnailClass) return CLASS_E_CLASSNOTAVAILABLE;
    // Only the one class is served, and the interface comes from the static factory.
    return g_factory.QueryInterface(iid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return liveObjects() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    wchar_t module[MAX_PATH] = {};
    if (!::GetModuleFileNameW(g_module, module, MAX_PATH)) return HRESULT_FROM_WIN32(::GetLastError());
    for (HKEY root : registrationRoots())
        if (!registerIn(root, module)) return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    bool ok = true;
    // unregisterIn runs before the &&, so every root is tried even after one fails.
    for (HKEY root : registrationRoots()) ok = unregisterIn(root) && ok;
    return ok ? S_OK : SELFREG_E_CLASS;
}
