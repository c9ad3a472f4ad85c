#pragma once
// MerivoStore: the music service's store as the partner Merivo sells it. Its users have
// accounts with the partner: the login asks the partner's integration service (an ".asmx"
// SOAP service with header authentication) for a partner token and logs the music service in
// with it; the account menu opens the partner's own pages with that token.
// MerivoCommerce: the store's commerce object, the partner edition's (ECommTier2) whatever
// "ECOM_TYPE" says, whose login is the partner's authentication followed by the music service's
// partner-token login.
// Rulings:
// - The partner's addresses and the application user and password of the header are the
//   "Store Configuration" values "Merivo Integration Host", "Merivo Account Pages",
//   "Merivo Application User" and "Merivo Application Password" (defaults below).
// - Logging out empties the partner token and its extra parameters with the session.
// - The token is never written to the log.
// - A partner login keeps the user name and password it was given, so that a relogin
//   authenticates with the partner again.
// - The store offers no album, search, web-page or playlists pages, and no retailer links.
// Thread: the UI thread; the login also on the background login's thread.

#include "store/music/ZezudIriECommerce.h"
#include "store/music/ZezudIriStore.h"

inline constexpr char16_t kMerivoIntegrationHostSetting[] = u"Merivo Integration Host";
inline constexpr char16_t kMerivoAccountPagesSetting[] = u"Merivo Account Pages";
inline constexpr char16_t kMerivoUserSetting[] = u"Merivo Application User";
inline constexpr char16_t kMerivoPasswordSetting[] = u"Merivo Application Password";
inline constexpr char16_t kDefaultMerivoIntegrationHost[] = u"https://integration.merivo.com";
inline constexpr char16_t kDefaultMerivoAccountPages[] = u"https://www.merivo.com/account/";
inline constexpr char16_t kDefaultMerivoUser[] = u"halvoraap";
inline constexpr char16_t kDefaultMerivoPassword[] = u"vanta";
inline constexpr char16_t kMerivoServicePath[] = u"/curatelintegrationservice/merivoservice.asmx";
inline constexpr char16_t kTier2LoginToken[] = u"Tier2 Ecomm: Login Token";
inline constexpr char16_t kTier2ExtraParameters[] = u"Tier2 Ecomm: Login Extra Parameters";

class MerivoCommerce final : public ECommTier2 {
public:
    explicit MerivoCommerce(VXZezudIriStore* pStore) : ECommTier2(pStore), m_pMerivoStore(pStore) {}
    ~MerivoCommerce() override { Stop(); }

    // The partner authentication, then the music service's partner-token login.
    bool Login(VXStoreLoginInfo* pInfo, CWString& strMessage) override;

private:
    VXZezudIriStore* m_pMerivoStore;
};

class MerivoStore final : public VXZezudIriStore {
public:
    explicit MerivoStore(IStoreHost* pHost);
    ~MerivoStore() override;

    bool ShowsRetailerLinks() override { return false; }
    bool HasPasswordReminder() override { return true; }
    // The partner's reminder page, also without a login; 1.
    int ShowPasswordReminder(const CWString& strUser) override;
    bool FillAccountMenu(CWString& strTitle, std::vector<VXStoreMenuItem>& aItems) override;
    int HandleAccountCommand(const VXStoreMenuItem& item) override;
    bool SupportsLink(const VXStoreLink& link) override;
    int Logout() override;
    // 0 when the page was opened, 1 when not (no host, or no token while one is needed).
    int OpenPartnerPage(const CWString& strPage, bool bLoginRequired);
    // The page's address with the query of the token and extra parameters.
    CWString GetPartnerPageUrl(const CWString& strPage) const;

protected:
    std::unique_ptr<ECommBase> CreateCommerce() override;
};
