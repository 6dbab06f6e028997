// velmora-thumbnails.dll as the file manager uses it: registered by
// regsvr32, created through COM by its class, initialised with a stream on a
// file and asked for a thumbnail. Its pixels are those of velmora-tool
// preview at that size; a file that is no drawing it can show gives a
// failure code; hostile files never bring the caller down.
#include <gtest/gtest.h>

#include <windows.h>
#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>
#include <wrl/client.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/files.h"
#include "render/bmp_file.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Microsoft::WRL::ComPtr;

constexpr CLSID kHandler = {0xB6A3E5C2, 0x7F41, 0x4D9A, {0x8E, 0x2B, 0x3C, 0x5D, 0x6F, 0x7A, 0x8B, 0x91}};

// A program of the build (or of the system) with its arguments; its exit code.
DWORD runProgram(std::wstring command) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return static_cast<DWORD>(-1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

std::wstring quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

const fs::path kDll = executableFolder() / "velmora-thumbnails.dll";

// The thumbnail of `file` at `side` pixels as 0xAARRGGBB words, or the
// failure code.
HRESULT thumbnailOf(const fs::path& file, UINT side, std::vector<std::uint32_t>& pixels) {
    ComPtr<IThumbnailProvider> provider;
    HRESULT result = ::CoCreateInstance(kHandler, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IThumbnailProvider),
                                        reinterpret_cast<void**>(provider.GetAddressOf()));
    if (FAILED(result)) return result;
    ComPtr<IInitializeWithStream> init;
    if (FAILED(result = provider.As(&init))) return result;
    ComPtr<IStream> stream;
    if (FAILED(result = ::SHCreateStreamOnFileEx(file.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, 0, FALSE, nullptr,
                                                  stream.GetAddressOf())))
        return result;
    if (FAILED(result = init->Initialize(stream.Get(), STGM_READ))) return result;
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    if (FAILED(result = provider->GetThumbnail(side, &bitmap, &alpha))) return result;
    DIBSECTION dib{};
    ::GetObjectW(bitmap, sizeof dib, &dib);
    EXPECT_EQ(dib.dsBm.bmWidth, static_cast<LONG>(side));
    EXPECT_EQ(dib.dsBm.bmHeight, static_cast<LONG>(side));
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    const auto* bits = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
    pixels.assign(bits, bits + side * side);
    ::DeleteObject(bitmap);
    return S_OK;
}

// velmora-tool preview's picture of `file` as 0xAARRGGBB words.
std::vector<std::uint32_t> previewOf(const fs::path& file, UINT side, const fs::path& folder) {
    const fs::path bmp = folder / "preview.bmp";
    const std::wstring size = std::to_wstring(side) + L"x" + std::to_wstring(side);
    runProgram(quoted(executableFolder() / "velmora-tool.exe") + L" preview " + quoted(file) + L" " + quoted(bmp) +
               L" --size " + size);
    const Canvas image = loadBmpFile(bmp);
    std::vector<std::uint32_t> pixels;
    for (std::uint8_t index : image.pixels()) {
        const TColor c = image.palette()[index];
        pixels.push_back(0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    }
    return pixels;
}

struct ThumbnailHandler : ::testing::Test {
    static void SetUpTestSuite() {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_EQ(runProgram(L"regsvr32.exe /s " + quoted(kDll)), 0u);
    }
    static void TearDownTestSuite() { runProgram(L"regsvr32.exe /s /u " + quoted(kDll)); }
    testsupport::TempDir dir;
};

TEST_F(ThumbnailHandler, PixelsOfThePreviewAndFailureCodesForWhatItCannotShow) {
    const fs::path sample = executableFolder() / "sample.dxf";
    for (UINT side : {96u, 256u}) {
        SCOPED_TRACE(side);
        std::vector<std::uint32_t> pixels;
        ASSERT_EQ(thumbnailOf(sample, side, pixels), S_OK);
        EXPECT_EQ(pixels, previewOf(sample, side, dir.path()));
    }
    std::ifstream in(sample, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const struct {
        const char* name;
        std::string bytes;
    } failing[] = {
        {"binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + text.substr(0, 200)},
        {"truncated.dxf", text.substr(0, text.find("\r\n10\r\n", text.size() / 2) + 6)},  // a value missing
        {"empty.dxf", ""},
        {"other.dxf", "just some text\r\n"},
    };
    for (const auto& f : failing) {
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(FAILED(thumbnailOf(dir.write(f.name, f.bytes), 64, pixels))) << f.name;
    }
}

// Mutations of the sample (bytes flipped, lines cut, garbage put in) never
// bring the caller down, whatever they give.
TEST_F(ThumbnailHandler, TwoHundredHostileFilesAndTheCallerGoesOn) {
    std::ifstream in(executableFolder() / "sample.dxf", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::mt19937 random(20261211);
    int drawn = 0;
    for (int i = 0; i < 200; ++i) {
        std::string bytes = text.substr(0, random() % text.size());
        for (int flips = random() % 20; flips > 0; --flips) bytes[random() % bytes.size()] = static_cast<char>(random());
        if (i % 3 == 0) bytes.insert(random() % bytes.size(), std::string(random() % 4000, static_cast<char>(random())));
        std::vector<std::uint32_t> pixels;
        if (SUCCEEDED(thumbnailOf(dir.write("hostile.dxf", bytes), 32 + i % 64, pixels))) ++drawn;
    }
    std::printf("%d of 200 hostile files gave a thumbnail\n", drawn);
}

// The processor time this process has used, in seconds.
double processorSeconds() {
    FILETIME created, ended, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return ((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// A drawing the handler cannot draw within its 10 s (many large distinct
// glyphs at 2048 pixels): the caller gets a failure at the budget's end,
// and the preview stops soon after, in this long-lived process as in the
// file manager's: the process is idle in the two seconds that follow.
TEST_F(ThumbnailHandler, APreviewGivenUpStopsWorking) {
    std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 120000; ++i) {
        const char32_t kanji = 0x4E00 + static_cast<char32_t>(i % 20000);
        const char bytes[] = {static_cast<char>(0xE0 | (kanji >> 12)), static_cast<char>(0x80 | ((kanji >> 6) & 0x3F)),
                              static_cast<char>(0x80 | (kanji & 0x3F)), 0};
        dxf += "0\nTEXT\n10\n" + std::to_string(i % 350 * 10) + "\n20\n" + std::to_string(i / 350 * 10) +
               "\n40\n200\n1\n" + bytes + "\n";
    }
    const fs::path heavy = dir.write("heavy.dxf", dxf + "0\nENDSEC\n0\nEOF\n");
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(FAILED(thumbnailOf(heavy, 2048, pixels)));
    ::Sleep(500);  // the preview looks at its time between texts
    const double before = processorSeconds();
    ::Sleep(2000);
    EXPECT_LT(processorSeconds() - before, 0.5) << "a given-up preview went on working";
}

TEST(ThumbnailHandlerRegistration, RegisteredAndRemovedByRegsvr32) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComPtr<IUnknown> object;
    ASSERT_EQ(runProgram(L"regsvr32.exe /s " + quoted(kDll)), 0u);
    EXPECT_EQ(::CoCreateInstance(kHandler, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                 reinterpret_cast<void**>(object.GetAddressOf())),
              S_OK);
    object.Reset();
    wchar_t handler[64] = {};
    DWORD size = sizeof handler;
    EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER,
                             L"Software\\Classes\\.dxf\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}", nullptr,
                             RRF_RT_REG_SZ, nullptr, handler, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(handler), L"{B6A3E5C2-7F41-4D9A-8E2B-3C5D6F7A8B91}");
    ASSERT_EQ(runProgram(L"regsvr32.exe /s /u " + quoted(kDll)), 0u);
    ::CoFreeUnusedLibraries();
    EXPECT_EQ(::CoCreateInstance(kHandler, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                 reinterpret_cast<void**>(object.GetAddressOf())),
              REGDB_E_CLASSNOTREG);
}

}  // namespace
}  // namespace velmora
