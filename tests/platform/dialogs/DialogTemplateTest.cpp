/*
 * Checks the parser that turns text into dialog templates, and the lookup of the built-in ones.
 * Parsing gives either a template, compared field by field, or an error whose message is compared
 * in part. Lookup by name or number gives a pointer to a stored template, or null when there is
 * none.
 */
#include "platform/dialogs/DialogTemplate.h"

#include "platform/controls/Button.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"

namespace {

TEST(DialogTemplateTest, ReadsEveryStatementOfATemplate)
{
    // Besides the statements, the text holds a comment, an empty line, one CRLF line end and
    // escaped quotes and backslashes, which must not disturb the parse.
    const char* kText = "# a comment\n"
                        "id 321\n"
                        "caption \"Say \\\"hi\\\"\"\n"
                        "size 5 6 200 100\r\n"
                        "font \"MS Shell Dlg\" 8\n"
                        "style WS_POPUP|WS_CAPTION|DS_MODALFRAME|0x4\n"
                        "exstyle WS_EX_TOOLWINDOW\n"
                        "\n"
                        "control Static IDC_STATIC \"Name \\\\ path\" 1 2 3 4 SS_RIGHT|~WS_VISIBLE\n"
                        "control Button IDOK \"OK\" 10 20 50 14 WS_TABSTOP|BS_DEFPUSHBUTTON WS_EX_STATICEDGE\n";
    auto parsed = ParseDialogTemplate(kText, u"Test");
    // Has to stop the test on failure, because Value is read next.
    ASSERT_TRUE(parsed) << parsed.Error().m_strMessage;
    const CDialogTemplate& dialog = parsed.Value();
    EXPECT_EQ(dialog.m_strName, u"Test");
    EXPECT_EQ(dialog.m_nId, 321);
    EXPECT_EQ(dialog.m_strCaption, u"Say \"hi\"");
    EXPECT_EQ(dialog.x, 5);
    EXPECT_EQ(dialog.cy, 100);
    EXPECT_EQ(dialog.m_strFontName, u"MS Shell Dlg");
    EXPECT_EQ(dialog.m_nPointSize, 8);
    // The style line names neither of the last two flags: DS_SETFONT goes with the font line, and
    // DS_3DLOOK is the number 0x4.
    EXPECT_EQ(dialog.m_dwStyle, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK);
    EXPECT_EQ(dialog.m_dwExStyle, WS_EX_TOOLWINDOW);
    ASSERT_EQ(dialog.m_aItems.size(), 2u);
    EXPECT_EQ(dialog.m_aItems[0].m_strClass, u"Static");
    // IDC_STATIC is -1, so an id has to be able to hold a negative value.
    EXPECT_EQ(dialog.m_aItems[0].m_nId, -1);
    EXPECT_EQ(dialog.m_aItems[0].m_strText, u"Name \\ path");
    EXPECT_EQ(dialog.m_aItems[0].m_dwStyle, WS_CHILD | SS_RIGHT) << "~WS_VISIBLE leaves the control hidden";
    EXPECT_EQ(dialog.m_aItems[1].m_nId, IDOK);
    // WS_CHILD and WS_VISIBLE are not written in the line; a control gets them by default, and a
    // "~" entry takes one away, as for the label above.
    EXPECT_EQ(dialog.m_aItems[1].m_dwStyle, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    EXPECT_EQ(dialog.m_aItems[1].m_dwExStyle, WS_EX_STATICEDGE);
    EXPECT_EQ(dialog.m_aItems[1].cx, 50);
}

TEST(DialogTemplateTest, BadTextIsAClearErrorNamingTheLine)
{
    struct SCase {
        const char* szText;
        const char* szError;
    };
    // Cases that are not about the size line start with a good one, so that the fault under test
    // is the one reported. The missing size has no line to name.
    const SCase kCases[] = {
        {"caption \"x\"\n", "no \"size\" line"},
        {"size 0 0 10\n", "line 1: \"size\" has the wrong number of values"},
        {"size 0 0 10 10\nwidth 4\n", "line 2: unknown statement \"width\""},
        {"size 0 0 10 10\ncaption \"open\n", "line 2: a text in quotes is not closed"},
        {"size 0 0 10 10\nstyle WS_POPUP|WS_SHINY\n", "unknown style \"WS_SHINY\""},
        {"size 0 0 10 10\ncontrol Button IDYEP \"a\" 0 0 1 1 0\n", "bad control id \"IDYEP\""},
        {"size 0 0 10 10\ncontrol Button 1 a 0 0 1 1 0\n", "a control's text must be in quotes"},
        {"size 0 0 10 10\ncontrol Button 1 \"a\" 0 0 1 99999 0\n", "bad coordinate \"99999\""},
        {"size 0 0 -1 10\n", "a negative size"},
        {"size 0 0 10 10\nfont \"X\" 0\n", "bad font size"},
        {"size 0 0 10 10\ncontrol \"Button\" 1 \"a\" 0 0 1 1 0\n", "a control needs a class name"},
        {"size 0 0 10 10\nid 70000\n", "bad control id"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szText);
        auto parsed = ParseDialogTemplate(c.szText);
        ASSERT_FALSE(parsed);
        // A part of the message is enough, so cases that leave out the line number still match.
        EXPECT_NE(parsed.Error().m_strMessage.find(c.szError), std::string::npos) << parsed.Error().m_strMessage;
    }
}

TEST(DialogTemplateTest, TheSampleTemplateIsBuiltIn)
{
    const CDialogTemplate* pByName = FindDialogTemplate(u"SAMPLE");
    ASSERT_NE(pByName, nullptr);
    // Equal pointers show that the name, in any case, and the number lead to the same stored
    // template. A test that wants to alter it has to copy it.
    EXPECT_EQ(FindDialogTemplate(100), pByName);
    EXPECT_EQ(pByName->m_strCaption, u"Sample");
    EXPECT_EQ(pByName->m_aItems.size(), 11u);
    EXPECT_EQ(FindDialogTemplate(u"Missing"), nullptr);
    // 0 is no template's number and gives null, like an unknown name.
    EXPECT_EQ(FindDialogTemplate(0), nullptr);
    const auto astrNames = GetDialogTemplateNames();
    EXPECT_NE(std::find(astrNames.begin(), astrNames.end(), u"Sample"), astrNames.end());
}

} // namespace
