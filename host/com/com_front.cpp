/*
 * Gives the host's COM interfaces over host objects: each wrapper class implements one interface
 * and forwards its calls to the host object it owns, and results such as documents, spaces,
 * collections and references come back as new wrappers handed out with one reference. Every
 * wrapper shares one FrontContext: it counts the live objects, records which entity and selection
 * objects were handed out so that pointers coming back can be recognised, holds the type library
 * behind IDispatch, and holds the fault setting. Some methods check that setting to return a
 * malformed answer, answer late or never, or end the process. ComFront loads the library, creates
 * the window, builds the application object and can register it as the active object.
 */
#include "host/com/com_front.h"

#include <oleauto.h>

#include <memory>
#include <utility>

#include "host/com/com_values.h"
#include "host/com/host_automation.h"

namespace velmora::com {
namespace {

// The placeholder entries of the tables: never called by the tool.
#define SLOT(n) \
    HRESULT STDMETHODCALLTYPE slot##n() override { return E_NOTIMPL; }
// Ten placeholders in one macro: SLOTS10(1) defines slot10 through slot19. Each name must match a
// member of the interface, because SLOT uses override; with one missing the class would stay
// abstract.
#define SLOTS10(t) SLOT(t##0) SLOT(t##1) SLOT(t##2) SLOT(t##3) SLOT(t##4) SLOT(t##5) SLOT(t##6) SLOT(t##7) SLOT(t##8) SLOT(t##9)

// Past the tool's 10 s deadline for a call, by a little.
constexpr DWORD kLateAnswerMs = 11500;

// Runs a forwarded call: a HostError of the fake is the host's failure code.
template <class F>
HRESULT answer(F&& call) {
    // Exceptions must not cross the COM boundary. A HostError becomes E_FAIL, and anything else (a
    // bad_variant_access, for example) becomes E_UNEXPECTED, so the caller gets an HRESULT in
    // every case.
    try {
        call();
        return S_OK;
    } catch (const HostError&) {
        return E_FAIL;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// The length is passed explicitly, so the BSTR keeps every char16_t of the text, including
// embedded nulls. OLECHAR and char16_t are both 16-bit on Windows, so the cast copies the code
// units unchanged.
BSTR bstr(const std::u16string& text) {
    return ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

// The reference counting and IDispatch of every object of the front; the object
// answers to IUnknown, IDispatch and its own interface I.
template <class I>
using ComPtr = Microsoft::WRL::ComPtr<I>;

template <class I>
class Object : public I {
public:
    // Counts itself among the live objects for liveObjects(). The count drops again in the
    // destructor.
    explicit Object(FrontContext& context) : context_(context) { ++context_.live; }
    virtual ~Object() {
        // After the decrement the callback hears how many objects remain. When the last one goes,
        // the count is zero and nothing is called.
        if (--context_.live > 0 && context_.released) context_.released(context_.live);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // Answers only to IUnknown, IDispatch and I, so a caller asking for any other interface is
        // refused. The state-object fault relies on this.
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != __uuidof(I)) return E_NOINTERFACE;
        *out = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    // The count is not atomic, so it assumes calls arrive on one thread, as the front's
    // single-threaded apartment use gives.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // Reads the decremented value into a local before the delete, because refs_ no longer exists
    // after `delete this`.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // IDispatch from the front's type library: the description of I, and
    // calls by member id through I's table as that library lays it out.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = described() ? 1 : 0;
        // Reports one type description only when the loaded library describes I; without a
        // library, IDispatch offers no type information.
        return S_OK;
    }
    // Only index 0 exists. E_NOTIMPL means the library is missing or does not describe I.
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
        *out = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        ComPtr<ITypeInfo> info = described();
        if (!info) return E_NOTIMPL;
        *out = info.Detach();
        return S_OK;
    }
    // Names are resolved against the function-table description, so the member ids match the ones
    // Invoke dispatches on.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        ComPtr<ITypeInfo> table = functionTable();
        return table ? ::DispGetIDsOfNames(table.Get(), names, count, ids) : E_NOTIMPL;
    }
    // DispInvoke calls through I's vtable at the position the library gives for each member id.
    // That is how a caller that uses only IDispatch reaches the same overrides as a caller using
    // the vtable directly.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                     EXCEPINFO* exception, UINT* wrongArgument) override {
        ComPtr<ITypeInfo> table = functionTable();
        if (!table) return E_NOTIMPL;
        return ::DispInvoke(static_cast<I*>(this), table.Get(), member, flags, parameters, result, exception,
                            wrongArgument);
    }

protected:
    FrontContext& context_;

private:
    ComPtr<ITypeInfo> described() const {
        ComPtr<ITypeInfo> info;
        if (!context_.library || FAILED(context_.library->GetTypeInfoOfGuid(__uuidof(I), info.GetAddressOf())))
            return nullptr;
        return info;
    }
    // The function-table part of a dual interface's description.
    ComPtr<ITypeInfo> functionTable() const {
        ComPtr<ITypeInfo> info = described();
        HREFTYPE table = 0;
        ComPtr<ITypeInfo> part;
        if (!info || FAILED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &table)) ||
            FAILED(info->GetRefTypeInfo(table, part.GetAddressOf())))
            return info;
        return part;
    }
    // Starts at one, so the creator owns the first reference. handOut passes that reference to the
    // caller without an AddRef.
    ULONG refs_ = 1;
};

// A new object handed out with one reference, owned by COM's counting.
template <class T, class I, class... A>
void handOut(I** out, A&&... args) {
    *out = std::make_unique<T>(std::forward<A>(args)...).release();
}

// Wraps an entity for the tool. The object exposes only IDispatch, and its address in
// context_.entities is how received() recognises it when the tool passes it back.
class EntityObject : public Object<IDispatch> {
public:
    EntityObject(FrontContext& context, std::shared_ptr<HostEntity> entity)
        : Object(context), entity(std::move(entity)) {
        // Registered under its IDispatch address, which is the same pointer a VARIANT carries back
        // in pdispVal.
        context_.entities.insert(static_cast<IDispatch*>(this));
    }
    ~EntityObject() override { context_.entities.erase(static_cast<IDispatch*>(this)); }
    // May be null: the state-object fault hands out an EntityObject with no entity.
    const std::shared_ptr<HostEntity> entity;
};

// What the tool sent, in the host's terms; a malformed value is noted so
// that the call lists show it.
HostValue received(FrontContext& context, const VARIANT& v) {
    // Maps each accepted VARIANT form to a HostValue. An empty VARIANT becomes monostate, and a
    // missing optional argument (VT_ERROR with DISP_E_PARAMNOTFOUND) becomes HostOmitted.
    if (v.vt == VT_EMPTY) return std::monostate{};
    if (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND) return HostOmitted{};
    if (v.vt == VT_I4) return std::int32_t{v.lVal};
    if (v.vt == VT_BSTR) return textOf(v.bstrVal);
    // A point must be a one-dimensional array of doubles with bounds 0 to 2 (three elements). An
    // array with bounds 1 to 3, or of any other length or shape, falls through and is reported as
    // malformed.
    if (v.vt == (VT_ARRAY | VT_R8) && ::SafeArrayGetDim(v.parray) == 1) {
        LONG low = -1, high = -1;
        ::SafeArrayGetLBound(v.parray, 1, &low);
        ::SafeArrayGetUBound(v.parray, 1, &high);
        // The bounds start at -1, so if a bound cannot be read the check fails.
        if (low == 0 && high == 2) {
            double xyz[3] = {};
            // Reads element i into xyz[i]. For bounds 0..2 the point is built from elements 0, 1
            // and 2.
            for (LONG i = 0; i < 3; ++i) ::SafeArrayGetElement(v.parray, &i, &xyz[i]);
            return HostPoint{xyz[0], xyz[1], xyz[2]};
        }
    }
    // Only an entity this front handed out (COM gives back the object itself
    // in its own apartment); any other object is not the host's.
    if (v.vt == VT_DISPATCH && context.entities.count(v.pdispVal))
        return static_cast<EntityObject*>(v.pdispVal)->entity;
    // The note records the variant type as a number, e.g. "malformed VARIANT 3" for VT_I4 would
    // not occur, but VT_I2 gives "malformed VARIANT 2". The HostError that follows turns the call
    // into E_FAIL.
    if (context.calls) context.calls->push_back("malformed VARIANT " + std::to_string(v.vt));
    throw HostError("malformed VARIANT");
}

// Exposes the host's ready flag. The plain host object is turned into a HostState with
// queryInterface when the wrapper is built.
class StateObject : public Object<IHostState> {
public:
    StateObject(FrontContext& context, std::unique_ptr<HostObject> state)
        : Object(context), state_(queryInterface<HostState>(std::move(state))) {}
    HRESULT STDMETHODCALLTYPE isHostReady(VARIANT_BOOL* ready) override {
        return answer([&] { *ready = state_->isHostReady() ? VARIANT_TRUE : VARIANT_FALSE; });
    }

private:
    std::unique_ptr<HostState> state_;
};

class LayerObject : public Object<IHostLayer> {
public:
    LayerObject(FrontContext& context, std::unique_ptr<HostObject> layer)
        : Object(context), layer_(queryInterface<HostLayer>(std::move(layer))) {}
    // Placeholders fill slots 7 through 19, so colorIndex is the member after slot19. That matches
    // slot 20, which ComLayer in com_host.cpp calls for colorIndex.
    SLOT(7) SLOT(8) SLOT(9) SLOTS10(1)
    HRESULT STDMETHODCALLTYPE colorIndex(long* color) override { return answer([&] { *color = layer_->colorIndex(); }); }
    SLOT(21) SLOT(22) SLOT(23)
    HRESULT STDMETHODCALLTYPE hiddenStateA(VARIANT_BOOL* hidden) override {
        return answer([&] { *hidden = layer_->hiddenStateA() ? VARIANT_TRUE : VARIANT_FALSE; });
    }
    SLOT(25) SLOT(26) SLOT(27)
    HRESULT STDMETHODCALLTYPE linetypeName(BSTR* name) override {
        return answer([&] { *name = bstr(layer_->linetypeName()); });
    }
    SLOT(29)
    HRESULT STDMETHODCALLTYPE hiddenStateB(VARIANT_BOOL* hidden) override {
        return answer([&] { *hidden = layer_->hiddenStateB() ? VARIANT_TRUE : VARIANT_FALSE; });
    }
    SLOT(31)
    HRESULT STDMETHODCALLTYPE layerName(BSTR* name) override { return answer([&] { *name = bstr(layer_->layerName()); }); }

private:
    std::unique_ptr<HostLayer> layer_;
};

class BlockObject : public Object<IHostBlock> {
public:
    BlockObject(FrontContext& context, std::unique_ptr<HostObject> block)
        : Object(context), block_(queryInterface<HostBlock>(std::move(block))) {}
    SLOT(7) SLOT(8) SLOT(9) SLOTS10(1) SLOT(20) SLOT(21) SLOT(22)
    HRESULT STDMETHODCALLTYPE blockName(BSTR* name) override { return answer([&] { *name = bstr(block_->blockName()); }); }

private:
    std::unique_ptr<HostBlock> block_;
};

class CollectionObject : public Object<IHostCollection> {
public:
    // One class serves both collections. `layers` chooses which wrapper item() hands out for an
    // element.
    CollectionObject(FrontContext& context, std::unique_ptr<HostCollection> collection, bool layers)
        : Object(context), collection_(std::move(collection)), layers_(layers) {}
    SLOT(7) SLOT(8) SLOT(9) SLOTS10(1)
    HRESULT STDMETHODCALLTYPE item(VARIANT index, IDispatch** element) override {
        *element = nullptr;
        return answer([&] {
            // The index passes through received(), so a malformed index makes the call fail with
            // E_FAIL before the host is asked.
            auto object = collection_->item(received(context_, index));
            // Each element is returned as a fresh wrapper under the typed interface, then stored
            // in the IDispatch out-parameter with its single reference.
            if (layers_) {
                IHostLayer* layer = nullptr;
                handOut<LayerObject>(&layer, context_, std::move(object));
                *element = layer;
            } else {
                IHostBlock* block = nullptr;
                handOut<BlockObject>(&block, context_, std::move(object));
                *element = block;
            }
        });
    }
    HRESULT STDMETHODCALLTYPE itemCount(long* count) override { return answer([&] { *count = collection_->itemCount(); }); }

private:
    std::unique_ptr<HostCollection> collection_;
    bool layers_;
};

// An array of VARIANTs with the given bounds per dimension.
SAFEARRAY* variantArray(const std::vector<SAFEARRAYBOUND>& bounds) {
    // The bounds vector is not modified. The const_cast only matches the API's non-const
    // parameter.
    return ::SafeArrayCreate(VT_VARIANT, static_cast<UINT>(bounds.size()), const_cast<SAFEARRAYBOUND*>(bounds.data()));
}

class ReferenceObject : public Object<IHostReference> {
public:
    ReferenceObject(FrontContext& context, std::unique_ptr<HostReference> reference)
        : Object(context), reference_(std::move(reference)) {}
    SLOT(7) SLOT(8) SLOT(9) SLOT(10)
    HRESULT STDMETHODCALLTYPE discardCopiedReference() override {
        return answer([&] { reference_->discardCopiedReference(); });
    }
    SLOT(12) SLOT(13) SLOT(14) SLOT(15) SLOT(16) SLOT(17) SLOT(18)
    HRESULT STDMETHODCALLTYPE deleteReference() override { return answer([&] { reference_->deleteReference(); }); }
    SLOTS10(2) SLOTS10(3) SLOTS10(4) SLOTS10(5) SLOT(60) SLOT(61) SLOT(62) SLOT(63) SLOT(64)
    SLOT(65) SLOT(66) SLOT(67) SLOT(68)
    HRESULT STDMETHODCALLTYPE explodeReference(VARIANT* entities) override {
        ::VariantInit(entities);
        // The delay comes before any work, so the answer arrives about 11.5 s after the call, past
        // the tool's 10 s deadline.
        if (context_.fault == FrontFault::ExplodeLate) ::Sleep(kLateAnswerMs);
        return answer([&] {
            // If the host gives anything other than an entity array, std::get throws, and answer()
            // returns E_UNEXPECTED.
            const auto exploded = std::get<HostEntityArray>(reference_->explodeReference());
            const auto n = static_cast<ULONG>(exploded.size());
            SAFEARRAY* array = nullptr;
            // Builds the array in the shape that the fault calls for. Without a fault it is
            // one-dimensional with n elements indexed from 0.
            switch (context_.fault) {
                // Returns S_OK while leaving the VT_EMPTY that VariantInit set.
                case FrontFault::ExplodeEmptyVariant: return;
                // Bounds {n, 1} give n elements with indices 1 to n: for n = 3, elements 1, 2 and
                // 3.
                case FrontFault::ExplodeLowerBoundOne: array = variantArray({{n, 1}}); break;
                case FrontFault::ExplodeTwoDimensions: array = variantArray({{n, 0}, {1, 0}}); break;
                default: array = variantArray({{n, 0}}); break;
            }
            // Every entity is wrapped in its own new EntityObject, so two explodes of the same
            // reference hand out different objects.
            for (LONG i = 0; i < static_cast<LONG>(n); ++i) {
                VARIANT element;
                ::VariantInit(&element);
                if (context_.fault == FrontFault::ExplodeStrings) {
                    element.vt = VT_BSTR;
                    element.bstrVal = bstr(u"entity");
                } else {
                    IDispatch* entity = nullptr;
                    handOut<EntityObject>(&entity, context_, exploded[static_cast<std::size_t>(i)]);
                    element.vt = VT_DISPATCH;
                    element.pdispVal = entity;
                }
                // The index is shifted by one for the lower-bound-one array. The second index,
                // always 0, is read only by the two-dimensional array, whose second dimension has
                // a single element.
                LONG at[2] = {context_.fault == FrontFault::ExplodeLowerBoundOne ? i + 1 : i, 0};
                ::SafeArrayPutElement(array, at, &element);  // copies
                ::VariantClear(&element);
            }
            // The array is set only once every element is in, so a thrown exception leaves the
            // result VT_EMPTY.
            entities->vt = VT_ARRAY | VT_VARIANT;
            entities->parray = array;
        });
    }

private:
    std::unique_ptr<HostReference> reference_;
};

class SpaceObject : public Object<IHostSpace> {
public:
    SpaceObject(FrontContext& context, std::unique_ptr<HostSpace> space) : Object(context), space_(std::move(space)) {}
    SLOT(7) SLOT(8) SLOT(9) SLOTS10(1) SLOTS10(2) SLOTS10(3) SLOTS10(4) SLOTS10(5)
    SLOT(60) SLOT(61) SLOT(62) SLOT(63) SLOT(64) SLOT(65)
    HRESULT STDMETHODCALLTYPE insertReference(VARIANT point, BSTR name, double xs, double ys, double zs, double rotation,
                                              VARIANT extra, IHostReference** reference) override {
        *reference = nullptr;
        return answer([&] {
            // Both VARIANT arguments pass through received() before the host is called, so a
            // malformed point or extra argument makes the call fail without inserting anything.
            auto inserted = space_->insertReference(received(context_, point), textOf(name), xs, ys, zs, rotation,
                                                    received(context_, extra));
            handOut<ReferenceObject>(reference, context_, std::move(inserted));
        });
    }

private:
    std::unique_ptr<HostSpace> space_;
};

class SelectionObject : public Object<IHostSelection> {
public:
    SelectionObject(FrontContext& context, std::unique_ptr<HostSelection> selection)
        : Object(context), selection(std::move(selection)) {
        // Registered so that writeBlock can accept only selections that this front handed out.
        context_.selections.insert(static_cast<IHostSelection*>(this));
    }
    ~SelectionObject() override { context_.selections.erase(static_cast<IHostSelection*>(this)); }
    SLOT(7) SLOT(8) SLOT(9) SLOT(10) SLOT(11)
    HRESULT STDMETHODCALLTYPE eraseSelected() override { return answer([&] { selection->eraseSelected(); }); }
    SLOT(13) SLOT(14)
    HRESULT STDMETHODCALLTYPE addToSelection(VARIANT entity) override {
        return answer([&] { selection->addToSelection(received(context_, entity)); });
    }
    SLOT(16)
    HRESULT STDMETHODCALLTYPE clearSelection() override { return answer([&] { selection->clearSelection(); }); }

    const std::unique_ptr<HostSelection> selection;
};

class DocumentObject : public Object<IHostDocument> {
public:
    DocumentObject(FrontContext& context, std::unique_ptr<HostDocument> document)
        : Object(context), document_(std::move(document)) {}
    HRESULT STDMETHODCALLTYPE insertionSpace(IHostSpace** space) override {
        *space = nullptr;
        return answer([&] { handOut<SpaceObject>(space, context_, document_->insertionSpace()); });
    }
    SLOT(8)
    HRESULT STDMETHODCALLTYPE blockCollection(IHostCollection** blocks) override {
        *blocks = nullptr;
        return answer([&] { handOut<CollectionObject>(blocks, context_, document_->blockCollection(), false); });
    }
    SLOT(10) SLOT(11) SLOT(12)
    HRESULT STDMETHODCALLTYPE layerCollection(IHostCollection** layers) override {
        *layers = nullptr;
        return answer([&] { handOut<CollectionObject>(layers, context_, document_->layerCollection(), true); });
    }
    SLOT(14) SLOT(15) SLOT(16) SLOT(17) SLOT(18) SLOT(19) SLOTS10(2) SLOTS10(3) SLOTS10(4)
    SLOT(50) SLOT(51) SLOT(52) SLOT(53)
    HRESULT STDMETHODCALLTYPE selectionObject(IHostSelection** selection) override {
        *selection = nullptr;
        return answer([&] { handOut<SelectionObject>(selection, context_, document_->selectionObject()); });
    }
    HRESULT STDMETHODCALLTYPE documentFullName(BSTR* name) override {
        return answer([&] { *name = bstr(document_->documentFullName()); });
    }
    SLOT(56) SLOT(57) SLOT(58) SLOT(59) SLOTS10(6) SLOT(70) SLOT(71)
    HRESULT STDMETHODCALLTYPE writeBlock(BSTR fileName, IHostSelection* selection) override {
        return answer([&] {
            // The membership check must come before the static_cast. A null pointer, or a
            // selection from elsewhere, becomes E_FAIL without reaching the host.
            if (!selection || !context_.selections.count(selection)) throw HostError("no selection of this host");
            document_->writeBlock(textOf(fileName), *static_cast<SelectionObject*>(selection)->selection);
        });
    }
    SLOT(73)
    HRESULT STDMETHODCALLTYPE getSystemVariable(BSTR name, VARIANT* value) override {
        ::VariantInit(value);
        return answer([&] {
            const HostValue v = document_->getSystemVariable(textOf(name));
            // The host is still asked first; the fault replaces only what is returned, always 1.0
            // as VT_R8.
            if (context_.fault == FrontFault::VariableAsDouble) {
                value->vt = VT_R8;
                value->dblVal = 1.0;
            } else if (const auto* i = std::get_if<std::int32_t>(&v)) {
                value->vt = VT_I4;
                value->lVal = *i;
            } else if (const auto* s = std::get_if<std::u16string>(&v)) {
                value->vt = VT_BSTR;
                value->bstrVal = bstr(*s);
            }
        });
    }
    HRESULT STDMETHODCALLTYPE setSystemVariable(BSTR name, VARIANT value) override {
        return answer([&] { document_->setSystemVariable(textOf(name), received(context_, value)); });
    }
    SLOT(76) SLOT(77) SLOT(78) SLOT(79) SLOT(80) SLOT(81) SLOT(82) SLOT(83) SLOT(84)
    SLOT(85) SLOT(86) SLOT(87) SLOT(88)
    HRESULT STDMETHODCALLTYPE sendCommand(BSTR command) override {
        // The call never returns, so the tool's call on this thread blocks indefinitely.
        if (context_.fault == FrontFault::HangOnCommand)
            for (;;) ::Sleep(INFINITE);
        // Ends the whole process with exit code 3 in the middle of the call, before the host sees
        // the command.
        if (context_.fault == FrontFault::ExitOnCommand) ::ExitProcess(3);
        return answer([&] { document_->sendCommand(textOf(command)); });
    }

private:
    std::unique_ptr<HostDocument> document_;
};

class ApplicationObject : public Object<::InanoCADApplication> {
public:
    ApplicationObject(FrontContext& context, std::unique_ptr<velmora::InanoCADApplication> application)
        : Object(context), application_(std::move(application)) {}
    SLOT(7) SLOT(8) SLOT(9) SLOT(10) SLOT(11) SLOT(12)
    HRESULT STDMETHODCALLTYPE currentDocument(IHostDocument** document) override {
        *document = nullptr;
        return answer([&] {
            auto current = application_->currentDocument();
            // Under the fault the host is still asked, and its document is dropped: the call
            // succeeds with a null document.
            if (context_.fault != FrontFault::NoDocument) handOut<DocumentObject>(document, context_, std::move(current));
        });
    }
    SLOT(14) SLOT(15) SLOT(16) SLOT(17) SLOT(18) SLOT(19) SLOTS10(2) SLOT(30)
    HRESULT STDMETHODCALLTYPE getWindowState(long* state) override {
        return answer([&] { *state = application_->getWindowState(); });
    }
    HRESULT STDMETHODCALLTYPE setWindowState(long state) override {
        return answer([&] { application_->setWindowState(state); });
    }
    SLOT(33) SLOT(34) SLOT(35) SLOT(36) SLOT(37) SLOT(38)
    HRESULT STDMETHODCALLTYPE getHostState(IDispatch** state) override {
        *state = nullptr;
        return answer([&] {
            auto hostState = application_->getHostState();
            // The fault hands out an object that answers only to IUnknown and IDispatch, so the
            // tool's request for IHostState on it is refused. The host's real state object is
            // dropped.
            if (context_.fault == FrontFault::StateWithoutInterface) {
                handOut<EntityObject>(state, context_, nullptr);
            } else {
                IHostState* typed = nullptr;
                handOut<StateObject>(&typed, context_, std::move(hostState));
                *state = typed;
            }
        });
    }
    SLOT(40)
    HRESULT STDMETHODCALLTYPE getMainWindowHandle(long* window) override {
        // The handle is narrowed to a long for the interface.
        return answer([&] { *window = static_cast<long>(application_->getMainWindowHandle()); });
    }

private:
    std::unique_ptr<velmora::InanoCADApplication> application_;
};

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return ::DefWindowProcW(window, message, w, l);
}

HWND createHostWindow(const std::u16string& title) {
    // A function-local static, so the class is registered once per process, however many fronts
    // are built.
    static const ATOM windowClass = [] {
        WNDCLASSW description{};
        description.lpfnWndProc = windowProcedure;
        description.hInstance = ::GetModuleHandleW(nullptr);
        description.lpszClassName = L"VelmoraHost";
        return ::RegisterClassW(&description);
    }();
    // Passes the class atom in place of a class name, in the MAKEINTATOM form.
    return ::CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(windowClass)),
                             reinterpret_cast<LPCWSTR>(title.c_str()),
                             WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

ComFront::ComFront(const ApplicationMaker& makeApplication, std::vector<std::string>* calls, bool registered,
                   const std::u16string& title, const std::filesystem::path& library)
    : context_{calls, 0, FrontFault::None, {}, {}, {}, nullptr} {
    // An empty path means the type library is taken from the running executable's own module file.
    std::wstring file = library.wstring();
    // The buffer is sized to MAX_PATH*4 characters, then cut to the length that GetModuleFileNameW
    // reports.
    if (file.empty()) {
        file.resize(MAX_PATH * 4);
        file.resize(::GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size())));
    }
    ::LoadTypeLibEx(file.c_str(), REGKIND_NONE, context_.library.GetAddressOf());
    // If LoadTypeLibEx fails, library stays null and the objects answer no IDispatch calls.
    // REGKIND_NONE leaves the registry untouched. The window is created before the application,
    // because the maker receives it.
    window_ = createHostWindow(title);
    ::InanoCADApplication* application = nullptr;
    // The application object's single reference is the one application_ holds until the
    // destructor.
    handOut<ApplicationObject>(&application, context_, makeApplication(window_));
    application_ = application;
    // When registration is skipped or fails, registration_ stays 0, so revoke() has nothing to
    // revoke.
    if (registered) ::RegisterActiveObject(application_, kHostApplicationClass, ACTIVEOBJECT_STRONG, &registration_);
}

ComFront::~ComFront() {
    // Revokes first, so the active-object table lets go of its strong reference before the front
    // releases its own.
    revoke();
    application_->Release();
}

void ComFront::revoke() {
    // Zeroing both handles lets revoke() be called again (by the destructor, for example) without
    // a second revoke or destroy.
    if (registration_) ::RevokeActiveObject(registration_, nullptr);
    registration_ = 0;
    if (window_) ::DestroyWindow(window_);
    window_ = nullptr;
}

}  // namespace velmora::com
