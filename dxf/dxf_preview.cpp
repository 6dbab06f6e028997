/*
 * Turns a DXF file into a bitmap preview. The file is first checked by its name and first bytes,
 * and its header version chooses UTF-8 or ANSI. It is then read into the store, normalised in
 * passes, measured for extents, given pens, and drawn fitted into the image. drawDxfPreview runs
 * this path; when the file is refused or an exception is caught, it draws the failure cross
 * instead. Progress goes to the hooks' bar and message pump, and the give-up time is checked at
 * each read step and each pass.
 */
#include "dxf/dxf_preview.h"

#include <exception>
#include <new>

#include "dxf/dxf_probes.h"
#include "geometry/normalization_sequence.h"
#include "platform/files.h"
#include "platform/rounding.h"
#include "platform/utf.h"
#include "render/extents.h"
#include "render/pen_resolution.h"
#include "render/renderer.h"

namespace velmora {
namespace {

constexpr TColor kCrossColor = 0x00FFFF00;
constexpr int kPassesMaximum = 100;
constexpr double kFillRatio = 0.9;
constexpr int kColorMode = 1;

// Only ASCII letters are upper-cased, which is enough for comparing with ".DXF"; "a.dxf" and
// "a.Dxf" both match.
std::u16string upperExtension(const std::filesystem::path& file) {
    std::u16string ext = file.extension().u16string();
    for (char16_t& c : ext)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return ext;
}

// Moves the hooks' bar through the normalisation passes and runs the message pump after each
// position. Either hook may be absent.
class PreviewProgress {
public:
    explicit PreviewProgress(const DxfPreviewHooks& hooks) : hooks_(hooks) {}
    void setMaximum(int maximum) {
        if (hooks_.progressBar) hooks_.progressBar->setMaximum(maximum);
    }
    void setPosition(int position) {
        if (hooks_.progressBar) hooks_.progressBar->setPosition(position);
        if (hooks_.processMessages) hooks_.processMessages();
    }

private:
    // Only a reference is held, so the hooks must outlive this object, as they do inside
    // drawDxfPreview.
    const DxfPreviewHooks& hooks_;
};

// The reader's progress: shown where the caller shows it, and the time the
// read is given up at looked at with each step.
class ReadProgress : public DxfProgress {
public:
    ReadProgress(DxfProgress* shown, GiveUpAt giveUp) : shown_(shown), giveUp_(giveUp) {}
    void setMaximum(int maximum) override {
        if (shown_) shown_->setMaximum(maximum);
    }
    void setPosition(int position) override {
        // The give-up check runs before the position is stored or shown, so a read past its time
        // throws from the reader's progress call without moving the bar.
        giveUp_.check();
        position_ = position;
        if (shown_) shown_->setPosition(position);
    }
    // Without a shown bar the position is kept here, so the reader's position() + 1 stepping still
    // counts up.
    int position() const override { return shown_ ? shown_->position() : position_; }

private:
    DxfProgress* shown_;
    GiveUpAt giveUp_;
    int position_ = 0;
};

// Reads the file when the probes let it be read; false otherwise.
bool readForPreview(DrawingStore& store, const std::filesystem::path& dxfName, const DxfPreviewHooks& hooks) {
    // Missing files and names without a .DXF extension, in any letter case, are refused before the
    // file is opened.
    if (!fileExists(dxfName) || upperExtension(dxfName) != u".DXF") return false;
    // One open for the probes and the read: all of them see the same file.
    ReadableFile file(dxfName);
    if (isBinaryDrawingFile(file)) return false;
    std::u16string version;
    if (!readAcadVersion(file, version)) return false;
    // Versions from AC1021 on are read as UTF-8; earlier and empty ones are read as ANSI.
    const DxfEncoding encoding = dxfVersionIsUtf8(version) ? DxfEncoding::Utf8 : DxfEncoding::Ansi;
    std::u16string status, unused;
    ReadProgress progress(hooks.progressBar, hooks.giveUp);
    // When the give-up time can never pass, the caller's bar is passed straight through and the
    // wrapper's checks are skipped.
    readDxfFile(store, file, dxfName, hooks.giveUp.never() ? hooks.progressBar : &progress, hooks.ownerWindow, status,
                encoding, unused);
    // Any status text the reader leaves, whether a line report, "busy" or "error", counts as a
    // failed read.
    return status.empty();
}

Canvas renderPreview(DrawingStore& store, int width, int height, const DxfPreviewHooks& hooks,
                     PreviewProgress& progress, DxfPreviewView& view) {
    // The bar is rescaled to 100 for the passes, apart from the maximum the read used.
    progress.setMaximum(kPassesMaximum);
    normalizeDrawingForPreview(
        store,
        [&](int position) {
            hooks.giveUp.check();
            progress.setPosition(position);
        },
        hooks.notice);
    // Extents are computed from the normalised store, and pens are resolved before drawing, since
    // the fitted view and renderDrawing rely on both.
    computeExtents(store);
    resolvePens(store);
    const DrawingExtents& e = store.drawingExtents;
    // The view size is the rounded span of the extents. Extents from (0,0) to (200,100) give 200
    // by 100, centred at (100,50).
    view.previewWidth = roundToDouble(e.max.x - e.min.x);
    view.previewHeight = roundToDouble(e.max.y - e.min.y);
    view.previewCenter = TAcadPoint{(e.max.x + e.min.x) / 2, (e.max.y + e.min.y) / 2, 0};
    Canvas bitmap(width, height);
    // The canvas is cleared to 0 before the drawing is fitted with kFillRatio of the bitmap.
    clearCanvas(bitmap, width, height, 0);
    RenderView fitted =
        fittedView(view.previewCenter, view.previewWidth, view.previewHeight, bitmap, kFillRatio, kColorMode);
    fitted.giveUp = hooks.giveUp;
    renderDrawing(store, bitmap, fitted);
    return bitmap;
}

}  // namespace

// Versions compare as plain strings, which orders same-length AC codes correctly: "AC1018" <
// "AC1021" ≤ "AC1024". An empty version sorts below all of them.
bool dxfVersionIsUtf8(const std::u16string& version) { return version >= std::u16string(u"AC1021"); }

bool isBinaryDrawingFile(const std::filesystem::path& dxfName) {
    if (!fileExists(dxfName)) return false;
    ReadableFile file(dxfName);
    return isBinaryDrawingFile(file);
}

bool isBinaryDrawingFile(ReadableFile& dxfFile) {
    std::u16string signature;
    if (!readFileSignature(dxfFile, signature)) return false;
    // The file counts as binary when its signature is six characters starting with AC1, or when it
    // contains "Auto". An unreadable signature counts as not binary.
    return (signature.size() == 6 && signature.starts_with(u"AC1")) || signature.find(u"Auto") != std::u16string::npos;
}

bool drawDxfPreview(DrawingStore& store, const std::filesystem::path& dxfName, Canvas& image,
                    const DxfPreviewHooks& hooks, DxfPreviewView& view) {
    // Created outside the try, so the catch blocks can still reset the bar.
    PreviewProgress progress(hooks);
    try {
        if (readForPreview(store, dxfName, hooks)) {
            Canvas bitmap = renderPreview(store, image.width(), image.height(), hooks, progress, view);
            // The bar is reset to 0 after a finished preview, and again after each caught
            // exception.
            progress.setPosition(0);
            image = std::move(bitmap);
            return true;
        }
    } catch (const std::bad_alloc&) {
        progress.setPosition(0);
        if (hooks.notice) hooks.notice("preview failed: out of memory");
    } catch (const std::exception& e) {
        progress.setPosition(0);
        if (hooks.notice) hooks.notice(std::string("preview failed: ") + e.what());
    }
    // Reached when the probes or the read refuse the file, or after a caught exception. The image
    // keeps its size.
    drawFailureCross(image);
    return false;
}

void drawFailureCross(Canvas& image) {
    // The strokes run between the thirds of the size. For 300 × 150 they go from (100,50) to
    // (199,99) and from (199,50) to (100,99).
    const int w = image.width(), h = image.height();
    clearCanvas(image, w, h, 0);
    image.setPenColor(kCrossColor);
    image.moveTo(w / 3, h / 3);
    image.lineTo(2 * (w / 3) - 1, 2 * (h / 3) - 1);
    image.moveTo(2 * (w / 3) - 1, h / 3);
    image.lineTo(w / 3, 2 * (h / 3) - 1);
}

}  // namespace velmora
