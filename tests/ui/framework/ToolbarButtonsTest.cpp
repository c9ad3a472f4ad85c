/*
 * Checks that a toolbar button record survives being written as text and read back, and that
 * refreshing a button list lets the bar drop or relabel its records. The bar here is a fake that
 * refuses each button it is asked about.
 */
#include "ui/framework/ToolbarButtons.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolbarButtonsTest, RecordsRoundTripThroughCountedTokens)
{
    const ToolbarButtonRecord play(0, 10000, CWString(), 0, CWString(u"Play"), CWString(), 0);
    // Each token is a character count, a colon and the content, so 10000 becomes (5:10000) and an
    // empty string (0:).
    EXPECT_TRUE(play.ToText() == CWString(u"(1:1)(1:0)(4:Play)(5:10000)(0:)(1:0)(1:0)"));

    // Brackets and colons inside the strings would mislead a reader that searched for them; taking
    // characters by count does not.
    const ToolbarButtonRecord odd(2, -7, CWString(u"a:(b)"), 3, CWString(u"(x:1)"), CWString(), 42);
    ToolbarButtonRecord back;
    ASSERT_TRUE(back.FromText(odd.ToText()));
    EXPECT_EQ(2, back.kind);
    EXPECT_TRUE(back.name == CWString(u"(x:1)"));
    EXPECT_TRUE(back.text == CWString(u"a:(b)"));
    EXPECT_EQ(-7, back.value);
    EXPECT_EQ(3, back.number);
    EXPECT_EQ(42, back.extra);

    ToolbarButtonRecord untouched;
    // A refused text leaves the record at its defaults, kind 1 and value -1.
    EXPECT_FALSE(untouched.FromText(CWString(u"(1:2)(1:0)(4:Play)")));
    EXPECT_EQ(1, untouched.kind);
    EXPECT_EQ(-1, untouched.value);
}

class CToolbarRefusingBar : public IToolbarButtonBar {
public:
    void UpdateBar(int) override { ++m_nUpdates; }
    bool AcceptButton(int, const ToolbarButtonRecord&) override { return false; }
    void UpdateButton(ToolbarButtonRecord& record) override { record.label = u"seen"; }
    int GetPositionIndex() const override { return 1; }
    int m_nUpdates = 0;
};

TEST(ToolbarButtonsTest, RefreshKeepsOnlyWhatTheBarAcceptsOrNeedsNoCheck)
{
    CToolbarRefusingBar bar;
    ToolbarButtonList list(&bar, CWString(u"Main"));
    for (int nKind : {0, 1, 2, 1})
        list.m_aRecords.push_back(ToolbarButtonRecord(nKind, 0, CWString(), 0, CWString(), CWString(), 0));
    EXPECT_TRUE(list.Refresh(0));
    EXPECT_EQ(1, bar.m_nUpdates);
    // Kinds 0 and 2 are dropped; both records of kind 1 stay although AcceptButton returns false.
    ASSERT_EQ(2u, list.m_aRecords.size());
    for (const auto& record : list.m_aRecords) {
        EXPECT_EQ(1, record.kind);
        EXPECT_TRUE(record.label == CWString(u"seen"));
    }
    EXPECT_TRUE(GetBarPositionName(bar) == CWString(u"Bottom"));
}

} // namespace
