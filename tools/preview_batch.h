// velmora-tool preview over many files at once: the DXF files of the paths
// given (folders walked), each previewed by one of a worker per core, its
// picture written under the output folder at the file's relative path.
#pragma once

#include <chrono>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/tool_args.h"

namespace velmora::tool {

struct BatchInput {
    std::filesystem::path file;
    std::filesystem::path relative;  // its name under the path it was found in
    std::filesystem::path output;    // its picture's, under the output folder (set by previewBatch)
};

// A file given is taken as it is (its own name); a folder gives every file
// below it whose name ends in ".dxf" (any letter case), by its path below the
// folder. Sorted by relative path. UsageError for a path that is neither.
std::vector<BatchInput> collectBatchInputs(const std::vector<std::filesystem::path>& paths);

struct BatchOptions {
    std::filesystem::path outDir;
    ImageSize size;
    std::string extension = ".png";  // or ".bmp"
    unsigned jobs = 0;               // 0: one per core
    bool progress = false;           // a progress line on stderr
    std::chrono::seconds timeLimit{0};  // a file's preview given up past it (0: never)
};

struct BatchSummary {
    std::size_t drawn = 0;
    std::size_t crossed = 0;  // the failure cross was drawn (not a readable DXF)
    std::size_t failed = 0;   // no picture could be written
    std::size_t renamed = 0;  // pictures named apart from another file's (a.dxf, a.DXF)
    double seconds = 0;
};

BatchSummary previewBatch(std::vector<BatchInput> inputs, const BatchOptions& options);

}  // namespace velmora::tool
