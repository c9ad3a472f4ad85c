/*
 * Checks which objects the application's factory and the plain base factory hand out. A derived
 * factory replaces the skin family, the store lookup and the creating hooks, and writes down which
 * hook ran, so the choice can be tested without building a window. The display menu is tested
 * through two more fakes: one holds the classical mode the menu switches, the other keeps the
 * menu's items as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/CommandHandler.h"
#include "app/core/Factory.h"
#include "app/core/MenuSection.h"
#include "library/organise/Playlist.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"

namespace {

using FactoryTest = CHalvoraTest;

// The application's factory with a chosen skin family and store, telling which object it made.
class CFactoryTestAppFactory final : public CHVPlayerAppFactory {
public:
    CWString m_strFamily;
    bool m_bHasStore = false;
    std::vector<std::string> m_astrMade;

protected:
    CWString GetSkinFamilyName() override { return m_strFamily; }
    CPlaybackDisplayWnd* CreateFamilyPlaybackDisplay() override
    {
        m_astrMade.push_back("family bar");
        return nullptr;
    }
    CPlaybackDisplayWnd* CreateDizivPlaybackDisplay() override
    {
        m_astrMade.push_back("diziv bar");
        return nullptr;
    }
    // Without a store strName stays as the caller passed it; the return value alone says whether
    // the name may be used.
    bool GetFirstStoreName(CWString& strName) override
    {
        if (m_bHasStore)
            strName = u"Corner Shop";
        return m_bHasStore;
    }
    CHVViewInfo* CreateStoreViewInfo(const CWString& strStoreName) override
    {
        m_astrMade.push_back("store view " + strStoreName.ToUtf8());
        return nullptr;
    }
};

class CFactoryTestDisplay final : public IHVClassicalModeDisplay {
public:
    int GetClassicalMode() const override { return m_nMode; }
    void SetClassicalMode(int nMode) override { m_nMode = nMode; }
    int m_nMode = 0;
};

class CFactoryTestMenu final : public IHVMenuBuilder {
public:
    void AddItem(int nId, const CWString& strText, unsigned nFlags) override
    {
        // Number, text and check mark become one string, such as "1001 Classical checked", so a
        // whole menu compares in one step. Other flags are not recorded.
        m_astrItems.push_back(std::to_string(nId) + " " + strText.ToUtf8() +
                              ((nFlags & eHVMenuItemChecked) ? " checked" : ""));
    }
    std::vector<std::string> m_astrItems;
};

} // namespace

TEST_F(FactoryTest, TheApplicationsPlayerBarFollowsTheSkinFamilyExactly)
{
    struct SFamilyRow {
        const char16_t* szFamily;
        std::vector<std::string> aMade;
        const char* szWhy;
    };
    const SFamilyRow kRows[] = {
        {u"Orvelle - Family", {"family bar"}, "the family's bar"},
        {u"Orvelle - Diziv", {"diziv bar"}, "the Diziv bar"},
        {u"Orvelle - family", {}, "a name differing in case gets the base display"},
        {u"Orvelle - HV12", {}, "another family gets the base display"},
        {u"", {}, "no family"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.szWhy);
        // A new factory for each row, since m_astrMade only grows and would carry the hooks of
        // earlier rows along.
        CFactoryTestAppFactory factory;
        factory.m_strFamily = row.szFamily;
        // Null comes back in each row, from the hooks as well as from the base display, so only
        // m_astrMade on the next line tells the rows apart.
        EXPECT_EQ(nullptr, factory.CreatePlaybackDisplay());
        EXPECT_EQ(row.aMade, factory.m_astrMade);
    }
}

TEST_F(FactoryTest, TheApplicationsDefaultViewIsTheFirstStoresOrTheStartPage)
{
    CFactoryTestAppFactory factory;
    EXPECT_EQ(nullptr, factory.CreateDefaultViewInfo());
    EXPECT_TRUE(factory.m_astrMade.empty()) << "without a store the start page";
    factory.m_bHasStore = true;
    // The store view hook also returns null, so the result says nothing here; the recorded name
    // shows that the store's name was passed on.
    factory.CreateDefaultViewInfo();
    EXPECT_EQ((std::vector<std::string>{"store view Corner Shop"}), factory.m_astrMade);
}

TEST_F(FactoryTest, TheApplicationsDisplayMenuSwitchesTheClassicalMode)
{
    CHVPlayerAppFactory factory;
    CFactoryTestDisplay display;
    auto spSection = factory.CreateDisplayMenu(&display);
    ASSERT_NE(nullptr, spSection);

    CFactoryTestMenu popular;
    spSection->FillMenu(popular);
    EXPECT_EQ((std::vector<std::string>{"1000 Popular Music checked", "1001 Classical"}), popular.m_astrItems);

    EXPECT_EQ(1, spSection->ExecuteItem(1001));
    EXPECT_EQ(1, display.m_nMode);
    CFactoryTestMenu classical;
    // The check mark is worked out from the display at each filling: the same section, filled
    // again after the switch, marks 1001 instead of 1000.
    spSection->FillMenu(classical);
    EXPECT_EQ((std::vector<std::string>{"1000 Popular Music", "1001 Classical checked"}), classical.m_astrItems);

    // 7 is neither of the two items. It still returns 1, but the mode must stay at the 1 set
    // before.
    EXPECT_EQ(1, spSection->ExecuteItem(7)) << "every item counts as handled";
    EXPECT_EQ(1, display.m_nMode);
    EXPECT_EQ(1, spSection->ExecuteItem(1000));
    EXPECT_EQ(0, display.m_nMode);

    // A null display still gives a section, and both filling it and running an item must cope with
    // the missing display.
    auto spWithout = factory.CreateDisplayMenu(nullptr);
    CFactoryTestMenu menu;
    spWithout->FillMenu(menu);
    EXPECT_EQ(1, spWithout->ExecuteItem(1001)) << "a menu without a display does nothing";
}

TEST_F(FactoryTest, APlainFactoryGivesTheBaseObjects)
{
    CHVFactory factory;
    EXPECT_EQ(nullptr, factory.CreateDisplayMenu(nullptr)) << "the base display menu comes with the player bar";
    EXPECT_EQ(nullptr, factory.CreateWindowMenu(0, -1));
    CSettingsKey key;
    ASSERT_TRUE(key.Open(CWString(u"Factory Test")));
    auto spSettings = factory.CreateSettingsHelper(key);
    ASSERT_NE(nullptr, spSettings);
    EXPECT_TRUE(spSettings->SetInt(20, 17));
    // Reading through a second helper on the same key shows that the 17 reached the key and was
    // not merely kept inside the first helper.
    EXPECT_EQ(17, CSettingsHelper(key).GetInt(20)) << "the helper works on the caller's key";
    EXPECT_NE(nullptr, factory.CreatePlaylistObjectFactory(nullptr));
}
