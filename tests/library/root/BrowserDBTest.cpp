/*
 * Drives the tree of browser schemes that a library keeps in browser.zrd. Each test either empties
 * or loads the tree of the fixture's library, changes it through scheme IDs, and then checks
 * order, names, parents and the dirty flag. File tests write the header by hand, load it through
 * the library or LoadFile, and compare the bytes a later save leaves. IDs tie the steps together:
 * 0 stands for the root as a parent and for failure as a result. The last test checks the global
 * accessors that follow the current library.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaDatabase.h"
#include "library/support/LibraryTest.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so comparing two missing files would also
// succeed.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CBrowserDBTest : public CLibraryTest {
protected:
    fs::path FilePath() const { return HomePath() / "Library" / "browser.zrd"; }

    CWString Path() const { return CWString::FromUtf8(FilePath().string()); }
    // Asks the library again on each call, so it stays right after Reopen() has put another
    // library object in place.
    CBrowserDB& BSDB() { return *Db().GetBSDB(); }
    CRefPtr<CBrowserScheme> NewScheme(const CWString& strName)
    {
        auto spScheme = MakeRef<CBrowserScheme>(&Db());
        spScheme->SetName(strName);
        return spScheme;
    }

    // Writes a header and no records, so a count above 0 promises records that the file does not
    // hold. The ASSERT leaves only this helper: the calling test runs on after a failed commit.
    void WriteFile(const char16_t* pszTag, int nVersion, int nCount)
    {
        CMediaFileIOSave stream;
        stream.Load(CWString::FromUtf8(FilePath().string()));
        stream.WriteString(pszTag);
        stream.WriteInt(nVersion);
        stream.WriteInt(nCount);
        ASSERT_TRUE(stream.Commit());
    }
};

TEST_F(CBrowserDBTest, SavesAndLoadsAnEmptySchemeList)
{
    WriteFile(u"BSDB", 1, 0);
    const std::string strEmpty = ReadBytes(FilePath());
    // 32 bytes: the 8 characters of the signature, 4 zero bytes, the tag's length 4 as a
    // little-endian integer, its four UTF-16 characters in 8 bytes, then version 1 and count 0 in
    // 4 bytes each. The length is passed because the text holds zeros, at which a plain C string
    // would end.
    EXPECT_EQ(strEmpty, std::string("ZND-0018\0\0\0\0"
                                    "\x04\0\0\0B\0S\0D\0B\0"
                                    "\x01\0\0\0"
                                    "\0\0\0\0",
                                    32));
    ASSERT_TRUE(Db().Load());
    EXPECT_FALSE(BSDB().IsDirty());
    CDynArray<int> anIDs;
    BSDB().GetSortedChildIDs(0, true, anIDs);
    EXPECT_TRUE(anIDs.IsEmpty());
    // What is saved here comes from the loaded tree, so equal bytes show that an empty list
    // survives the way in and out.
    ASSERT_TRUE(BSDB().SaveFile(Path()));
    EXPECT_EQ(ReadBytes(FilePath()), strEmpty);
}

// A file of another version is left alone, also by a forced save; a damaged one is kept
// beside itself at once and then written again with what was read. The library opens.
TEST_F(CBrowserDBTest, FileItCannotReadIsKeptAsideOrLeftAlone)
{
    struct SCase {
        const char16_t* pszTag;
        int nVersion;
        int nCount;
        bool bDamaged;
        const char* szWhy;
    };
    // Only the second row is intact: its version 2 is above the 1 this code writes. The others
    // carry version 1 and break the tag, the count or the records, which is what bDamaged stands
    // for.
    const SCase kCases[] = {
        {u"BSDB", 1, 3, true, "records missing"},
        {u"BSDB", 2, 0, false, "a newer version"},
        {u"XXXX", 1, 0, true, "another tag"},
        {u"BSDB", 1, -1, true, "a negative count"},
    };
    const fs::path kept = FilePath().string() + ".damaged";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The copy kept by the row before would otherwise satisfy the check for this one.
        fs::remove(kept);
        WriteFile(c.pszTag, c.nVersion, c.nCount);
        const std::string strBefore = ReadBytes(FilePath());
        Reopen();
        EXPECT_TRUE(Db().Load());
        // Damage leaves the tree dirty, so the next save replaces the file. For the newer version
        // it stays unset, as there is nothing this library may write.
        EXPECT_EQ(BSDB().IsDirty(), c.bDamaged);
        EXPECT_EQ(Db().GetDamagedFiles().size(), c.bDamaged ? 1u : 0u);
        CDynArray<int> anIDs;
        BSDB().GetSortedChildIDs(0, true, anIDs);
        EXPECT_TRUE(anIDs.IsEmpty());
        EXPECT_EQ(Db().Save(false, true), c.bDamaged);
        // The two sides are opposites: equal bytes are wanted exactly when the file was not
        // damaged. A damaged one must differ after the save, for example in its count of 3 or -1.
        EXPECT_EQ(ReadBytes(FilePath()) == strBefore, !c.bDamaged);
        EXPECT_EQ(fs::exists(kept), c.bDamaged);
        if (c.bDamaged) {
            // The copy holds the bytes from before the load, not those of the rewritten file.
            EXPECT_EQ(ReadBytes(kept), strBefore);
        }
    }
}

TEST_F(CBrowserDBTest, MissingFileGivesTheStandardTree)
{
    ASSERT_TRUE(Db().Load());
    // The standard tree exists only in memory at this point; the dirty flag is what gets it into a
    // file at the next save.
    EXPECT_TRUE(BSDB().IsDirty());
    CRefPtr<CBrowserScheme> spTop = BSDB().GetFirstScheme();
    EXPECT_EQ(spTop->GetStoredName(), u"Library");
    EXPECT_EQ(spTop->GetCategory(0)->GetField(), u"Artist");
    EXPECT_EQ(spTop->GetCategory(1)->GetField(), u"Album");

    struct SCase {
        int nType;
        const char16_t* pszName;
        const char16_t* pszSearch;
        int nImageType;
        int nFirstKind;
        int nBidirectional;
    };
    const SCase kCases[] = {
        {MEDIA_TYPE_SCHEME_AUDIO, u"Audio", u"[Media Type]=[Audio]", 2, BROWSER_CATEGORY_FIELD, 0},
        {MEDIA_TYPE_SCHEME_IMAGES, u"Images", u"[Media Type]=[Image]", 3, BROWSER_CATEGORY_LOCATION, 1},
        {MEDIA_TYPE_SCHEME_VIDEO, u"Video", u"[Media Type]=[Video]", 4, BROWSER_CATEGORY_LOCATION, 0},
        {MEDIA_TYPE_SCHEME_DOCUMENTS, u"Documents", u"[Media Type]=[Data]", 0, BROWSER_CATEGORY_LOCATION, 0},
    };
    CDynArray<int> anChildren;
    BSDB().GetSortedChildIDs(spTop->GetID(), false, anChildren);
    ASSERT_EQ(anChildren.GetCount(), 4);
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszName).ToUtf8());
        const int nID = BSDB().GetMediaTypeSchemeID(false, c.nType);
        // The type doubles as the position among the children. That works because the sort mode is
        // 1000 plus the type, so a new type or another sort mode shifts this check.
        EXPECT_EQ(anChildren[c.nType], nID);
        CRefPtr<CBrowserScheme> spScheme = BSDB().GetScheme(nID);
        ASSERT_TRUE(spScheme);
        EXPECT_EQ(spScheme->GetParentID(), spTop->GetID());
        EXPECT_EQ(spScheme->GetName(), c.pszName);
        const CPropertyObject& properties = spScheme->GetProperties();
        EXPECT_EQ(properties.GetString(kSchemeExtraSearch), c.pszSearch);
        // The default of -1 tells a stored 0 from a missing property, which matters for Documents,
        // whose image type is 0.
        EXPECT_EQ(properties.GetInt(kSchemeImageType, -1), c.nImageType);
        EXPECT_EQ(properties.GetInt(kSchemeSortMode), 1000 + c.nType);
        EXPECT_EQ(properties.GetInt(kSchemeBidirectionalFiltering), c.nBidirectional);
        EXPECT_EQ(spScheme->GetCategory(0)->GetKind(), c.nFirstKind);
        EXPECT_EQ(spScheme->GetCategory(0)->GetExtra(), u"");
    }
    // Asking for creation does not help with a type outside the table: the answer is 0 and no
    // scheme is made.
    EXPECT_EQ(BSDB().GetMediaTypeSchemeID(true, 4), 0);

    // Saved and read back: the same tree. Loading gives every scheme its "Bidirectional
    // Filtering", so from the second save on the file stays the same.
    ASSERT_TRUE(Db().Save(false, false));
    EXPECT_FALSE(BSDB().IsDirty());
    std::string strSaved;
    // The first pass only records the bytes of its save; the second compares its own with them.
    for (int nPass = 0; nPass < 2; ++nPass) {
        SCOPED_TRACE(nPass);
        Reopen();
        ASSERT_TRUE(Db().Load());
        EXPECT_FALSE(BSDB().IsDirty());
        EXPECT_EQ(BSDB().GetFirstScheme()->GetID(), spTop->GetID());
        CDynArray<int> anLoaded;
        BSDB().GetSortedChildIDs(spTop->GetID(), false, anLoaded);
        EXPECT_EQ(std::vector<int>(anLoaded.begin(), anLoaded.end()),
                  std::vector<int>(anChildren.begin(), anChildren.end()));
        // The tree is clean after loading, so the save has to be forced to write the file again.
        ASSERT_TRUE(Db().Save(false, true));
        if (nPass == 1) {
            EXPECT_EQ(ReadBytes(FilePath()), strSaved);
        }
        strSaved = ReadBytes(FilePath());
    }
}

TEST_F(CBrowserDBTest, MediaTypeSchemesAreFoundByNameAndMadeWhenAsked)
{
    BSDB().ReleaseAll();
    // A lookup without creation must have no side effect: it returns 0 and the tree is still empty
    // afterwards.
    EXPECT_EQ(BSDB().GetMediaTypeSchemeID(false, MEDIA_TYPE_SCHEME_VIDEO), 0);
    CDynArray<int> anIDs;
    BSDB().GetSortedChildIDs(0, true, anIDs);
    EXPECT_TRUE(anIDs.IsEmpty());

    const int nTopID = BSDB().AddScheme(0, NewScheme(u"Top"));
    const int nVideoID = BSDB().AddScheme(nTopID, NewScheme(u"vIDEO"));
    // The name matches in any case, so "vIDEO" is found and no second scheme is made although
    // creation is allowed.
    EXPECT_EQ(BSDB().GetMediaTypeSchemeID(true, MEDIA_TYPE_SCHEME_VIDEO), nVideoID);
    EXPECT_EQ(BSDB().GetMediaTypeSchemeID(false, MEDIA_TYPE_SCHEME_AUDIO), 0);
    const int nAudioID = BSDB().GetMediaTypeSchemeID(true, MEDIA_TYPE_SCHEME_AUDIO);
    EXPECT_NE(nAudioID, 0);
    // A scheme made on demand goes below the existing top scheme rather than beside it at the
    // root.
    EXPECT_EQ(BSDB().GetScheme(nAudioID)->GetParentID(), nTopID);
    EXPECT_EQ(BSDB().GetMediaTypeSchemeID(false, MEDIA_TYPE_SCHEME_AUDIO), nAudioID);
}

TEST_F(CBrowserDBTest, SiblingOrderPathsAndNames)
{
    BSDB().ReleaseAll();
    // On an empty tree this call makes the top scheme, named "Library" as the paths below show.
    // The next line proves that a second call returns the same one instead of adding another.
    const int nTopID = BSDB().GetFirstScheme()->GetID();
    EXPECT_EQ(BSDB().GetFirstScheme()->GetID(), nTopID);
    const int nZebraID = BSDB().AddScheme(nTopID, NewScheme(u"zebra"));
    const int nAudioID = BSDB().GetMediaTypeSchemeID(true, MEDIA_TYPE_SCHEME_AUDIO);
    const int nAlphaID = BSDB().AddScheme(nTopID, NewScheme(u"Alpha"));
    auto spGroup = NewScheme(u"Zulu group");
    // The image type puts this group ahead of "Alpha", although its name would place it behind.
    spGroup->GetProperties().SetInt(kSchemeImageType, 1);
    const int nGroupID = BSDB().AddScheme(nTopID, spGroup);
    // Shares its name with the standard scheme but lies two levels below the top, so lookups that
    // mix up the two show in the checks below.
    const int nDeepID = BSDB().AddScheme(nAlphaID, NewScheme(u"audio"));
    const int nDeeperID = BSDB().AddScheme(nDeepID, NewScheme(u"Leaf"));

    CDynArray<int> anIDs;
    BSDB().GetSortedChildIDs(nTopID, false, anIDs);
    // Sort mode first (the standard scheme's 1000), then the image rank, then the name.
    EXPECT_EQ(std::vector<int>(anIDs.begin(), anIDs.end()), (std::vector<int>{nAudioID, nGroupID, nAlphaID, nZebraID}));
    // With the flag set the walk goes down before it goes sideways: "Alpha" is followed by "audio"
    // and "Leaf", and only then by "zebra".
    BSDB().GetSortedChildIDs(0, true, anIDs);
    EXPECT_EQ(std::vector<int>(anIDs.begin(), anIDs.end()),
              (std::vector<int>{nTopID, nAudioID, nGroupID, nAlphaID, nDeepID, nDeeperID, nZebraID}));

    EXPECT_EQ(BSDB().GetSchemePath(nDeeperID), u"Library\\Alpha\\audio\\Leaf");
    // A trailing backslash is accepted. Comparing the pointers shows that the path leads to the
    // scheme in the tree itself and not to a copy.
    EXPECT_EQ(BSDB().FindSchemeByPath(u"Library\\Alpha\\audio\\").Get(), BSDB().GetScheme(nDeepID).Get());
    EXPECT_FALSE(BSDB().FindSchemeByPath(u"Library\\Nothing"));

    struct SCase {
        int nID;
        const char16_t* pszName;
    };
    const SCase kCases[] = {
        {nTopID, u"Library"},
        {nAudioID, u"Audio"},
        {nDeepID, u"audio"},
        {nZebraID, u"zebra"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszName).ToUtf8());
        EXPECT_EQ(BSDB().GetSchemeName(c.nID, true), c.pszName);
    }
    BSDB().GetScheme(nZebraID)->SetName(u"video");
    // The stored name is "video" in lower case, yet the name given out for this child of the top
    // scheme is the standard "Video".
    EXPECT_EQ(BSDB().GetSchemeName(nZebraID, false), u"Video");
    EXPECT_EQ(BSDB().GetSchemeName(12345, true), u"");

    EXPECT_EQ(BSDB().GetDepth(nTopID), 0);
    // Counted in steps from the top: "Library" 0, "Alpha" 1, "audio" 2, "Leaf" 3. An unknown ID
    // gives -1, since 0 is a real depth.
    EXPECT_EQ(BSDB().GetDepth(nDeeperID), 3);
    EXPECT_EQ(BSDB().GetDepth(12345), -1);
    EXPECT_TRUE(BSDB().IsAncestor(nAlphaID, nDeeperID));
    // A scheme counts as its own ancestor, so callers that mean a strict ancestor have to rule out
    // equal IDs themselves.
    EXPECT_TRUE(BSDB().IsAncestor(nDeeperID, nDeeperID));
    EXPECT_FALSE(BSDB().IsAncestor(nDeeperID, nAlphaID));
    EXPECT_FALSE(BSDB().IsAncestor(nZebraID, nDeeperID));
}

TEST_F(CBrowserDBTest, ShownInDivantaThroughADescendant)
{
    BSDB().ReleaseAll();
    const int nTopID = BSDB().AddScheme(0, NewScheme(u"Top"));
    auto spHidden = NewScheme(u"Hidden");
    spHidden->GetProperties().SetInt(kSchemeShowInDivanta, 0);
    const int nParentID = BSDB().AddScheme(nTopID, spHidden);
    auto spChild = NewScheme(u"Child");
    spChild->GetProperties().SetInt(kSchemeShowInDivanta, 0);
    const int nChildID = BSDB().AddScheme(nParentID, spChild);
    // Carries no setting of its own and counts as shown. It lies two levels below the hidden
    // parent, so looking at direct children alone would not find it.
    const int nGrandchildID = BSDB().AddScheme(nChildID, NewScheme(u"Grandchild"));

    EXPECT_TRUE(BSDB().IsShownInDivanta(nParentID));
    EXPECT_TRUE(BSDB().IsShownInDivanta(nGrandchildID));
    ASSERT_TRUE(BSDB().RemoveScheme(nGrandchildID));
    // With the grandchild gone, the parent and the child that remains both have 0, and nothing
    // below makes the parent visible any more.
    EXPECT_FALSE(BSDB().IsShownInDivanta(nParentID));
    EXPECT_FALSE(BSDB().IsShownInDivanta(12345));
}

TEST_F(CBrowserDBTest, AddingMovingAndRemoving)
{
    BSDB().ReleaseAll();
    // Cleared first, so that the flag checked after the next call can only come from AddScheme.
    BSDB().SetDirty(false);
    const int nTopID = BSDB().AddScheme(0, NewScheme(u"Top"));
    EXPECT_TRUE(BSDB().IsDirty());
    const int nAID = BSDB().AddScheme(nTopID, NewScheme(u"Same"));
    // Duplicate names stay as the user typed them.
    const int nBID = BSDB().AddScheme(nTopID, NewScheme(u"Same"));
    EXPECT_EQ(BSDB().GetScheme(nBID)->GetName(), u"Same");
    // An unknown parent and an empty reference are both refused with 0, the ID that no added
    // scheme gets.
    EXPECT_EQ(BSDB().AddScheme(4242, NewScheme(u"Orphan")), 0);
    EXPECT_EQ(BSDB().AddScheme(nTopID, {}), 0);

    // A copy that kept the original's ID is added beside it, not in its place.
    auto spCopy = MakeRef<CBrowserScheme>(BSDB().GetScheme(nAID));
    const int nCopyID = BSDB().AddScheme(nTopID, spCopy);
    EXPECT_NE(nCopyID, nAID);
    EXPECT_TRUE(BSDB().GetScheme(nAID));

    // Moving the top below its own child would close a loop and cut the branch off from the root,
    // so the move is refused.
    EXPECT_FALSE(BSDB().MoveScheme(nTopID, nAID));
    EXPECT_TRUE(BSDB().MoveScheme(nBID, nAID));
    EXPECT_EQ(BSDB().GetDepth(nBID), 2);
    const int nSameID = BSDB().AddScheme(nAID, NewScheme(u"Same"));
    // The target already holds other schemes named "Same"; the move goes through and does not
    // rename the one that arrives.
    EXPECT_TRUE(BSDB().MoveScheme(nSameID, nTopID));
    EXPECT_EQ(BSDB().GetScheme(nSameID)->GetName(), u"Same");
    EXPECT_TRUE(BSDB().RemoveScheme(nAID));
    // Removing a scheme takes its whole branch along: this one was moved below it above.
    EXPECT_FALSE(BSDB().GetScheme(nBID));
    EXPECT_FALSE(BSDB().RemoveScheme(nAID));
}

// Records are written parents first; one that is no scheme is skipped on load.
TEST_F(CBrowserDBTest, FileRecordsAndSkippedRecords)
{
    BSDB().ReleaseAll();
    BSDB().SeedRandom(5);
    auto spTop = NewScheme(u"Top");
    // Loading gives a scheme this property when it lacks one. Setting it beforehand keeps the
    // loaded scheme equal to the kept one at the end.
    spTop->GetProperties().SetInt(kSchemeBidirectionalFiltering, 0);
    const int nTopID = BSDB().AddScheme(0, spTop);
    int nParentID = nTopID;
    // Each scheme becomes the parent of the next, giving the chain Top, One, Two, Three. With
    // "Four" beside "One" that makes the 5 records expected in the file.
    for (const char16_t* pszName : {u"One", u"Two", u"Three"})
        nParentID = BSDB().AddScheme(nParentID, NewScheme(pszName));
    (void)BSDB().AddScheme(nTopID, NewScheme(u"Four"));
    ASSERT_TRUE(BSDB().SaveFile(Path()));

    {
        CMediaFileIOLoad stream;
        stream.Load(Path());
        ASSERT_EQ(stream.ReadString(), u"BSDB");
        ASSERT_EQ(stream.ReadInt(), 1);
        ASSERT_EQ(stream.ReadInt(), 5);
        // Starts with 0, the parent of the top scheme. A record whose parent has not been read yet
        // fails the check in the loop.
        std::set<int> setSeen = {0};
        for (int i = 0; i < 5; ++i) {
            auto spScheme = MakeRef<CBrowserScheme>(&Db());
            spScheme->Load(stream);
            EXPECT_TRUE(setSeen.count(spScheme->GetParentID())) << i;
            setSeen.insert(spScheme->GetID());
        }
    }

    // The reference keeps the old scheme alive while LoadFile replaces the tree, so it can be
    // written to the file and compared afterwards.
    CRefPtr<CBrowserScheme> spKept = BSDB().GetScheme(nTopID);
    {
        CMediaFileIOSave stream;
        stream.Load(Path());
        stream.WriteString(u"BSDB");
        stream.WriteInt(1);
        // The count includes the record that is no scheme. The loader has to go on to the second
        // record after it rather than stop, and one scheme remains.
        stream.WriteInt(2);
        stream.WriteString(u"NOPE");
        spKept->Save(stream);
        ASSERT_TRUE(stream.Commit());
    }
    ASSERT_TRUE(BSDB().LoadFile(Path()));
    CDynArray<int> anIDs;
    BSDB().GetSortedChildIDs(0, true, anIDs);
    ASSERT_EQ(anIDs.GetCount(), 1);
    EXPECT_TRUE(BSDB().GetScheme(nTopID)->IsEqual(*spKept));
}

// A browse position keeps scheme IDs in 24 bits: a file with larger ones gets new IDs, and
// the children follow their parent.
TEST_F(CBrowserDBTest, LoadedIDsThatDoNotFitAreRenumbered)
{
    auto spParent = NewScheme(u"Big");
    // 0x2000005 takes 26 bits and so lies above 0xFFFFFF, the largest ID that fits. The child's 7
    // fits and has to stay as it is.
    spParent->SetID(0x2000005);
    auto spChild = NewScheme(u"Child");
    spChild->SetID(7);
    spChild->SetParentID(0x2000005);
    {
        CMediaFileIOSave stream;
        stream.Load(Path());
        stream.WriteString(u"BSDB");
        stream.WriteInt(1);
        stream.WriteInt(2);
        spParent->Save(stream);
        spChild->Save(stream);
        ASSERT_TRUE(stream.Commit());
    }
    ASSERT_TRUE(BSDB().LoadFile(Path()));
    // The new IDs are only in memory while the file still holds the old ones, so the tree has to
    // ask for a save.
    EXPECT_TRUE(BSDB().IsDirty());
    // Found by its path, because the ID it was given on loading is not known here.
    CRefPtr<CBrowserScheme> spBig = BSDB().FindSchemeByPath(u"Big");
    ASSERT_TRUE(spBig);
    EXPECT_LE(spBig->GetID(), 0xFFFFFF);
    EXPECT_EQ(BSDB().GetScheme(7)->GetParentID(), spBig->GetID());
}

using CHVDBCoreTest = CLibraryTest;

TEST_F(CHVDBCoreTest, CurrentLibraryThroughTheCore)
{
    // The fixture's own library does not count as the current one: without a core the accessors
    // return null.
    EXPECT_EQ(GetHVDB(), nullptr);
    EXPECT_EQ(GetCurrentMFDB(), nullptr);
    {
        CHVDBCore core;
        ASSERT_EQ(GetHVDB(), core.GetDatabase());
        EXPECT_EQ(core.LoadLibrary(u"Main", LibraryFolder(), false, -1), eLibraryLoaded);
        EXPECT_EQ(GetHVDB()->GetLibraryName(), u"Main");
        EXPECT_EQ(GetCurrentMFDB(), GetHVDB()->GetMFDB());
        EXPECT_EQ(GetCurrentFileMap(), GetCurrentMFDB()->GetFileMap());
        EXPECT_EQ(GetCurrentBSDB(), GetHVDB()->GetBSDB());

        const fs::path damaged = HomePath() / "Damaged";
        fs::create_directories(damaged);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the load reads it.
        std::ofstream(damaged / "mediafiles.zrd") << "not a library";
        EXPECT_EQ(core.LoadLibrary(u"Damaged", CWString::FromUtf8(damaged.string()), false, -1), eLibraryLoadFailed);
        // After a failed load there is still a current library object, but an unloaded one. Code
        // that uses GetHVDB() has to check IsLoaded() as well as null.
        EXPECT_FALSE(GetHVDB()->IsLoaded());
    }
    // The core went out of scope with the block and took the current library with it.
    EXPECT_EQ(GetHVDB(), nullptr);
}

} // namespace
