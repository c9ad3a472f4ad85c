/*
 * Answers whether help commands can be used, explains why one is greyed, and carries them out.
 * Queries reach HandleCommand as negated full numbers, while HandleHelpCommand takes the offset
 * from HVC_HELP_TOPIC and acts on it. DescribeDisabledCommand asks HandleCommand first and then
 * works out which test failed, so the two must change together. Tools, links, help pages and
 * product strings are reached through m_services.
 */
#include "ui/main/handlers/HelpCommandHandler.h"

#include <array>

#include "system/net/HelpTopics.h"
#include "system/tools/Translation.h"

namespace {

// The pages of the topic commands 24000-24009, in order.
constexpr std::array<const char16_t*, 10> kTopicPages = {
    u"",
    u"Import",
    u"Playback",
    u"Copy_%28Rip%29_CDs_to_Your_Computer",
    u"Create_%28Burn%29_CDs_or_DVDs",
    u"Libraries",
    u"View_Files_and_Libraries",
    u"Playlists",
    u"Edit_File_Properties_%28tags%29",
    u"Search",
};
// The offset of HVC_LICENSE_AGREEMENT from HVC_HELP_TOPIC (24022 - 24000). HandleHelpCommand turns
// away larger offsets before its switch, so a command added beyond it needs this raised.
constexpr int kLastHelpCode = 22;

} // namespace

// The bounds are checked before indexing, so any int may be passed: 3 gives the page on copying
// CDs, while 10 or -1 gives null, which the callers take to mean that the command is not a topic.
const char16_t* GetHelpTopicPage(int nHelpCode)
{
    return nHelpCode >= 0 && nHelpCode < static_cast<int>(kTopicPages.size()) ? kTopicPages[size_t(nHelpCode)]
                                                                              : nullptr;
}

// A reference is kept, so services passed in must outlive the handler.
CHVHelpCommandHandler::CHVHelpCommandHandler(IHVHandlerServices* pServices)
    : m_services(pServices ? *pServices : GetProgramHandlerServices())
{
}

LRESULT CHVHelpCommandHandler::HandleCommand(int nCode, intptr_t)
{
    // Tools not installed and topics without a page are offered greyed; the others answer as the
    // router's default.
    if (nCode >= 0)
        return 0;
    // The system report, the About box and the logging dialog are tools of their own.
    const auto Offer = [this](EHandlerTool eTool) { return m_services.HasTool(eTool) ? 0 : kHVQueryDisabled; };
    switch (-nCode) {
    case HVC_SYSTEM_INFO:
        return Offer(EHandlerTool::SystemInfo);
    case HVC_ABOUT:
        return Offer(EHandlerTool::About);
    case HVC_DEBUG_LOGGING:
        return Offer(EHandlerTool::DebugLogging);
    case HVC_CHECK_FOR_UPDATES:
        return Offer(EHandlerTool::UpdateCheck);
    default:
        break;
    }
    // Support opens the installed help when the product has no address of its own; the
    // product's pages have nothing to open then.
    const int nLink = LinkString(-nCode);
    // The sign is tested first because LinkString gives -1 for a command that is no link, and that
    // must not be used as a product string number.
    if (nLink >= 0 && nLink != kProductHelpAddressString && m_services.GetProductString(nLink).IsEmpty())
        return kHVQueryDisabled;
    // The query -24003 becomes 24003 - 24000 = 3 and finds its page; -24021 becomes 21, gets null
    // and is answered 0.
    const char16_t* pszPage = GetHelpTopicPage(-nCode - HVC_HELP_TOPIC);
    return pszPage && !m_services.HasHelpPage(pszPage) ? kHVQueryDisabled : 0;
}

int CHVHelpCommandHandler::LinkString(int nCode)
{
    switch (nCode) {
    case HVC_PRODUCT_HOME_PAGE:
        return kProductHomePageString;
    case HVC_PRODUCT_LINK_12:
        return 12;
    case HVC_PRODUCT_LINK_13:
        return kProductHelpAddressString;
    default:
        return -1;
    }
}

CWString CHVHelpCommandHandler::DescribeDisabledCommand(int nCode)
{
    // The range test keeps commands of other blocks from getting a help explanation. The code is
    // negated because HandleCommand treats negative codes as queries and answers 0 to the rest.
    if (nCode < HVC_HELP_TOPIC || nCode > HVC_LICENSE_AGREEMENT || HandleCommand(-nCode, 0) != kHVQueryDisabled)
        return CWString();
    if (LinkString(nCode) >= 0)
        return CWString::FormatNew(Translate(u"No web address of %s's page is set.").GetString(),
                                   m_services.GetProductName().GetString());
    if (GetHelpTopicPage(nCode - HVC_HELP_TOPIC))
        return Translate(u"The help page of this topic is not installed.");
    // Links and topics have returned above, so what is still disabled here lacks its tool.
    return CWString::FormatNew(Translate(u"This build of %s does not include this tool.").GetString(),
                               m_services.GetProductName().GetString());
}

LRESULT CHVHelpCommandHandler::HandleHelpCommand(int nHelpCode)
{
    m_threadChecker.Check();
    if (nHelpCode < 0 || nHelpCode > kLastHelpCode)
        return 0;
    // Offsets 0 to 9 end here; the switch below sees 10 to 22.
    if (const char16_t* pszPage = GetHelpTopicPage(nHelpCode)) {
        m_services.OpenHelpTopic(pszPage);
        return 1;
    }
    switch (HVC_HELP_TOPIC + nHelpCode) {
    case HVC_PRODUCT_HOME_PAGE:
        m_services.OpenLink(m_services.GetProductString(kProductHomePageString));
        break;
    case HVC_PRODUCT_LINK_12:
        m_services.OpenLink(m_services.GetProductString(12));
        break;
    case HVC_PRODUCT_LINK_13:
        if (const CWString strLink = m_services.GetProductString(kProductHelpAddressString); strLink.IsEmpty())
            m_services.OpenHelpTopic(CWString());
        else
            m_services.OpenLink(strLink);
        break;
    case HVC_SYSTEM_INFO:
        ShowSystemInfo();
        break;
    case HVC_ABOUT:
        ShowAbout();
        break;
    case HVC_DEBUG_LOGGING:
        ShowDebugLogging();
        break;
    case HVC_CHECK_FOR_UPDATES:
        (void)m_services.OpenTool(EHandlerTool::UpdateCheck, {});
        break;
    case HVC_LICENSE_AGREEMENT:
        ShowLicenseText();
        // The windows are offered the command too.
        return 0;
    default:
        // 24010 and 24021 (the flavour's hook, empty in both flavours) change nothing.
        break;
    }
    return 1;
}

void CHVHelpCommandHandler::ShowSystemInfo()
{
    (void)m_services.OpenTool(EHandlerTool::SystemInfo, {});
}

void CHVHelpCommandHandler::ShowAbout()
{
    (void)m_services.OpenTool(EHandlerTool::About, {});
}

void CHVHelpCommandHandler::ShowDebugLogging()
{
    (void)m_services.OpenTool(EHandlerTool::DebugLogging, {});
}

void CHVHelpCommandHandler::ShowLicenseText()
{
    // An empty result, whatever its cause, is replaced by a message, so a text is shown in either
    // case.
    CWString strText = m_services.ReadDataFileText(u"License.txt");
    if (strText.IsEmpty())
        strText = u"Unable to open License.txt";
    m_services.ShowText(strText, u"EULA");
}
