#pragma once

#include <QStringList>

/// Tests share singletons, so a program given several tests runs each in a process of its own, as
/// ctest does, and answers as one run would.
namespace support {

/// The tests that the command line selects, as "Suite.Name", when they are several or are to be run
/// more than once; empty when one run of one test is asked for. Call it after GoogleTest has read
/// its flags.
QStringList testsToRunApart(const char *program);

/// Runs each test in a new process of `program` with the same other arguments, as many rounds as
/// the repeat flag asks, in a new random order each round under the shuffle flag, and only up to
/// the first failure under the fail-fast flag; sums up each round as GoogleTest does, writes the
/// XML report that the output flag or GTEST_OUTPUT asks for with every test of the round, and
/// returns the exit status of the whole.
int runApart(const char *program, const QStringList &tests, const QList<QByteArray> &arguments);

} // namespace support
