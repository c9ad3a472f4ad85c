// Fields outside the stock table: podcast, tagging and custom fields, added when asked for
// and when imported tags carry them.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/storage/MediaFile.h"
#include "library/support/LibraryTest.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

// The order counts: the first test compares the field at position i with entry i, so this must
// list the names in the order AddTaggingFields appends them.
constexpr const char16_t* kTaggingNames[] = {u"Tempo", u"Mood", u"Situation", u"Bios", u"Preference"};

using TagMap = std::map<std::u16string, std::u16string>;

// Stands in for a tag reader, so an import can be driven from a plain map. GetInfoString is the
// one source of values; the other overrides satisfy the interface with an empty result or do
// nothing.
class CTagValues final : public CAnalyzerInfo {
public:
    explicit CTagValues(TagMap mapValues) : m_mapValues(std::move(mapValues)) {}
    CWString GetFileName() const override { return CWString(); }
    CWString GetInfoString(const CWString& strName) const override
    {
        // The map compares names exactly, so a key must be spelled as the import asks for it. A
        // name that isn't there gives an empty string, which is how these tests express a tag the
        // file doesn't carry.
        const auto it = m_mapValues.find(std::u16string(strName.View()));
        return it == m_mapValues.end() ? CWString() : CWString(it->second);
    }
    void SetInfoString(const CWString&, const CWString&) override {}
    CWString ExtractPictureToFile() override { return CWString(); }

private:
    TagMap m_mapValues;
};

class OnDemandFieldsTest : public CLibraryTest {
protected:
    // Walks the whole array instead of calling FindField, because a lookup returns a single field
    // and could not reveal a second one of the same name.
    int CountNamed(const CWString& strName)
    {
        int nCount = 0;
        for (int i = 0; i < Fields().GetCount(); ++i)
            nCount += Fields().GetAt(i)->m_strName.CompareNoCase(strName) == 0 ? 1 : 0;
        return nCount;
    }
};

TEST_F(OnDemandFieldsTest, TaggingFieldsAddOnceAndKeepTheUsersName)
{
    Fields().AddTaggingFields();
    ASSERT_EQ(5, Fields().GetCount());
    for (int i = 0; i < 5; ++i) {
        const CLibraryField& field = *Fields().GetAt(i);
        SCOPED_TRACE(field.m_strName.ToUtf8());
        EXPECT_EQ(CWString(kTaggingNames[i]), field.m_strName);
        EXPECT_EQ(TypeString, field.m_nDataType);
        EXPECT_EQ(FlagAudio, field.m_nFlags);
        EXPECT_TRUE(field.m_bSavedInTag);
        EXPECT_FALSE(field.m_bStock);
        EXPECT_FALSE(field.m_bDefaultSearch);
    }
    const CLibraryField& bios = *Fields().FindField(u"Bios");
    EXPECT_EQ(CWString(u"bios=;bio="), bios.m_aSearchKeywords.Join(u";"));
    EXPECT_EQ(EditLargeValue, bios.m_nEditType);

    // The reference is used again after the second AddTaggingFields, so this also relies on the
    // merge updating the existing object and not putting a new one in its place.
    CLibraryField& mood = *Fields().FindField(u"Mood");
    mood.m_strDisplayName = u"Feeling";
    // A display name is the user's choice and must survive the second call, while the edit type
    // belongs to the definition and must return to EditStandard.
    mood.m_nEditType = EditCannotEdit;
    Fields().AddTaggingFields();

    EXPECT_EQ(5, Fields().GetCount());
    EXPECT_EQ(CWString(u"Feeling"), mood.m_strDisplayName);
    EXPECT_EQ(EditStandard, mood.m_nEditType) << "technical members follow the definition";
}

TEST_F(OnDemandFieldsTest, PodcastFields)
{
    Fields().AddPodcastFields();
    // The repeated call must find both fields present and leave the count at 2.
    Fields().AddPodcastFields();
    ASSERT_EQ(2, Fields().GetCount());
    for (const char16_t* pszName : {u"Feed URL", u"Episode URL"}) {
        SCOPED_TRACE(CWString(pszName).ToUtf8());
        const CLibraryField* pField = Fields().FindField(pszName);
        ASSERT_NE(nullptr, pField);
        EXPECT_EQ(0x1fu, pField->m_nFlags);
        EXPECT_EQ(EditCannotEdit, pField->m_nEditType);
        EXPECT_TRUE(pField->m_bSavedInTag);
        // Podcast fields count as stock, unlike the tagging and custom fields in the other tests.
        EXPECT_TRUE(pField->m_bStock);
        EXPECT_TRUE(pField->m_aSearchKeywords.IsEmpty());
    }
}

TEST_F(OnDemandFieldsTest, CustomFieldTakesTheCallersNameOnce)
{
    // The number selects the field name, "Custom 2", and the caller's text becomes only the
    // display name, with the plural "Labels" formed from it.
    EXPECT_TRUE(Fields().AddCustomField(2, u"Label"));
    const CLibraryField* pField = Fields().FindField(u"Custom 2");
    ASSERT_NE(nullptr, pField);
    EXPECT_FALSE(pField->m_bStock);
    EXPECT_TRUE(pField->m_bSavedInTag);
    EXPECT_EQ(FlagAudio, pField->m_nFlags);
    EXPECT_EQ(CWString(u"Label"), pField->m_strDisplayName);
    EXPECT_EQ(CWString(u"Labels"), pField->m_strDisplayNamePlural);
    EXPECT_EQ(CWString(u"custom2="), pField->m_aSearchKeywords.Join(u";"));

    // True means the field is available, not that it was created: the count stays 1 and the first
    // caption, "Label", wins over "Other".
    EXPECT_TRUE(Fields().AddCustomField(2, u"Other"));
    EXPECT_EQ(1, Fields().GetCount());
    EXPECT_EQ(CWString(u"Label"), pField->m_strDisplayName);

    // With an empty caption the field's own name serves as display name.
    EXPECT_TRUE(Fields().AddCustomField(3, CWString()));
    EXPECT_EQ(CWString(u"Custom 3"), Fields().FindField(u"Custom 3")->m_strDisplayName);

    // Numbers outside the range are refused at both ends, 0 and 4, so the count stays at the two
    // fields made above.
    EXPECT_FALSE(Fields().AddCustomField(4, u"Four"));
    EXPECT_FALSE(Fields().AddCustomField(0, u"None"));
    EXPECT_EQ(2, Fields().GetCount());
}

TEST_F(OnDemandFieldsTest, RevertingTheStockFieldsLeavesThemAlone)
{
    Fields().AddBuiltInFields(MergeEverything);
    Fields().AddTaggingFields();
    Fields().AddPodcastFields();
    Fields().AddCustomField(1, u"Label");
    // Taken after the on-demand fields are in, so the second merge is measured against stock and
    // on-demand fields together.
    const int nCount = Fields().GetCount();
    Fields().FindField(u"Mood")->m_strDisplayName = u"Feeling";

    Fields().AddBuiltInFields(MergeEverything);

    EXPECT_EQ(nCount, Fields().GetCount());
    EXPECT_EQ(CWString(u"Feeling"), Fields().FindField(u"Mood")->m_strDisplayName);
    EXPECT_EQ(CWString(u"Label"), Fields().FindField(u"Custom 1")->m_strDisplayName);
    EXPECT_NE(nullptr, Fields().FindField(u"Feed URL"));
}

TEST_F(OnDemandFieldsTest, ImportedTagsBringTheirFields)
{
    AddCommonFields();
    CMediaFile* pRecord = AddRecord();
    // An ordinary tag must not bring in any optional field, so the counts below stay at zero.
    CTagValues plain(TagMap{{u"Artist", u"Abba"}});
    pRecord->UpdateFromFileInfo(&plain, false, false, false);
    EXPECT_EQ(0, CountNamed(u"Mood"));
    EXPECT_EQ(0, CountNamed(u"Custom 1"));

    // One tagging value is enough to add all five tagging fields, whereas a custom field comes
    // only with its own value: "Custom 3" appears and "Custom 1" doesn't.
    CTagValues tagged(TagMap{{u"Mood", u"Calm"}, {u"Custom 3", u"Blue"}});
    pRecord->UpdateFromFileInfo(&tagged, false, false, false);
    for (const char16_t* pszName : kTaggingNames)
        EXPECT_EQ(1, CountNamed(pszName)) << CWString(pszName).ToUtf8();
    EXPECT_EQ(CWString(u"Calm"), pRecord->GetString(u"Mood"));
    EXPECT_EQ(CWString(u"Blue"), pRecord->GetString(u"Custom 3"));
    EXPECT_EQ(CWString(u"Custom 3"), Fields().FindField(u"Custom 3")->m_strDisplayName);
    EXPECT_EQ(0, CountNamed(u"Custom 1")) << "only custom values the tags carry";

    // These tags carry Tempo but no Mood, so the earlier "Calm" is cleared instead of being left
    // beside the new value.
    CTagValues again(TagMap{{u"Tempo", u"Fast"}});
    pRecord->UpdateFromFileInfo(&again, false, false, false);
    EXPECT_EQ(1, CountNamed(u"Tempo"));
    EXPECT_EQ(CWString(u"Fast"), pRecord->GetString(u"Tempo"));
    EXPECT_EQ(CWString(), pRecord->GetString(u"Mood")) << "the set is taken whole";
}

} // namespace
