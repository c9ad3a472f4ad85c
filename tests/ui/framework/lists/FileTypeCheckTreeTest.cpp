/*
 * Tests the check tree of file types through its public calls and real items, with a stub standing
 * in as the source of entries. The fixture hands the stub to the tree before creating it and keeps
 * a raw pointer, so a test can change associations later. Filters, selected extensions and the
 * mode are set on the tree first, then Fill rebuilds the items from them. The expectations read
 * group captions, child texts and tick values back by path, where a path is the group caption, a
 * backslash and the full entry text.
 */
#include <gtest/gtest.h>

#include <map>

#include "ListsTestSupport.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "ui/framework/lists/FileTypeCheckTree.h"

namespace {

// A table of a few entries per media type; associated extensions are listed.
class CFileTypeTreeTestSource : public IVXFileTypeSource {
public:
    // Builds a new array on each call, keeping table order, so the alphabetical order the tests
    // expect has to come from the tree. A type with no entries gives an empty array.
    CWStringArray GetEntriesOfMediaType(int nMediaType) override
    {
        CWStringArray a;
        for (const auto& [nType, strEntry] : m_aEntries) {
            if (nType == nMediaType)
                a.Add(strEntry);
        }
        return a;
    }
    CWStringArray GetSupportedEntries() override { return m_aSupported; }
    // Ignores case, so an association stored as "MP2" answers for the extension mp2.
    bool IsExtensionAssociated(const CWString& strExtension) override
    {
        return m_aAssociated.ContainsNoCase(strExtension);
    }

    std::vector<std::pair<int, CWString>> m_aEntries;
    CWStringArray m_aSupported;
    CWStringArray m_aAssociated;
};

class FileTypeCheckTreeTest : public lists_test::CListsTestFixture<VXFileTypeTree> {
protected:
    void SetUp() override
    {
        lists_test::CListsTestFixture<VXFileTypeTree>::SetUp();
        auto spSource = std::make_unique<CFileTypeTreeTestSource>();
        // Taken before the pointer is moved into SetSource, because spSource is empty afterwards.
        // Ownership goes with the move, so m_pSource is only for use while the tree holds the
        // source.
        m_pSource = spSource.get();
        // The table mixes comma and semicolon separators, and mp2 appears under types 1 and 4,
        // which gives the split and the duplicate checks something to work on. The audio entries
        // are deliberately not in alphabetical order.
        m_pSource->m_aEntries = {{1, u"Vorbis Audio (ogg)"},    {1, u"MPEG Audio (mp3,mp2)"}, {1, u"Wave (wav)"},
                                 {2, u"JPEG Image (jpg;jpeg)"}, {3, u"Matroska (mkv)"},       {6, u"Odd (zzz)"},
                                 {4, u"Layer Two Audio (mp2)"}};
        // The type 6 entry stays out of the supported list, so it shows up only once
        // m_bSupportedOnly is off.
        for (const auto& [nType, strEntry] : m_pSource->m_aEntries) {
            if (nType != 6)
                m_pSource->m_aSupported.Add(strEntry);
        }
        m_spList->SetSource(std::move(spSource));
        ASSERT_TRUE(m_spList->Create(VXWndRef::FromWnd(m_spParent.get()), VXRect(0, 0, 300, 400), 7));
    }
    // Changes to the filters, the mode or the selected extensions show in the items after this
    // call. Item pointers found earlier should be looked up again after it.
    void Fill()
    {
        m_spList->Refill();
        Settle();
    }
    VXViewItem* Find(const char16_t* szText) { return m_spList->FindItemByPath(szText); }
    // A missing group gives an empty vector, so a comparison fails with a readable message and no
    // null item is touched.
    std::vector<CWString> Children(const char16_t* szGroup)
    {
        std::vector<CWString> a;
        VXViewItem* pGroup = Find(szGroup);
        for (int i = 0; pGroup && i < pGroup->GetChildCount(); ++i)
            a.push_back(pGroup->GetChild(i)->GetText(0));
        return a;
    }
    // Gives 0 for unticked, 1 for ticked and 2 for a group whose children differ. The aggregate
    // output is dropped.
    int Check(const char16_t* szPath)
    {
        int bAggregate = 0;
        return m_spList->GetItemCheck(Find(szPath), bAggregate);
    }

    CFileTypeTreeTestSource* m_pSource = nullptr;
};

TEST_F(FileTypeCheckTreeTest, GroupsFollowTheMediaTypesAndTheFilters)
{
    // Upper case on purpose: the entry says mkv, so the exclusion has to ignore case.
    m_spList->m_aExcludedExtensions.Add(u"MKV");
    Fill();
    // No "Video" (its only entry is excluded), no "Other" (not supported), entries sorted.
    const CWStringArray& aCaptions = m_spList->GetGroupCaptions();
    EXPECT_EQ(aCaptions.Join(u","), CWString(u"Audio,Image,Data"));
    EXPECT_EQ(Children(u"Audio"),
              (std::vector<CWString>{u"MPEG Audio (mp3,mp2)", u"Vorbis Audio (ogg)", u"Wave (wav)"}));

    // With both filters off, Matroska brings back the Video group and the type 6 entry lands under
    // Other, after Data.
    m_spList->m_bSupportedOnly = 0;
    m_spList->m_aExcludedExtensions.RemoveAll();
    Fill();
    EXPECT_EQ(m_spList->GetGroupCaptions().Join(u","), CWString(u"Audio,Image,Video,Data,Other"));
    EXPECT_EQ(Children(u"Other"), std::vector<CWString>{u"Odd (zzz)"});
}

TEST_F(FileTypeCheckTreeTest, TicksComeFromAssociationsOrTheSelectedExtensions)
{
    struct SCase {
        int bAssociationMode;
        int nMpeg;
        int nVorbis;
        const char* szWhy;
    };
    // In both cases just one of the three audio entries gets its tick, so Audio is mixed and Image
    // stays at 0. MPEG lists mp3 and mp2, and mp2 alone is enough to tick it.
    m_pSource->m_aAssociated.Add(u"MP2");
    m_spList->m_aSelectedExtensions.Add(u"ogg");
    const SCase kCases[] = {
        {1, 1, 0, "association mode: any associated extension ticks the entry"},
        {0, 0, 1, "selection mode: the selected extensions tick"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Set before Fill, which works out the ticks afresh. The ticks of the first case must not
        // survive into the second.
        m_spList->m_bAssociationMode = c.bAssociationMode;
        Fill();
        EXPECT_EQ(Check(u"Audio\\MPEG Audio (mp3,mp2)"), c.nMpeg);
        EXPECT_EQ(Check(u"Audio\\Vorbis Audio (ogg)"), c.nVorbis);
        EXPECT_EQ(Check(u"Audio"), 2) << "a group with mixed children is grey";
        EXPECT_EQ(Check(u"Image"), 0);
    }
}

TEST_F(FileTypeCheckTreeTest, GroupChecksFollowTheirEntries)
{
    // Selection mode with no selected extensions starts with nothing ticked, which gives the group
    // its 0.
    m_spList->m_bAssociationMode = 0;
    Fill();
    EXPECT_EQ(Check(u"Audio"), 0);
    for (const char16_t* sz : {u"Audio\\MPEG Audio (mp3,mp2)", u"Audio\\Vorbis Audio (ogg)", u"Audio\\Wave (wav)"}) {
        m_spList->SetCheckState(Find(sz), 1);
    }
    Settle();
    EXPECT_EQ(Check(u"Audio"), 1);
    m_spList->SetCheckState(Find(u"Audio\\Wave (wav)"), 0);
    Settle();
    EXPECT_EQ(Check(u"Audio"), 2);
    // Ticking the group ticks every entry of it.
    m_spList->SetCheckState(Find(u"Audio"), 1);
    Settle();
    EXPECT_EQ(Check(u"Audio\\Wave (wav)"), 1);
}

TEST_F(FileTypeCheckTreeTest, TickedExtensionsAreSplitDedupedAndTellWhetherAllAreTicked)
{
    m_spList->m_bAssociationMode = 0;
    Fill();
    // The entries are gathered first and ticked afterwards, so the walk does not run while ticks
    // change. Groups are left out, since ticking one would tick its children too.
    VXItemList entries;
    for (VXViewItem* p = m_spList->NextItem(nullptr, 1, 0); p; p = m_spList->NextItem(p, 1, 0)) {
        if (m_spList->IsEntryItem(p))
            entries.push_back(p);
    }
    for (VXViewItem* p : entries)
        m_spList->SetCheckState(p, 1);
    CWStringArray aExtensions;
    // Starts at -1, a value that is neither answer, so the check proves the call wrote it.
    int bAll = -1;
    EXPECT_EQ(m_spList->GetTickedExtensions(aExtensions, bAll), 1);
    EXPECT_EQ(bAll, 1);
    // mp2 of "Layer Two Audio" is returned once; "jpg;jpeg" and "mp3,mp2" both split.
    EXPECT_EQ(aExtensions.Join(u","), CWString(u"mp3,mp2,ogg,wav,jpg,jpeg,mkv"));

    // The same array is passed again and must be refilled, not appended to. Only wav drops out,
    // and one unticked entry is enough to turn bAll to 0.
    m_spList->SetCheckState(Find(u"Audio\\Wave (wav)"), 0);
    EXPECT_EQ(m_spList->GetTickedExtensions(aExtensions, bAll), 1);
    EXPECT_EQ(bAll, 0);
    EXPECT_EQ(aExtensions.Join(u","), CWString(u"mp3,mp2,ogg,jpg,jpeg,mkv"));
}

TEST_F(FileTypeCheckTreeTest, ClickingAnEntryFlipsItsTickAndRefreshFollowsTheAssociations)
{
    Fill();
    m_spList->ExpandAll(1);
    Settle();
    VXViewItem* pWave = Find(u"Audio\\Wave (wav)");
    ASSERT_NE(pWave, nullptr);
    EXPECT_EQ(pWave->GetCheckBits(), 0);
    m_spList->OnItemClick(pWave, VXPoint(40, 5));
    EXPECT_EQ(pWave->GetCheckBits(), 1);
    m_spList->OnItemClick(pWave, VXPoint(40, 5));
    EXPECT_EQ(pWave->GetCheckBits(), 0);
    m_spList->OnItemClick(Find(u"Audio"), VXPoint(40, 5));
    EXPECT_EQ(Check(u"Audio"), 0) << "a click on a group leaves the ticks alone";

    m_pSource->m_aAssociated.Add(u"wav");
    // Updates the ticks in place. pWave is read again without a new lookup, so the refresh has to
    // keep the existing items, unlike a refill.
    m_spList->RefreshAssociationTicks();
    EXPECT_EQ(pWave->GetCheckBits(), 1);
    EXPECT_EQ(Find(u"Audio\\Vorbis Audio (ogg)")->GetCheckBits(), 0);
}

} // namespace
