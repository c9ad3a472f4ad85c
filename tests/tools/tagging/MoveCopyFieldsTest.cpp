// Move / Copy Fields: the three actions on a file, one field as its own source and
// destination, and the dialog's lists and remembered choice.

#include "tools/tagging/MoveCopyFieldsDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "core/DynArray.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "platform/controls/ComboBox.h"
#include "tools/tagging/TaggingTestSupport.h"

namespace {

// Looks at the combo boxes through window messages, so the tests check the rows and the selection
// that the dialog really shows.
class MoveCopyFieldsTest : public CTaggingTest {
protected:
    // Asks for the selected index, then for the text of that row. CB_GETLBTEXT is not told the
    // size of the buffer, so 256 units must be enough for the longest row and its end mark.
    static CWString ComboText(const CWnd& dialog, int nId)
    {
        const CWnd* pCombo = dialog.GetDlgItem(nId);
        const int nIndex = int(pCombo->SendMessage(CB_GETCURSEL));
        std::u16string strText(256, u'\0');
        pCombo->SendMessage(CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(strText.data()));
        // Built from c_str() to stop at the end mark; the whole buffer would bring its trailing
        // zeros along and never equal the expected text. If nothing was written, the zero fill
        // gives an empty string.
        return CWString(strText.c_str());
    }
    // The search starts at the top because of -1 and compares whole rows, so a longer name that
    // only begins with the text is no match. The answer is an index, or negative when there is
    // none.
    static bool ComboHas(const CWnd& dialog, int nId, const CWString& strText)
    {
        return dialog.GetDlgItem(nId)->SendMessage(CB_FINDSTRINGEXACT, WPARAM(-1),
                                                   reinterpret_cast<LPARAM>(strText.GetString())) >= 0;
    }
};

TEST_F(MoveCopyFieldsTest, ActionsCopyMoveOrSwapTheValues)
{
    struct SCase {
        int nAction;
        const char16_t* szSource;
        const char16_t* szDestination;
        const char16_t* szArtist;
        const char16_t* szAlbum;
        const char* szWhy;
    };
    // Starting from Artist "Abba" and Album "Gold", a flip must read both values before it writes
    // either, or both fields would end up equal. A move onto itself must not clear the source
    // after the copy, as that would lose the value. The action 3 is none of the three known ones.
    const SCase kCases[] = {
        {eMoveCopyCopy, kFieldArtist, u"Album", u"Abba", u"Abba", "copy leaves the source"},
        {eMoveCopyMove, kFieldArtist, u"Album", u"", u"Abba", "move clears the source"},
        {eMoveCopyFlip, kFieldArtist, u"Album", u"Gold", u"Abba", "flip-flop swaps"},
        {eMoveCopyMove, kFieldArtist, kFieldArtist, u"Abba", u"Gold", "a move onto itself changes nothing"},
        {3, kFieldArtist, u"Album", u"Abba", u"Gold", "an unknown action changes nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // A record with the sample values for every row, since the call changes it.
        CMediaFile* pRecord = Record(u"/m/a.mp3");
        MoveCopyFieldsInFile(pRecord, c.szSource, c.szDestination, c.nAction);
        EXPECT_EQ(CWString(c.szArtist), pRecord->GetString(kFieldArtist));
        EXPECT_EQ(CWString(c.szAlbum), pRecord->GetString(u"Album"));
    }
    // Two flips cancel out, so the values end where they began; a flip that lost one of them would
    // show here.
    CMediaFile* pTwice = Record(u"/m/b.mp3");
    MoveCopyFieldsInFile(pTwice, kFieldArtist, u"Album", eMoveCopyFlip);
    MoveCopyFieldsInFile(pTwice, kFieldArtist, u"Album", eMoveCopyFlip);
    EXPECT_EQ(CWString(u"Abba"), pTwice->GetString(kFieldArtist));
    EXPECT_EQ(CWString(u"Gold"), pTwice->GetString(u"Album"));
}

TEST_F(MoveCopyFieldsTest, TheDialogOffersEditableFieldsAndRemembersTheChoice)
{
    HVDB* pDatabase = m_spCore->GetDatabase();
    CWString strReadOnly;
    CDynArray<CLibraryField*> apFields;
    pDatabase->GetFieldArray()->GetFields(apFields, true);
    // Keeps the first field that cannot be edited. If the library has none, the name stays empty
    // and the checks that need it are skipped.
    for (CLibraryField* pField : apFields)
        if (pField->m_nEditType == EditCannotEdit && strReadOnly.IsEmpty())
            strReadOnly = pField->m_strName;
    {
        // The inner block ends this dialog before the next one is created, so the second can know
        // the choice only from what was stored.
        CTrackInfoMoveCopyFieldsDlg dialog(pDatabase);
        ASSERT_TRUE(dialog.Create(kMoveCopyFieldsDlgId));
        EXPECT_EQ(CWString(u"Name"), ComboText(dialog, kMoveCopySourceId));
        EXPECT_EQ(CWString(u"Name"), ComboText(dialog, kMoveCopyDestinationId));
        EXPECT_EQ(CWString(u"Copy (leaves source)"), ComboText(dialog, kMoveCopyActionId));
        // A field that cannot be edited may still be read, so it is offered as a source but not as
        // a destination.
        if (strReadOnly.IsNotEmpty()) {
            EXPECT_TRUE(ComboHas(dialog, kMoveCopySourceId, strReadOnly)) << strReadOnly.ToUtf8();
            EXPECT_FALSE(ComboHas(dialog, kMoveCopyDestinationId, strReadOnly)) << strReadOnly.ToUtf8();
        }
        dialog.GetDlgItem(kMoveCopySourceId)
            ->SendMessage(CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"Artist"));
        // The action is used as a row index, so the rows of the combo box must stay in the order
        // of the action values.
        dialog.GetDlgItem(kMoveCopyActionId)->SendMessage(CB_SETCURSEL, eMoveCopyFlip);
        dialog.OnOK();
        EXPECT_EQ(CWString(u"Artist"), dialog.GetSource());
        EXPECT_EQ(eMoveCopyFlip, dialog.GetAction());
        // Without a file there is nothing to change and the result is 0; a file that was handled
        // gives 1.
        EXPECT_EQ(0, dialog.ApplyToFile(nullptr));
        CMediaFile* pRecord = Record(u"/m/c.mp3");
        // Read before the flip, which overwrites Name: the destination was left at "Name", so
        // "Abba" goes there and the old name goes to Artist.
        const CWString strName = pRecord->GetString(u"Name");
        EXPECT_EQ(1, dialog.ApplyToFile(pRecord));
        EXPECT_EQ(CWString(u"Abba"), pRecord->GetString(u"Name")) << "the chosen flip-flop";
        EXPECT_EQ(strName, pRecord->GetString(kFieldArtist));
        dialog.DestroyWindow();
    }
    // A new dialog that was given no choice: "Artist" and "Flip-flop" instead of the first-time
    // "Name" and "Copy (leaves source)" must come from the OK above.
    CTrackInfoMoveCopyFieldsDlg again(pDatabase);
    ASSERT_TRUE(again.Create(kMoveCopyFieldsDlgId));
    EXPECT_EQ(CWString(u"Artist"), ComboText(again, kMoveCopySourceId));
    EXPECT_EQ(CWString(u"Flip-flop"), ComboText(again, kMoveCopyActionId));
    again.DestroyWindow();
}

} // namespace
