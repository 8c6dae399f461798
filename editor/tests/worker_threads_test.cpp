// The view's worker threads: every task runs once, its failure reaches whoever waits for it, a
// task no thread has taken runs on the thread that waits for it, and the threads finish what was
// queued before they are joined.
#include "editor/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(WorkerThreads, RunEveryTaskOnceAndHandBackWhatItThrew) {
    for (int threads : {0, 1, 3}) {
        TWorkerThreads workers(threads);
        EXPECT_EQ(workers.Count(), threads);
        std::vector<int> runs(50, 0);
        {
            std::vector<TRunningTask> running;
            for (int& count : runs)
                running.push_back(workers.Run([&count] { ++count; }));
            for (TRunningTask& task : running)
                task.Wait();
        }
        EXPECT_EQ(runs, std::vector<int>(50, 1)) << threads;

        TRunningTask failing = workers.Run([] { throw std::runtime_error("no memory"); });
        EXPECT_THROW(failing.Wait(), std::runtime_error) << threads;
    }
}

// A task is waited for when its handle goes, and the threads run everything queued before they
// are joined.
TEST(WorkerThreads, NothingQueuedIsLostOrLeftRunning) {
    std::atomic<int> done = 0;
    auto slowly = [&done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++done;
    };
    std::vector<TRunningTask> outliving;
    {
        TWorkerThreads workers(2);
        { TRunningTask dropped = workers.Run(slowly); }
        EXPECT_EQ(done, 1);
        for (int i = 0; i < 20; ++i)
            outliving.push_back(workers.Run(slowly));
    }
    EXPECT_EQ(done, 21);
}

// With every thread busy, whoever waits for a task runs it: nothing hangs on a late worker.
TEST(WorkerThreads, AWaiterRunsATaskNoThreadHasTaken) {
    TWorkerThreads workers(1);
    std::promise<void> release;
    TRunningTask busy = workers.Run([held = release.get_future().share()] {
        held.wait_for(std::chrono::seconds(2)); // a bound, so that a fault fails instead of hanging
    });
    std::thread::id ranOn;
    TRunningTask queued = workers.Run([&ranOn] { ranOn = std::this_thread::get_id(); });
    queued.Wait();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    release.set_value();
}

} // namespace
