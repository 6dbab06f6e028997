/*
 * Previews many DXF files in parallel and writes one picture per file. collectBatchInputs expands
 * the given paths into a list sorted by relative path. previewBatch then gives each input a
 * picture name that no earlier input has in any letter case, and runs BatchRun::work on worker
 * threads plus the calling thread. Workers claim inputs through an atomic counter, so each input
 * is previewed once. A mutex guards the counts, the stderr lines and the set of swept folders.
 */
#include "tools/preview_batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <map>
#include <set>
#include <mutex>
#include <new>
#include <thread>

#include "dxf/dxf_preview.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "render/png_file.h"
#include "tools/dxf_messages.h"

namespace velmora::tool {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Lowers the extension byte by byte with tolower, so ".DXF" and ".Dxf" both match.
bool isDxfName(const fs::path& file) {
    std::string ext = utf8OfPath(file.extension());
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".dxf";
}

// What the workers share: the next file, the counts and the error output.
class BatchRun {
public:
    BatchRun(const std::vector<BatchInput>& inputs, const BatchOptions& options)
        : inputs_(inputs), options_(options) {}

    void work() {
        // Each worker takes the next unclaimed index until it passes the end; the atomic increment
        // means no two workers get the same input.
        for (std::size_t i; (i = next_++) < inputs_.size();) preview(inputs_[i]);
    }
    BatchSummary summary() {
        std::lock_guard lock(mutex_);
        // Ends the progress line so later output starts on a line of its own; called once all
        // workers are joined.
        if (options_.progress) std::fputc('\n', stderr);
        return summary_;
    }

private:
    // What writers of an earlier run that was killed left in an output
    // folder goes before the first picture is written there.
    void sweepOnce(const fs::path& folder) {
        {
            std::lock_guard lock(mutex_);
            // Only the first worker to reach a folder sweeps it; the lock covers just the set, so
            // the sweep itself runs unlocked.
            if (!swept_.insert(folder).second) return;
        }
        sweepTemporaries(folder);
    }

    // A line on stderr, whole, with the file it is about.
    void report(const BatchInput& input, const std::string& text) {
        std::lock_guard lock(mutex_);
        // With progress on, the leading carriage return writes the message over the progress line,
        // which the next count redraws.
        std::fprintf(stderr, "%s%s: %s\n", options_.progress ? "\r" : "",
                     terminalLine(input.relative.u16string()).c_str(), text.c_str());
    }
    class Messages : public DxfMessages {
    public:
        Messages(BatchRun& run, const BatchInput& input) : run_(run), input_(input) {}
        void show(const std::u16string& text) override { run_.report(input_, "DxfReport: " + terminalLine(text)); }

    private:
        BatchRun& run_;
        const BatchInput& input_;
    };

    void preview(const BatchInput& input) {
        const fs::path out = options_.outDir / input.output;
        // Starts as Failed, so any exception before the picture is saved counts the file as
        // failed.
        enum { Drawn, Crossed, Failed } outcome = Failed;
        try {
            std::error_code same;
            // With the error code, a picture that does not exist yet compares as not equivalent
            // instead of throwing, and an input that would be overwritten by its own picture is
            // refused.
            if (fs::equivalent(input.file, out, same)) throw std::runtime_error("the picture would replace the file");
            DrawingStore store;
            Canvas image(options_.size.width, options_.size.height);
            Messages messages(*this, input);
            DxfPreviewHooks hooks;
            hooks.ownerWindow = &messages;
            hooks.notice = [&](const std::string& text) { report(input, text); };
            if (options_.timeLimit.count() > 0) hooks.giveUp = GiveUpAt::after(options_.timeLimit);
            DxfPreviewView view;
            const bool drawn = drawDxfPreview(store, input.file, image, hooks, view);
            if (!forceDirectories(out.parent_path())) throw std::runtime_error("cannot make the folder");
            sweepOnce(out.parent_path());
            // The picture is saved even when drawing returned false; that case drew the failure
            // cross and counts as crossed.
            saveImageFile(image, out);
            outcome = drawn ? Drawn : Crossed;
        } catch (const std::bad_alloc&) {
            report(input, "out of memory");
        } catch (const std::exception& e) {
            report(input, e.what());
        }
        // Counting after the try adds exactly one per input to drawn, crossed or failed, so done
        // reaches the input count.
        std::lock_guard lock(mutex_);
        ++(outcome == Drawn ? summary_.drawn : outcome == Crossed ? summary_.crossed : summary_.failed);
        const std::size_t done = summary_.drawn + summary_.crossed + summary_.failed;
        if (options_.progress) std::fprintf(stderr, "\rpreview: %zu of %zu files", done, inputs_.size());
    }

    const std::vector<BatchInput>& inputs_;
    const BatchOptions& options_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    BatchSummary summary_;
    std::set<fs::path> swept_;
};

// A path as the file systems that ignore letter case compare it.
std::u16string folded(const fs::path& path) {
    std::u16string text = path.generic_u16string();
    for (char16_t& c : text) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// Each input's picture name: its relative path with the picture's
// extension, or, where an earlier input's picture has that name in any
// letter case (a.dxf and a.DXF), the name with " (2)", " (3)", ... added.
std::size_t nameOutputs(std::vector<BatchInput>& inputs, const std::string& extension) {
    std::set<std::u16string> taken;
    std::size_t renamed = 0;
    for (BatchInput& input : inputs) {
        fs::path out = input.relative;
        out.replace_extension(extension);
        // Tries the plain name first, then numbered names from 2 up, until the folded form is new.
        // For example, the first of a.dxf and a.DXF takes a.png and the second becomes a (2).png.
        for (int n = 2; !taken.insert(folded(out)).second; ++n) {
            out = input.relative;
            out.replace_filename(input.relative.stem().u16string() + u" (" +
                                 utf8ToUtf16(std::to_string(n)) + u")" + utf8ToUtf16(extension));
        }
        if (out.stem() != input.relative.stem()) {
            ++renamed;
            std::fprintf(stderr, "%s: its picture is %s (the name it would have is another file's)\n",
                         terminalLine(input.relative.u16string()).c_str(), terminalLine(out.u16string()).c_str());
        }
        input.output = out;
    }
    return renamed;
}

}  // namespace

std::vector<BatchInput> collectBatchInputs(const std::vector<fs::path>& paths) {
    std::vector<BatchInput> inputs;
    for (const fs::path& path : paths) {
        std::error_code error;
        // Errors go into error rather than throwing; a path that cannot be checked falls through
        // to exists and then to the usage error.
        if (fs::is_directory(path, error)) {
            // Unreadable subfolders are skipped; any other walk error ends the loop and is thrown
            // just below.
            for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, error);
                 !error && it != fs::recursive_directory_iterator(); it.increment(error))
                if (it->is_regular_file(error) && isDxfName(it->path()))
                    inputs.push_back({it->path(), it->path().lexically_relative(path), {}});
            if (error) throw UsageError("cannot walk the folder " + utf8OfPath(path) + ": " + error.message());
        } else if (fs::exists(path, error)) {
            inputs.push_back({path, path.filename(), {}});
        } else {
            throw UsageError("no file or folder " + utf8OfPath(path));
        }
    }
    // Puts equal relative paths side by side for the duplicate check, keeping their given order.
    std::stable_sort(inputs.begin(), inputs.end(), [](const BatchInput& a, const BatchInput& b) {
        return a.relative < b.relative;
    });
    const auto twice = std::adjacent_find(inputs.begin(), inputs.end(), [](const BatchInput& a, const BatchInput& b) {
        return a.relative == b.relative;
    });
    // Only exactly equal relative paths are refused here, such as the same file given twice; names
    // differing only in letter case are renamed later by nameOutputs.
    if (twice != inputs.end()) throw UsageError("two files would give the same picture: " + utf8OfPath(twice->relative));
    return inputs;
}

BatchSummary previewBatch(std::vector<BatchInput> inputs, const BatchOptions& options) {
    const auto start = Clock::now();
    const std::size_t renamed = nameOutputs(inputs, options.extension);
    BatchRun run(inputs, options);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Jobs come from the option or the core count, capped at the input count but never below one.
    // For example, 8 cores and 3 inputs give 3 jobs, and no inputs give 1.
    const unsigned jobs = std::min<std::size_t>(options.jobs ? options.jobs : cores, std::max<std::size_t>(inputs.size(), 1));
    std::vector<std::thread> workers;
    // The calling thread is one of the jobs, so only jobs - 1 threads start; all are joined before
    // run and inputs go out of scope.
    for (unsigned i = 1; i < jobs; ++i) workers.emplace_back([&run] { run.work(); });
    run.work();
    for (std::thread& worker : workers) worker.join();
    BatchSummary summary = run.summary();
    summary.renamed = renamed;
    summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return summary;
}

}  // namespace velmora::tool
