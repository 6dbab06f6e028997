// Scripts in the simulated host: the LISP machine with the host's own
// functions on the simulated drawing (tblobjname, tblsearch, entnext,
// entget as a real host gives entity data lists), files (open, write-line,
// close, in the encoding a host may write) and system variables (getvar,
// setvar). Commands are the functions a loaded script defines as C:NAME.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "host/sim/sim_drawing.h"
#include "host/sim/sim_lisp.h"

namespace velmora::sim {

using SysValue = std::variant<std::int32_t, std::string>;

// How the script's files are written: the ANSI code page (932), UTF-8
// without or with a byte order mark, or UTF-16 LE with one. Lines end in CR LF.
enum class ScriptFileEncoding { Ansi, Utf8, Utf8Bom, Utf16 };

struct ScriptOptions {
    ScriptFileEncoding encoding = ScriptFileEncoding::Ansi;
    char decimalSeparator = '.';
    // The completion flag comes early: a file written for a script is
    // complete only up to its first half when it is closed; the rest
    // follows when the host takes its next command.
    bool earlyFlag = false;
    lisp::Limits limits;
};

struct ScriptVariables {
    // Unknown names: nullopt (getvar) or false (setvar); a wrong type: false.
    std::function<std::optional<SysValue>(const std::string&)> get;
    std::function<bool(const std::string&, const SysValue&)> set;
};

std::optional<ScriptFileEncoding> scriptFileEncodingNamed(std::string_view name);

class SimScripts {
public:
    SimScripts(SimDrawing& drawing, ScriptVariables variables, ScriptOptions options,
               std::function<void(const std::string&)> console);
    ~SimScripts();

    // Evaluates a script's text; the error text when it failed.
    std::optional<std::string> load(std::string_view text);
    // Whether `command` (any letter case) is a command a script defined.
    bool defines(const std::string& command) const;
    // Runs a command; the error text when it failed.
    std::optional<std::string> run(const std::string& command);
    // Writes what an early flag held back.
    void completeFiles();
    std::size_t openFiles() const { return files_.size(); }

private:
    struct OpenFile;
    struct Location {
        std::size_t block;  // index in drawing.blocks, or kModel
        std::size_t index;  // entity index, or kHeader / kEnd
    };
    void addDrawingFunctions();
    void addFileFunctions();
    void addVariableFunctions();
    void indexDrawing();
    std::optional<Location> locate(const lisp::Value& ename) const;
    lisp::Value ename(std::size_t block, std::size_t index) const;
    lisp::Value dataList(const Location& where);
    lisp::Value entityData(const SimEntity& entity, lisp::Value self, lisp::Value owner);
    std::string encodeLine(const std::string& text) const;

    SimDrawing& drawing_;
    ScriptVariables variables_;
    ScriptOptions options_;
    std::function<void(const std::string&)> console_;
    std::map<std::int64_t, Location> index_;  // entity handle -> place
    std::map<std::int64_t, std::unique_ptr<OpenFile>> files_;
    std::int64_t nextFile_ = 1;
    std::vector<std::pair<std::filesystem::path, std::string>> heldBack_;
    lisp::Machine machine_;  // last: its values go first
};

}  // namespace velmora::sim
