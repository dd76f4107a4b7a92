#include "support/test_processes.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace support {
namespace {

// 128 plus the signal for a process that was killed, and -1 for one that could not start.
int spawnAndWait(const QList<QByteArray> &arguments, int outputTo = -1,
                 const std::function<void(int)> &readOutput = {}) {
    std::vector<char *> argv;
    QList<QByteArray> copies = arguments;
    for (QByteArray &argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readOutput) {
        if (pipe(pipeEnds) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], outputTo);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    }
    pid_t child = 0;
    // The program's own file, however it was named when started.
    const int refusal =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (readOutput) {
        close(pipeEnds[1]);
        if (refusal == 0)
            readOutput(pipeEnds[0]);
        close(pipeEnds[0]);
    }
    if (refusal != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

QByteArray readAll(int descriptor) {
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count > 0)
            bytes.append(buffer, count);
        else if (count == 0 || errno != EINTR)
            return bytes;
    }
}

// GoogleTest's own listing knows its filter syntax, so the selection is asked of it.
QStringList listedTests(const char *program, const std::string &filter) {
    QByteArray listing;
    const int status = spawnAndWait(
        {program, "--gtest_list_tests", "--gtest_filter=" + QByteArray::fromStdString(filter)},
        STDOUT_FILENO, [&listing](int descriptor) { listing = readAll(descriptor); });
    if (status != 0)
        return {};
    QStringList tests;
    QByteArray suite;
    for (QByteArray line : listing.split('\n')) {
        // A parameterised test or suite ends in a comment that names its parameter.
        if (const qsizetype comment = line.indexOf('#'); comment >= 0)
            line.truncate(comment);
        if (line.trimmed().isEmpty())
            continue;
        if (!line.startsWith(' ')) {
            suite = line.trimmed();
            continue;
        }
        const QByteArray name = line.trimmed();
        const bool disabled = suite.startsWith("DISABLED_") || suite.contains("/DISABLED_") ||
                              name.startsWith("DISABLED_");
        if (!disabled || GTEST_FLAG_GET(also_run_disabled_tests))
            tests << QString::fromUtf8(suite + name);
    }
    return tests;
}

// "1 test", "2 tests", as GoogleTest counts.
QByteArray counted(qsizetype count) {
    return QByteArray::number(count) + (count == 1 ? " test" : " tests");
}

} // namespace

QStringList testsToRunApart(const char *program) {
    const std::string filter = GTEST_FLAG_GET(filter);
    // Each round of a repeated run starts afresh, as a new ctest run would.
    const bool repeated = GTEST_FLAG_GET(repeat) != 1;
    // A plain name selects one test at most: that is how ctest and an earlier launch call.
    if (filter.find_first_of("*?:-") == std::string::npos && !repeated)
        return {};
    QStringList tests = listedTests(program, filter);
    if (tests.size() == 1 && !repeated)
        tests.clear();
    return tests;
}

int runApart(const char *program, const QStringList &tests, const QList<QByteArray> &arguments) {
    const int repeat = GTEST_FLAG_GET(repeat);
    bool allPassed = true;
    for (int round = 1; repeat < 0 || round <= repeat; ++round) {
        if (repeat != 1)
            std::printf("\nRepeating all tests (iteration %d) . . .\n\n", round);
        QStringList failed;
        qsizetype ran = 0;
        for (const QString &test : tests) {
            std::fflush(nullptr);
            QList<QByteArray> command = {program, "--gtest_filter=" + test.toUtf8()};
            command += arguments;
            const int status = spawnAndWait(command);
            ++ran;
            if (status != 0)
                failed << (status > 128 ? QString("%1 (signal %2)").arg(test).arg(status - 128)
                                        : test);
            if (!failed.isEmpty() && GTEST_FLAG_GET(fail_fast))
                break;
        }
        std::printf("[==========] %s ran, each in a process of its own.\n", counted(ran).data());
        std::printf("[  PASSED  ] %s.\n", counted(ran - failed.size()).data());
        if (ran < tests.size())
            std::printf("[  SKIPPED ] %s, after the first failure.\n",
                        counted(tests.size() - ran).data());
        if (!failed.isEmpty()) {
            std::printf("[  FAILED  ] %s, listed below:\n", counted(failed.size()).data());
            for (const QString &test : failed)
                std::printf("[  FAILED  ] %s\n", qPrintable(test));
            allPassed = false;
            if (GTEST_FLAG_GET(fail_fast))
                break;
        }
        std::fflush(nullptr);
    }
    std::fflush(nullptr);
    return allPassed ? 0 : 1;
}

} // namespace support
