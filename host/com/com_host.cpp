/*
 * Turns a host's COM objects into the host_api interfaces: every adapter holds a Remote that calls
 * its object only through IDispatch::Invoke, on one CallThread shared by the whole connection.
 * Before a slot is called, its member id and flags come from the object's type information,
 * checked against the expected interface shape. A per-connection Checks object reads each distinct
 * type description once and caches the verdict. Results that are objects are checked on the call
 * thread and wrapped in new adapters that share the thread and the Checks. A connection starts in
 * applicationFrom, given an object marshalled from the caller's apartment or taken from the
 * active-object table.
 */
#include "host/com/com_host.h"

#include <cstdio>
#include <map>

#include "host/com/com_call_thread.h"
#include "host/com/com_type_check.h"
#include "host/com/com_values.h"
#include "host/com/host_automation.h"
#include "host/sim_client.h"

namespace velmora::com {
namespace {

using Thread = std::shared_ptr<CallThread>;
using Checked = std::shared_ptr<const CheckedInterface>;

// One single-threaded apartment per thread that asks for it, kept for the thread's lifetime by
// ensureApartment.
class Apartment {
public:
    // Success includes S_FALSE (already initialised here), which also needs a matching
    // CoUninitialize. A failure, such as a thread already in another apartment mode, is left
    // alone.
    Apartment() : initialised_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~Apartment() {
        if (initialised_) ::CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

private:
    bool initialised_;
};

// Formats an HRESULT as eight hex digits, e.g. E_FAIL as "0x80004005".
std::string hex(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// What the objects of one connection share: the long deadline, and what
// their type information was found to be. The host hands out the same type
// information object for every object of a kind; it is kept for the
// connection (released on the call thread at its end), so that it is read
// and checked once and reached through one proxy, not marshalled anew and
// let go of for every element of a collection.
class Checks {
public:
    // Calls that act (shape->acts) use actDeadline. Reads use the deadline the CallThread was
    // built with.
    Checks(Thread thread, std::chrono::milliseconds actDeadline) : actDeadline(actDeadline), thread_(std::move(thread)) {}
    ~Checks() {
        // The cached type-information proxies must be released on the call thread that obtained
        // them, so the map is moved into a posted job rather than cleared here.
        if (!known_.empty()) thread_->post([known = std::move(known_)]() mutable { known.clear(); });
    }
    Checks(const Checks&) = delete;
    Checks& operator=(const Checks&) = delete;
    const std::chrono::milliseconds actDeadline;

    // The type information of `object` and the identifier it names; a
    // problem instead where it cannot be read. On the call thread.
    struct Described {
        ITypeInfo* info = nullptr;
        GUID identifier{};
        std::string problem;
    };
    // Identifies a type description by its IUnknown identity. A host that returns the same
    // description object for many objects is then read only once.
    Described describe(IDispatch* object) {
        ComPtr<ITypeInfo> info;
        // Both a failed call and a success that returns no pointer are reported, with the HRESULT
        // in the text.
        const HRESULT given = object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.GetAddressOf());
        if (FAILED(given) || !info) return {nullptr, {}, "it gives no type information (" + hex(given) + ")"};
        ComPtr<IUnknown> identity;
        // Only IUnknown gives a comparable identity for a proxy; the ITypeInfo pointer itself may
        // differ from one request to the next.
        if (FAILED(info.As(&identity)) || !identity) return {nullptr, {}, "its type information has no identity"};
        auto found = known_.find(identity.Get());
        // typeIdentifier runs only on a cache miss. If it throws a HostError, nothing is cached
        // and the message becomes the problem.
        if (found == known_.end()) {
            try {
                const GUID identifier = typeIdentifier(info.Get());
                found = known_.emplace(identity.Get(), Known{identity, info, identifier}).first;
            } catch (const HostError& e) {
                return {nullptr, {}, e.what()};
            }
        }
        return {found->second.info.Get(), found->second.identifier, {}};
    }
    // Returns the shared verdict for this shape and type identifier. Unreadable objects get a
    // fresh verdict each time, one that carries the problem.
    Checked of(IDispatch* object, const InterfaceShape& shape) {
        const Described described = describe(object);
        if (!described.info) return unreadable(shape, described.problem);
        // The key joins the shape's name and the interface GUID, so the same interface checked as
        // two different shapes gets two verdicts.
        Checked& checked = byIdentifier_[std::string(shape.name) + guidText(described.identifier)];
        // checkInterface runs once per key. Every later object of that kind shares the same
        // verdict.
        if (!checked) checked = std::make_shared<const CheckedInterface>(checkInterface(described.info, shape));
        return checked;
    }
    std::vector<Checked> all() const {
        std::vector<Checked> checks;
        for (const auto& [key, checked] : byIdentifier_) checks.push_back(checked);
        return checks;
    }

private:
    struct Known {
        ComPtr<IUnknown> identity;
        ComPtr<ITypeInfo> info;
        GUID identifier;
    };
    // A verdict with no type information, only the shape and the reason it could not be read.
    static Checked unreadable(const InterfaceShape& shape, const std::string& problem) {
        auto checked = std::make_shared<CheckedInterface>();
        checked->shape = &shape;
        checked->problem = problem;
        return checked;
    }
    Thread thread_;
    std::map<IUnknown*, Known> known_;
    std::map<std::string, Checked> byIdentifier_;
};

// True when `object` answers to `identifier`: asked for it, or, where no
// proxy for that interface is registered on this machine, named by its own
// type information (it is then called through IDispatch only).
bool answersTo(IDispatch* object, REFIID identifier, Checks& checks) {
    ComPtr<IUnknown> typed;
    // The answer comes from QueryInterface when a proxy for the interface exists. The reference it
    // returns is dropped at once.
    if (SUCCEEDED(object->QueryInterface(identifier, reinterpret_cast<void**>(typed.GetAddressOf()))) && typed)
        return true;
    // Fallback: the interface GUID named by the object's own type description, for a machine where
    // that interface cannot be marshalled.
    const Checks::Described described = checks.describe(object);
    return described.info && ::IsEqualGUID(described.identifier, identifier);
}

// A host object as the calls reach it, made on the call thread.
struct Reached {
    ComPtr<IDispatch> object;
    Checked checked;
};

// The arguments of one call in call order; Invoke takes them last first.
class Arguments {
public:
    // Stores arguments in reverse, because DISPPARAMS lists them last first. With count 3,
    // argument 0 lives in values_[2] and argument 2 in values_[0].
    explicit Arguments(std::size_t count) : count_(count), values_(std::make_unique<Variant[]>(count)) {}
    // Index i counts in call order; the reversal happens here.
    VARIANT& operator[](std::size_t i) { return values_[count_ - 1 - i].get(); }
    Variant& variant(std::size_t i) { return values_[count_ - 1 - i]; }
    // No array at all for a call with no arguments, as Invoke accepts.
    VARIANT* data() { return count_ ? &values_[0].get() : nullptr; }
    UINT count() const { return static_cast<UINT>(count_); }

private:
    // data() hands the Variant array to Invoke as VARIANTs, which is sound only when the two have
    // the same size.
    static_assert(sizeof(Variant) == sizeof(VARIANT), "an array of Variant is an array of VARIANT");
    std::size_t count_;
    std::unique_ptr<Variant[]> values_;
};

// The vt tag is set last, after bstrVal holds the string.
void setText(VARIANT& v, const std::u16string& text) {
    Bstr value(text);
    // After the pointer is copied into v, the Bstr's own hold is cleared through out(), so the
    // string is not freed when `value` goes.
    v.bstrVal = value.get();
    *value.out() = nullptr;
    v.vt = VT_BSTR;
}

// Calls one checked slot, with its member id and flags taken from the verdict.
HRESULT invoke(IDispatch* target, const SlotVerdict& slot, Arguments& arguments, VARIANT* result) {
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{arguments.data(), nullptr, arguments.count(), 0};
    // Automation requires a property put to name its value argument DISPID_PROPERTYPUT. Without
    // that, Invoke rejects the call.
    if (slot.invokeFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        parameters.rgdispidNamedArgs = &put;
        parameters.cNamedArgs = 1;
    }
    EXCEPINFO exception{};
    UINT wrongArgument = 0;
    // The exception strings are freed whatever the outcome. SysFreeString accepts null, so the
    // fields the host left empty cost nothing.
    const HRESULT answer = target->Invoke(slot.member, IID_NULL, LOCALE_USER_DEFAULT, slot.invokeFlags, &parameters,
                                          result, &exception, &wrongArgument);
    ::SysFreeString(exception.bstrSource);
    ::SysFreeString(exception.bstrDescription);
    ::SysFreeString(exception.bstrHelpFile);
    return answer;
}

[[noreturn]] void wrongType(const char* operation, const VARIANT& v, const char* expected) {
    throw HostError(std::string("the host's ") + operation + " gave a value of type " + std::to_string(v.vt) +
                    " where " + expected + " is expected");
}

std::u16string textFrom(const VARIANT& v, const char* operation) {
    if (v.vt != VT_BSTR) wrongType(operation, v, "a string");
    return textOf(v.bstrVal);
}

// Accepts 16-bit, 32-bit and INT integers. Any other type, a double included, is rejected with the
// type number.
std::int32_t integerFrom(const VARIANT& v, const char* operation) {
    switch (v.vt) {
        case VT_I2: return v.iVal;
        case VT_I4: return v.lVal;
        case VT_INT: return v.intVal;
        default: wrongType(operation, v, "an integer");
    }
}

// A window handle: only its low 32 bits are significant on Windows, so a
// host that declares it pointer-sized gives the same window.
WindowHandle handleFrom(const VARIANT& v, const char* operation) {
    // 32-bit forms are read through lVal, so VT_UI4 0xFFFFFFFF gives the same bits as VT_I4 -1.
    switch (v.vt) {
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT: return static_cast<WindowHandle>(v.lVal);
        case VT_I8:
        // Keeps the low 32 bits, sign-extended: 0x0000000100012345 becomes 0x12345, and 0xFFFFFFFF
        // becomes -1.
        case VT_UI8: return static_cast<WindowHandle>(static_cast<std::int32_t>(v.llVal & 0xFFFFFFFF));
        default: wrongType(operation, v, "a window handle");
    }
}

bool flagFrom(const VARIANT& v, const char* operation) {
    if (v.vt != VT_BOOL) wrongType(operation, v, "a Boolean");
    // Any non-zero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
    return v.boolVal != VARIANT_FALSE;
}

ComPtr<IDispatch> objectFrom(const VARIANT& v, const char* operation) {
    ComPtr<IDispatch> object;
    // A non-null object of either kind is asked for IDispatch. A null pointer or VT_EMPTY falls to
    // "gave no object"; any other type is a type error.
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal)
        v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object.GetAddressOf()));
    else if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN && v.vt != VT_EMPTY)
        wrongType(operation, v, "an object");
    // Also reached when the object refuses IDispatch.
    if (!object) throw HostError(std::string("the host's ") + operation + " gave no object");
    return object;
}

// A checked host object; every call goes through IDispatch::Invoke with the
// member id of the checked slot, on the call thread.
class Remote {
public:
    struct Parts {
        Thread thread;
        Reached reached;
        std::shared_ptr<Checks> checks;
    };
    explicit Remote(Parts parts)
        : object_(std::move(parts.thread), std::move(parts.reached.object)),
          checked_(std::move(parts.reached.checked)), checks_(std::move(parts.checks)) {}

    // Calls `slot` with `count` arguments set by `fill`; `take` reads the
    // result. Both run on the call thread, and what they hold is let go of
    // there: nothing of this frame is touched by a call given up.
    template <class Out, class Fill, class Take>
    Out call(int slot, std::size_t count, Fill fill, Take take) const {
        // The verdict for the slot comes first; its shape decides the deadline, whether a result
        // is read, and the operation name.
        const SlotVerdict verdict = checked_->usable(slot);
        // The result lives in shared storage owned by the job, so a job that finishes after the
        // caller gave up writes to memory that still exists.
        auto out = std::make_shared<Out>();
        // A call that acts waits up to actDeadline. A read waits as long as the CallThread's own
        // deadline.
        const auto run = [&](std::function<HRESULT()> job) {
            return verdict.shape->acts ? object_.thread()->run(std::move(job), checks_->actDeadline)
                                       : object_.thread()->run(std::move(job));
        };
        // Everything is captured by value. The arguments, the result Variant and the converted
        // value are all made and destroyed on the call thread.
        check(run([target = object_.get(), verdict, count, fill, take, out] {
            Arguments arguments(count);
            fill(arguments);
            Variant result;
            // A slot whose shape has no result is called with a null result pointer.
            const bool reads = verdict.shape->result != ValueKind::None;
            const HRESULT answer = invoke(target, verdict, arguments, reads ? result.out() : nullptr);
            // take runs only on success, and on the call thread, so a conversion that throws is
            // raised there.
            if (SUCCEEDED(answer) && reads) *out = take(result.get());
            return answer;
        }),
              verdict.shape->operation);
        // Reached only when check returns. `out` still holds the value that take produced, or the
        // default Out for a slot with no result.
        return std::move(*out);
    }
    void act(int slot, std::size_t count = 0, std::function<void(Arguments&)> fill = [](Arguments&) {}) const {
        // The result, if any, is ignored; bool only satisfies call's Out.
        call<bool>(slot, count, fill, [](const VARIANT&) { return true; });
    }
    template <class Out, class Take>
    Out read(int slot, Take take) const {
        return call<Out>(slot, 0, [](Arguments&) {}, take);
    }
    std::u16string text(int slot, const char* operation) const {
        return read<std::u16string>(slot, [operation](const VARIANT& v) { return textFrom(v, operation); });
    }
    std::int32_t integer(int slot, const char* operation) const {
        return read<std::int32_t>(slot, [operation](const VARIANT& v) { return integerFrom(v, operation); });
    }
    bool flag(int slot, const char* operation) const {
        return read<bool>(slot, [operation](const VARIANT& v) { return flagFrom(v, operation); });
    }
    // The object `slot` gives, checked as `shape`.
    Reached object(int slot, const char* operation, const InterfaceShape& shape, std::size_t count = 0,
                   std::function<void(Arguments&)> fill = [](Arguments&) {}) const {
        // The object is checked as `shape` on the call thread while still inside the job, so
        // proxies and type information never leave that thread.
        return call<Reached>(slot, count, fill, [operation, shape = &shape, checks = checks_](const VARIANT& v) {
            ComPtr<IDispatch> object = objectFrom(v, operation);
            Checked checked = checks->of(object.Get(), *shape);
            return Reached{std::move(object), std::move(checked)};
        });
    }
    IDispatch* get() const { return object_.get(); }
    const Thread& thread() const { return object_.thread(); }
    const std::shared_ptr<Checks>& checks() const { return checks_; }
    template <class Adapter, class... A>
    std::unique_ptr<Adapter> make(Reached reached, A&&... args) const {
        // The new adapter shares this connection's thread and Checks, so its calls are queued
        // behind this object's calls.
        return std::make_unique<Adapter>(Remote::Parts{thread(), std::move(reached), checks_}, std::forward<A>(args)...);
    }

private:
    Held<IDispatch> object_;
    Checked checked_;
    std::shared_ptr<Checks> checks_;
};

class ComObject : public HostObject {
public:
    // Holds an object the caller can reach but whose state interface it did not answer to; it
    // offers no calls.
    explicit ComObject(Remote::Parts parts) : remote_(std::move(parts)) {}

private:
    Remote remote_;
};

class ComState : public HostState {
public:
    explicit ComState(Remote::Parts parts) : remote_(std::move(parts)) {}
    // Slot numbers are vtable positions of the host's interface, matched to member ids through the
    // checked type information.
    bool isHostReady() override { return remote_.flag(7, "isHostReady"); }

private:
    Remote remote_;
};

class ComLayer : public HostLayer {
public:
    explicit ComLayer(Remote::Parts parts) : remote_(std::move(parts)) {}
    // Each getter is a read with no arguments, converted strictly: colorIndex must come back as an
    // integer, the flags as VT_BOOL, the names as strings.
    std::int32_t colorIndex() override { return remote_.integer(20, "colorIndex"); }
    bool hiddenStateA() override { return remote_.flag(24, "hiddenStateA"); }
    std::u16string linetypeName() override { return remote_.text(28, "linetypeName"); }
    bool hiddenStateB() override { return remote_.flag(30, "hiddenStateB"); }
    std::u16string layerName() override { return remote_.text(32, "layerName"); }

private:
    Remote remote_;
};

class ComBlock : public HostBlock {
public:
    explicit ComBlock(Remote::Parts parts) : remote_(std::move(parts)) {}
    std::u16string blockName() override { return remote_.text(23, "blockName"); }

private:
    Remote remote_;
};

class ComCollection : public HostCollection {
public:
    enum class Of { Layers, Blocks };
    ComCollection(Remote::Parts parts, Of of) : remote_(std::move(parts)), of_(of) {}
    std::unique_ptr<HostObject> item(const HostValue& index) override {
        const InterfaceShape& shape = of_ == Of::Layers ? layerShape() : blockShape();
        // One argument, the index, converted from the HostValue. The element is checked as a layer
        // or a block, depending on which collection this is.
        Reached element = remote_.object(20, "item", shape, 1, [index](Arguments& a) { toVariant(index, a.variant(0)); });
        if (of_ == Of::Layers) return remote_.make<ComLayer>(std::move(element));
        return remote_.make<ComBlock>(std::move(element));
    }
    std::int32_t itemCount() override { return remote_.integer(21, "itemCount"); }

private:
    Remote remote_;
    Of of_;
};

class ComReference : public HostReference {
public:
    explicit ComReference(Remote::Parts parts) : remote_(std::move(parts)) {}
    void discardCopiedReference() override { remote_.act(11); }
    void deleteReference() override { remote_.act(19); }
    // fromVariant gets the call thread so that it can wrap any objects in the array for this
    // connection.
    HostValue explodeReference() override {
        HostValue value = remote_.read<HostValue>(
            69, [thread = remote_.thread()](const VARIANT& v) { return fromVariant(v, thread); });
        if (!std::holds_alternative<HostEntityArray>(value))
            throw HostError("the host's explodeReference gave no entity array");
        return value;
    }

private:
    Remote remote_;
};

class ComSpace : public HostSpace {
public:
    explicit ComSpace(Remote::Parts parts) : remote_(std::move(parts)) {}
    std::unique_ptr<HostReference> insertReference(const HostValue& point, const std::u16string& blockName,
                                                   double xScale, double yScale, double zScale, double rotation,
                                                   const HostValue& optional) override {
        // Seven arguments in call order: point, block name, three scales, rotation, then the
        // optional value.
        Reached reference = remote_.object(66, "insertReference", referenceShape(), 7, [=](Arguments& a) {
            toVariant(point, a.variant(0));
            // Through operator[], a[1] is the second argument as Invoke sees it; the reversal is
            // internal to Arguments.
            setText(a[1], blockName);
            const double reals[4] = {xScale, yScale, zScale, rotation};
            for (std::size_t i = 0; i < 4; ++i) {
                // a[2] to a[5] take x scale, y scale, z scale and rotation, in that order.
                a[2 + i].vt = VT_R8;
                a[2 + i].dblVal = reals[i];
            }
            toVariant(optional, a.variant(6));
        });
        return remote_.make<ComReference>(std::move(reference));
    }

private:
    Remote remote_;
};

class ComSelection : public HostSelection {
public:
    explicit ComSelection(Remote::Parts parts) : remote_(std::move(parts)) {}
    void eraseSelected() override { remote_.act(12); }
    void addToSelection(const HostValue& entity) override {
        remote_.act(15, 1, [entity](Arguments& a) { toVariant(entity, a.variant(0)); });
    }
    void clearSelection() override { remote_.act(17); }
    IDispatch* get() const { return remote_.get(); }

private:
    Remote remote_;
};

class ComDocument : public HostDocument {
public:
    explicit ComDocument(Remote::Parts parts) : remote_(std::move(parts)) {}
    std::unique_ptr<HostSpace> insertionSpace() override {
        return remote_.make<ComSpace>(remote_.object(7, "insertionSpace", spaceShape()));
    }
    std::unique_ptr<HostCollection> blockCollection() override {
        return remote_.make<ComCollection>(remote_.object(9, "blockCollection", collectionShape()),
                                           ComCollection::Of::Blocks);
    }
    std::unique_ptr<HostCollection> layerCollection() override {
        return remote_.make<ComCollection>(remote_.object(13, "layerCollection", collectionShape()),
                                           ComCollection::Of::Layers);
    }
    std::unique_ptr<HostSelection> selectionObject() override {
        return remote_.make<ComSelection>(remote_.object(54, "selectionObject", selectionShape()));
    }
    std::u16string documentFullName() override { return remote_.text(55, "documentFullName"); }
    void writeBlock(const std::u16string& fileName, HostSelection& selection) override {
        // Only a selection made by these adapters carries a host IDispatch to pass on; any other
        // HostSelection is refused before the host is called.
        auto* hosts = dynamic_cast<ComSelection*>(&selection);
        if (!hosts) throw HostError("the selection did not come from the host");
        // The selection stays alive until after this call: its release is
        // queued behind it on the call thread.
        remote_.act(72, 2, [fileName, chosen = hosts->get()](Arguments& a) {
            setText(a[0], fileName);
            // The argument VARIANT gets its own reference to the selection, so the argument and
            // the ComSelection each hold one.
            chosen->AddRef();
            a[1].pdispVal = chosen;
            a[1].vt = VT_DISPATCH;
        });
    }
    HostValue getSystemVariable(const std::u16string& name) override {
        // One string argument, the name. The value is read back in whatever HostValue form
        // fromVariant gives.
        return remote_.call<HostValue>(
            74, 1, [name](Arguments& a) { setText(a[0], name); },
            [thread = remote_.thread()](const VARIANT& v) { return fromVariant(v, thread); });
    }
    void setSystemVariable(const std::u16string& name, const HostValue& value) override {
        remote_.act(75, 2, [name, value](Arguments& a) {
            setText(a[0], name);
            toVariant(value, a.variant(1));
        });
    }
    void sendCommand(const std::u16string& command) override {
        remote_.act(89, 1, [command](Arguments& a) { setText(a[0], command); });
    }

private:
    Remote remote_;
};

class ComApplication : public InanoCADApplication {
public:
    explicit ComApplication(Remote::Parts parts) : remote_(std::move(parts)) {}
    std::unique_ptr<HostDocument> currentDocument() override {
        // The document adapter is built from the object slot 13 returns, checked as a document.
        return remote_.make<ComDocument>(remote_.object(13, "currentDocument", documentShape()));
    }
    std::int32_t getWindowState() override { return remote_.integer(31, "getWindowState"); }
    void setWindowState(std::int32_t state) override {
        remote_.act(32, 1, [state](Arguments& a) {
            a[0].vt = VT_I4;
            a[0].lVal = state;
        });
    }
    // The state object as HostState when it answers to that interface, else
    // as a plain object that the caller's request for it refuses.
    std::unique_ptr<HostObject> getHostState() override {
        struct Answer {
            Reached reached;
            bool isState = false;
        };
        // Reads the state object and decides, on the call thread, whether it answers to
        // IHostState.
        Answer answer = remote_.read<Answer>(39, [checks = remote_.checks()](const VARIANT& v) {
            Answer a;
            a.reached.object = objectFrom(v, "getHostState");
            // A refusal is not an error: the object is still returned, as a ComObject.
            a.isState = answersTo(a.reached.object.Get(), IID_IHostState, *checks);
            // Only an object that answers is checked against the state shape.
            if (a.isState) a.reached.checked = checks->of(a.reached.object.Get(), stateShape());
            return a;
        });
        if (answer.isState) return remote_.make<ComState>(std::move(answer.reached));
        return remote_.make<ComObject>(std::move(answer.reached));
    }
    WindowHandle getMainWindowHandle() override {
        return remote_.read<WindowHandle>(
            41, [](const VARIANT& v) { return handleFrom(v, "getMainWindowHandle"); });
    }
    std::vector<std::string> checkedSlots() const {
        auto lines = std::make_shared<std::vector<std::string>>();
        // Checks is used only on the call thread, so the lines are gathered there, into storage
        // shared with this frame.
        check(remote_.thread()->run([checks = remote_.checks(), lines] {
            for (const Checked& checked : checks->all())
                for (std::string& line : checked->lines()) lines->push_back(std::move(line));
            return S_OK;
        }),
              "type check");
        return *lines;
    }

private:
    Remote remote_;
};

// The adapter over the application object that `find` gives on the call
// thread; nullptr when it gives none or that object does not answer to the
// application interface.
std::unique_ptr<InanoCADApplication> applicationFrom(const std::function<HRESULT(ComPtr<IUnknown>&)>& find,
                                                     HostCallDeadlines deadlines) {
    // Every connection gets its own call thread, created with the read deadline.
    auto thread = std::make_shared<CallThread>(deadlines.reads);
    // The Checks share that thread, which its destructor also uses to release the cached type
    // information.
    auto checks = std::make_shared<Checks>(thread, deadlines.acts);
    auto reached = std::make_shared<Reached>();
    // Getting the object, querying it and checking it all happen on the call thread, so the object
    // is never used on the caller's thread.
    const HRESULT result = thread->run([find, checks, reached] {
        ComPtr<IUnknown> object;
        const HRESULT found = find(object);
        // A failed find keeps its own HRESULT. A success that returns no object becomes
        // E_NOINTERFACE.
        if (FAILED(found) || !object) return FAILED(found) ? found : E_NOINTERFACE;
        ComPtr<IDispatch> application;
        // The object must support IDispatch and answer to the application interface, by
        // QueryInterface or by its type information.
        if (FAILED(object.As(&application)) || !answersTo(application.Get(), IID_InanoCADApplication, *checks))
            return E_NOINTERFACE;
        reached->checked = checks->of(application.Get(), applicationShape());
        reached->object = std::move(application);
        return S_OK;
    });
    // Both a failed job and one that left no object give nullptr.
    if (FAILED(result) || !reached->object) return nullptr;
    return std::make_unique<ComApplication>(Remote::Parts{thread, std::move(*reached), checks});
}

}  // namespace

// A thread_local, so each calling thread enters its apartment on first use and leaves it when the
// thread ends.
void ensureApartment() { thread_local Apartment apartment; }

std::unique_ptr<InanoCADApplication> hostApplication(IUnknown* object, HostCallDeadlines deadlines) {
    if (!object) return nullptr;
    ensureApartment();
    // An object of this thread's apartment reaches the call thread marshalled.
    IStream* stream = nullptr;
    // The object belongs to this thread's apartment, so it is marshalled into a stream here and
    // unmarshalled on the call thread.
    if (FAILED(::CoMarshalInterThreadInterfaceInStream(IID_IUnknown, object, &stream))) return nullptr;
    // CoGetInterfaceAndReleaseStream unmarshals in the call thread's apartment and releases the
    // stream in the same step.
    return applicationFrom([stream](ComPtr<IUnknown>& found) {
        return ::CoGetInterfaceAndReleaseStream(stream, IID_IUnknown, reinterpret_cast<void**>(found.GetAddressOf()));
    }, deadlines);
}

std::unique_ptr<InanoCADApplication> activeHostApplication(WindowHandle window) {
    return activeHostApplicationWith(window, HostCallDeadlines{});
}

// Finds the running host through the active-object table, by its class.
std::unique_ptr<InanoCADApplication> activeHostApplicationWith(WindowHandle, HostCallDeadlines deadlines) {
    ensureApartment();
    return applicationFrom([](ComPtr<IUnknown>& found) {
        return ::GetActiveObject(kHostApplicationClass, nullptr, found.GetAddressOf());
    }, deadlines);
}

std::vector<std::string> checkedSlotLines(InanoCADApplication& application) {
    // Only a COM-backed application has checked slots; any other application gives an empty list.
    auto* com = dynamic_cast<ComApplication*>(&application);
    return com ? com->checkedSlots() : std::vector<std::string>{};
}

}  // namespace velmora::com
