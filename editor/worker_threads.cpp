/*
 * Keeps threads that each loop in Serve over one shared queue guarded by FMutex and FQueued. Run
 * queues a shared TQueuedTask and returns its handle; the destructor sets FStopping, wakes all
 * threads and joins them.
 */
#include "editor/worker_threads.h"

#include <system_error>

TWorkerThreads::TWorkerThreads(int count) {
    try {
        for (int i = 0; i < count; ++i)
            FThreads.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
        // Fewer threads only make the work slower; without any, whoever waits does it.
    }
}

TWorkerThreads::~TWorkerThreads() {
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FQueued.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
}

TRunningTask TWorkerThreads::Run(std::function<void()> task) {
    auto queued = std::make_shared<TQueuedTask>(std::move(task));
    TRunningTask running(queued);
    // Without threads nothing is queued: the handle runs the task when waited for or dropped.
    if (FThreads.empty()) return running;
    {
        std::lock_guard lock(FMutex);
        FTasks.push_back(std::move(queued));
    }
    FQueued.notify_one();
    return running;
}

void TWorkerThreads::Serve() {
    for (;;) {
        std::shared_ptr<TQueuedTask> task;
        {
            std::unique_lock lock(FMutex);
            FQueued.wait(lock, [this] { return FStopping || !FTasks.empty(); });
            // Stopping ends a thread only once the queue is empty.
            if (FTasks.empty()) return;
            task = std::move(FTasks.front());
            FTasks.pop_front();
        }
        task->RunOnce();
    }
}

TWorkerThreads& ViewWorkers() {
    static TWorkerThreads workers(2);
    return workers;
}
