#include "tools/preview_batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "dxf/dxf_preview.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "render/png_file.h"

namespace velmora::tool {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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
        for (std::size_t i; (i = next_++) < inputs_.size();) preview(inputs_[i]);
    }
    BatchSummary summary() {
        std::lock_guard lock(mutex_);
        if (options_.progress) std::fputc('\n', stderr);
        return summary_;
    }

private:
    // A line on stderr, whole, with the file it is about.
    void report(const BatchInput& input, const std::string& text) {
        std::lock_guard lock(mutex_);
        std::fprintf(stderr, "%s%s: %s\n", options_.progress ? "\r" : "", utf8OfPath(input.relative).c_str(),
                     text.c_str());
    }
    class Messages : public DxfMessages {
    public:
        Messages(BatchRun& run, const BatchInput& input) : run_(run), input_(input) {}
        void show(const std::u16string& text) override {
            std::u16string line = text;
            for (std::size_t at; (at = line.find(u'\n')) != std::u16string::npos;) line.replace(at, 1, u" / ");
            run_.report(input_, "DxfReport: " + utf16ToUtf8(line));
        }

    private:
        BatchRun& run_;
        const BatchInput& input_;
    };

    void preview(const BatchInput& input) {
        fs::path out = options_.outDir / input.relative;
        out.replace_extension(options_.extension);
        enum { Drawn, Crossed, Failed } outcome = Failed;
        try {
            std::error_code same;
            if (fs::equivalent(input.file, out, same)) throw std::runtime_error("the picture would replace the file");
            DrawingStore store;
            Canvas image(options_.size.width, options_.size.height);
            Messages messages(*this, input);
            DxfPreviewHooks hooks;
            hooks.ownerWindow = &messages;
            hooks.notice = [&](const std::string& text) { report(input, text); };
            DxfPreviewView view;
            const bool drawn = drawDxfPreview(store, input.file, image, hooks, view);
            if (!forceDirectories(out.parent_path())) throw std::runtime_error("cannot make the folder");
            saveImageFile(image, out);
            outcome = drawn ? Drawn : Crossed;
        } catch (const std::bad_alloc&) {
            report(input, "out of memory");
        } catch (const std::exception& e) {
            report(input, e.what());
        }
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
};

}  // namespace

std::vector<BatchInput> collectBatchInputs(const std::vector<fs::path>& paths) {
    std::vector<BatchInput> inputs;
    for (const fs::path& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, error);
                 !error && it != fs::recursive_directory_iterator(); it.increment(error))
                if (it->is_regular_file(error) && isDxfName(it->path()))
                    inputs.push_back({it->path(), it->path().lexically_relative(path)});
            if (error) throw UsageError("cannot walk the folder " + utf8OfPath(path) + ": " + error.message());
        } else if (fs::exists(path, error)) {
            inputs.push_back({path, path.filename()});
        } else {
            throw UsageError("no file or folder " + utf8OfPath(path));
        }
    }
    std::stable_sort(inputs.begin(), inputs.end(), [](const BatchInput& a, const BatchInput& b) {
        return a.relative < b.relative;
    });
    const auto twice = std::adjacent_find(inputs.begin(), inputs.end(), [](const BatchInput& a, const BatchInput& b) {
        return a.relative == b.relative;
    });
    if (twice != inputs.end()) throw UsageError("two files would give the same picture: " + utf8OfPath(twice->relative));
    return inputs;
}

BatchSummary previewBatch(const std::vector<BatchInput>& inputs, const BatchOptions& options) {
    const auto start = Clock::now();
    BatchRun run(inputs, options);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned jobs = std::min<std::size_t>(options.jobs ? options.jobs : cores, std::max<std::size_t>(inputs.size(), 1));
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < jobs; ++i) workers.emplace_back([&run] { run.work(); });
    run.work();
    for (std::thread& worker : workers) worker.join();
    BatchSummary summary = run.summary();
    summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return summary;
}

}  // namespace velmora::tool
