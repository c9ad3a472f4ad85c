#include <gtest/gtest.h>

#include "support/ThreadStartRecorder.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    InstallThreadStartRecorder(testing::UnitTest::GetInstance()->listeners());
    return RUN_ALL_TESTS();
}
