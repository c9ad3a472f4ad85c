// The client's side of the DRM helper: the individualisation check before a login and the
// machine texts the login sends.

#include <stdexcept>

#include "store/music/MNDrmHelper.h"
#include "store/music/MNUserNotice.h"
#include "store/music/ZezudIriSoap.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// Appears in the log line of GetWMHelper alone; callers see a helper that could not be made as a
// null pointer, not as this code.
constexpr unsigned kDrmHelperNotRegistered = 0x80040154;

// Names the product in the restart message. Missing product info and an empty name both fall back
// to the fixed text, so the sentence does not end in a blank.
CWString DrmProductName()
{
    CProductInfo* pProduct = GetProductInfo();
    const CWString strName = pProduct ? CWString(pProduct->GetProductName()) : CWString();
    return strName.IsEmpty() ? CWString(u"Halvora") : strName;
}

} // namespace

// Creates the DRM helper for the given class and interface, where an empty id stands for the
// configured one. The caller owns the result and must test it for null.
std::unique_ptr<IMNDrmHelper> VXZezudIriSoap::GetWMHelper(const CWString& strClassId,
                                                          const CWString& strInterfaceId) const
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetWMHelper", true, false);
    const CWString strClass = MNGuidTextWithBraces(strClassId.IsEmpty() ? m_config.m_strDrmHelperClsid : strClassId);
    const CWString strInterface = MNGuidTextWithBraces(strInterfaceId.IsEmpty() ? m_config.m_strDrmHelperIid
                                                                                : strInterfaceId);
    std::unique_ptr<IMNDrmHelper> pHelper = CreateMNDrmHelper(strClass, strInterface);
    // The log reads as the platform's creation would: S_OK, or "class not registered".
    scope.Log(u"WMHelper mini SDK cocreate returned 0x%x", pHelper ? 0U : kDrmHelperNotRegistered);
    return pHelper;
}

int VXZezudIriSoap::StoreLicenseThroughHelper(IMNDrmHelper& helper, const CWString& strLicense) const
{
    return helper.StoreLicense(strLicense);
}

// Gives 1 also without a helper or after an exception, so trouble with the DRM helper does not
// stop a login. The individualisation check is skipped once it has been done, while the machine
// texts are read again at each call.
int VXZezudIriSoap::LoginPreparation(int nForce)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::LoginPreparation");
    std::unique_ptr<IMNDrmHelper> pHelper = GetWMHelper(CWString(), CWString());
    if (!pHelper)
        return 1;
    scope.Log(u"WMHelper created");
    if (m_nIndividualizationChecked.load() == 0) {
        try {
            RunIndividualization(*pHelper, nForce);
        } catch (...) {
            scope.Log(u"Unknown exception caught while processing individualization");
        }
        // Reached after the catch as well, so a check that threw is not repeated at the next
        // login. From then on nForce has no effect either.
        m_nIndividualizationChecked.store(1);
    }
    try {
        ReadMachineTexts(*pHelper);
    } catch (...) {
        scope.Log(u"Unknown exception caught while gathering system information");
    }
    return 1;
}

void VXZezudIriSoap::RunIndividualization(IMNDrmHelper& helper, int nForce)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::LoginPreparation");
    scope.Log(u"Checking individualization state...");
    // A forced run does not ask for the state. Otherwise a non-zero return means that the state is
    // unknown, and the exception ends the run before anything is changed; LoginPreparation catches
    // it.
    if (nForce == 0) {
        bool bIndividualized = false;
        if (helper.IsIndividualized(bIndividualized) != 0)
            throw std::runtime_error("individualization state unknown");
        if (bIndividualized)
            return;
    }
    scope.Log(u"Starting individualize process...%s", CWString(nForce ? u"FORCED" : u""));
    if (m_pUserNotice)
        m_pUserNotice->ShowBusy(Translate(u"Individualizing..."));
    int nResult = 0;
    try {
        nResult = helper.Individualize(1);
    } catch (...) {
        // The busy display must not outlive the call, so it is closed before the exception goes on
        // to LoginPreparation.
        if (m_pUserNotice)
            m_pUserNotice->CloseBusy();
        throw;
    }
    scope.Log(u"Individualize done with result hr = 0x%x", static_cast<unsigned>(nResult));
    if (!m_pUserNotice)
        return;
    m_pUserNotice->CloseBusy();
    // 0 is success: the user is told to restart, and the program is then asked to exit. Any other
    // result is shown in hexadecimal, so -2147467259 reads 0x80004005.
    if (nResult == 0) {
        m_pUserNotice->ShowInformation(
            CWString::FormatNew(Translate(u"Your computer has been updated to support DRM licensed content.\nPlease "
                                          u"restart %s")
                                    .GetString(),
                                DrmProductName()));
        m_pUserNotice->RequestExit();
    } else {
        m_pUserNotice->ShowInformation(
            CWString::FormatNew(Translate(u"The DRM Update failed for this computer.\nProtected content may not be "
                                          u"accessible.\nError code = 0x%x")
                                    .GetString(),
                                static_cast<unsigned>(nResult)));
    }
}

void VXZezudIriSoap::ReadMachineTexts(IMNDrmHelper& helper)
{
    // Each text lands as soon as it is read, so those read before an error stay.
    const auto read = [&](CWString MNSessionInfo::*pMember, int (IMNDrmHelper::*pRead)(CWString&)) {
        // The return value of the read is dropped and the text alone counts, so an empty one
        // replaces the older value in the session.
        CWString strText;
        (helper.*pRead)(strText);
        UpdateSession([&](MNSessionInfo& session) { session.*pMember = strText; });
    };
    read(&MNSessionInfo::machineId, &IMNDrmHelper::GetMachineId);
    read(&MNSessionInfo::osName, &IMNDrmHelper::GetOsName);
    read(&MNSessionInfo::osVersion, &IMNDrmHelper::GetOsVersion);
    read(&MNSessionInfo::osServicePack, &IMNDrmHelper::GetOsServicePack);
    read(&MNSessionInfo::systemInfo, &IMNDrmHelper::GetSystemInfo);
    CLogScope scope(eLogStore, u"VXZezudIriSoap::LoginPreparation", true, false);
    scope.Log(u"system info: %s", GetSessionInfo().systemInfo);
}
