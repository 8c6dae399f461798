#include "editor/worker_threads.h"

#include <system_error>

TWorkerThreads::TWorkerThreads(int count) {
    try {
        for (int i = 0; i < count; ++i)
            FThreads.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
        // Fewer threads only make the work slower; none make Run do it itself.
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
    std::packaged_task<void()> packaged(std::move(task));
    TRunningTask running(packaged.get_future());
    if (FThreads.empty()) {
        packaged();
        return running;
    }
    {
        std::lock_guard lock(FMutex);
        FTasks.push_back(std::move(packaged));
    }
    FQueued.notify_one();
    return running;
}

void TWorkerThreads::Serve() {
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock lock(FMutex);
            FQueued.wait(lock, [this] { return FStopping || !FTasks.empty(); });
            if (FTasks.empty()) return;
            task = std::move(FTasks.front());
            FTasks.pop_front();
        }
        task();
    }
}

TWorkerThreads& ViewWorkers() {
    static TWorkerThreads workers(2);
    return workers;
}
