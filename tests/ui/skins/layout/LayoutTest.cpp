/*
 * Checks how a layout definition turns into named rectangles. Calculate() goes through the items
 * in order; an item without a base cuts its box from the area that earlier ones left, and
 * GetItemRect() returns the box by name. Further tests cover the size expressions, the separate
 * stores for values and condition variables, areas that last from one calculation to the next, and
 * reading a definition from XML.
 */
#include "ui/skins/layout/Layout.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "system/xml/XmlDocument.h"
#include "ui/skins/layout/LayoutDefinition.h"

namespace {

// The arguments follow the member order of CLayoutItem, which the braces below rely on. The parts
// left out stay empty: no crop, no base area and no condition.
CLayoutItem Item(const char16_t* pszName, const char16_t* pszPlacement, const char16_t* pszSize,
                 const char16_t* pszCrop = u"", const char16_t* pszBase = u"", const char16_t* pszCondition = u"")
{
    return CLayoutItem{pszName, pszPlacement, pszSize, pszCrop, pszBase, pszCondition};
}

CLayoutDefinition Definition(std::initializer_list<CLayoutItem> items)
{
    CLayoutDefinition definition;
    definition.m_aItems.assign(items.begin(), items.end());
    return definition;
}

TEST(LayoutTest, PlacementsCutAndCentreInTheRemainingArea)
{
    // pszName is the item whose box is checked, often the last one, since its place shows what the
    // items before it left over. An empty expected rectangle means that no box was stored under
    // that name.
    struct SCase {
        const char* pszWhat;
        CLayoutDefinition definition;
        VXRect rcArea;
        const char16_t* pszName;
        VXRect rcExpected;
    };
    // A crop is cut off beyond the box: in "right", r takes 70 to 100, its crop of 5 moves the
    // edge to 65, and s gets 55 to 65. Percentages refer to the remaining area: in "top then
    // bottom", 10% of the 200 rows left is 20, where 10% of the full 220 would be 22. A box is not
    // clipped to its area, so a width of 500 stays 500.
    const SCase aCases[] = {
        {"two lefts",
         Definition({Item(u"a", u"Left", u"100"), Item(u"b", u"Left", u"50")}),
         {0, 0, 400, 300},
         u"b",
         {100, 0, 150, 300}},
        {"crop moves the next",
         Definition({Item(u"a", u"Left", u"100", u"10"), Item(u"b", u"Left", u"50")}),
         {0, 0, 400, 300},
         u"b",
         {110, 0, 160, 300}},
        {"right",
         Definition({Item(u"r", u"right", u"30", u"5"), Item(u"s", u"Right", u"10")}),
         {0, 0, 100, 50},
         u"s",
         {55, 0, 65, 50}},
        {"top then bottom",
         Definition({Item(u"t", u"Top", u"20"), Item(u"b", u"Bottom", u"10%")}),
         {0, 0, 100, 220},
         u"b",
         {0, 200, 100, 220}},
        {"centerx", Definition({Item(u"c", u"CenterX", u"40")}), {0, 0, 100, 50}, u"c", {30, 0, 70, 50}},
        {"centery", Definition({Item(u"c", u"CenterY", u"10")}), {0, 0, 100, 50}, u"c", {0, 20, 100, 30}},
        {"center", Definition({Item(u"c", u"Center", u"20")}), {0, 0, 100, 50}, u"c", {40, 15, 60, 35}},
        {"all after a cut",
         Definition({Item(u"", u"Top", u"10"), Item(u"a", u"All", u"")}),
         {0, 0, 100, 50},
         u"a",
         {0, 10, 100, 50}},
        {"inside", Definition({Item(u"i", u"Inside", u"10")}), {0, 0, 100, 50}, u"i", {10, 10, 90, 40}},
        {"inside leaves the rest",
         Definition({Item(u"", u"Inside", u"10"), Item(u"a", u"All", u"")}),
         {0, 0, 100, 50},
         u"a",
         {10, 10, 90, 40}},
        {"box larger than the area", Definition({Item(u"a", u"Left", u"500")}), {0, 0, 100, 50}, u"a", {0, 0, 500, 50}},
        {"unknown word", Definition({Item(u"a", u"Middle", u"20")}), {0, 0, 100, 50}, u"a", {}},
        {"condition 0", Definition({Item(u"a", u"All", u"", u"", u"", u"0")}), {0, 0, 100, 50}, u"a", {}},
        {"condition that does not parse",
         Definition({Item(u"a", u"All", u"", u"", u"", u"(1")}),
         {0, 0, 100, 50},
         u"a",
         {}},
        {"condition 1", Definition({Item(u"a", u"All", u"", u"", u"", u"1")}), {0, 0, 100, 50}, u"a", {0, 0, 100, 50}},
        {"base area",
         Definition({Item(u"side", u"Left", u"40"), Item(u"x", u"Top", u"10", u"", u"SIDE")}),
         {0, 0, 100, 50},
         u"x",
         {0, 0, 40, 10}},
        {"cuts in a base shrink only its rest",
         Definition({Item(u"side", u"Left", u"40"), Item(u"", u"Top", u"10", u"", u"side")}),
         {0, 0, 100, 50},
         u"side",
         {0, 0, 40, 50}},
        {"unknown base falls back",
         Definition({Item(u"x", u"Top", u"10", u"", u"nothing")}),
         {5, 5, 100, 50},
         u"x",
         {5, 5, 100, 15}},
        {"never stored", Definition({Item(u"a", u"All", u"")}), {0, 0, 100, 50}, u"b", {}},
    };
    for (const SCase& testCase : aCases) {
        // Each case needs its own layout, because areas stay stored after a calculation and names
        // such as "a" come back in many cases.
        CLayout layout;
        // The result is 1 even where the item gets no box, as with an unknown placement or a
        // condition that does not parse.
        EXPECT_EQ(1, layout.Calculate(&testCase.definition, testCase.rcArea.left, testCase.rcArea.top,
                                      testCase.rcArea.right, testCase.rcArea.bottom));
        EXPECT_EQ(testCase.rcExpected, layout.GetItemRect(testCase.pszName)) << testCase.pszWhat;
    }
    CLayout layout;
    // Without a definition the calculation reports 0 and stores nothing.
    EXPECT_EQ(0, layout.Calculate(nullptr, 0, 0, 10, 10));
    EXPECT_EQ(VXRect(), layout.GetItemRect(u""));
}

TEST(LayoutTest, SizeExpressionsTakeValuesPercentagesAndRounding)
{
    CLayout layout;
    // Names may contain spaces and are found in any letter case, as "button width/2" and "GAP*2"
    // show.
    layout.SetValue(u"Button Width", 120);
    layout.SetValue(u"Gap", 7);
    // nReference is what a percentage is taken of: "20+50%" of 300 is 20 + 150 = 170. A comma
    // works as a decimal point, so "10,50%" of 200 is 21. Halves round away from zero, 2.5 to 3
    // and -2.5 to -3. An unknown name counts as 0, and text that can't be evaluated gives 0 as a
    // whole.
    const struct {
        const char16_t* pszText;
        int nReference;
        int nExpected;
    } aCases[] = {
        {u"", 300, 0},        {u"50%", 300, 150},  {u"50%-10", 300, 140},      {u"20+50%", 300, 170},
        {u"10,50%", 200, 21}, {u"10.5%", 200, 21}, {u"button width/2", 0, 60}, {u"GAP*2", 0, 14},
        {u"5/2", 0, 3},       {u"-5/2", 0, -3},    {u"unknown+4", 0, 4},       {u"(1", 0, 0},
        {u"%", 100, 0},       {u"x%%", 100, 0},
    };
    for (const auto& testCase : aCases)
        EXPECT_EQ(testCase.nExpected, layout.EvaluateSize(testCase.pszText, testCase.nReference))
            << CWString(testCase.pszText).ToUtf8();
}

TEST(LayoutTest, ConditionsUseTheVariablesAndAreasCarryOverCalculations)
{
    CLayout layout;
    layout.GetVariables().SetValue(u"wide", 1);
    layout.SetArea(u"Client", 0, 0, 200, 100);
    // The base "client" replaces the 10 by 10 area given to Calculate(). The width is therefore
    // 25% of 200, which is 50, and the height is the full 100.
    const CLayoutDefinition first = Definition({Item(u"Pane", u"Left", u"25%", u"", u"client", u"wide")});
    ASSERT_EQ(1, layout.Calculate(&first, 0, 0, 10, 10));
    EXPECT_EQ(VXRect(0, 0, 50, 100), layout.GetItemRect(u"pane"));
    // Values are not applied to conditions: "Pane" there is a variable of value 0.
    layout.SetValue(u"Pane", 1);
    // "Pane" is used in three ways here. As a base it is the 50 by 100 area kept from the first
    // calculation, in a size it is the value 1, so Pane*10 gives 10, and as a condition it is an
    // unset variable, so Inner gets no box.
    const CLayoutDefinition second = Definition(
        {Item(u"Inner", u"All", u"", u"", u"Pane", u"Pane"), Item(u"Other", u"Top", u"Pane*10", u"", u"Pane")});
    ASSERT_EQ(1, layout.Calculate(&second, 0, 0, 10, 10));
    EXPECT_EQ(VXRect(), layout.GetItemRect(u"Inner"));
    EXPECT_EQ(VXRect(0, 0, 50, 10), layout.GetItemRect(u"Other"));
}

TEST(LayoutTest, DefinitionReadsItemsInDocumentOrder)
{
    CXmlDocument doc;
    // The letter case of elements and attributes is mixed on purpose. The unknown element between
    // the items must be skipped, and the second item must be kept although it has no name.
    ASSERT_TRUE(doc.Parse(u"<Layouts><LAYOUT Name=\"Main\" Location=\"Top\">"
                          u"<Item Name=\"a\" placement=\"Left\" Size=\"10\" Crop=\"2\" Base=\"b\" Condition=\"1\"/>"
                          u"<Other/><item Placement=\"All\"/></LAYOUT></Layouts>"));
    // Read() expects the document to stand on the layout element, so the test first enters Layouts
    // and finds the layout among its children.
    ASSERT_TRUE(doc.FindElement(u"Layouts"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"Layout"));
    CLayoutDefinition definition;
    EXPECT_EQ(1, CLayoutDefinition::Read(doc, definition));
    EXPECT_EQ(CWString(u"Main"), definition.m_strName);
    EXPECT_EQ(CWString(u"Top"), definition.m_strLocation);
    ASSERT_EQ(2u, definition.m_aItems.size());
    const CLayoutItem& first = definition.m_aItems[0];
    EXPECT_EQ(CWString(u"a"), first.m_strName);
    EXPECT_EQ(CWString(u"Left"), first.m_strPlacement);
    EXPECT_EQ(CWString(u"10"), first.m_strSize);
    EXPECT_EQ(CWString(u"2"), first.m_strCrop);
    EXPECT_EQ(CWString(u"b"), first.m_strBase);
    EXPECT_EQ(CWString(u"1"), first.m_strCondition);
    EXPECT_EQ(CWString(u"All"), definition.m_aItems[1].m_strPlacement);
    EXPECT_TRUE(definition.m_aItems[1].m_strName.IsEmpty());
}

} // namespace
