#include "bench/ratio.h"

#include "support/environment.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace bench {
namespace {

void report(const QString &what, double figure, const char *relation, double target,
            const char *unit, bool met) {
    std::printf("%-6s %8.2f%-3s (%s %g%s)  %s\n", met ? "met" : "MISSED", figure, unit, relation,
                target, unit, qUtf8Printable(what));
    std::fflush(stdout);
}

} // namespace

double seconds(const std::function<void()> &work, int rounds,
               const std::function<void()> &prepare) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        benchmark::ClobberMemory();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

std::pair<double, double> bestOfTurns(const std::function<void()> &one,
                                      const std::function<void()> &other, int rounds) {
    const auto time = [](const std::function<void()> &work) {
        QElapsedTimer timer;
        timer.start();
        work();
        benchmark::ClobberMemory();
        return double(timer.nsecsElapsed()) / 1e9;
    };
    std::pair best(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    for (int round = 0; round < rounds; ++round) {
        best.first = std::min(best.first, time(one));
        best.second = std::min(best.second, time(other));
    }
    return best;
}

void reportAtMost(const QString &what, double figure, double target, const char *unit) {
    report(what, figure, "at most", target, unit, figure <= target);
}

void reportAtLeast(const QString &what, double figure, double target, const char *unit) {
    report(what, figure, "at least", target, unit, figure >= target);
}

} // namespace bench

int main(int argc, char **argv) {
    support::enterEnvironment();
    const QApplication application(argc, argv);
    bench::run(QApplication::arguments().mid(1));
    support::exitWith(0);
}
