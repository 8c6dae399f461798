// A few threads kept for side work that can run while the caller goes on (the view clears its
// picture while the document is built, and converts rows while others are painted), so that no
// thread is started per keystroke.
#pragma once

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A task handed to the workers runs exactly once: on the first worker free for it or, when the
// one waiting for it comes first, on the waiting thread.
class TQueuedTask {
public:
    explicit TQueuedTask(std::function<void()> task) : FTask(std::move(task)) {}
    std::future<void> Done() { return FTask.get_future(); }
    // Runs the task unless a thread has taken it already.
    void RunOnce() {
        if (!FTaken.exchange(true)) FTask();
    }

private:
    std::atomic<bool> FTaken = false;
    std::packaged_task<void()> FTask;
};

// What Run hands back. The task is finished when asked and, at the latest, when this goes, so
// that nothing it reaches is left while it runs.
class TRunningTask {
public:
    explicit TRunningTask(std::shared_ptr<TQueuedTask> task)
        : FTask(std::move(task)), FDone(FTask->Done()) {}
    TRunningTask(TRunningTask&&) = default;
    TRunningTask& operator=(TRunningTask&&) = delete;
    ~TRunningTask() {
        if (!FTask) return;
        FTask->RunOnce();
        FDone.wait();
    }

    // Returns once the task has run, running it here when no worker has started it yet; throws
    // what it threw.
    void Wait() {
        if (!FTask) return;
        FTask->RunOnce();
        FTask.reset();
        FDone.get();
    }

private:
    std::shared_ptr<TQueuedTask> FTask;
    std::future<void> FDone;
};

class TWorkerThreads {
public:
    // Up to `count` threads: as many as the system gives. Without any, tasks run when waited for.
    explicit TWorkerThreads(int count);
    // Runs what is queued, then joins the threads.
    ~TWorkerThreads();
    TWorkerThreads(const TWorkerThreads&) = delete;
    TWorkerThreads& operator=(const TWorkerThreads&) = delete;

    // `task` queued for the threads, which take tasks in the order given.
    TRunningTask Run(std::function<void()> task);
    int Count() const { return static_cast<int>(FThreads.size()); }

private:
    void Serve();

    std::mutex FMutex;
    std::condition_variable FQueued;
    std::deque<std::shared_ptr<TQueuedTask>> FTasks;
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

// The editor's view's workers: two threads, started on first use and joined at exit.
TWorkerThreads& ViewWorkers();

// More bytes than the cache that one core keeps to itself holds on common machines: work on less
// stays on the thread whose cache holds it rather than going to a worker.
constexpr std::int64_t CoreCacheBytes = 4LL * 1024 * 1024;
