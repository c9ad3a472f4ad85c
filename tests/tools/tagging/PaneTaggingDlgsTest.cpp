// The pane tagging dialogs: the new value offers the field's values and takes any text typed,
// an empty one too; the instructions' Quit switches nothing on.

#include "tools/tagging/PaneTaggingDlgs.h"

#include <gtest/gtest.h>

#include "platform/controls/ComboBox.h"
#include "platform/window/Window.h"
#include "tools/tagging/TaggingTestSupport.h"

namespace {

class PaneTaggingDlgsTest : public CTaggingTest {};

TEST_F(PaneTaggingDlgsTest, NewValueOffersTheFieldsValuesAndTakesWhatIsTyped)
{
    (void)Record(u"/m/a.mp3", {{u"Genre", u"Jazz"}});
    (void)Record(u"/m/b.mp3", {{u"Genre", u"Blues"}});
    (void)Record(u"/m/c.mp3", {{u"Genre", u"jazz"}});
    for (const char16_t* pszTyped : {u"Polka", u""}) {
        CZNSearchNewValueDlg dialog(m_spCore->GetDatabase(), u"Genre");
        ASSERT_TRUE(dialog.Create(kSearchNewValueDlgId));
        EXPECT_EQ(2, dialog.GetOfferedCount()) << "values are offered once, in any case";
        EXPECT_EQ(2, int(dialog.GetDlgItem(kSearchNewValueComboId)->SendMessage(CB_GETCOUNT)));
        EXPECT_EQ(CWString(), dialog.GetDlgItemText(kSearchNewValueComboId));
        dialog.SetDlgItemText(kSearchNewValueComboId, pszTyped);
        dialog.OnOK();
        EXPECT_EQ(CWString(pszTyped), dialog.GetResult());
        dialog.DestroyWindow();
    }
    CZNSearchNewValueDlg noField(m_spCore->GetDatabase(), CWString());
    ASSERT_TRUE(noField.Create(kSearchNewValueDlgId));
    EXPECT_EQ(0, noField.GetOfferedCount());
    noField.DestroyWindow();
}

} // namespace
