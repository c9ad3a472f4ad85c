#pragma once
// The Music Giants account and purchase flows, for the store's commerce object: checking the
// program with the store, login and logout of the session, buying one audio track (cart
// emptied, track added, cart bought with licences for this machine) and registering licences.
// Rulings:
// - The session is held under a lock and copied out: the login thread, the download worker
//   and the UI use it at once.
// - The platform's DRM machine data and licence store have no counterpart here: the null
//   provider gives no machine data and stores no licence, so protected content cannot be
//   licensed and the caller reports the licence failure.
// - A bought item's download address is taken only when it is http or https. A purchase the
//   store confirmed is bought whatever the order says of its file: it comes back with the
//   order's reference for the track, and an empty address when the order gives none to fetch.
// Thread: any; calls block on the network.

#include <mutex>

#include "store/giants/MGCatalog.h"

class CMGSession {
public:
    CWString Get() const;
    void Set(const CWString& strSessionId);
    bool IsEmpty() const { return Get().IsEmpty(); }

private:
    mutable std::mutex m_lock;
    CWString m_strSessionId;
};

class IMGDrmProvider {
public:
    virtual ~IMGDrmProvider() = default;
    // The machine's DRM client data; empty when there is none.
    virtual CWString GetClientInfo() = 0;
    // True when the licence was stored.
    virtual bool StoreLicense(const CWString& strLicense) = 0;
};

class CMGNullDrmProvider : public IMGDrmProvider {
public:
    CWString GetClientInfo() override { return CWString(); }
    bool StoreLicense(const CWString&) override { return false; }
};

// What a confirmed purchase gives for its track.
struct SMGBoughtTrack {
    // An http(s) address; empty when the order named no item for the track, or no address that
    // can be fetched.
    CWString strDownloadUrl;
    // The item's transaction id in the order, else one of the order's, else empty.
    CWString strReference;
};

class MGCommerce {
public:
    // strMacAddress: the first adapter's address (GetFirstMacAddress), empty without one.
    MGCommerce(const SMGServiceConfig& config, CMGSession& session, IMGDrmProvider& drm, CWString strMacAddress);

    // True when the store accepts this program; else its reason goes to the message.
    bool ValidateApplication(CWString& strMessage) const;
    // True with the session kept; a rejection's reason goes to the message, which a failed
    // call leaves as it was. pbRejected: whether the store answered and refused the login.
    bool Login(const CWString& strUserName, const CWString& strPassword, CWString& strMessage,
               bool* pbRejected = nullptr);
    // Ends the session here whatever the store answers.
    void Logout();
    // True when the store confirmed the purchase (the account is charged), with what the order
    // gives for the track; a refused purchase's reason goes to the message. Only "Audio" items
    // are sold one at a time.
    bool PurchaseItem(const CWString& strTrackId, const CWString& strMediaType, SMGBoughtTrack& bought,
                      CWString& strMessage);
    // The order's item for the track (among the item groups' "Items"): its licence registered,
    // its download address when http(s), and the order's reference.
    void TakeDownload(const CWString& strTrackId, const MGOrder& order, SMGBoughtTrack& bought);
    bool RegisterDRMLicense(const CWString& strLicense);
    // Fetches the licences still pending for this machine and stores each; true when all
    // were stored (also when there were none).
    bool RegisterPendingLicenses();

    static CWString GetPurchaseErrorText(int nCode);

private:
    CMGSession& m_session;
    IMGDrmProvider& m_drm;
    CWString m_strMacAddress;
    SMGServiceConfig m_config;
    MGSecureLoginService m_secureLogin;
    MGAccountService m_account;
    MGCatalogService m_catalog;
    MGLicensingService m_licensing;
};
