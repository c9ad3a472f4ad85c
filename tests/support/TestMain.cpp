/*
 * Pins the environment before GoogleTest starts, passes its listener list to two installers, then
 * returns the run's result.
 */
#include <gtest/gtest.h>

#include "support/TestEnvironment.h"
#include "support/ThreadStartRecorder.h"

int main(int argc, char** argv)
{
    PinTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    InstallThreadStartRecorder(testing::UnitTest::GetInstance()->listeners());
    InstallFontConfigurationCheck(testing::UnitTest::GetInstance()->listeners());
    return RUN_ALL_TESTS();
}
