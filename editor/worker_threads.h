// A few threads kept for side work that can run while the caller goes on (the view clears its
// picture while the document is built, and converts rows ahead while others are painted), so
// that no thread is started per keystroke.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

// What Run hands back: its task is waited for when asked and, at the latest, when this goes, so
// that nothing the task reaches is left while it runs.
class TRunningTask {
public:
    explicit TRunningTask(std::future<void> done) : FDone(std::move(done)) {}
    TRunningTask(TRunningTask&&) = default;
    TRunningTask& operator=(TRunningTask&&) = delete;
    ~TRunningTask() {
        if (FDone.valid()) FDone.wait();
    }

    // Returns once the task has run; throws what it threw.
    void Wait() {
        if (FDone.valid()) FDone.get();
    }

private:
    std::future<void> FDone;
};

class TWorkerThreads {
public:
    // Up to `count` threads: as many as the system gives. Without any, tasks run in Run itself.
    explicit TWorkerThreads(int count);
    // Runs what is queued, then joins the threads.
    ~TWorkerThreads();
    TWorkerThreads(const TWorkerThreads&) = delete;
    TWorkerThreads& operator=(const TWorkerThreads&) = delete;

    // `task` runs on the first free thread, tasks starting in the order given.
    TRunningTask Run(std::function<void()> task);
    int Count() const { return static_cast<int>(FThreads.size()); }

private:
    void Serve();

    std::mutex FMutex;
    std::condition_variable FQueued;
    std::deque<std::packaged_task<void()>> FTasks;
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

// The editor's view's workers: two threads, started on first use and joined at exit.
TWorkerThreads& ViewWorkers();
