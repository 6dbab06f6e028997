// The Windows shell's thumbnail of a DXF file: the preview of velmora-tool
// preview, fitted into the size the shell asks for, as a 32-bit bitmap. It
// runs inside the file manager's process, so every failure is caught at the
// interface and each file has a budget of time and of size.
#pragma once

#include <windows.h>
#include <propsys.h>
#include <thumbcache.h>
#include <wrl/client.h>

#include <atomic>

namespace velmora::shell {

// The class the shell creates for ".dxf" files.
inline constexpr CLSID kDxfThumbnailClass = {
    0xB6A3E5C2, 0x7F41, 0x4D9A, {0x8E, 0x2B, 0x3C, 0x5D, 0x6F, 0x7A, 0x8B, 0x91}};

// Objects of this module still alive, for DllCanUnloadNow.
std::atomic<long>& liveObjects();

class DxfThumbnailProvider : public IThumbnailProvider, public IInitializeWithStream {
public:
    DxfThumbnailProvider();
    virtual ~DxfThumbnailProvider();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // The stream of the file, kept for GetThumbnail; only once.
    HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, DWORD mode) override;
    // A cx x cx top-down 32-bit bitmap of the drawing; a failure code (never a
    // picture of the failure cross) when it is no drawing that can be shown.
    HRESULT STDMETHODCALLTYPE GetThumbnail(UINT cx, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override;

private:
    std::atomic<ULONG> refs_{1};
    Microsoft::WRL::ComPtr<IStream> stream_;
};

}  // namespace velmora::shell
