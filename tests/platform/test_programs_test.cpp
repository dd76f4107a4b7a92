#include "support/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char kAbortVariable[] = "QUORBELA_TEST_ABORT";
const QString kAbort = QString(kAbortVariable) + "=1";
// Names the one of First and Second that is to fail.
const char kFailVariable[] = "QUORBELA_TEST_FAIL";

// The tests below run this program again on these, which pass alone and fail where two of them
// share a process or a home.
TEST(FreshStart, AbortsOnlyWhenAsked) {
    if (qEnvironmentVariableIsSet(kAbortVariable))
        std::abort();
}

void expectAProcessAndAHomeOfItsOwn() {
    EXPECT_NE(qEnvironmentVariable(kFailVariable),
              testing::UnitTest::GetInstance()->current_test_info()->name())
        << "asked to fail";
    static int runs = 0;
    EXPECT_EQ(++runs, 1) << "another test ran in this process";
    QFile mark(support::homePath("ran"));
    EXPECT_FALSE(mark.exists()) << "another test ran in this home";
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
}

TEST(FreshStart, First) {
    expectAProcessAndAHomeOfItsOwn();
}

TEST(FreshStart, Second) {
    expectAProcessAndAHomeOfItsOwn();
}

// Prints the order in which GoogleTest's own shuffle left each suite's tests in a shuffled round.
// The suites come as they were registered, not as shuffled: GoogleTest's interface lists them so,
// and keeps their shuffled order to itself. So it serves to compare the tests of one suite.
TEST(ShuffledOrder, AsGoogleTestHasIt) {
    const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    std::string order;
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite) {
        const testing::TestSuite &testSuite = *unit.GetTestSuite(suite);
        for (int test = 0; test < testSuite.total_test_count(); ++test)
            order +=
                std::string(" ") + testSuite.name() + '.' + testSuite.GetTestInfo(test)->name();
    }
    std::printf("GoogleTest's order:%s\n", order.c_str());
}

struct Finished {
    int status = -1;
    QString output;
};

/// This program, run on `arguments` with the variables "NAME=VALUE" added.
Finished runThisProgram(const QStringList &arguments, const QStringList &variables = {}) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("GTEST_OUTPUT");
    for (const QString &variable : variables) {
        const qsizetype equals = variable.indexOf('=');
        environment.insert(variable.left(equals), variable.mid(equals + 1));
    }
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), arguments);
    if (!program.waitForFinished(60'000) || program.exitStatus() != QProcess::NormalExit)
        return {};
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput())};
}

TEST(TestPrograms, RunEachTestAndEachRoundInAProcessOfItsOwn) {
    struct Case {
        QStringList arguments;
        /// "NAME=VALUE", or nothing.
        QString variable;
        int status;
        QStringList summary;
        /// What the flags keep out of each test's own output.
        QStringList absent = {};
    };
    const Case cases[] = {
        {{"--gtest_filter=FreshStart.First:FreshStart.Second"}, {}, 0, {"[  PASSED  ] 2 tests."}},
        {{"--gtest_filter=FreshStart.First", "--gtest_repeat=2"},
         {},
         0,
         {"(iteration 2)", "[  PASSED  ] 1 test."}},
        {{"--gtest_filter=FreshStart.*"},
         kAbort,
         1,
         {"[  PASSED  ] 2 tests.", "[  FAILED  ] FreshStart.AbortsOnlyWhenAsked (signal 6)"}},
        {{"--gtest_filter=FreshStart.*", "--gtest_fail_fast"},
         kAbort,
         1,
         {"[  PASSED  ] 0 tests.", "[  SKIPPED ] 2 tests"}},
        {{"--gtest_filter=FreshStart.First"},
         "GTEST_REPEAT=2",
         0,
         {"(iteration 2)", "[  PASSED  ] 1 test."}},
        {{"--gtest_filter=FreshStart.First:FreshStart.Second", "--gtest_brief=1"},
         {},
         0,
         {"[  PASSED  ] 2 tests."},
         {"[ RUN      ]", "[       OK ]"}},
        {{"--gtest_filter=FreshStart.First:FreshStart.Second", "--gtest_print_time=0"},
         {},
         0,
         {"[       OK ] FreshStart.Second\n"},
         {" ms)", " ms total)"}},
    };
    for (const Case &given : cases) {
        const Finished run =
            runThisProgram(given.arguments,
                           given.variable.isEmpty() ? QStringList() : QStringList(given.variable));
        const std::string name = (given.variable + ' ' + given.arguments.join(' ')).toStdString();
        EXPECT_EQ(run.status, given.status) << name << '\n' << run.output.toStdString();
        for (const QString &line : given.summary)
            EXPECT_TRUE(run.output.contains(line)) << name << ": " << line.toStdString();
        for (const QString &text : given.absent)
            EXPECT_FALSE(run.output.contains(text)) << name << ": " << text.toStdString();
    }
}

TEST(TestPrograms, ShuffleTheOrderOfTheTestsInEachRound) {
    const Finished run = runThisProgram({"--gtest_filter=FreshStart.*", "--gtest_shuffle",
                                         "--gtest_random_seed=41", "--gtest_repeat=4"});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    QStringList orders;
    for (const QString &round : run.output.split("Repeating all tests").sliced(1)) {
        QStringList order;
        for (const QRegularExpressionMatch &match :
             QRegularExpression(R"(\[ RUN      \] (\S+))").globalMatch(round))
            order << match.captured(1);
        EXPECT_EQ(order.size(), 3) << round.toStdString();
        orders << order.join(' ');
    }
    ASSERT_EQ(orders.size(), 4);
    // Each round's is the order in which GoogleTest itself would run them with its seed: these are
    // of one suite, whose order among the others the helper cannot tell.
    for (int round = 0; round < 4; ++round) {
        const Finished own =
            runThisProgram({"--gtest_filter=ShuffledOrder.AsGoogleTestHasIt", "--gtest_shuffle",
                            "--gtest_random_seed=" + QString::number(41 + round)});
        const QRegularExpressionMatch listed =
            QRegularExpression("GoogleTest's order:(.*)").match(own.output);
        ASSERT_TRUE(listed.hasMatch()) << own.output.toStdString();
        const QStringList selected = listed.captured(1)
                                         .split(' ', Qt::SkipEmptyParts)
                                         .filter(QRegularExpression("^FreshStart\\."));
        EXPECT_EQ(orders[round], selected.join(' ')) << "round " << round + 1;
    }
    orders.removeDuplicates();
    EXPECT_GT(orders.size(), 1);
    // Each round's seed is the next, in the round's note and in each of its tests'.
    EXPECT_EQ(run.output.count("Randomizing tests' orders with a seed of 44 ."), 4);

    // A seed out of the range is brought into it as GoogleTest does, and the last one wraps.
    for (const auto &[flag, seeds] : {std::pair{"99999", QStringList{"99999", "1"}},
                                      std::pair{"100000", QStringList{"1", "2"}}}) {
        const Finished wrapped =
            runThisProgram({"--gtest_filter=FreshStart.First:FreshStart.Second", "--gtest_shuffle",
                            QString("--gtest_random_seed=") + flag, "--gtest_repeat=2"});
        ASSERT_EQ(wrapped.status, 0) << wrapped.output.toStdString();
        for (const QString &seed : seeds)
            EXPECT_EQ(wrapped.output.count("with a seed of " + seed + " ."), 3)
                << flag << ": " << seed.toStdString();
    }
}

/// What a JUnit-style report holds, read apart from the code that writes it.
struct ReadReport {
    QString error;
    /// The totals of the whole, and of each suite by name.
    QHash<QString, QHash<QString, int>> totals;
    /// Each test's result, and "failure" or "skipped" for each such element, by "Suite.Name".
    QMap<QString, QString> tests;
    /// The texts of each test's failures.
    QHash<QString, QString> failures;
};

ReadReport readReport(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {.error = "no file " + path};
    ReadReport report;
    QXmlStreamReader xml(&file);
    QString suite;
    QString test;
    const auto counts = [&xml] {
        QHash<QString, int> totals;
        for (const char *name : {"tests", "failures", "disabled", "errors", "skipped"}) {
            if (xml.attributes().hasAttribute(name))
                totals[name] = xml.attributes().value(name).toInt();
        }
        return totals;
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == u"testsuites") {
            report.totals[""] = counts();
        } else if (name == u"testsuite") {
            suite = xml.attributes().value("name").toString();
            report.totals[suite] = counts();
        } else if (name == u"testcase") {
            test = suite + '.' + xml.attributes().value("name").toString();
            report.tests[test] = xml.attributes().value("result").toString();
        } else if (name == u"failure" || name == u"skipped") {
            report.tests[test] += ' ' + name.toString();
            report.failures[test] += xml.readElementText();
        }
    }
    if (xml.hasError())
        report.error = xml.errorString();
    return report;
}

TEST(TestPrograms, WriteOneReportOfEveryTestThatTheyRunApart) {
    struct Case {
        QStringList arguments;
        QStringList variables;
        /// Relative to the home.
        QString report;
        QHash<QString, int> totals;
        QMap<QString, QString> tests;
        /// A test, and what its failure says.
        std::pair<QString, QString> failure;
    };
    const QString home = support::homePath();
    const QString file = home + "/report.xml";
    const Case cases[] = {
        {{"--gtest_filter=FreshStart.First:FreshStart.Second", "--gtest_output=xml:" + file},
         {QString(kFailVariable) + "=Second"},
         "report.xml",
         {{"tests", 2}, {"failures", 1}},
         {{"FreshStart.First", "completed"}, {"FreshStart.Second", "completed failure"}},
         {"FreshStart.Second", "asked to fail"}},
        {{"--gtest_filter=FreshStart.*"},
         {kAbort, "GTEST_OUTPUT=xml:" + home + "/reports/"},
         "reports/platform_tests.xml",
         {{"tests", 3}, {"failures", 1}},
         {{"FreshStart.AbortsOnlyWhenAsked", "completed failure"},
          {"FreshStart.First", "completed"},
          {"FreshStart.Second", "completed"}},
         {"FreshStart.AbortsOnlyWhenAsked", "killed by signal 6"}},
        // The second round, shuffled, kills another place's process than the first.
        {{"--gtest_filter=FreshStart.*", "--gtest_repeat=2", "--gtest_shuffle",
          "--gtest_random_seed=2", "--gtest_output=xml:" + file},
         {kAbort},
         "report.xml",
         {{"tests", 3}, {"failures", 1}},
         {{"FreshStart.AbortsOnlyWhenAsked", "completed failure"},
          {"FreshStart.First", "completed"},
          {"FreshStart.Second", "completed"}},
         {"FreshStart.AbortsOnlyWhenAsked", "killed by signal 6"}},
        {{"--gtest_filter=FreshStart.*", "--gtest_fail_fast", "--gtest_output=xml:" + file},
         {kAbort},
         "report.xml",
         {{"tests", 3}, {"failures", 1}},
         {{"FreshStart.AbortsOnlyWhenAsked", "completed failure"},
          {"FreshStart.First", "skipped skipped"},
          {"FreshStart.Second", "skipped skipped"}},
         {"FreshStart.AbortsOnlyWhenAsked", "killed by signal 6"}},
    };
    for (const Case &given : cases) {
        QDir(home + "/reports").removeRecursively();
        QFile::remove(file);
        const std::string name = given.arguments.join(' ').toStdString();
        const Finished run = runThisProgram(given.arguments, given.variables);
        EXPECT_EQ(run.status, 1) << name;
        const ReadReport report = readReport(home + '/' + given.report);
        EXPECT_EQ(report.error, "") << name;
        EXPECT_EQ(report.tests, given.tests) << name;
        EXPECT_TRUE(report.failures[given.failure.first].contains(given.failure.second))
            << name << '\n'
            << report.failures[given.failure.first].toStdString();
        for (const QString &totals : {QString(), QString("FreshStart")}) {
            for (auto count = given.totals.begin(); count != given.totals.end(); ++count)
                EXPECT_EQ(report.totals[totals][count.key()], count.value())
                    << name << ' ' << totals.toStdString() << ' ' << count.key().toStdString();
        }
    }
}

} // namespace
