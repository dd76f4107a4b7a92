#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

/// Speed is only ever stated as a ratio to a baseline that was measured in the same run.
namespace bench {

/// The median wall time of `work` over `rounds`, in seconds. `prepare` runs untimed before each.
double seconds(const std::function<void()> &work, int rounds = 9,
               const std::function<void()> &prepare = {});

/// The best wall time of each of `works`, in seconds, over `rounds` in which they take turns, so
/// that a slow spell of the machine falls on all of them rather than on one. Each of `prepare`, if
/// given, runs untimed before its work's every turn.
std::vector<double> bestTakingTurns(const std::vector<std::function<void()>> &works,
                                    int rounds = 15,
                                    const std::vector<std::function<void()>> &prepare = {});
/// The same for two works, as (the first's, the second's).
std::pair<double, double> bestTakingTurns(const std::function<void()> &one,
                                          const std::function<void()> &other, int rounds = 15);

/// Each prints one line: the figure, its target, and whether it was met.
void reportAtMost(const QString &what, double figure, double target, const char *unit = "x");
void reportAtLeast(const QString &what, double figure, double target, const char *unit = "x");

/// Defined by each benchmark. It runs in the tests' environment; `arguments` are the program's.
void run(const QStringList &arguments);

} // namespace bench
