#include "support/test_processes.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string_view>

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
    // A listing asked for a report writes the list there, where the run's report is to go.
    const int status =
        spawnAndWait({program, "--gtest_list_tests",
                      "--gtest_filter=" + QByteArray::fromStdString(filter), "--gtest_output="},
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

/// Where GoogleTest would write its XML report, as the output flag or GTEST_OUTPUT asks; empty when
/// none is asked for.
QString xmlReportPath(const char *program) {
    const QString output = QString::fromStdString(GTEST_FLAG_GET(output));
    const qsizetype colon = output.indexOf(':');
    if ((colon < 0 ? output : output.left(colon)) != "xml")
        return {};
    QString path = colon < 0 ? QString() : output.mid(colon + 1);
    if (path.isEmpty())
        return "test_detail.xml";
    if (path.endsWith('/'))
        path += QFileInfo(program).fileName() + ".xml";
    return path;
}

// GoogleTest's seeds run from 1 to this, and a seed of 0 asks for one from the clock.
constexpr int kMaxRandomSeed = 99999;

/// The seed that GoogleTest makes of the flag: any other value is brought into the range as it
/// does, so that the seed printed is the one that gives the same order again.
int firstSeed() {
    const int flag = GTEST_FLAG_GET(random_seed);
    const auto raw = flag != 0 ? uint(flag) : uint(QDateTime::currentMSecsSinceEpoch());
    return int((raw - 1U) % uint(kMaxRandomSeed)) + 1;
}

/// Swaps each place from the last down with one of those before it, by GoogleTest's generator.
template <typename Item>
void shuffleRange(testing::internal::Random &random, std::vector<Item> &items, size_t begin,
                  size_t end) {
    for (size_t width = end - begin; width >= 2; --width)
        std::swap(items[begin + random.Generate(quint32(width))], items[begin + width - 1]);
}

/// `tests` in the order in which GoogleTest runs them with `seed`, each suite's together. The
/// order comes from every test of the program, as GoogleTest's does, whichever were selected:
/// the suites of death tests, which come first, among themselves, then the others, then the tests
/// of each suite in turn.
QStringList shuffled(const QStringList &tests, int seed) {
    const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    std::vector<int> suites(size_t(unit.total_test_suite_count()));
    std::iota(suites.begin(), suites.end(), 0);
    size_t deathSuites = 0;
    while (deathSuites < suites.size() &&
           std::string_view(unit.GetTestSuite(int(deathSuites))->name()).ends_with("DeathTest"))
        ++deathSuites;
    testing::internal::Random random{quint32(seed)};
    shuffleRange(random, suites, 0, deathSuites);
    shuffleRange(random, suites, deathSuites, suites.size());
    std::vector<std::vector<int>> testsOfSuites;
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite) {
        std::vector<int> order(size_t(unit.GetTestSuite(suite)->total_test_count()));
        std::iota(order.begin(), order.end(), 0);
        shuffleRange(random, order, 0, order.size());
        testsOfSuites.push_back(std::move(order));
    }
    const QSet<QString> selected(tests.begin(), tests.end());
    QStringList order;
    for (const int suite : suites) {
        const testing::TestSuite &testSuite = *unit.GetTestSuite(suite);
        for (const int test : testsOfSuites[size_t(suite)]) {
            const QString name = QString::fromUtf8(testSuite.name()) + '.' +
                                 QString::fromUtf8(testSuite.GetTestInfo(test)->name());
            if (selected.contains(name))
                order << name;
        }
    }
    return order;
}

/// Seconds as GoogleTest writes them in a report.
QString secondsText(double seconds) {
    return QString::number(std::round(seconds * 1000) / 1000);
}

/// The XML report of one round: the reports of its processes, each with one test, joined as one
/// run would have written them, with the tests that left none.
class Report {
public:
    Report() {
        m_document.appendChild(
            m_document.createProcessingInstruction("xml", R"(version="1.0" encoding="UTF-8")"));
        m_root = m_document.createElement("testsuites");
        m_document.appendChild(m_root);
    }

    /// The test "Suite.Name" that ran in a process which wrote its report to `path` and ended with
    /// `status`.
    void add(const QString &test, const QString &path, int status) {
        QFile file(path);
        QDomDocument written;
        const bool read = file.open(QIODevice::ReadOnly) && written.setContent(&file);
        QDomElement testCase;
        if (read) {
            for (QDomElement suite = written.documentElement().firstChildElement("testsuite");
                 !suite.isNull(); suite = suite.nextSiblingElement("testsuite")) {
                QDomElement into =
                    suiteNamed(suite.attribute("name"), suite.attribute("timestamp"));
                for (const char *count : {"tests", "failures", "disabled", "skipped", "errors"})
                    addTo(into, count, suite.attribute(count).toInt());
                into.setAttribute("time", secondsText(into.attribute("time").toDouble() +
                                                      suite.attribute("time").toDouble()));
                for (QDomElement ran = suite.firstChildElement("testcase"); !ran.isNull();
                     ran = ran.nextSiblingElement("testcase"))
                    testCase = into.appendChild(m_document.importNode(ran, true)).toElement();
            }
        }
        if (status == 0)
            return;
        // A process that was killed, or that failed after its report, such as in a check at exit.
        if (testCase.isNull())
            testCase = newTestCase(test, "completed");
        if (!testCase.firstChildElement("failure").isNull())
            return;
        const QString reason =
            status > 128 ? QString("The test's process was killed by signal %1.").arg(status - 128)
                         : QString("The test's process ended with status %1.").arg(status);
        QDomElement failure = m_document.createElement("failure");
        failure.setAttribute("message", reason);
        failure.setAttribute("type", "");
        failure.appendChild(m_document.createCDATASection(reason));
        testCase.appendChild(failure);
        addTo(testCase.parentNode().toElement(), "failures", 1);
    }

    /// A test that was not run, after the first failure.
    void addSkipped(const QString &test) {
        QDomElement testCase = newTestCase(test, "skipped");
        QDomElement skipped = m_document.createElement("skipped");
        skipped.setAttribute("message", "Skipped after the first failure.");
        testCase.appendChild(skipped);
        addTo(testCase.parentNode().toElement(), "skipped", 1);
    }

    [[nodiscard]] bool write(const QString &path, const QDateTime &start, double seconds) {
        int counts[4] = {};
        const char *names[4] = {"tests", "failures", "disabled", "errors"};
        for (QDomElement suite = m_root.firstChildElement("testsuite"); !suite.isNull();
             suite = suite.nextSiblingElement("testsuite")) {
            for (int i = 0; i < 4; ++i)
                counts[i] += suite.attribute(names[i]).toInt();
        }
        for (int i = 0; i < 4; ++i)
            m_root.setAttribute(names[i], counts[i]);
        m_root.setAttribute("time", secondsText(seconds));
        m_root.setAttribute("timestamp", start.toString("yyyy-MM-ddTHH:mm:ss.zzz"));
        m_root.setAttribute("name", "AllTests");
        if (const QString folder = QFileInfo(path).path(); !QDir().mkpath(folder))
            return false;
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(m_document.toByteArray(2)) >= 0 &&
               file.commit();
    }

private:
    static void addTo(QDomElement element, const char *count, int more) {
        element.setAttribute(count, element.attribute(count).toInt() + more);
    }

    QDomElement suiteNamed(const QString &name, const QString &timestamp = {}) {
        QDomElement &suite = m_suites[name];
        if (suite.isNull()) {
            suite = m_document.createElement("testsuite");
            suite.setAttribute("name", name);
            for (const char *count : {"tests", "failures", "disabled", "skipped", "errors"})
                suite.setAttribute(count, 0);
            suite.setAttribute("time", "0");
            suite.setAttribute(
                "timestamp", timestamp.isEmpty()
                                 ? QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:ss.zzz")
                                 : timestamp);
            m_root.appendChild(suite);
        }
        return suite;
    }

    QDomElement newTestCase(const QString &test, const QString &result) {
        const qsizetype dot = test.lastIndexOf('.');
        QDomElement suite = suiteNamed(test.left(dot));
        QDomElement testCase = m_document.createElement("testcase");
        testCase.setAttribute("name", test.mid(dot + 1));
        testCase.setAttribute("status", "run");
        testCase.setAttribute("result", result);
        testCase.setAttribute("time", "0");
        testCase.setAttribute("classname", test.left(dot));
        addTo(suite, "tests", 1);
        return suite.appendChild(testCase).toElement();
    }

    QDomDocument m_document;
    QDomElement m_root;
    QHash<QString, QDomElement> m_suites;
};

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
    const bool shuffle = GTEST_FLAG_GET(shuffle);
    // Each process writes a report of its own, which the round's report then joins.
    const QString reportPath = xmlReportPath(program);
    if (reportPath.isEmpty() && !GTEST_FLAG_GET(output).empty())
        std::fprintf(stderr,
                     "Only an XML report can hold tests that run apart; none is written.\n");
    const QTemporaryDir reports;
    int seed = shuffle ? firstSeed() : 0;
    bool allPassed = true;
    for (int round = 1; repeat < 0 || round <= repeat; ++round) {
        if (repeat != 1)
            std::printf("\nRepeating all tests (iteration %d) . . .\n\n", round);
        QStringList order = tests;
        if (shuffle) {
            std::printf("Note: Randomizing tests' orders with a seed of %d .\n", seed);
            order = shuffled(tests, seed);
        }
        Report report;
        const QDateTime start = QDateTime::currentDateTime();
        QElapsedTimer timer;
        timer.start();
        QStringList failed;
        qsizetype ran = 0;
        for (const QString &test : std::as_const(order)) {
            std::fflush(nullptr);
            QList<QByteArray> command = {program, "--gtest_filter=" + test.toUtf8()};
            command += arguments;
            if (shuffle)
                command << "--gtest_shuffle"
                        << "--gtest_random_seed=" + QByteArray::number(seed);
            const QString testReport = reports.filePath(QString::number(ran) + ".xml");
            // An earlier round's report at this place would stand in for a process that writes
            // none, killed before its end.
            QFile::remove(testReport);
            // Not GTEST_OUTPUT's file, which each process would write over.
            command << (reportPath.isEmpty()
                            ? QByteArray("--gtest_output=")
                            : "--gtest_output=xml:" + QFile::encodeName(testReport));
            const int status = spawnAndWait(command);
            ++ran;
            if (!reportPath.isEmpty())
                report.add(test, testReport, status);
            if (status != 0)
                failed << (status > 128 ? QString("%1 (signal %2)").arg(test).arg(status - 128)
                                        : test);
            if (!failed.isEmpty() && GTEST_FLAG_GET(fail_fast))
                break;
        }
        std::printf("[==========] %s ran, each in a process of its own.\n", counted(ran).data());
        std::printf("[  PASSED  ] %s.\n", counted(ran - failed.size()).data());
        if (ran < order.size())
            std::printf("[  SKIPPED ] %s, after the first failure.\n",
                        counted(order.size() - ran).data());
        if (!failed.isEmpty()) {
            std::printf("[  FAILED  ] %s, listed below:\n", counted(failed.size()).data());
            for (const QString &test : failed)
                std::printf("[  FAILED  ] %s\n", qPrintable(test));
            allPassed = false;
        }
        if (!reportPath.isEmpty()) {
            for (const QString &test : order.sliced(ran))
                report.addSkipped(test);
            // As a run that could not write its report, the whole fails.
            if (!report.write(reportPath, start, timer.elapsed() / 1000.0)) {
                std::fprintf(stderr, "Cannot write the report %s\n", qPrintable(reportPath));
                allPassed = false;
            }
        }
        std::fflush(nullptr);
        if (!failed.isEmpty() && GTEST_FLAG_GET(fail_fast))
            break;
        seed = seed >= kMaxRandomSeed ? 1 : seed + 1;
    }
    std::fflush(nullptr);
    return allPassed ? 0 : 1;
}

} // namespace support
