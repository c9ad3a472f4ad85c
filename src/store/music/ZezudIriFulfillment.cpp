// Media locations (download and stream addresses) and the licences that make protected files
// and subscription streams play, handed to the DRM helper.

#include "core/TextCleanup.h"
#include "store/music/MNAssetCodes.h"
#include "store/music/MNDrmHelper.h"
#include "store/music/MNRequest.h"
#include "store/music/MNUserNotice.h"
#include "store/music/ZezudIriSoap.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

// Milliseconds, so 10 seconds. Only GetMediaLocation passes this limit; the licence requests below
// leave the timeout to PostRequest's default.
constexpr int kMediaLocationTimeoutMs = 10000;
// The value does not fit a signed int, hence the cast; it becomes -2147467259. RegisterLicense
// starts from it, so a run that stores nothing counts as a failure.
constexpr int kFailed = static_cast<int>(0x80004005); // E_FAIL

} // namespace

// Builds the part that the fulfillment calls share: the method, the session id, a message id and,
// for the licence calls, the client's DRM details. Callers append their own fields afterwards, so
// those always follow the common ones.
CMNRequest VXZezudIriSoap::FulfillmentRequest(const CWString& strMethod, bool bDrmInfo)
{
    // One snapshot serves both the session id and the system info, so the two belong to the same
    // session state.
    const MNSessionInfo session = GetSessionInfo();
    CMNRequest request = DiscoveryRequest(strMethod);
    request.Add(u"tns:sessionId", session.sessionId).Add(u"tns:messageId", NextMessageId());
    if (bDrmInfo) {
        // Enter and Leave must stay paired: Leave closes the DRM element, so that the fields a
        // caller adds later land beside it and not inside it.
        request.Enter(u"tns:wmClientDrmInfo")
            .AddNil(u"tns:extraParameters")
            .Add(u"tns:systemInfo", session.systemInfo)
            .Leave();
    }
    return request;
}

// Asks the service for a track's address and returns it, with the licence key id in strKeyId. An
// empty return covers both a failed request and an answer without the expected element.
CWString VXZezudIriSoap::GetMediaLocation(const CWString& strMnetId, CWString& strKeyId, const CWString& strAssetCode,
                                          const CWString& strRights)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetMediaLocation");
    CMNRequest request = FulfillmentRequest(u"tns:GetMediaLocation", false);
    request.Add(u"tns:retailerId", m_config.m_strRetailerId)
        .Add(u"tns:assetGroupCode", c_pszMNAssetGroupCode)
        .Add(u"tns:assetCode", strAssetCode)
        .Add(u"tns:mnetTrackId", strMnetId);
    // Empty rights leave the element out altogether, whereas the extra parameters are always sent,
    // as nil.
    if (strRights.IsNotEmpty())
        request.Add(u"tns:rights", strRights);
    request.AddNil(u"tns:extraParameters");
    CSoapMessage response;
    // Cleared before the request, so that a failure on any later path cannot leave the caller with
    // the key of an earlier track.
    strKeyId = CWString();
    if (PostRequest(request, GetServiceUrl(MNServiceKind::Fulfillment), response, ESoapCredentials::Carried, nullptr,
                    nullptr, kMediaLocationTimeoutMs) != 1) {
        // Only the length of the answer is logged; its text stays out of the log.
        scope.Log(u"failed with response = (%d characters withheld)", response.GetRawText().GetLength());
        scope.Log(u"mnid=%s, asset=%s, rights=%s", strMnetId, strAssetCode, strRights);
        return CWString();
    }
    CXmlDocument& document = response.Document();
    if (!document.EnterElement() || !MNEnterPath(document, {u"out"}))
        return CWString();
    strKeyId = MNChildText(document, u"keyId");
    return MNChildText(document, u"location");
}

// Besides returning the address, this stores the key id in the record, and GetLeafLicense relies
// on that side effect. A missing record store, record 0 or a record without a track id ends it
// before any request is sent.
CWString VXZezudIriSoap::GetDownloadURL(MNRecordKey nRecord, const CWString& strAssetCode, const CWString& strRights)
{
    if (!m_pRecords || nRecord == 0)
        return CWString();
    const CWString strMnetId = m_pRecords->GetField(nRecord, GetTrackIdFieldName());
    if (strMnetId.IsEmpty())
        return CWString();
    CWString strKeyId;
    const CWString strUrl = GetMediaLocation(strMnetId, strKeyId, strAssetCode, strRights);
    // The download worker asks for the leaf licence by this key later.
    if (strKeyId.IsNotEmpty())
        m_pRecords->SetField(nRecord, c_pszMNFileGuidField, strKeyId);
    return strUrl;
}

CWString VXZezudIriSoap::GetAssetDownloadURL(MNRecordKey nRecord, const CWString& strAssetCode, uint64_t nAssetKind)
{
    return GetDownloadURL(nRecord, strAssetCode, GetAssetRights(nAssetKind));
}

CWString VXZezudIriSoap::GetStreamURL(MNRecordKey nRecord, bool bAcquireLicense, const CWString& strAssetCode,
                                      const CWString& strRights, bool* pLicensed)
{
    const CWString strMnetId = m_pRecords && nRecord ? m_pRecords->GetField(nRecord, GetTrackIdFieldName())
                                                     : CWString();
    return GetTrackStreamURL(strMnetId, bAcquireLicense, strAssetCode, strRights, pLicensed);
}

// Gets the address first and then, for a subscription stream, its licence. A failed licence does
// not withhold the address, so a caller that needs to know must pass pLicensed, which may be null.
// Calls through GetStreamURL end here too, and both log under that name.
CWString VXZezudIriSoap::GetTrackStreamURL(const CWString& strMnetId, bool bAcquireLicense,
                                           const CWString& strAssetCode, const CWString& strRights, bool* pLicensed)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetStreamURL");
    // Set to false up front, because the early return below also covers streams for which no
    // licence is requested.
    if (pLicensed)
        *pLicensed = false;
    CWString strKeyId;
    const CWString strUrl = GetMediaLocation(strMnetId, strKeyId, strAssetCode, strRights);
    const bool bStreamCode = strAssetCode == c_pszMNAudioStreamCode || strAssetCode == c_pszMNVideoStreamCode;
    // All conditions must hold before a licence is fetched: with an audio stream code but rights
    // other than SubscriptionStream, for instance, the address is returned at once and *pLicensed
    // stays false.
    if (strUrl.IsEmpty() || !bAcquireLicense || !bStreamCode || strRights != u"SubscriptionStream")
        return strUrl;
    scope.Log(u"acquiring streaming license...");
    const CWString strLicense = GetLeafLicenseByKey(strKeyId, strRights);
    const bool bLicensed = strLicense.IsNotEmpty() && RegisterLicense(strLicense, false);
    if (bLicensed)
        scope.Log(u"success");
    else
        scope.Log(u"failure for mnid=%s, assetcode=%s, rights=%s", strMnetId, strAssetCode, strRights);
    if (pLicensed)
        *pLicensed = bLicensed;
    return strUrl;
}

// Returns the licence text without registering it; that is left to the caller. The key id comes
// from the record when it is already there, which saves a media location request.
CWString VXZezudIriSoap::GetLeafLicense(MNRecordKey nRecord, const CWString& strRights)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetLeafLicense");
    if (!m_pRecords || nRecord == 0)
        return CWString();
    const CWString strFilename = m_pRecords->GetField(nRecord, u"Filename");
    // A disc's file (a volume-id path), a recording or an address is not a file the licence
    // store can bind.
    const bool bLocal = strFilename.IsNotEmpty() && strFilename.Find(u"://") < 0 && !IsVolumeIdPath(strFilename) &&
                        !IsTVFileName(strFilename);
    scope.Log(u"islocal=%d, filename=%s", bLocal ? 1 : 0, strFilename);
    if (!bLocal)
        return CWString();
    if (m_pRecords->GetField(nRecord, c_pszMNFileGuidField).IsEmpty()) {
        scope.Log(u"guid is empty, try to get it, mnetid=%s", m_pRecords->GetField(nRecord, GetTrackIdFieldName()));
        // Only the exact media type "Video" selects the video code; any other value, an empty one
        // included, is treated as audio.
        const CWString strAssetCode = m_pRecords->GetField(nRecord, u"Media Type") == u"Video"
                                          ? CWString(c_pszMNVideoDownloadCode)
                                          : CWString(c_pszMNAudioDownloadCode);
        (void)GetDownloadURL(nRecord, strAssetCode, strRights);
        scope.Log(u"strAssetCode=%s", strAssetCode);
    }
    // Read again, because GetDownloadURL may just have written it. It is still empty when that
    // request failed or gave no key, and then no licence is requested.
    const CWString strKeyId = m_pRecords->GetField(nRecord, c_pszMNFileGuidField);
    scope.Log(u"guid=%s", strKeyId);
    return strKeyId.IsEmpty() ? CWString() : GetLeafLicenseByKey(strKeyId, strRights);
}

CWString VXZezudIriSoap::GetLeafLicenseByKey(const CWString& strKeyId, const CWString& strRights)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetLeafLicenseByKey");
    CMNRequest request = FulfillmentRequest(u"tns:WMGetLeafLicense", true);
    request.Add(u"tns:keyId", strKeyId).Add(u"tns:rights", strRights).AddNil(u"tns:extraParameters");
    CSoapMessage response;
    // Licences never go to the log, nor answers that may hold one.
    if (PostRequest(request, GetServiceUrl(MNServiceKind::Fulfillment), response, ESoapCredentials::Carried) != 1) {
        scope.Log(u"failed, response = (%d characters withheld)", response.GetRawText().GetLength());
        return CWString();
    }
    scope.Log(u"worked!");
    CXmlDocument& document = response.Document();
    return document.EnterElement() && MNEnterPath(document, {u"out"}) ? MNChildText(document, u"license") : CWString();
}

// Returns 1 when the root licence was fetched and registered, else 0. Registration gets two
// attempts with the same licence text, the second only after LoginPreparation succeeded, so the
// service is asked for the licence just once.
int VXZezudIriSoap::GetSubscriptionRootLicense()
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetSubscriptionRootLicense");
    CMNRequest request = FulfillmentRequest(u"tns:WMGetRootLicense", true);
    request.AddNil(u"tns:extraParameters");
    CSoapMessage response;
    CWString strLicense;
    if (PostRequest(request, GetServiceUrl(MNServiceKind::Fulfillment), response, ESoapCredentials::Carried) == 1) {
        scope.Log(u"request worked!");
        CXmlDocument& document = response.Document();
        if (document.EnterElement() && MNEnterPath(document, {u"out"}))
            strLicense = MNChildText(document, u"license");
    } else {
        scope.Log(u"failed, response = (%d characters withheld)", response.GetRawText().GetLength());
    }
    if (strLicense.IsEmpty())
        return 0;
    // The first attempt is silent because a retry may still succeed; only the last one below tells
    // the user of a failure.
    if (RegisterLicense(strLicense, false))
        return 1;
    scope.Log(u"RegisterLicense failed, try forcing an individualization...");
    const int nWorked = LoginPreparation(1);
    scope.Log(u"Individualization %s", CWString(nWorked ? u"worked" : u"failed"));
    if (!nWorked)
        return 0;
    const int nRegistered = RegisterLicense(strLicense, true);
    scope.Log(u"RegisterLicense %s", CWString(nRegistered ? u"worked" : u"failed"));
    return nRegistered;
}

// Turns the helper's result, where 0 means stored, into 1 for success and 0 for failure.
// Exceptions thrown while getting or using the helper end in the same 0, so none of them reaches
// the callers.
int VXZezudIriSoap::RegisterLicense(const CWString& strLicense, bool bReportErrors)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::RegisterLicense");
    int nResult = kFailed;
    try {
        // Only a helper that refused the licence is an error to report; without one there is
        // nothing to store it in.
        std::unique_ptr<IMNDrmHelper> pHelper = GetWMHelper(CWString(), CWString());
        if (pHelper)
            nResult = StoreLicenseThroughHelper(*pHelper, strLicense);
        scope.Log(u"hr = 0x%x", static_cast<unsigned>(nResult));
        // Any nonzero result counts as a refusal, positive ones too: a result of 1 throws here and
        // the method returns 0. The throw sends refusals through the same handler as the helper's
        // own exceptions, so the notice is raised in one place.
        if (pHelper && nResult != 0)
            throw std::runtime_error("the licence was not stored");
    } catch (...) {
        scope.Log(u"exception caught");
        if (bReportErrors)
            Notify(Translate(u"Error storing subscription license."));
        return 0;
    }
    // Without a helper nothing was thrown and nResult is still kFailed, so this returns 0 without
    // a notice even when bReportErrors is set.
    return nResult == 0 ? 1 : 0;
}
