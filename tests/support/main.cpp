#include "support/environment.h"

#include <QApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv) {
    testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    support::enterEnvironment();
    QApplication application(argc, argv);
    support::exitWith(RUN_ALL_TESTS());
}
