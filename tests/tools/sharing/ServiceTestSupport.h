#pragma once
// What the tests of the service clients share while one lives: addresses read over HTTP as the
// program reads them, message boxes answered OK and noted as "caption: text", and a window hook
// on this thread that acts as the user in the windows the code opens (the login page, a dialog).

#include <filesystem>
#include <string>
#include <vector>

#include "core/CoreHooks.h"
#include "core/WString.h"
#include "platform/window/Hook.h"

class CServiceTestHooks {
public:
    explicit CServiceTestHooks(std::vector<std::string>& astrBoxes, HOOKPROC pfnUser = nullptr);
    ~CServiceTestHooks();
    CServiceTestHooks(const CServiceTestHooks&) = delete;
    CServiceTestHooks& operator=(const CServiceTestHooks&) = delete;

private:
    SCoreHooks m_oldHooks;
    HHOOK m_hHook = nullptr;
};

// Writes the bytes to the file (making its folder); its path.
CWString WriteServiceTestFile(const std::filesystem::path& path, const std::string& strBytes);
// The caption of a window being activated, for the hooks.
CWString ActivatedCaption(WPARAM wParam);
