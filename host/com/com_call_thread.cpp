#include "host/com/com_call_thread.h"

#include <objbase.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "host/host_api.h"

namespace velmora::com {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRetryPause = std::chrono::milliseconds(100);

bool refusedAsBusy(HRESULT result) { return result == RPC_E_CALL_REJECTED || result == RPC_E_SERVERCALL_RETRYLATER; }

DWORD millisecondsUntil(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

// Dispatches the calling thread's waiting messages; a quit message is kept
// for the caller's own loop.
void dispatchMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Waits for `handle` until `end`, dispatching the calling thread's messages
// meanwhile (an object of its apartment may be called back); false at `end`.
bool waitDispatching(HANDLE handle, Clock::time_point end) {
    for (;;) {
        const DWORD woken =
            ::MsgWaitForMultipleObjectsEx(1, &handle, millisecondsUntil(end), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0) return true;
        if (woken != WAIT_OBJECT_0 + 1) return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
        dispatchMessages();
    }
}

class Event {
public:
    Event() : handle_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (!handle_) throw HostError("cannot create an event for a host call");
    }
    ~Event() { ::CloseHandle(handle_); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

struct CallThread::Job {
    std::function<HRESULT()> call;
    std::function<void()> work;  // posted work, not waited for
    Clock::time_point deadline;
    HRESULT result = E_FAIL;
    std::exception_ptr error;
    Event done;
};

struct CallThread::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> jobs;
    bool stopping = false;
    Event stopped;
};

CallThread::CallThread(std::chrono::milliseconds deadline)
    : deadline_(deadline), queue_(std::make_shared<Queue>()) {
    thread_ = std::thread([queue = queue_] { serve(*queue); });
}

CallThread::~CallThread() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
    }
    queue_->wake.notify_one();
    // A thread stuck in a call to a hung host is left to it (it keeps the
    // queue alive); the process's end takes it.
    if (!hung_ && waitDispatching(queue_->stopped.get(), Clock::now() + deadline_))
        thread_.join();
    else
        thread_.detach();
}

void CallThread::serve(Queue& queue) {
    const bool apartment = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(queue.mutex);
            queue.wake.wait(lock, [&] { return queue.stopping || !queue.jobs.empty(); });
            if (queue.jobs.empty()) break;
            job = std::move(queue.jobs.front());
            queue.jobs.pop_front();
        }
        if (job->work) {
            job->work();
            job->work = nullptr;
            continue;
        }
        try {
            for (;;) {
                job->result = job->call();
                if (!refusedAsBusy(job->result) || Clock::now() + kRetryPause >= job->deadline) break;
                std::this_thread::sleep_for(kRetryPause);
            }
        } catch (...) {
            job->error = std::current_exception();
        }
        // What the call holds goes here, on this thread, before the caller
        // takes the result.
        job->call = nullptr;
        ::SetEvent(job->done.get());
    }
    if (apartment) ::CoUninitialize();
    ::SetEvent(queue.stopped.get());
}

HRESULT CallThread::run(std::function<HRESULT()> call, std::chrono::milliseconds deadline) {
    if (hung_) throw HostError("the host has not answered an earlier call");
    auto job = std::make_shared<Job>();
    job->call = std::move(call);
    job->deadline = Clock::now() + deadline;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->jobs.push_back(job);
    }
    queue_->wake.notify_one();
    wait(*job, deadline);
    if (job->error) std::rethrow_exception(job->error);
    return job->result;
}

void CallThread::wait(const Job& job, std::chrono::milliseconds deadline) {
    // A little past the thread's own deadline, so that a host refusing calls
    // until then ends with its refusal.
    if (waitDispatching(job.done.get(), job.deadline + kRetryPause)) return;
    hung_ = true;
    throw HostError("the host did not answer within " + std::to_string(deadline.count() / 1000) + " s");
}

void CallThread::post(std::function<void()> work) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->stopping) return;
        queue_->jobs.push_back(std::move(job));
    }
    queue_->wake.notify_one();
}

}  // namespace velmora::com
