// Concurrency: every routine that keeps no process-wide state, called from
// several threads at once on disjoint arrays, gives the bits it gives alone.
// The jobs of the shared workload (tests/common/workload.hpp) that touch no
// process-wide state run once in this thread for the reference,
// then all together in several threads released at the same instant, each
// thread in its own order and several rounds. The workers only record what
// they saw; the comparisons run here afterwards. Under ThreadSanitizer (the
// build of this test alone) a data race inside the library is reported too.
//
// Not here, because they must not run concurrently (they change the
// generator tables or the criterion block without locking): uni_, rnor_,
// rstart_, libcost2_, libcost3_ and everything that reaches gcvcom_, the
// jobs marked shared. Adding a routine: a call in a job of the workload.

#include "workload.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
using workload::Bytes;
using workload::Job;

TEST(Threads, RoutinesWithoutStateGiveTheSameBitsConcurrently)
{
    std::vector<Job> all;
    for (const Job& j : workload::jobs()) {
        if (!j.shared) all.push_back(j);
    }
    std::vector<std::vector<unsigned char>> want;
    for (const Job& j : all) {
        Bytes b;
        j.run(b);
        want.push_back(b.data());
    }

    const int threads = 4, rounds = 20;
    // results[t][r * jobs + i]: what thread t saw for job i in round r.
    std::vector<std::vector<std::vector<unsigned char>>> results(threads);
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            ready.fetch_add(1);
            while (!go.load()) std::this_thread::yield();
            const std::size_t nj = all.size();
            results[std::size_t(t)].resize(nj * rounds);
            for (int r = 0; r < rounds; ++r) {
                for (std::size_t k = 0; k < nj; ++k) {
                    const std::size_t i = (k + std::size_t(t) * 3 + std::size_t(r)) % nj;
                    Bytes b;
                    all[i].run(b);
                    results[std::size_t(t)][std::size_t(r) * nj + i] = b.data();
                }
            }
        });
    }
    while (ready.load() < threads) std::this_thread::yield();
    go.store(true);
    for (auto& th : pool) th.join();

    for (int t = 0; t < threads; ++t) {
        for (int r = 0; r < rounds; ++r) {
            for (std::size_t i = 0; i < all.size(); ++i) {
                SCOPED_TRACE(testing::Message()
                             << all[i].name << ", thread " << t << ", round " << r);
                EXPECT_TRUE(results[std::size_t(t)][std::size_t(r) * all.size() + i] == want[i]);
            }
        }
    }
}
} // namespace
