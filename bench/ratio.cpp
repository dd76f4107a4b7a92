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

std::vector<double> bestTakingTurns(const std::vector<std::function<void()>> &works, int rounds,
                                    const std::vector<std::function<void()>> &prepare) {
    std::vector<double> best(works.size(), std::numeric_limits<double>::max());
    for (int round = 0; round < rounds; ++round) {
        for (size_t index = 0; index < works.size(); ++index) {
            const double time =
                seconds(works[index], 1, index < prepare.size() ? prepare[index] : nullptr);
            best[index] = std::min(best[index], time);
        }
    }
    return best;
}

std::pair<double, double> bestTakingTurns(const std::function<void()> &one,
                                          const std::function<void()> &other, int rounds) {
    const std::vector<double> best = bestTakingTurns({one, other}, rounds);
    return {best[0], best[1]};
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
