// Manage Library Fields: the working copy's names (numbering, refused names), its filters,
// deletion and re-adding before OK, the stock fields' revert and limits, and the dialog on a
// library: Cancel leaves the stored field table as it was, OK adds the new field.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../../framework/KitTestSupport.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/controls/Button.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/main/editors/FieldTableDraft.h"
#include "ui/main/editors/ManageFieldsDlg.h"

namespace {

// Edits a library's field table through a working copy and checks what reaches the library and its
// records. A CFieldTableDraft is built from the library's field array, takes additions, deletions
// and edits, and changes the library only in ApplyTo. The dialog tests do the same through
// CManageFieldsDlg, where OnOK brings the new field into the library and OnCancel drops it. The
// fixture owns the library, and a message box responder gives the answers a user would type or
// click.
class ManageFieldsTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spLibrary = std::make_unique<HVDB>(u"Fields", CWString::FromUtf8((HomePath() / "Library").string() + "/"));
        ASSERT_TRUE(m_spLibrary->Load());
    }
    // Undoes SetUp in reverse: the library is released while the preferences key is still open.
    // The responder goes first, so its canned answers do not reach a later test.
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        m_spLibrary.reset();
        ClosePreferencesKey();
        kit_test::CKitTest::TearDown();
    }
    CFieldArray& Fields() { return *m_spLibrary->GetFieldArray(); }
    // Answers the name box with strName and every question with Yes.
    static void Answer(const std::u16string& strName)
    {
        // The name is captured by copy, because the responder runs long after Answer has returned.
        // It stays in place for every later box until it is replaced or TearDown clears it.
        SetMessageBoxResponder([strName](const SMessageBoxRequest& request) {
            SMessageBoxAnswer answer;
            answer.m_nResult = request.m_bPrompt ? IDOK : IDYES;
            answer.m_strInput = strName;
            return answer;
        });
    }
    void SetValue(const char16_t* pszField, const char16_t* pszValue)
    {
        // Held while the record is created and filled, since both change the library's file map.
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFile* pFile = m_spLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetFieldValue(Fields().FindField(pszField), pszValue, false);
        // The key is kept instead of the pointer, so the tests look the record up again after the
        // field table has changed.
        m_nKey = pFile->GetKey();
    }

    std::unique_ptr<HVDB> m_spLibrary;
    int m_nKey = 0;
};

TEST(FieldNameTest, NamesThatCannotBecomeStoreFilesAreRefused)
{
    // Colon, question mark and letters outside ASCII are accepted here, while the slash and
    // control characters below are refused.
    for (const char16_t* pszName : {u"My Field", u"Mood (2)", u"Ünïcode Näme", u"a:b?c"})
        EXPECT_TRUE(IsAcceptableFieldName(pszName)) << CWString(pszName).ToUtf8();
    // The length 3 is needed: without it the string would end at the NUL and the test would check
    // the plain name "a".
    const CWString strNul(std::u16string(u"a\0b", 3));
    for (const CWString& strName :
         {CWString(u""), CWString(u"a/b"), strNul, CWString(u"tab\there"), CWString(u"line\nbreak"),
          CWString(u"Special Field: Format"), CWString(u"special field: Playlists"), CWString(u" padded "),
          CWString(std::u16string(kMaxFieldNameLength + 1, u'x'))})
        EXPECT_FALSE(IsAcceptableFieldName(strName)) << strName.ToUtf8();
}

TEST_F(ManageFieldsTest, NewNamesAreNumberedAndRefusedOnesAddNothing)
{
    CFieldTableDraft draft(Fields());
    const int nBefore = draft.GetCount();
    EXPECT_EQ(u"My Field", draft.AddField(u"My Field"));
    EXPECT_EQ(u"My Field (2)", draft.AddField(u"My Field"));
    EXPECT_EQ(u"", draft.AddField(u"a/b"));
    EXPECT_EQ(u"", draft.AddField(u""));
    EXPECT_EQ(nBefore + 2, draft.GetCount());
    // A second draft starts from the library's table again. "My Field" is free in it, because the
    // first draft was never applied.
    CFieldTableDraft other(Fields());
    EXPECT_EQ(u"My Field", other.AddField(u"My Field"));
    EXPECT_EQ(u"my field (2)", other.AddField(u"my field")) << "numbered while the name is taken, ignoring case";
    EXPECT_EQ(u"Mix: A", other.AddField(u"Mix: A"));
    // "Mix: A" and "Mix? A" differ as names but lead to the same store file, so the second one
    // gets a number as if the name itself were taken.
    EXPECT_EQ(u"Mix? A (2)", other.AddField(u"Mix? A")) << "numbered while the store file it gives is taken";
    const CLibraryField* pAdded = draft.FindField(u"My Field (2)");
    ASSERT_NE(nullptr, pAdded);
    EXPECT_FALSE(pAdded->m_bStock);
    EXPECT_EQ(u"My Field (2)", pAdded->GetDisplayName(false));
}

TEST_F(ManageFieldsTest, FiltersListTheirFieldsSortedAndHiddenOnesOnlyWhenAsked)
{
    CFieldTableDraft draft(Fields());
    draft.AddField(u"Zebra Notes");
    // Counted on the library's own table, which lacks "Zebra Notes". The subtraction below
    // therefore also shows that a new field starts out visible.
    int nHidden = 0;
    for (int i = 0; i < Fields().GetCount(); ++i)
        nHidden += Fields().GetAt(i)->HasFlag(FlagHidden) ? 1 : 0;
    EXPECT_EQ(draft.GetCount(), draft.ListNames(FieldFilterAll, CWString(), false).GetCount());
    EXPECT_EQ(draft.GetCount() - nHidden, draft.ListNames(FieldFilterVisible, CWString(), false).GetCount());
    const CWStringArray aUser = draft.ListNames(FieldFilterUser, CWString(), false);
    EXPECT_TRUE(aUser.ContainsNoCase(u"Zebra Notes"));
    for (const CWString& strName : draft.ListNames(FieldFilterDefaultSearch, CWString(), false))
        EXPECT_TRUE(draft.FindField(strName)->m_bDefaultSearch) << strName.ToUtf8();
    const CWStringArray aAudio = draft.ListNames(FieldFilterAudio, CWString(), false);
    // Starts at 1 so that each name is compared with the one before it, ignoring case.
    for (int i = 1; i < aAudio.GetCount(); ++i)
        EXPECT_LE(aAudio[i - 1].CompareNoCase(aAudio[i].View()), 0) << "sorted";
    EXPECT_TRUE(draft.ListNames(FieldFilterInTags, u"zebra notes", true).ContainsNoCase(u"Zebra Notes"))
        << "the name to keep is listed whatever the filter";
}

TEST_F(ManageFieldsTest, DeletingAndAddingTheNameAgainBeforeOkKeepsNoOldValues)
{
    CFieldTableDraft first(Fields());
    ASSERT_EQ(u"Notes Two", first.AddField(u"Notes Two"));
    // The field has to exist in the library before a record can hold a value for it.
    first.ApplyTo(Fields());
    ASSERT_NE(nullptr, Fields().FindField(u"Notes Two"));
    SetValue(u"Notes Two", u"old value");
    ASSERT_EQ(u"old value", m_spLibrary->GetFileMap()->GetFile(m_nKey)->GetString(u"Notes Two"));

    // Each draft is built after the previous ApplyTo, so it starts from the table as the library
    // has it now.
    CFieldTableDraft second(Fields());
    EXPECT_FALSE(second.DeleteField(u"Artist")) << "stock fields stay";
    // Field names are matched ignoring case, so "notes two" deletes "Notes Two".
    ASSERT_TRUE(second.DeleteField(u"notes two"));
    EXPECT_EQ(u"Notes Two", second.AddField(u"Notes Two"));
    // Adding the name again takes it off the deleted list, so that list alone cannot tell ApplyTo
    // that the old values must go.
    EXPECT_FALSE(second.GetDeletedNames().Contains(u"Notes Two"));
    second.ApplyTo(Fields());
    ASSERT_NE(nullptr, Fields().FindField(u"Notes Two"));
    // The field is back but the record's "old value" is not: the new field counts as another one
    // that happens to have the same name.
    EXPECT_EQ(u"", m_spLibrary->GetFileMap()->GetFile(m_nKey)->GetString(u"Notes Two"));

    CFieldTableDraft third(Fields());
    ASSERT_TRUE(third.DeleteField(u"Notes Two"));
    third.ApplyTo(Fields());
    EXPECT_EQ(nullptr, Fields().FindField(u"Notes Two"));
}

TEST_F(ManageFieldsTest, RevertGivesStockFieldsTheirDefinitionAndKeepsUserFields)
{
    CFieldTableDraft draft(Fields());
    // A copy, so the new display names reach the draft only through StoreField.
    CLibraryField edited(*draft.FindField(u"Artist"));
    const CWString strDisplay = edited.GetDisplayName(false);
    edited.SetDisplayNames(u"Performer", u"Performers");
    draft.StoreField(edited);
    draft.AddField(u"Kept");
    EXPECT_EQ(u"Performer", draft.FindField(u"Artist")->GetDisplayName(false));
    // "Artist" gets back the display name read before the edit, while "Kept", which has no stock
    // definition, stays as it is.
    draft.RevertStockFields();
    EXPECT_EQ(strDisplay, draft.FindField(u"Artist")->GetDisplayName(false));
    EXPECT_NE(nullptr, draft.FindField(u"Kept"));
}

TEST_F(ManageFieldsTest, TheDialogAddsAFieldOnOkAndCancelLeavesTheLibraryAlone)
{
    const int nBefore = Fields().GetCount();
    // Serves both dialogs below. The second one can use the plain name only because Cancel dropped
    // the first; a field left behind would have made it "Mix Notes (2)".
    Answer(u"Mix Notes");
    {
        auto spDialog = MakeVXWnd<CManageFieldsDlg>(*m_spLibrary);
        // Create returns without a modal loop, so the test calls the dialog's handlers itself.
        ASSERT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(700, 545)));
        spDialog->AddNewField();
        spDialog->SelectField(u"Artist");
        EXPECT_FALSE(::IsWindowEnabled(spDialog->Control(kFieldsDataTypeId))) << "a stock field keeps its type";
        EXPECT_FALSE(::IsWindowEnabled(spDialog->Control(kFieldsDeleteId)));
        EXPECT_FALSE(::IsWindowEnabled(spDialog->Control(kFieldsFlagsId))) << "nor its media types";
        EXPECT_TRUE(::IsWindowEnabled(spDialog->Control(kFieldsDisplayId)));
        spDialog->OnCancel();
    }
    EXPECT_EQ(nBefore, Fields().GetCount());
    EXPECT_EQ(nullptr, Fields().FindField(u"Mix Notes"));

    auto spDialog = MakeVXWnd<CManageFieldsDlg>(*m_spLibrary);
    ASSERT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(700, 545)));
    spDialog->AddNewField();
    // A field just added becomes the edited one at once, without being selected in the list.
    EXPECT_EQ(u"Mix Notes", spDialog->GetEditedField().m_strName);
    EXPECT_TRUE(::IsWindowEnabled(spDialog->Control(kFieldsDeleteId)));
    ::SendMessageW(spDialog->Control(kFieldsCalculatedId), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(spDialog->Control(kFieldsUserDataId), BM_SETCHECK, BST_UNCHECKED, 0);
    // BM_SETCHECK changes the check mark without notifying the parent, so the dialog has to be
    // told to look at the boxes again. A calculated field takes an expression and has neither a
    // data type to choose nor a place in tags.
    spDialog->UpdateEnabling();
    EXPECT_FALSE(::IsWindowEnabled(spDialog->Control(kFieldsDataTypeId)));
    EXPECT_FALSE(::IsWindowEnabled(spDialog->Control(kFieldsInTagsId)));
    EXPECT_TRUE(::IsWindowEnabled(spDialog->Control(kFieldsExpressionId)));
    // The media types are the ticked items of the Flags box.
    auto* pFlags = dynamic_cast<VXComboBox*>(VXWndRef::FromHwnd(spDialog->Control(kFieldsFlagsId)).GetRegisteredWnd());
    ASSERT_NE(nullptr, pFlags);
    EXPECT_EQ(u"Audio;Image;Video;Data;TV", pFlags->GetSelectionText()) << "a new field applies to every type";
    EXPECT_TRUE(::IsWindowEnabled(pFlags->GetHwnd()));
    pFlags->SetSelectionText(u"Audio;Video");
    // Changing the filter rebuilds the list before OK. The calculated mark and the media types set
    // above must survive that, as the checks after OnOK show.
    spDialog->SelectFilter(FieldFilterUser);
    EXPECT_TRUE(spDialog->GetListedNames().ContainsNoCase(u"Mix Notes"));
    spDialog->OnOK();
    const CLibraryField* pAdded = Fields().FindField(u"Mix Notes");
    ASSERT_NE(nullptr, pAdded);
    EXPECT_TRUE(pAdded->m_bCalculated);
    // Masked with FlagAllMedia, because m_nFlags also holds flags that are not media types, such
    // as FlagHidden.
    EXPECT_EQ(FlagAudio | FlagVideo, pAdded->m_nFlags & FlagAllMedia);
    EXPECT_EQ(nBefore + 1, Fields().GetCount());
}

TEST_F(ManageFieldsTest, TheFieldListIsAsWideAsItsLongestNameAllows)
{
    // Opens a new dialog of the same size for each measurement, so only the field names can change
    // the width. EXPECT_TRUE is used because a fatal assertion cannot return from a function that
    // returns a value.
    const auto listWidth = [this] {
        auto spDialog = MakeVXWnd<CManageFieldsDlg>(*m_spLibrary);
        EXPECT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(700, 545)));
        RECT rc{};
        ::GetWindowRect(spDialog->Control(kFieldsListId), &rc);
        spDialog->OnCancel();
        return static_cast<int>(rc.right - rc.left);
    };
    const int nBefore = listWidth();
    EXPECT_GE(nBefore, 150);
    Answer(u"Extraordinarily Long Field Name For Notes");
    {
        auto spDialog = MakeVXWnd<CManageFieldsDlg>(*m_spLibrary);
        ASSERT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(700, 545)));
        spDialog->AddNewField();
        // OnOK puts the long name into the library, where the next dialog measured finds it.
        spDialog->OnOK();
    }
    const int nAfter = listWidth();
    EXPECT_GT(nAfter, nBefore) << "the long name widens the list from " << nBefore;
    // For a dialog 700 wide the limit is 700 * 2 / 5 = 280.
    EXPECT_LE(nAfter, 700 * 2 / 5) << "but never past two fifths of the dialog";
}

} // namespace
