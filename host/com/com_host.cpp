#include "host/com/com_host.h"

#include "host/com/com_call_thread.h"
#include "host/com/com_values.h"
#include "host/com/host_automation.h"
#include "host/sim_client.h"

namespace velmora::com {
namespace {

using Thread = std::shared_ptr<CallThread>;

class Apartment {
public:
    Apartment() : initialised_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~Apartment() {
        if (initialised_) ::CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

private:
    bool initialised_;
};

// An object a call returned; an S_OK with no object is the host's failure too.
template <class I>
ComPtr<I> required(ComPtr<I> object, const char* operation) {
    if (!object) throw HostError(std::string("the host's ") + operation + " gave no object");
    return object;
}

// The result a call on `object` leaves in its out argument. The call and its
// result live on the call thread until it is done: a caller that stops
// waiting for a hung host leaves nothing the call still writes to.
template <class Out, class I, class F>
Out ask(const Held<I>& object, const char* operation, F call) {
    auto out = std::make_shared<Out>();
    check(object.thread()->run([target = object.get(), out, call] { return call(target, *out); }), operation);
    return std::move(*out);
}

template <class I, class F>
void tell(const Held<I>& object, const char* operation, F call) {
    check(object.thread()->run([target = object.get(), call] { return call(target); }), operation);
}

template <class I>
std::u16string askText(const Held<I>& object, HRESULT (STDMETHODCALLTYPE I::*get)(BSTR*), const char* operation) {
    return ask<std::u16string>(object, operation, [get](I* target, std::u16string& text) {
        Bstr value;
        const HRESULT result = (target->*get)(value.out());
        text = value.text();
        return result;
    });
}

template <class R, class I>
ComPtr<R> askObject(const Held<I>& object, HRESULT (STDMETHODCALLTYPE I::*get)(R**), const char* operation) {
    return required(ask<ComPtr<R>>(object, operation,
                                   [get](I* target, ComPtr<R>& out) { return (target->*get)(out.GetAddressOf()); }),
                    operation);
}

bool flagOf(VARIANT_BOOL value) { return value != VARIANT_FALSE; }

// A collection's element, which the host hands out as IDispatch, as its layer
// or block interface: asked for by the identifier of these interfaces, else
// by the one its type information names (the real host's own). An object in
// this process that answers to neither is called through its table as the
// interface declares it; a proxy that does is no host element.
template <class I>
ComPtr<I> typedElement(IDispatch* element) {
    ComPtr<I> typed;
    if (SUCCEEDED(element->QueryInterface(__uuidof(I), reinterpret_cast<void**>(typed.GetAddressOf()))) && typed)
        return typed;
    ComPtr<ITypeInfo> info;
    TYPEATTR* attributes = nullptr;
    if (SUCCEEDED(element->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.GetAddressOf())) && info &&
        SUCCEEDED(info->GetTypeAttr(&attributes))) {
        const IID own = attributes->guid;
        info->ReleaseTypeAttr(attributes);
        if (SUCCEEDED(element->QueryInterface(own, reinterpret_cast<void**>(typed.GetAddressOf()))) && typed)
            return typed;
    }
    ComPtr<IClientSecurity> proxy;
    if (SUCCEEDED(element->QueryInterface(IID_IClientSecurity, reinterpret_cast<void**>(proxy.GetAddressOf()))))
        throw HostError("the host's item gave an object of an unknown interface");
    element->AddRef();
    typed.Attach(reinterpret_cast<I*>(element));
    return typed;
}

class ComObject : public HostObject {
public:
    ComObject(Thread thread, ComPtr<IDispatch> object) : object_(std::move(thread), std::move(object)) {}

private:
    Held<IDispatch> object_;
};

class ComState : public HostState {
public:
    ComState(Thread thread, ComPtr<IHostState> state) : state_(std::move(thread), std::move(state)) {}
    bool isHostReady() override {
        return flagOf(ask<VARIANT_BOOL>(state_, "isHostReady",
                                        [](IHostState* s, VARIANT_BOOL& ready) { return s->isHostReady(&ready); }));
    }

private:
    Held<IHostState> state_;
};

class ComLayer : public HostLayer {
public:
    ComLayer(Thread thread, ComPtr<IHostLayer> layer) : layer_(std::move(thread), std::move(layer)) {}
    std::int32_t colorIndex() override {
        return ask<long>(layer_, "colorIndex", [](IHostLayer* l, long& color) { return l->colorIndex(&color); });
    }
    bool hiddenStateA() override { return flag(&IHostLayer::hiddenStateA, "hiddenStateA"); }
    std::u16string linetypeName() override { return askText(layer_, &IHostLayer::linetypeName, "linetypeName"); }
    bool hiddenStateB() override { return flag(&IHostLayer::hiddenStateB, "hiddenStateB"); }
    std::u16string layerName() override { return askText(layer_, &IHostLayer::layerName, "layerName"); }

private:
    bool flag(HRESULT (STDMETHODCALLTYPE IHostLayer::*get)(VARIANT_BOOL*), const char* operation) {
        return flagOf(ask<VARIANT_BOOL>(layer_, operation,
                                        [get](IHostLayer* l, VARIANT_BOOL& value) { return (l->*get)(&value); }));
    }
    Held<IHostLayer> layer_;
};

class ComBlock : public HostBlock {
public:
    ComBlock(Thread thread, ComPtr<IHostBlock> block) : block_(std::move(thread), std::move(block)) {}
    std::u16string blockName() override { return askText(block_, &IHostBlock::blockName, "blockName"); }

private:
    Held<IHostBlock> block_;
};

class ComCollection : public HostCollection {
public:
    enum class Of { Layers, Blocks };
    ComCollection(Thread thread, ComPtr<IHostCollection> collection, Of of)
        : collection_(std::move(thread), std::move(collection)), of_(of) {}
    std::unique_ptr<HostObject> item(const HostValue& index) override {
        if (of_ == Of::Layers) return element<IHostLayer, ComLayer>(index);
        return element<IHostBlock, ComBlock>(index);
    }
    std::int32_t itemCount() override {
        return ask<long>(collection_, "itemCount", [](IHostCollection* c, long& count) { return c->itemCount(&count); });
    }

private:
    template <class I, class Adapter>
    std::unique_ptr<HostObject> element(const HostValue& index) {
        ComPtr<I> typed = ask<ComPtr<I>>(collection_, "item", [index](IHostCollection* c, ComPtr<I>& out) {
            Variant position;
            toVariant(index, position);
            ComPtr<IDispatch> element;
            const HRESULT result = c->item(position.get(), element.GetAddressOf());
            if (SUCCEEDED(result)) out = typedElement<I>(required(std::move(element), "item").Get());
            return result;
        });
        return std::make_unique<Adapter>(collection_.thread(), std::move(typed));
    }
    Held<IHostCollection> collection_;
    Of of_;
};

class ComReference : public HostReference {
public:
    ComReference(Thread thread, ComPtr<IHostReference> reference) : reference_(std::move(thread), std::move(reference)) {}
    void discardCopiedReference() override {
        tell(reference_, "discardCopiedReference", [](IHostReference* r) { return r->discardCopiedReference(); });
    }
    void deleteReference() override {
        tell(reference_, "deleteReference", [](IHostReference* r) { return r->deleteReference(); });
    }
    HostValue explodeReference() override {
        HostValue value = ask<HostValue>(reference_, "explodeReference",
                                         [thread = reference_.thread()](IHostReference* r, HostValue& out) {
                                             Variant entities;
                                             const HRESULT result = r->explodeReference(entities.out());
                                             if (SUCCEEDED(result)) out = fromVariant(entities.get(), thread);
                                             return result;
                                         });
        if (!std::holds_alternative<HostEntityArray>(value))
            throw HostError("the host's explodeReference gave no entity array");
        return value;
    }

private:
    Held<IHostReference> reference_;
};

class ComSpace : public HostSpace {
public:
    ComSpace(Thread thread, ComPtr<IHostSpace> space) : space_(std::move(thread), std::move(space)) {}
    std::unique_ptr<HostReference> insertReference(const HostValue& point, const std::u16string& blockName,
                                                   double xScale, double yScale, double zScale, double rotation,
                                                   const HostValue& optional) override {
        auto reference = ask<ComPtr<IHostReference>>(
            space_, "insertReference",
            [=](IHostSpace* s, ComPtr<IHostReference>& out) {
                Variant at, extra;
                toVariant(point, at);
                toVariant(optional, extra);
                Bstr name(blockName);
                return s->insertReference(at.get(), name.get(), xScale, yScale, zScale, rotation, extra.get(),
                                          out.GetAddressOf());
            });
        return std::make_unique<ComReference>(space_.thread(), required(std::move(reference), "insertReference"));
    }

private:
    Held<IHostSpace> space_;
};

class ComSelection : public HostSelection {
public:
    ComSelection(Thread thread, ComPtr<IHostSelection> selection) : selection_(std::move(thread), std::move(selection)) {}
    void eraseSelected() override {
        tell(selection_, "eraseSelected", [](IHostSelection* s) { return s->eraseSelected(); });
    }
    void addToSelection(const HostValue& entity) override {
        tell(selection_, "addToSelection", [entity](IHostSelection* s) {
            Variant value;
            toVariant(entity, value);
            return s->addToSelection(value.get());
        });
    }
    void clearSelection() override {
        tell(selection_, "clearSelection", [](IHostSelection* s) { return s->clearSelection(); });
    }
    IHostSelection* get() const { return selection_.get(); }

private:
    Held<IHostSelection> selection_;
};

class ComDocument : public HostDocument {
public:
    ComDocument(Thread thread, ComPtr<IHostDocument> document) : document_(std::move(thread), std::move(document)) {}
    std::unique_ptr<HostSpace> insertionSpace() override {
        return std::make_unique<ComSpace>(thread(), askObject(document_, &IHostDocument::insertionSpace, "insertionSpace"));
    }
    std::unique_ptr<HostCollection> blockCollection() override {
        return std::make_unique<ComCollection>(
            thread(), askObject(document_, &IHostDocument::blockCollection, "blockCollection"), ComCollection::Of::Blocks);
    }
    std::unique_ptr<HostCollection> layerCollection() override {
        return std::make_unique<ComCollection>(
            thread(), askObject(document_, &IHostDocument::layerCollection, "layerCollection"), ComCollection::Of::Layers);
    }
    std::unique_ptr<HostSelection> selectionObject() override {
        return std::make_unique<ComSelection>(thread(),
                                              askObject(document_, &IHostDocument::selectionObject, "selectionObject"));
    }
    std::u16string documentFullName() override {
        return askText(document_, &IHostDocument::documentFullName, "documentFullName");
    }
    void writeBlock(const std::u16string& fileName, HostSelection& selection) override {
        auto* hosts = dynamic_cast<ComSelection*>(&selection);
        if (!hosts) throw HostError("the selection did not come from the host");
        tell(document_, "writeBlock", [fileName, chosen = hosts->get()](IHostDocument* d) {
            Bstr name(fileName);
            return d->writeBlock(name.get(), chosen);
        });
    }
    HostValue getSystemVariable(const std::u16string& name) override {
        return ask<HostValue>(document_, "getSystemVariable",
                              [name, thread = thread()](IHostDocument* d, HostValue& out) {
                                  Bstr variable(name);
                                  Variant value;
                                  const HRESULT result = d->getSystemVariable(variable.get(), value.out());
                                  if (SUCCEEDED(result)) out = fromVariant(value.get(), thread);
                                  return result;
                              });
    }
    void setSystemVariable(const std::u16string& name, const HostValue& value) override {
        tell(document_, "setSystemVariable", [name, value](IHostDocument* d) {
            Bstr variable(name);
            Variant v;
            toVariant(value, v);
            return d->setSystemVariable(variable.get(), v.get());
        });
    }
    void sendCommand(const std::u16string& command) override {
        tell(document_, "sendCommand", [command](IHostDocument* d) {
            Bstr text(command);
            return d->sendCommand(text.get());
        });
    }

private:
    const Thread& thread() const { return document_.thread(); }
    Held<IHostDocument> document_;
};

class ComApplication : public InanoCADApplication {
public:
    ComApplication(Thread thread, ComPtr<::InanoCADApplication> application)
        : application_(std::move(thread), std::move(application)) {}
    std::unique_ptr<HostDocument> currentDocument() override {
        return std::make_unique<ComDocument>(
            application_.thread(), askObject(application_, &::InanoCADApplication::currentDocument, "currentDocument"));
    }
    std::int32_t getWindowState() override {
        return ask<long>(application_, "getWindowState",
                         [](::InanoCADApplication* a, long& state) { return a->getWindowState(&state); });
    }
    void setWindowState(std::int32_t state) override {
        tell(application_, "setWindowState", [state](::InanoCADApplication* a) { return a->setWindowState(state); });
    }
    // The state object as HostState when it answers to that interface, else
    // as a plain object that the caller's request for it refuses.
    std::unique_ptr<HostObject> getHostState() override {
        struct Answer {
            ComPtr<IDispatch> object;
            ComPtr<IHostState> state;
        };
        Answer answer = ask<Answer>(application_, "getHostState", [](::InanoCADApplication* a, Answer& out) {
            const HRESULT result = a->getHostState(out.object.GetAddressOf());
            if (SUCCEEDED(result) && out.object) out.object.As(&out.state);
            return result;
        });
        required(answer.object, "getHostState");
        if (answer.state) return std::make_unique<ComState>(application_.thread(), std::move(answer.state));
        return std::make_unique<ComObject>(application_.thread(), std::move(answer.object));
    }
    WindowHandle getMainWindowHandle() override {
        const long window = ask<long>(application_, "getMainWindowHandle",
                                      [](::InanoCADApplication* a, long& w) { return a->getMainWindowHandle(&w); });
        return static_cast<WindowHandle>(window);
    }

private:
    Held<::InanoCADApplication> application_;
};

// The adapter over the application object that `find` gives on the call
// thread; nullptr when it gives none.
std::unique_ptr<InanoCADApplication> applicationFrom(const std::function<HRESULT(ComPtr<IUnknown>&)>& find) {
    auto thread = std::make_shared<CallThread>(kDefaultHostCallTimeout);
    auto application = std::make_shared<ComPtr<::InanoCADApplication>>();
    const HRESULT result = thread->run([find, application] {
        ComPtr<IUnknown> object;
        const HRESULT found = find(object);
        if (FAILED(found) || !object) return FAILED(found) ? found : E_NOINTERFACE;
        return object->QueryInterface(IID_InanoCADApplication, reinterpret_cast<void**>(application->GetAddressOf()));
    });
    if (FAILED(result) || !*application) return nullptr;
    return std::make_unique<ComApplication>(std::move(thread), std::move(*application));
}

}  // namespace

void ensureApartment() { thread_local Apartment apartment; }

std::unique_ptr<InanoCADApplication> hostApplication(IUnknown* object) {
    if (!object) return nullptr;
    ensureApartment();
    // An object of this thread's apartment reaches the call thread marshalled.
    IStream* stream = nullptr;
    if (FAILED(::CoMarshalInterThreadInterfaceInStream(IID_IUnknown, object, &stream))) return nullptr;
    return applicationFrom([stream](ComPtr<IUnknown>& found) {
        return ::CoGetInterfaceAndReleaseStream(stream, IID_IUnknown, reinterpret_cast<void**>(found.GetAddressOf()));
    });
}

std::unique_ptr<InanoCADApplication> activeHostApplication(WindowHandle) {
    ensureApartment();
    return applicationFrom([](ComPtr<IUnknown>& found) {
        return ::GetActiveObject(kHostApplicationClass, nullptr, found.GetAddressOf());
    });
}

}  // namespace velmora::com
