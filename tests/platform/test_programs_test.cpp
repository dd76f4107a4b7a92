#include "support/environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const char kAbortVariable[] = "QUORBELA_TEST_ABORT";
const QString kAbort = QString(kAbortVariable) + "=1";

// The tests below run this program again on these, which pass alone and fail where two of them
// share a process or a home.
TEST(FreshStart, AbortsOnlyWhenAsked) {
    if (qEnvironmentVariableIsSet(kAbortVariable))
        std::abort();
}

void expectAProcessAndAHomeOfItsOwn() {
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

TEST(TestPrograms, RunEachTestAndEachRoundInAProcessOfItsOwn) {
    struct Case {
        QStringList arguments;
        /// "NAME=VALUE", or nothing.
        QString variable;
        int status;
        QStringList summary;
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
    };
    for (const Case &given : cases) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (const qsizetype equals = given.variable.indexOf('='); equals > 0)
            environment.insert(given.variable.left(equals), given.variable.mid(equals + 1));
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), given.arguments);
        ASSERT_TRUE(program.waitForFinished(60'000));
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        const std::string name = (given.variable + ' ' + given.arguments.join(' ')).toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(program.exitCode(), given.status) << name << '\n' << output.toStdString();
        for (const QString &line : given.summary)
            EXPECT_TRUE(output.contains(line)) << name << ": " << line.toStdString();
    }
}

} // namespace
