#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "dxf/dxf_preview.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "render/bmp_file.h"
#include "render/png_file.h"
#include "platform/console.h"
#include "tools/dxf_messages.h"
#include "tools/preview_batch.h"
#include "tools/tool_args.h"
#include "tools/tool_commands.h"

namespace velmora::tool {

namespace {

// preview PATH... --out-dir DIR [--format png|bmp] [--jobs N] [--time-limit S]: every DXF file
// of the paths into DIR at its relative path, on a worker per core; a summary
// on stdout. Exit 0 when every drawing was drawn, 3 when some gave the
// failure cross and none failed, 1 when any picture could not be written.
// --time-limit SECONDS: how long one preview may take before it is given up.
std::chrono::seconds timeLimitOf(const ParsedArgs& parsed) {
    const auto limit = parsed.option("--time-limit");
    if (!limit) return std::chrono::seconds(0);
    const int seconds = std::atoi(limit->c_str());
    if (seconds < 1 || seconds > 86400) throw UsageError("--time-limit is a number of seconds from 1 to 86400");
    return std::chrono::seconds(seconds);
}

int runPreviewBatch(const ParsedArgs& parsed, const ImageSize& size) {
    if (parsed.positional.empty()) throw UsageError("preview --out-dir takes DXF files or folders");
    std::vector<std::filesystem::path> paths;
    for (const std::string& path : parsed.positional) paths.push_back(pathFromUtf8(path));
    BatchOptions options;
    options.outDir = pathFromUtf8(*parsed.option("--out-dir"));
    options.size = size;
    const std::string format = parsed.option("--format").value_or("png");
    if (format != "png" && format != "bmp") throw UsageError("--format is png or bmp");
    options.extension = "." + format;
    if (const auto jobs = parsed.option("--jobs")) {
        const int n = std::atoi(jobs->c_str());
        if (n < 1 || n > 256) throw UsageError("--jobs is a number from 1 to 256");
        options.jobs = static_cast<unsigned>(n);
    }
    options.progress = isTerminal(stderr);
    options.timeLimit = timeLimitOf(parsed);
    const BatchSummary summary = previewBatch(collectBatchInputs(paths), options);
    std::printf("preview: %zu files, %zu drawn, %zu crossed, %zu failed, %zu renamed, %.2f s\n",
                summary.drawn + summary.crossed + summary.failed, summary.drawn, summary.crossed, summary.failed,
                summary.renamed, summary.seconds);
    if (summary.failed) return kExitFailure;
    return summary.crossed ? kExitNothingMade : kExitSuccess;
}

}  // namespace

// preview FILE OUT [--size WxH] [--decimal-separator C]: the DXF file preview
// into a BMP, or a PNG when OUT ends in .png. Exit 0 when the drawing was
// drawn, 3 when the failure cross was drawn; a missing file is an error (1).
// --format png|bmp names the format whatever OUT ends in. With --out-dir, the
// batch above.
int runPreview(const Args& args) {
    ParsedArgs parsed =
        parseArgs(args, {"--size", "--decimal-separator", "--out-dir", "--format", "--jobs", "--time-limit"}, {});
    applyDecimalSeparator(parsed);
    const ImageSize size = parsed.option("--size") ? parseSize(*parsed.option("--size")) : ImageSize{};
    if (parsed.option("--out-dir")) return runPreviewBatch(parsed, size);
    if (parsed.option("--jobs")) throw UsageError("--jobs goes with --out-dir");
    if (parsed.positional.size() != 2) throw UsageError("preview takes a DXF file and an output image file");
    const std::filesystem::path file = pathFromUtf8(parsed.positional[0]), out = pathFromUtf8(parsed.positional[1]);
    const std::string format = parsed.option("--format").value_or("");
    if (!format.empty() && format != "png" && format != "bmp") throw UsageError("--format is png or bmp");
    if (!requireInputFile(file, "DXF file") || !requireOtherOutput(file, out)) return kExitFailure;
    DrawingStore store;
    Canvas image(size.width, size.height);
    StderrDxfMessages messages;
    DxfPreviewHooks hooks;
    hooks.ownerWindow = &messages;
    if (const auto limit = timeLimitOf(parsed); limit.count() > 0) hooks.giveUp = GiveUpAt::after(limit);
    bool told = false;
    hooks.notice = [&told](const std::string& text) {
        told = true;
        printNotice(text);
    };
    DxfPreviewView view;
    const bool drawn = drawDxfPreview(store, file, image, hooks, view);
    // The probes refuse a file without a word in the window (it shows the
    // cross); here the reason is given.
    if (!drawn && !told && messages.shown == 0)
        printNotice(terminalLine(file.u16string()) +
                    ": not an ASCII DXF file with a .dxf name and a known version; the failure cross was drawn");
    sweepTemporaries(out.has_parent_path() ? out.parent_path() : std::filesystem::path("."));
    // --format names the format whatever the name ends in (a desktop's
    // thumbnailer gives names of its own).
    if (format == "png") savePngFile(image, out);
    else if (format == "bmp") saveBmpFile(image, out);
    else saveImageFile(image, out);
    return drawn ? 0 : 3;
}

}  // namespace velmora::tool
