/*
 * Checks that a column factory makes the right kind of column, that a column can be rebuilt from
 * its kind name and saved text, and that the sized helper functions store widths as column
 * properties. Most tests reach the factory through the fixture's database and compare columns by
 * what they report, not by their classes. The last test puts its own subclass in place of the
 * stock factory, because the stock one answers a request for an extra column with null.
 */
#include "library/organise/FileColumnFactory.h"

#include <gtest/gtest.h>

#include <memory>

#include "library/expressions/FileColumn.h"
#include "library/support/LibraryTest.h"

namespace {

class FileColumnFactoryTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
    }

    CFileColumnFactory& Factory() { return *Db().GetColumnFactory(); }
};

TEST_F(FileColumnFactoryTest, EveryKindComesBackFromItsText)
{
    std::unique_ptr<CFileColumn> columns[] = {
        Factory().CreateFieldColumn(u"Genre"),
        Factory().CreateSequenceColumn(),
        Factory().CreateFormulaColumn(u"[Artist]&DataType=[List]", u"Artists"),
        Factory().CreateFilePropertyColumn(u"Cover", u"Cover Art", 5),
        Factory().CreateFileArrayPropertyColumn(u"Pick", CWString(), 2),
    };
    const char16_t* const kKinds[] = {u"Field", u"Sequence", u"Formula", u"File Property", u"File Array Property"};
    // The two arrays run in parallel, so a new kind needs an entry at the same index in both and a
    // higher bound here.
    for (int i = 0; i < 5; ++i) {
        CFileColumn& column = *columns[i];
        ASSERT_EQ(CWString(kKinds[i]), column.GetKindName());
        EXPECT_EQ(&Db(), column.GetDatabase());
        // A property set after creation has to survive as well, not only the arguments given to
        // the factory.
        column.SetString(u"Sort Descending", u"1");
        const CWString strText = column.SaveToString(true);
        std::unique_ptr<CFileColumn> pLoaded = Factory().CreateColumnFromText(kKinds[i], strText);
        ASSERT_NE(nullptr, pLoaded) << CWString(kKinds[i]).ToUtf8();
        EXPECT_EQ(column.GetKindName(), pLoaded->GetKindName());
        // Saving the loaded column again compares everything the text holds at once. A property
        // that saving leaves out would go unnoticed.
        EXPECT_EQ(strText, pLoaded->SaveToString(true)) << CWString(kKinds[i]).ToUtf8();
    }
    EXPECT_EQ(8, columns[2]->GetValueKind());
    // The title passed in was empty, so the name stands in for it.
    EXPECT_EQ(CWString(u"Pick"), columns[4]->GetDisplayName());
}

TEST_F(FileColumnFactoryTest, UnknownKindNamesGiveNothing)
{
    const CWString strText = Factory().CreateFieldColumn(u"Artist")->SaveToString(true);
    // The text is valid, so only the kind name can cause the null. The match is exact: case and a
    // trailing blank both count.
    for (const char16_t* pszKind : {u"field", u"FIELD", u"Field ", u"", u"Rating"})
        EXPECT_EQ(nullptr, Factory().CreateColumnFromText(pszKind, strText)) << CWString(pszKind).ToUtf8();
    EXPECT_EQ(nullptr, Factory().CreateExtraColumn(u"Rating", u"Stars"));
    // The helper has to pass the null on instead of setting a width on it.
    EXPECT_EQ(nullptr, CreateExtraColumnSized(Factory(), u"Rating", u"Stars", 60));
}

TEST_F(FileColumnFactoryTest, SizedHelpersSetTheSizeProperties)
{
    std::unique_ptr<CFileColumn> pProperty = CreatePropertyColumnSized(Factory(), u"Cover", CWString());
    ASSERT_NE(nullptr, pProperty);
    EXPECT_EQ(CWString(u"File Property"), pProperty->GetKindName());
    // No width or lock was passed, so these are the defaults. The -1 fallback tells a missing
    // property from a stored 0.
    EXPECT_EQ(100, pProperty->GetInt(kColumnWidth, -1));
    EXPECT_EQ(0, pProperty->GetInt(kColumnLockWidth, -1));
    EXPECT_EQ(1, pProperty->GetValueKind());

    std::unique_ptr<CFileColumn> pTitled = CreateFieldColumnSized(Factory(), u"Album", u"Record", 120, 1);
    EXPECT_EQ(120, pTitled->GetInt(kColumnWidth, -1));
    EXPECT_EQ(1, pTitled->GetInt(kColumnLockWidth, -1));
    EXPECT_EQ(CWString(u"Record"), pTitled->GetDisplayName());

    std::unique_ptr<CFileColumn> pUntitled = CreateFieldColumnSized(Factory(), u"Album", CWString(), 90, 0);
    EXPECT_EQ(CWString(u"Album"), pUntitled->GetDisplayName()) << "an empty title keeps the field's name";
    EXPECT_EQ(90, pUntitled->GetInt(kColumnWidth, -1));
}

// A user-interface factory that makes its own kind of column.
class CExtraFactory : public CFileColumnFactory {
public:
    using CFileColumnFactory::CFileColumnFactory;
    // Accepts any name, whereas the stock factory returns null for the same request.
    std::unique_ptr<CFileColumn> CreateExtraColumn(const CWString& strName, const CWString& strTitle) override
    {
        return std::make_unique<CFilePropertyColumn>(GetDatabase(), strName, strTitle, 1);
    }
};

TEST_F(FileColumnFactoryTest, ExtraColumnsOfASubclassAreSizedAndNotSaved)
{
    CExtraFactory factory(&Db());
    std::unique_ptr<CFileColumn> pColumn = CreateExtraColumnSized(factory, u"Rating", u"Stars", 60);
    ASSERT_NE(nullptr, pColumn);
    EXPECT_EQ(60, pColumn->GetInt(kColumnWidth, -1));
    EXPECT_EQ(0, pColumn->GetInt(kColumnLockWidth, -1));
    EXPECT_EQ(0, pColumn->GetInt(kColumnExtraAutosizeWidth, -1));
    EXPECT_EQ(1, pColumn->GetInt(kColumnDisableSave, -1));
}

} // namespace
