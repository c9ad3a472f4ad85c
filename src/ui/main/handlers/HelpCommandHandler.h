#pragma once
// CHVHelpCommandHandler: the help commands (24000-24022): help topics, the links to the
// product's web pages, system information, the about box, debug logging and the licence
// agreement. The router hands it the command's number within the block (0 to 22). The update
// check (24011) runs the program's own check at once (a tool of the updates area), which
// hands what it found to our installer helper; nothing downloaded is run.
// Thread: the UI thread.

#include <cstdint>

#include "app/core/CommandHandler.h"
#include "platform/base/ThreadChecker.h"
#include "ui/main/handlers/HandlerServices.h"

inline constexpr int HVC_HELP_TOPIC = 24000;
inline constexpr int HVC_CHECK_FOR_UPDATES = 24011;
inline constexpr int HVC_PRODUCT_HOME_PAGE = 24015;
inline constexpr int HVC_PRODUCT_LINK_12 = 24016;
inline constexpr int HVC_SYSTEM_INFO = 24017;
inline constexpr int HVC_ABOUT = 24018;
inline constexpr int HVC_DEBUG_LOGGING = 24019;
inline constexpr int HVC_PRODUCT_LINK_13 = 24020;
inline constexpr int HVC_LICENSE_AGREEMENT = 24022;

// The product string of the product's web address.
inline constexpr int kProductHomePageString = 1;

// The help page of the topic commands 24000-24009 (empty for the start page).
const char16_t* GetHelpTopicPage(int nHelpCode);

class CHVHelpCommandHandler final : public CHVCommandHandler {
public:
    // Null: the program's services.
    explicit CHVHelpCommandHandler(IHVHandlerServices* pServices = nullptr);

    // Help commands come by their number within the block; nothing else reaches the handler.
    LRESULT HandleCommand(int nCode, intptr_t nParam) override;
    LRESULT HandleHelpCommand(int nHelpCode) override;
    // Why a help command is greyed, for its tooltip; empty when it is offered or is no help
    // command.
    CWString DescribeDisabledCommand(int nCode);

    virtual void ShowSystemInfo();
    virtual void ShowAbout();
    virtual void ShowDebugLogging();
    virtual void ShowLicenseText();

private:
    // The product string a link command opens; -1 for another command.
    static int LinkString(int nCode);

    CThreadChecker m_threadChecker;
    IHVHandlerServices& m_services;
};
