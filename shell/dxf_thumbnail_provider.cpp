#include "shell/dxf_thumbnail_provider.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "dxf/dxf_preview.h"
#include "platform/files.h"

namespace velmora::shell {
namespace {

namespace fs = std::filesystem;

// The largest file read: a drawing of more is not a part of a library, and
// the preview of one takes up to 20 times its size.
constexpr ULONGLONG kMaxStreamBytes = 32ull << 20;
constexpr UINT kMaxSide = 2048;
constexpr auto kTimeBudget = std::chrono::seconds(10);

// The whole stream from its start; false when it is larger than the budget
// or cannot be read.
bool readStream(IStream* stream, std::string& bytes) {
    STATSTG status{};
    if (FAILED(stream->Stat(&status, STATFLAG_NONAME)) || status.cbSize.QuadPart > kMaxStreamBytes) return false;
    if (FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr))) return false;
    bytes.resize(static_cast<std::size_t>(status.cbSize.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ULONG n = 0;
        const HRESULT result = stream->Read(bytes.data() + done, static_cast<ULONG>(bytes.size() - done), &n);
        if (FAILED(result) || n == 0) return false;
        done += n;
    }
    return true;
}

std::string_view nextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

// True when the bytes begin as every ASCII DXF file does: comments (group
// 999) at most, then a section. Anything else (an empty file, a binary DXF,
// another kind of file named .dxf) gets no thumbnail rather than a blank one.
bool beginsAsAsciiDxf(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    for (int pair = 0; pair < 64 && !text.empty(); ++pair) {
        const std::string_view code = nextLine(text), value = nextLine(text);
        if (code == "999") continue;
        return code == "0" && value == "SECTION";
    }
    return false;
}

// A temporary DXF file of this module, removed when the object goes.
class TemporaryDrawing {
public:
    explicit TemporaryDrawing(const std::string& bytes) {
        static std::atomic<unsigned> counter{0};
        path_ = fs::temp_directory_path() / ("velmora-thumbnail-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                            std::to_string(counter++) + ".dxf");
        written_ = writeFileAtomically(path_, bytes);
    }
    ~TemporaryDrawing() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    TemporaryDrawing(const TemporaryDrawing&) = delete;
    TemporaryDrawing& operator=(const TemporaryDrawing&) = delete;
    bool written() const { return written_; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    bool written_ = false;
};

// The preview of the drawing, or nothing when only the cross could be drawn.
std::unique_ptr<Canvas> previewOf(const std::string& bytes, int side, GiveUpAt giveUp) {
    TemporaryDrawing drawing(bytes);
    if (!drawing.written()) return nullptr;
    DrawingStore store;
    auto image = std::make_unique<Canvas>(side, side);
    DxfPreviewHooks hooks;
    hooks.giveUp = giveUp;
    DxfPreviewView view;
    if (!drawDxfPreview(store, drawing.path(), *image, hooks, view)) return nullptr;
    return image;
}

// The preview on a thread of its own within the time budget; a preview that
// takes longer is given up at the budget's end and stops within a fraction of
// a second (what it holds is its own, released as it ends).
std::unique_ptr<Canvas> previewWithinBudget(std::string bytes, int side) {
    const GiveUpAt giveUp = GiveUpAt::after(kTimeBudget);
    auto task = std::make_shared<std::packaged_task<std::unique_ptr<Canvas>()>>(
        [bytes = std::move(bytes), side, giveUp] { return previewOf(bytes, side, giveUp); });
    std::future<std::unique_ptr<Canvas>> result = task->get_future();
    ++liveObjects();  // the module stays loaded while the thread runs
    std::thread([task] {
        try {
            (*task)();
        } catch (...) {
        }
        --liveObjects();
    }).detach();
    if (result.wait_for(kTimeBudget) != std::future_status::ready) return nullptr;
    return result.get();
}

HBITMAP bitmapOf(const Canvas& image) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width();
    info.bmiHeader.biHeight = -image.height();  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    auto* out = static_cast<std::uint32_t*>(bits);
    const Palette& palette = image.palette();
    for (std::size_t i = 0; i < image.pixels().size(); ++i) {
        const TColor c = palette[image.pixels()[i]];  // 0x00BBGGRR
        out[i] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    return bitmap;
}

}  // namespace

std::atomic<long>& liveObjects() {
    static std::atomic<long> live{0};
    return live;
}

DxfThumbnailProvider::DxfThumbnailProvider() { ++liveObjects(); }
DxfThumbnailProvider::~DxfThumbnailProvider() { --liveObjects(); }

HRESULT DxfThumbnailProvider::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == __uuidof(IThumbnailProvider))
        *out = static_cast<IThumbnailProvider*>(this);
    else if (iid == IID_IInitializeWithStream)
        *out = static_cast<IInitializeWithStream*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG DxfThumbnailProvider::AddRef() { return ++refs_; }

ULONG DxfThumbnailProvider::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT DxfThumbnailProvider::Initialize(IStream* stream, DWORD) {
    if (!stream) return E_POINTER;
    if (stream_) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
    stream_ = stream;
    return S_OK;
}

HRESULT DxfThumbnailProvider::GetThumbnail(UINT cx, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) {
    try {
        if (!bitmap || !alpha) return E_POINTER;
        *bitmap = nullptr;
        if (!stream_) return E_UNEXPECTED;
        if (cx == 0 || cx > kMaxSide) return E_INVALIDARG;
        std::string bytes;
        if (!readStream(stream_.Get(), bytes) || !beginsAsAsciiDxf(bytes)) return E_FAIL;
        const std::unique_ptr<Canvas> image = previewWithinBudget(std::move(bytes), static_cast<int>(cx));
        if (!image) return E_FAIL;
        *bitmap = bitmapOf(*image);
        if (!*bitmap) return E_OUTOFMEMORY;
        *alpha = WTSAT_RGB;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace velmora::shell
