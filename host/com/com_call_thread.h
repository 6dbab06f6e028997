// The thread on which every call to the host's COM objects runs. The caller
// waits for each call with a deadline while its own window messages are
// dispatched, so a host that hangs, exits or stays busy can neither freeze
// the window nor keep the action waiting past the deadline.
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace velmora::com {

class CallThread {
public:
    // The thread (a multi-threaded apartment of its own) starts at once.
    explicit CallThread(std::chrono::milliseconds deadline);
    // Lets go of the thread once the queued work is done, waiting at most the
    // deadline (a host that hangs keeps it).
    ~CallThread();
    CallThread(const CallThread&) = delete;
    CallThread& operator=(const CallThread&) = delete;

    // Runs `call` on the thread and gives its result, or rethrows what it
    // threw. A call the host refuses while busy (RPC_E_CALL_REJECTED,
    // RPC_E_SERVERCALL_RETRYLATER) is tried again every 100 ms up to the
    // deadline. HostError when no answer came by the deadline: the thread is
    // then left to the hung call and every later call fails at once.
    HRESULT run(std::function<HRESULT()> call) { return run(std::move(call), deadline_); }
    // The same with a deadline of its own.
    HRESULT run(std::function<HRESULT()> call, std::chrono::milliseconds deadline);
    // Queues `work` (letting go of host objects) without waiting for it.
    void post(std::function<void()> work);

private:
    struct Job;
    struct Queue;
    static void serve(Queue& queue);
    void wait(const Job& job, std::chrono::milliseconds deadline);

    const std::chrono::milliseconds deadline_;
    // Shared with the thread, which may outlive this object in a hung call.
    std::shared_ptr<Queue> queue_;
    bool hung_ = false;
    std::thread thread_;
};

// A host object used only on its call thread, and let go of there.
template <class I>
class Held {
public:
    Held(std::shared_ptr<CallThread> thread, Microsoft::WRL::ComPtr<I> object)
        : thread_(std::move(thread)), object_(std::move(object)) {}
    ~Held() {
        if (object_) thread_->post([object = std::move(object_)]() mutable { object.Reset(); });
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    I* get() const { return object_.Get(); }
    const std::shared_ptr<CallThread>& thread() const { return thread_; }

private:
    std::shared_ptr<CallThread> thread_;
    Microsoft::WRL::ComPtr<I> object_;
};

}  // namespace velmora::com
