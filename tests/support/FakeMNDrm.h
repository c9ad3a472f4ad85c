/*
 * Lets a test script the DRM helper's answers and read back what was asked of it.
 * CFakeMNDrmProvider registers a factory that builds a new CFakeMNDrmHelper per request, all on
 * one SFakeMNDrmState, so a setting changed through State() also reaches helpers handed out
 * earlier. CFakeMNUserNotice stands apart with its own list, so the order between helper calls and
 * notices is not recorded.
 */
#pragma once
// Doubles of the music service's DRM helper and of the notices shown while it individualises
// this computer: the helper answers as a test sets it up (individualised or not, failing or
// throwing) and both record their calls in order.
// Thread: the test's; the provider hands out helpers that share one record.

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/music/MNDrmHelper.h"
#include "store/music/MNUserNotice.h"

// The defaults describe a computer that is already individualised, with a helper that neither
// throws nor reports anything but 0.
struct SFakeMNDrmState {
    bool bIndividualized = true;
    bool bQuestionThrows = false;
    bool bMachineIdThrows = false;
    int nIndividualizeResult = 0;
    int nStoreLicenseResult = 0;
    std::vector<std::string> astrCalls;
    std::vector<std::string> astrLicenses;
    std::vector<std::string> astrClassIds;
};

class CFakeMNDrmHelper final : public IMNDrmHelper {
public:
    explicit CFakeMNDrmHelper(std::shared_ptr<SFakeMNDrmState> spState) : m_spState(std::move(spState)) {}

    int GetOsName(CWString& strText) override { return Text("os", u"Linux", strText); }
    int GetOsVersion(CWString& strText) override { return Text("version", u"6.1", strText); }
    int GetOsServicePack(CWString& strText) override { return Text("pack", u"SP0", strText); }
    int GetSystemInfo(CWString& strText) override { return Text("system", u"<sys/>", strText); }
    int StoreLicense(const CWString& strLicense) override
    {
        m_spState->astrCalls.push_back("store");
        m_spState->astrLicenses.push_back(strLicense.ToUtf8());
        return m_spState->nStoreLicenseResult;
    }
    int IsIndividualized(bool& bIndividualized) override
    {
        // Logged before the throw, so a failed question still leaves "ask" in the list;
        // bIndividualized is then left as the caller had it.
        m_spState->astrCalls.push_back("ask");
        if (m_spState->bQuestionThrows)
            throw std::runtime_error("helper failed");
        bIndividualized = m_spState->bIndividualized;
        return 0;
    }
    int Individualize(int nFlags) override
    {
        // The flags become part of the entry, for example "individualize 3". bIndividualized in
        // the state is not changed here, so a later question gets the same answer until the test
        // sets it.
        m_spState->astrCalls.push_back("individualize " + std::to_string(nFlags));
        return m_spState->nIndividualizeResult;
    }
    int GetMachineId(CWString& strText) override
    {
        // Throws ahead of Text, so unlike the question above a failing call leaves no "machine"
        // entry.
        if (m_spState->bMachineIdThrows)
            throw std::runtime_error("no machine id");
        return Text("machine", u"M-42", strText);
    }

private:
    int Text(const char* szCall, const char16_t* pszValue, CWString& strText)
    {
        m_spState->astrCalls.push_back(szCall);
        strText = pszValue;
        return 0;
    }

    std::shared_ptr<SFakeMNDrmState> m_spState;
};

// Installs a provider of fake helpers for the test's life.
class CFakeMNDrmProvider {
public:
    CFakeMNDrmProvider() : m_spState(std::make_shared<SFakeMNDrmState>())
    {
        // The lambda holds its own shared pointer instead of this, so the record stays alive for
        // as long as the factory or a helper needs it.
        SetMNDrmHelperProvider([spState = m_spState](const CWString& strClassId, const CWString&) {
            spState->astrClassIds.push_back(strClassId.ToUtf8());
            return std::make_unique<CFakeMNDrmHelper>(spState);
        });
    }
    // Replaces the factory with an empty one, so requests after the test no longer reach this
    // record.
    ~CFakeMNDrmProvider() { SetMNDrmHelperProvider({}); }

    SFakeMNDrmState& State() { return *m_spState; }

private:
    std::shared_ptr<SFakeMNDrmState> m_spState;
};

class CFakeMNUserNotice final : public IMNUserNotice {
public:
    void ShowBusy(const CWString& strText) override { astrShown.push_back("busy: " + strText.ToUtf8()); }
    void CloseBusy() override { astrShown.push_back("close"); }
    void ShowInformation(const CWString& strText) override { astrShown.push_back("info: " + strText.ToUtf8()); }
    void RequestExit() override { astrShown.push_back("exit"); }

    std::vector<std::string> astrShown;
};
