#pragma once

#include <QString>

#include <functional>
#include <utility>

/// Speed is only ever stated as a ratio to a baseline that was measured in the same run.
namespace bench {

/// The median wall time of `work` over `rounds`, in seconds. `prepare` runs untimed before each.
double seconds(const std::function<void()> &work, int rounds = 9,
               const std::function<void()> &prepare = {});

/// The quickest of `rounds` runs of each of two pieces of work, in seconds. The two take turns, so
/// that a slow spell of the machine falls on both alike and the ratio reflects the code.
std::pair<double, double> bestOfTurns(const std::function<void()> &one,
                                      const std::function<void()> &other, int rounds = 15);

/// Each prints one line: the figure, its target, and whether it was met.
void reportAtMost(const QString &what, double figure, double target, const char *unit = "x");
void reportAtLeast(const QString &what, double figure, double target, const char *unit = "x");

/// Defined by each benchmark. It runs in the tests' environment; `arguments` are the program's.
void run(const QStringList &arguments);

} // namespace bench
