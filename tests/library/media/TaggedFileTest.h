#pragma once
// The fixture of the library tests that write tags into generated files through the tag save
// queue: a folder of the suite's for the files, the test's thread as the main thread (the
// saver delivers its results there), and the saver stopped and its messages dropped at the end.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "platform/base/ThreadId.h"
#include "platform/window/Message.h"
#include "system/folders/ProcessInfo.h"

class CTaggedFileTest : public CLibraryTest {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::filesystem::temp_directory_path() / ("halvora-tagfiles-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_folder);
    }
    static void TearDownTestSuite()
    {
        std::error_code error;
        std::filesystem::remove_all(s_folder, error);
    }

    void SetUp() override
    {
        CLibraryTest::SetUp();
        m_nOldMainThread = CProcessInfo::Instance().GetMainThreadId();
        CProcessInfo::Instance().SetMainThreadId(GetCurrentThreadId());
    }
    void TearDown() override
    {
        FileMap().StopTagSaveHelper();
        CProcessInfo::Instance().SetMainThreadId(m_nOldMainThread);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CLibraryTest::TearDown();
    }

    static inline std::filesystem::path s_folder;
    DWORD m_nOldMainThread = 0;
};
