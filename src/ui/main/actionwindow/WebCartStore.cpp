/*
 * Serves a cart's contents from a web address and answers the commands that the contents send back
 * to it as their provider. Giving and deleting both end in a GET whose answer replaces the
 * caller's text, followed by a change notice; opening a link reads that same text as the address
 * and sends no notice. Start-up creates the store only when the preference holds a web address.
 */
#include "ui/main/actionwindow/WebCartStore.h"

#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/HttpRequest.h"
#include "system/process/RunProgram.h"
#include "system/settings/Preferences.h"

namespace {

bool IsWebAddress(const CWString& strAddress)
{
    return strAddress.Left(7).CompareNoCase(u"http://") == 0 || strAddress.Left(8).CompareNoCase(u"https://") == 0;
}

} // namespace

CWebCartStore::CWebCartStore(const CWString& strAddress) : m_strAddress(strAddress), m_cart(this)
{
}

CWString CWebCartStore::Fetch(const CWString& strUrl)
{
    CHttpRequest request;
    CWString strText;
    if (request.GetToText(strUrl, strText, 2) && request.GetStatus() >= 200 && request.GetStatus() < 300)
        return strText;
    // The address's query may carry the user's session: it stays out of the log.
    LogLine(eLogGeneral, u"CWebCartStore::Fetch", u"The store's cart service gave no cart (status %d)",
            static_cast<int>(request.GetStatus()));
    return CWString();
}

int CWebCartStore::CartCommand(int nCode, CWString& strText, intptr_t nArgument, int /*nReserved*/)
{
    switch (nCode) {
    case kCartCommandGive:
        strText = Fetch(m_strAddress);
        break;
    case kCartCommandDelete:
        // With row 3, an address ending in "cart" gets "?delete=3", and one ending in "cart?s=1"
        // gets "&delete=3".
        strText = Fetch(m_strAddress + (m_strAddress.Find(u'?') >= 0 ? u"&" : u"?") +
                        CWString::FormatNew(u"delete=%d", static_cast<int>(nArgument)));
        break;
    case kCartCommandOpenLink:
        // Only pages of the web: a cart's link never opens a local file or program.
        if (!IsWebAddress(strText))
            return 0;
        return (openLink ? openLink(strText) : OpenUrl(strText)) ? 1 : 0;
    default:
        return 0;
    }
    NotifyCartChanged(this);
    return strText.IsNotEmpty() ? 1 : 0;
}

void InstallWebCartStore()
{
    const CWString strAddress = g_PreferencesKey.ReadString(kCartAddressSetting);
    if (!IsWebAddress(strAddress))
        return;
    // Static because the store list keeps its address. It is built by the first call that gets
    // here, so a later call keeps the first address.
    static CWebCartStore s_store(strAddress);
    SetCartStores({&s_store});
    (void)s_store.GetContents().Refresh();
}
