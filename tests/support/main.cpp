#include "support/environment.h"
#include "support/test_processes.h"

#include <QApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv) {
    testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    if (const QStringList tests = support::testsToRunApart(argv[0]); !tests.isEmpty()) {
        // What GoogleTest did not take is passed on, and so are the flags that change a test's run.
        QList<QByteArray> arguments(argv + 1, argv + argc);
        if (GTEST_FLAG_GET(also_run_disabled_tests))
            arguments << "--gtest_also_run_disabled_tests";
        if (GTEST_FLAG_GET(break_on_failure))
            arguments << "--gtest_break_on_failure";
        // Each process runs its test once, whatever GTEST_REPEAT says: the rounds of a repeated run
        // are processes too.
        arguments << "--gtest_repeat=1";
        arguments << "--gtest_color=" + QByteArray::fromStdString(GTEST_FLAG_GET(color));
        arguments << QByteArray("--gtest_brief=") + (GTEST_FLAG_GET(brief) ? "1" : "0");
        arguments << QByteArray("--gtest_print_time=") + (GTEST_FLAG_GET(print_time) ? "1" : "0");
        return support::runApart(argv[0], tests, arguments);
    }

    support::enterEnvironment();
    QApplication application(argc, argv);
    support::exitWith(RUN_ALL_TESTS());
}
