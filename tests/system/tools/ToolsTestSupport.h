#pragma once
// A fixture that loads the tools module afresh for each test (so it reads this test's
// HALVORA_HOME) and drops it and its hooks afterwards.

#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ToolsModule.h"

class CToolsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CToolsModule::ResetForTests();
    }
    void TearDown() override
    {
        CToolsModule::ResetForTests();
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
};
