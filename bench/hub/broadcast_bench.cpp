// Time of one broadcast of the DbManager to 1,000 registered views.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "hub/DbManager.h"
#include "hub/DbView.h"

namespace {

// Measures how long DbManager::objectChanged takes with 1,000 views attached, each of which only
// raises a counter, so the figure is mostly the cost of delivery. main attaches the views before
// the timed rounds and adds up their counters afterwards.
class CountingView : public DbView {
public:
    long calls = 0;
    void onObjectChanged(ODBObject*) override { ++calls; }
    void onReload() override { ++calls; }
};

}  // namespace

int main() {
    DbManager manager(nullptr);
    std::vector<std::unique_ptr<CountingView>> views;
    for (int i = 0; i < 1000; ++i) {
        views.push_back(std::make_unique<CountingView>());
        views.back()->setDbManager(&manager);
    }
    constexpr int kRounds = 5000;
    // The large start value makes the first round set the minimum.
    double best = 1e9, total = 0;
    for (int r = 0; r < kRounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        manager.objectChanged(nullptr);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, us);
        total += us;
    }
    // One call per view and round would give 1,000 x 5,000 = 5,000,000, so a different total
    // reveals missed or repeated deliveries.
    long calls = 0;
    for (auto& v : views) calls += v->calls;
    std::printf("broadcast to %zu views: mean %.1f us, best %.1f us (%ld calls; bar: under 1000 us)\n",
                views.size(), total / kRounds, best, calls);
    return 0;
}
