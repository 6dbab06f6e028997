// The composite host operations: connection, layers, block names, the two
// ways of inserting a block, the wait for the host, and writing a block.
#include <cstdint>
#include <exception>

#include "host/host_api.h"

namespace velmora {
namespace {

// These are window states as getWindowState reports them; only a host in state 2 is set to 3
// before it is brought to the front.
constexpr std::int32_t kMinimisedWindowState = 2;
constexpr std::int32_t kRestoredWindowState = 3;
// 600 polls 100 ms apart bound waitForHostReady to about a minute of sleeping, plus the time its
// calls take.
constexpr int kReadyPolls = 600;
constexpr std::uint32_t kReadyPollMs = 100;
constexpr std::uint32_t kExplodeDelayMs = 500;

// Refuses only control characters. It is used where a name goes into a host call as an argument
// rather than as a typed answer, so a double quote passes there.
void refuseControlCharacters(const std::u16string& text, const char* what) {
    if (hasControlCharacter(text))
        throw HostError(std::string(what) + " holds a control character and is not sent to the host");
}

}  // namespace

void refuseCommandLineAnswer(const std::u16string& text, const char* what) {
    refuseControlCharacters(text, what);
    if (text.find(u'"') != std::u16string::npos)
        throw HostError(std::string(what) + " holds a double quotation mark and is not sent to the host");
}

// E.g. Door A is sent with quotes around it and DoorA unchanged. Quotes inside the text are not
// escaped, so callers run refuseCommandLineAnswer first.
std::u16string commandLineAnswer(const std::u16string& text) {
    return text.find(u' ') == std::u16string::npos ? text : u"\"" + text + u"\"";
}

bool hasControlCharacter(const std::u16string& text) {
    auto isAsciiLetter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 32 || c == 0x7F) return true;
        // E.g. "A^Cb" is true by this rule, "x^1" and a trailing "^" are false, and a tab (9) is
        // caught above.
        if (c == u'^' && i + 1 < text.size() && isAsciiLetter(text[i + 1])) return true;  // ^C, ^M, ...
    }
    return false;
}

// A missing or disabled host window, no obtainApplication, a null application, or any
// std::exception from these calls all give null, which callers take as not connected.
std::unique_ptr<InanoCADApplication> connectHost(HostLink& link, bool bringToFront) {
    auto window = link.windows.findTopLevelWindow(link.title);
    if (!window) return nullptr;
    if (!link.windows.isWindowEnabled(*window)) return nullptr;
    try {
        if (!link.obtainApplication) return nullptr;
        auto application = link.obtainApplication(*window);
        if (!application) return nullptr;
        if (bringToFront) {
            if (application->getWindowState() == kMinimisedWindowState)
                application->setWindowState(kRestoredWindowState);
            link.windows.setForegroundWindow(application->getMainWindowHandle());
        }
        return application;
    } catch (const std::exception&) {
        return nullptr;  // any failure of these steps means "not connected"
    }
}

void importHostLayers(DrawingStore& store, HostDocument& document) {
    auto layers = document.layerCollection();
    std::int32_t n = layers->itemCount();
    // Rows are sized before any layer is read, so a throw part-way leaves default TLayer rows
    // after the filled ones; a negative count gives no rows.
    store.layers.assign(static_cast<std::size_t>(n < 0 ? 0 : n), TLayer{});
    for (std::int32_t i = 0; i < n; ++i) {
        auto layer = queryInterface<HostLayer>(layers->item(HostValue{i}));
        TLayer& row = store.layers[static_cast<std::size_t>(i)];
        row.Name = layer->layerName();
        row.color = static_cast<SmallInt>(layer->colorIndex());
        row.ltype = layer->linetypeName();
        row.visible = !layer->hiddenStateA() && !layer->hiddenStateB();
    }
}

void listHostBlocks(HostDocument& document, const std::function<void(std::u16string)>& add) {
    auto blocks = document.blockCollection();
    std::int32_t n = blocks->itemCount();
    for (std::int32_t i = 0; i < n; ++i) {
        std::u16string name = queryInterface<HostBlock>(blocks->item(HostValue{i}))->blockName();
        // Empty names are kept; only a leading '*' or '_' drops a name.
        if (!name.empty() && (name[0] == u'*' || name[0] == u'_')) continue;
        add(std::move(name));
    }
}

std::vector<std::u16string> listHostBlocks(HostDocument& document) {
    std::vector<std::u16string> names;
    listHostBlocks(document, [&](std::u16string name) { names.push_back(std::move(name)); });
    return names;
}

// ^C^C cancels whatever command the host is in before the insert begins. For Door A, the second
// call sends -insert, Enter, the quoted name, Enter.
void insertBlockByCommand(HostDocument& document, const std::u16string& name) {
    refuseCommandLineAnswer(name, "the block name");
    document.sendCommand(u"^C^C");
    document.sendCommand(u"-insert\r" + commandLineAnswer(name) + u"\r");
}

// The steps keep a fixed order. The reference is inserted, copied by copybase with base point
// 0,0,0, discarded, and only then pasted from the clipboard. The wait then lets the host finish
// before the caller goes on.
void insertBlockByClipboard(WindowFunctions& windows, InanoCADApplication& application, HostDocument& document,
                            const std::u16string& name) {
    refuseControlCharacters(name, "the block name");
    auto space = document.insertionSpace();
    auto reference = space->insertReference(HostValue{}, name, 1.0, 1.0, 1.0, 0.0, HostOmitted{});
    document.sendCommand(u"^C^C");
    document.sendCommand(u"copybase\rL\r\r0,0,0\r");
    reference->discardCopiedReference();
    document.sendCommand(u"pasteclip\r");
    waitForHostReady(windows, application);
}

void waitForHostReady(WindowFunctions& windows, InanoCADApplication& application) {
    // Each poll sleeps, then pumps messages before checking. After the last poll the function
    // returns without error, the same as when the host is ready.
    for (int poll = 0; poll < kReadyPolls; ++poll) {
        windows.sleepMilliseconds(kReadyPollMs);
        windows.processMessages();
        if (windows.isEscapeKeyDown()) return;
        if (queryInterface<HostState>(application.getHostState())->isHostReady()) return;
    }
}

// Inserts the reference at the origin and explodes it after a 500 ms pause. The pieces are
// selected, written to folder + name + ".dwg" and erased, and the reference is deleted last. A
// failed write or delete is caught, so the later clean-up steps still run. An empty explode writes
// no file.
void writeBlockFile(WindowFunctions& windows, HostDocument& document, const std::u16string& name,
                    const std::u16string& folder) {
    refuseControlCharacters(name, "the block name");
    refuseControlCharacters(folder, "the folder name");
    HostPoint origin{0.0, 0.0, 0.0};
    auto space = document.insertionSpace();
    auto reference = space->insertReference(HostValue{origin}, name, 1.0, 1.0, 1.0, 0.0, HostOmitted{});
    windows.sleepMilliseconds(kExplodeDelayMs);
    HostValue exploded = reference->explodeReference();
    const auto* entities = std::get_if<HostEntityArray>(&exploded);
    if (!entities) throw HostError("the exploded reference gave no entity array");
    if (!entities->empty()) {
        auto selection = document.selectionObject();
        selection->clearSelection();
        for (const auto& entity : *entities) {
            selection->addToSelection(HostValue{entity});
            windows.processMessages();
        }
        try {
            document.writeBlock(folder + name + u".dwg", *selection);
        } catch (const HostError&) {
            // No file; the exploded entities are still removed below.
        }
        selection->eraseSelected();
        selection->clearSelection();
    }
    try {
        reference->deleteReference();
    } catch (const HostError&) {
        // The reference stays in the drawing.
    }
}

}  // namespace velmora
