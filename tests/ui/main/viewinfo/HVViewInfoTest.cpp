/*
 * Checks the object that describes a view: its text form, the factory that rebuilds it from text,
 * copying, and the answers that depend on its kind. The text is a row of tokens, each a length and
 * that many characters, starting with the version and the kind. The factory refuses a version or
 * kind it does not accept and builds the object through the maker registered for the kind. Clone
 * and CopyFrom are compared through SaveToText, so the text form is the main measure of equality
 * here.
 */
#include "ui/main/viewinfo/HVViewInfo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ViewInfoTestSupport.h"

namespace {

using viewinfo_test::CExtraViewInfo;
using viewinfo_test::CViewInfoTest;

TEST_F(CViewInfoTest, EmptyStartKindHasTheFixedText)
{
    EXPECT_EQ(CHVViewInfo(0).SaveToText(), u"(1:2)(1:0)(1:0)(1:0)(1:0)(0:)");
    auto spViewInfo = CHVViewInfo::CreateViewInfoFromText(u"(1:2)(1:0)(1:0)(1:0)(1:0)(0:)");
    ASSERT_TRUE(spViewInfo);
    EXPECT_EQ(spViewInfo->GetKind(), 0);
    EXPECT_EQ(spViewInfo->GetCount(), 0);
    // With false the state is looked up and null means there is none; with true it is made when
    // missing.
    EXPECT_EQ(spViewInfo->GetSavedState(false), nullptr);
}

TEST_F(CViewInfoTest, SaveLoadSaveGivesTheSameBytes)
{
    auto spViewInfo = MakeFilled(3, 5);
    // The values look like tokens themselves, such as (7:). They survive because the reader goes
    // by the length and not by the brackets.
    for (int i = 0; i < 40; ++i)
        spViewInfo->SetString(CWString::FormatNew(u"Name %d", i), CWString::FormatNew(u"(%d:)", i));
    const CWString strText = spViewInfo->SaveToText();
    auto spLoaded = CHVViewInfo::CreateViewInfoFromText(strText);
    ASSERT_TRUE(spLoaded);
    EXPECT_EQ(spLoaded->GetKind(), 3);
    EXPECT_EQ(spLoaded->GetOptionBits(), 0x30u);
    EXPECT_EQ(spLoaded->GetDisplayName(), u"Rock (live) ä");
    const CViewInfoState* pState = spLoaded->GetSavedState(false);
    ASSERT_TRUE(pState && pState->GetFiles() && pState->GetSelection());
    EXPECT_EQ(pState->GetFiles()->GetCount(), 5);
    EXPECT_EQ(pState->GetFiles()->GetInt(u"Sorted"), 1);
    EXPECT_EQ(pState->GetSelection()->GetKeyAt(0), 101);
    EXPECT_EQ(pState->GetRestoreFlag(), 3);
    EXPECT_EQ(pState->GetSecondFlag(), 7);
    EXPECT_EQ(spLoaded->SaveToText(), strText);
}

TEST_F(CViewInfoTest, FactoryRefusesOtherVersionsAndKinds)
{
    struct SCase {
        const char16_t* pszText;
        const char* pszWhy;
    };
    // Version and kind must both be acceptable. Short rows such as (1:2)(2:14) are refused for
    // their kind and not for being cut, since (1:2)(1:2) loads in a test below.
    const SCase kCases[] = {
        {u"(1:1)(1:0)(1:0)(1:0)(1:0)(0:)", "version 1"},
        {u"(1:3)(1:0)(1:0)(1:0)(1:0)(0:)", "version 3"},
        {u"(1:2)(2:12)(1:0)(1:0)(1:0)(0:)", "kind 12"},
        {u"(1:2)(2:14)", "kind 14"},
        {u"(1:2)(2:15)", "kind 15"},
        {u"(1:2)(2:16)", "kind 16"},
        {u"(1:2)(2:23)", "kind 23"},
        {u"(1:2)(2:26)", "kind 26"},
        {u"(1:2)(2:-1)", "negative kind"},
        {u"(1:2)", "no kind"},
        {u"(1:2)(1:9)", "a kind of the table that is not built"},
        {u"", "empty"},
        {u"garbage", "no token"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        EXPECT_EQ(CHVViewInfo::CreateViewInfoFromText(c.pszText), nullptr);
    }
    // A refused kind cannot be brought in by registering a maker for it either.
    EXPECT_FALSE(RegisterViewInfoKind(12, [](int n) { return std::make_unique<CHVViewInfo>(n); }));
}

TEST_F(CViewInfoTest, FactoryRefusesAnObjectOfAnotherKindOrInvalid)
{
    // The maker for 20 answers with an object of kind 21, so the factory has to check the kind of
    // what it gets back.
    RegisterViewInfoKind(20, [](int) { return std::make_unique<CHVViewInfo>(21); });
    EXPECT_EQ(CHVViewInfo::CreateViewInfoFromText(u"(1:2)(2:20)"), nullptr);

    class CInvalid : public CHVViewInfo {
    public:
        using CHVViewInfo::CHVViewInfo;
        int IsValid() const override { return 0; }
    };
    RegisterViewInfoKind(21, [](int n) { return std::make_unique<CInvalid>(n); });
    EXPECT_EQ(CHVViewInfo::CreateViewInfoFromText(u"(1:2)(2:21)"), nullptr);
}

TEST_F(CViewInfoTest, CutOrDamagedTextLoadsWhatComesBeforeTheDamage)
{
    auto spFull = MakeFilled(2, 3);
    const CWString strText = spFull->SaveToText();

    auto spCut = CHVViewInfo::CreateViewInfoFromText(u"(1:2)(1:2)");
    ASSERT_TRUE(spCut);
    EXPECT_EQ(spCut->GetKind(), 2);
    EXPECT_EQ(spCut->GetCount(), 0);

    // Cut inside the third property pair: the two pairs before it stay.
    const CWString strProperties = u"(1:2)(1:2)(1:0)(1:0)(1:3)(1:A)(1:a)(1:B)(1:b)(1:C)(3:c";
    // The count promises three pairs, but the last value says three characters and holds one. The
    // third pair is dropped whole, so C is not even there with an empty value.
    auto spPairs = CHVViewInfo::CreateViewInfoFromText(strProperties);
    ASSERT_TRUE(spPairs);
    EXPECT_EQ(spPairs->GetString(u"A"), u"a");
    EXPECT_EQ(spPairs->GetString(u"B"), u"b");
    EXPECT_FALSE(spPairs->HasProperty(u"C"));

    // Every cut of a full text loads without a crash and keeps the kind.
    for (int n = 10; n < strText.GetLength(); ++n) {
        // The cuts start at 10 characters because (1:2)(1:2), the version and the kind, is exactly
        // that long; a shorter cut would lose the kind.
        auto spPart = CHVViewInfo::CreateViewInfoFromText(strText.Left(n));
        ASSERT_TRUE(spPart) << n;
        EXPECT_EQ(spPart->GetKind(), 2);
    }
}

TEST_F(CViewInfoTest, CloneIsADeepCopyWithTheKindsOwnMembers)
{
    // Clone needs a maker for the kind; without one it gives null, as kind 9 shows at the end. The
    // cast further down relies on this maker as well, since it is what makes the copy a
    // CExtraViewInfo.
    RegisterViewInfoKind(13, [](int n) { return std::make_unique<CExtraViewInfo>(n); });
    CExtraViewInfo source(13);
    source.m_strExtra = u"extra (1:x)";
    source.SetString(kViewInfoDisplayName, u"Link");
    source.SetOptionBits(5);
    CMediaInfoArray files = MakeList(1, 4);
    files.SetFilePropertyAt(0, u"Drop Path (!$#@)", u"/m/a.mp3");
    (void)source.SaveViewFiles(*source.GetSavedState(true), &files, 1, 0);

    auto spClone = source.Clone();
    ASSERT_TRUE(spClone);
    EXPECT_EQ(spClone->SaveToText(), source.SaveToText());
    EXPECT_EQ(static_cast<CExtraViewInfo&>(*spClone).m_strExtra, u"extra (1:x)");
    const CMediaInfoArray* pCloned = spClone->GetSavedState(false)->GetFiles();
    EXPECT_NE(pCloned, source.GetSavedState(false)->GetFiles());
    EXPECT_EQ(pCloned->GetFilePropertyAt(0, u"Drop Path (!$#@)"), u"/m/a.mp3");
    // Two lists at different addresses could still share their data, so the source is changed and
    // the clone must keep its four files.
    source.GetSavedState(false)->GetFiles()->Append(99);
    EXPECT_EQ(pCloned->GetCount(), 4);

    // A kind without a class cannot be cloned.
    EXPECT_EQ(CHVViewInfo(9).Clone(), nullptr);
}

TEST_F(CViewInfoTest, CopyFromReplacesStateAndProperties)
{
    auto spSource = MakeFilled(3, 2);
    CHVViewInfo target(3);
    // The target starts with a property and a state of its own, so that a copy that merged instead
    // of replacing would show up.
    target.SetString(u"Old", u"x");
    (void)target.GetSavedState(true);
    target.CopyFrom(*spSource);
    EXPECT_FALSE(target.HasProperty(u"Old"));
    EXPECT_EQ(target.SaveToText(), spSource->SaveToText());

    CHVViewInfo empty(3);
    target.CopyFrom(empty);
    EXPECT_EQ(target.GetSavedState(false), nullptr);
}

TEST_F(CViewInfoTest, HeaderTextFallsBackToTheDisplayName)
{
    CHVViewInfo viewInfo(3);
    viewInfo.SetString(kViewInfoDisplayName, u"Jazz");
    EXPECT_EQ(viewInfo.GetHeaderText(), u"Jazz");
    viewInfo.SetString(kViewInfoHeaderText, u"All Jazz");
    EXPECT_EQ(viewInfo.GetHeaderText(), u"All Jazz");
    EXPECT_EQ(viewInfo.GetRenameText(), u"Jazz");
}

TEST_F(CViewInfoTest, PerKindAnswers)
{
    struct SCase {
        int nKind;
        int nStyle;
        int nSearchBox;
        int nWebOption;
        int nListOptions;
        int nStoreA;
        int nStoreB;
        int nOnline;
    };
    // Kind 1 is the one row with list options 2, kind 18 the one with an online service, and kind
    // 30 the one where store flag A is 0 and B is 1.
    const SCase kCases[] = {
        {0, 1, 1, 1, 1, 1, 0, 0},  {1, 0, 1, 0, 2, 1, 0, 0},  {2, 1, 1, 0, 1, 1, 0, 0},  {3, 0, 1, 0, 1, 1, 0, 0},
        {8, 0, 0, 0, 1, 1, 0, 0},  {10, 0, 0, 0, 1, 1, 0, 0}, {11, 1, 0, 0, 1, 1, 0, 0}, {13, 0, 0, 0, 1, 1, 0, 0},
        {17, 1, 1, 0, 1, 1, 0, 0}, {18, 0, 1, 0, 1, 1, 0, 1}, {20, 0, 1, 1, 1, 1, 0, 0}, {21, 0, 0, 0, 1, 1, 0, 0},
        {22, 0, 0, 0, 1, 1, 0, 0}, {24, 0, 0, 0, 1, 1, 0, 0}, {25, 0, 1, 0, 1, 1, 0, 0}, {27, 1, 1, 1, 1, 1, 0, 0},
        {29, 1, 1, 0, 1, 1, 0, 0}, {30, 1, 1, 1, 1, 0, 1, 0},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nKind);
        const CHVViewInfo viewInfo(c.nKind);
        EXPECT_EQ(viewInfo.GetStyleFlag(), c.nStyle);
        EXPECT_EQ(viewInfo.SupportsSearchBox(), c.nSearchBox);
        EXPECT_EQ(viewInfo.GetWebViewOption(), c.nWebOption);
        EXPECT_EQ(viewInfo.GetListOptions(0), c.nListOptions);
        EXPECT_EQ(viewInfo.GetStoreFlagA(), c.nStoreA);
        EXPECT_EQ(viewInfo.GetStoreFlagB(), c.nStoreB);
        EXPECT_EQ(viewInfo.UsesOnlineService(), c.nOnline);
        EXPECT_EQ(viewInfo.CanShowView(), 1);
        EXPECT_EQ(viewInfo.CanRename() + viewInfo.CanDelete() + viewInfo.CanDrag() + viewInfo.HasMenu(0), 0);
    }
}

TEST_F(CViewInfoTest, SharedTextsOfTheSimpleKinds)
{
    EXPECT_EQ(CHVViewInfo(6).GetTooltip(), u"Watch broadcast and cable TV stations");
    EXPECT_EQ(CHVViewInfo(8).GetTooltip(), u"Find and save Internet media stations");
    // The plug-in's name decides whether there is a tooltip, but does not appear in it.
    CHVViewInfo plugin(9);
    EXPECT_EQ(plugin.GetTooltip(), u"");
    plugin.SetString(u"Plugin Name", u"Remote");
    EXPECT_EQ(plugin.GetTooltip(), u"Access interface plug-ins");
    EXPECT_EQ(CHVViewInfo(21).GetDisplayName(), u"Scheduler");
    EXPECT_EQ(CHVViewInfo(21).GetTooltip(), u"Schedule recording, alarms, and more");
}

TEST_F(CViewInfoTest, ItemKeysAndCommonKind)
{
    CHVViewInfo disc(4);
    EXPECT_EQ(disc.HasNoDrive(), 1);
    EXPECT_EQ(disc.IsWholeDrive(), 0);
    // A drive without a path is a whole drive; once a path is set as well, it no longer counts as
    // one.
    disc.SetString(u"Drive", u"/media/cdrom");
    EXPECT_EQ(disc.IsWholeDrive(), 1);
    disc.SetString(u"Path", u"/media/cdrom/Rock");
    EXPECT_EQ(disc.IsWholeDrive(), 0);

    const CHVViewInfo a(3), b(3), c(2);
    const CHVViewInfo* apSame[] = {&a, &b};
    // The first and last kinds agree here, so the 2 in the middle has to be noticed.
    const CHVViewInfo* apMixed[] = {&a, &c, &b};
    EXPECT_EQ(CHVViewInfo::GetCommonKind(apSame, 2), 3);
    EXPECT_EQ(CHVViewInfo::GetCommonKind(apMixed, 3), -1);
}

TEST_F(CViewInfoTest, ErrorPagesByTitleAndNetwork)
{
    const std::filesystem::path pathPages = HomePath() / "data" / "Data" / "Custom Webpages" / "English";
    for (const char* pszFolder : {"Page Not Found", "Server Down", "No Internet"}) {
        std::filesystem::create_directories(pathPages / pszFolder);
        std::ofstream(pathPages / pszFolder / "index.html") << "<html/>";
    }
    // The query captures this variable by reference, so setting it later switches the network that
    // the view info sees without a new query.
    bool bNetwork = true;
    SetViewInfoNetworkQuery([&] { return bNetwork; });
    CHVViewInfo viewInfo(13);
    auto endsWith = [](const CWString& str, const char16_t* pszEnd) {
        return str.CompareEnd(pszEnd, ECase::Sensitive) == 0;
    };
    EXPECT_EQ(viewInfo.GetWebpageErrorURLFromTitle(u"My Page", false), u"");
    EXPECT_TRUE(
        endsWith(viewInfo.GetWebpageErrorURLFromTitle(u"HTTP 404 NOT FOUND", false), u"/Server Down/index.html"));
    EXPECT_TRUE(
        endsWith(viewInfo.GetWebpageErrorURLFromTitle(u"no page to display", false), u"/Page Not Found/index.html"));
    bNetwork = false;
    EXPECT_TRUE(endsWith(viewInfo.GetWebpageErrorURLFromTitle(u"My Page", true), u"/No Internet/index.html"));

    // A missing page falls back to "No Internet"; nothing at all gives the empty text.
    bNetwork = true;
    // The title still maps to Server Down, whose page is gone now, so No Internet is used although
    // the network is up. Once that is gone too, the result is empty: Page Not Found still exists,
    // but is not used in its place.
    std::filesystem::remove_all(pathPages / "Server Down");
    EXPECT_TRUE(
        endsWith(viewInfo.GetWebpageErrorURLFromTitle(u"cannot find server", false), u"/No Internet/index.html"));
    std::filesystem::remove_all(pathPages / "No Internet");
    EXPECT_EQ(viewInfo.GetWebpageErrorURLFromTitle(u"cannot find server", false), u"");
}

} // namespace
