/*
 * Checks that PreCreateDialog hands back a changed copy of a dialog template, with face and point
 * size taken from the default font and caption, width and items carried over.
 */
#include "ui/fullscreen/ControlSiteManager.h"

#include <gtest/gtest.h>

#include "platform/dialogs/DialogTemplate.h"
#include "support/HalvoraTest.h"
#include "system/tools/Image.h"

namespace {

class ControlSiteManagerTest : public CHalvoraTest {};

TEST_F(ControlSiteManagerTest, ATemplateDialogGetsTheProgramsFontAndKeepsTheRest)
{
    CDialogTemplate dialogTemplate;
    dialogTemplate.m_strCaption = u"Rename";
    dialogTemplate.m_strFontName = u"MS Shell Dlg";
    dialogTemplate.m_nPointSize = 8;
    dialogTemplate.cx = 200;
    // Three default items; only their number is compared afterwards.
    dialogTemplate.m_aItems.resize(3);
    CHVControlSiteManager manager;
    const std::unique_ptr<CDialogTemplate> spChanged = manager.PreCreateDialog(dialogTemplate);
    // Fatal, because the checks below read through the pointer.
    ASSERT_NE(spChanged, nullptr);
    const FontDesc font = GetDefaultFontDesc();
    EXPECT_EQ(spChanged->m_strFontName, font.m_strFace);
    // The default font's height in pixels at the screen's 96 pixels to the inch, in points.
    EXPECT_EQ(spChanged->m_nPointSize, (std::abs(font.m_nHeight) * 72 + 48) / 96);
    EXPECT_EQ(spChanged->m_strCaption, u"Rename");
    EXPECT_EQ(spChanged->cx, 200);
    EXPECT_EQ(spChanged->m_aItems.size(), 3U);
    EXPECT_EQ(dialogTemplate.m_strFontName, u"MS Shell Dlg") << "the template itself is left alone";
}

} // namespace
