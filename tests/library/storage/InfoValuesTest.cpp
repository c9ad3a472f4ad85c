// A record takes a file's information: the values the analyzer lists, by their exact names,
// and the values a field accepts.

#include <map>
#include <string>
#include <utility>

#include "core/WStringArray.h"
#include "library/storage/MediaFile.h"
#include "library/support/LibraryTest.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

// An analyzer's entry that lists the names it has values for.
class CInfoValuesListed final : public CAnalyzerInfo {
public:
    explicit CInfoValuesListed(std::map<std::u16string, std::u16string> mapValues) : m_mapValues(std::move(mapValues))
    {
    }
    CWString GetFileName() const override { return CWString(); }
    // The lookup is exact, case included, and a name without a value gives an empty string. The
    // tests rely on this to see whether the record itself matches names loosely.
    CWString GetInfoString(const CWString& strName) const override
    {
        const auto it = m_mapValues.find(std::u16string(strName.View()));
        return it == m_mapValues.end() ? CWString() : CWString(it->second);
    }
    bool ListInfoNames(CWStringArray& aNames) const override
    {
        for (const auto& [strName, strValue] : m_mapValues)
            aNames.Add(CWString(strName));
        return true;
    }
    void SetInfoString(const CWString&, const CWString&) override {}
    CWString ExtractPictureToFile() override { return CWString(); }

private:
    std::map<std::u16string, std::u16string> m_mapValues;
};

// Adds the fields that the updates treat in a special way, and one field with a list of accepted
// values.
class InfoValuesTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"Protection Type");
        AddField(u"Image File", TypeImageFile);
        // Split at the semicolons this gives "Calm", an empty piece, "Happy" and another empty
        // piece. The empty ones are there to show that they neither end the search nor match an
        // empty value.
        AddField(u"Mood")->m_strAcceptableValues = u"Calm;;Happy;";
    }
};

TEST_F(InfoValuesTest, ListedValuesAreTakenByTheirExactNames)
{
    CMediaFile* pRecord = AddRecord();
    pRecord->SetString(u"Protection Type", u"Locked", false);
    pRecord->SetString(u"Album", u"Kept", false);
    // "genre" differs from the field "Genre" only in case and must not fill it. "Unknown" has no
    // field at all, and the update still has to succeed.
    CInfoValuesListed info({{u"Artist", u" Abba "}, {u"genre", u"Pop"}, {u"Track #", u"7"}, {u"Unknown", u"x"}});
    ASSERT_TRUE(pRecord->UpdateFromFileInfo(&info, false, false, false));
    EXPECT_EQ(CWString(u"Abba"), pRecord->GetString(u"Artist")) << "a value is trimmed";
    EXPECT_EQ(CWString(u"7"), pRecord->GetString(u"Track #"));
    EXPECT_EQ(CWString(), pRecord->GetString(u"Genre")) << "names are compared exactly";
    EXPECT_EQ(CWString(u"Kept"), pRecord->GetString(u"Album")) << "a field the file has no value for is kept";
    // Of the two fields the file says nothing about, "Album" keeps its text while "Protection
    // Type" is cleared, since a missing value there means that the file has no protection.
    EXPECT_EQ(CWString(), pRecord->GetString(u"Protection Type")) << "a file without protection clears it";
}

TEST_F(InfoValuesTest, AnUpdateOfEmptyFieldsKeepsFilledOnesButTakesTheMediaType)
{
    CMediaFile* pRecord = AddRecord();
    pRecord->SetString(u"Artist", u"Mine", false);
    pRecord->SetString(u"Media Type", u"Data", false);
    CInfoValuesListed info({{u"Artist", u"Abba"}, {u"Album", u"Gold"}, {u"Media Type", u"Audio"}});
    // The first flag limits the update to empty fields: "Album" is filled and "Artist" stays.
    // "Media Type" is the exception, replaced although it already holds "Data".
    ASSERT_TRUE(pRecord->UpdateFromFileInfo(&info, true, false, false));
    EXPECT_EQ(CWString(u"Mine"), pRecord->GetString(u"Artist"));
    EXPECT_EQ(CWString(u"Gold"), pRecord->GetString(u"Album"));
    EXPECT_EQ(CWString(u"Audio"), pRecord->GetString(u"Media Type"));
}

TEST_F(InfoValuesTest, AFieldStoresOnlyTheValuesItAcceptsInItsOwnCase)
{
    struct SCase {
        const char16_t* szValue;
        const char16_t* szStored;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"happy", u"Happy", "the list's own case, after an empty piece"},
        {u"CALM", u"Calm", "the first piece"},
        {u"Cal", u"", "a prefix is no match"},
        {u"Calm;Happy", u"", "a value with the separator names no single piece"},
        {u"", u"", "empty pieces match nothing"},
    };
    CMediaFile* pRecord = AddRecord();
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Starting from an accepted value shows what a refusal does: after "Cal" the field is
        // empty and does not fall back to the earlier "Calm".
        pRecord->SetString(u"Mood", u"Calm", false);
        pRecord->SetString(u"Mood", c.szValue, false);
        EXPECT_EQ(CWString(c.szStored), pRecord->GetString(u"Mood"));
    }
}

} // namespace
