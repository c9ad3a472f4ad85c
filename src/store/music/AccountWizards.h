#pragma once
// The four account wizards of the music store: create an account (offer, logon and billing),
// update the billing data, change the logon (e-mail address and password) and change the
// subscription. Each edits the user record its caller gives and reads the retailer's card
// types and offers; it sends nothing. A page that refuses to be left says why in a box
// ("Information") and stays. The pages are rows of standard controls, laid out by
// CTVWizardPage, which logs where each control is.
// Thread: the UI thread.

#include <vector>

#include "media/tv/TVWizardPage.h"
#include "store/music/MNCommerce.h"

// A new account's record: expiry March 2011, region "MN", country "USA", the rest empty.
MNSiteUser MakeNewSiteUser();

class CAccountWizard : public CTVWizard {
public:
    CAccountWizard(MNSiteUser* pUser, const MNRetailerInfo* pRetailer, const CWString& strTitle, VXSize size)
        : user(pUser), retailer(pRetailer), m_strTitle(strTitle), m_size(size)
    {
    }
    CWString GetTitle() override { return m_strTitle; }
    VXSize GetPageSize() override { return m_size; }

    MNSiteUser* user;
    const MNRetailerInfo* retailer;

private:
    CWString m_strTitle;
    VXSize m_size;
};

class CCreateAccountWizard final : public CAccountWizard {
public:
    CCreateAccountWizard(MNSiteUser* pUser, const MNRetailerInfo* pRetailer, bool bExcludeTrials);
    bool excludeTrials;
};

class CUpdateBillingWizard final : public CAccountWizard {
public:
    // Empties the typed current password, the card number and the security code: a new card
    // must be typed.
    CUpdateBillingWizard(MNSiteUser* pUser, const MNRetailerInfo* pRetailer);
};

class CUpdateLogonWizard final : public CAccountWizard {
public:
    CUpdateLogonWizard(MNSiteUser* pUser, const MNRetailerInfo* pRetailer);
    // The password when the wizard began.
    CWString startPassword;
};

class CChangeSubscriptionWizard final : public CAccountWizard {
public:
    CChangeSubscriptionWizard(MNSiteUser* pUser, const MNRetailerInfo* pRetailer, bool bTrialMode);
    CWString currentSku;
    CWString chosenSku;
    std::vector<MNSubscriptionOffer> offers;
};
