// The Options page "Remote Control" over the remote-control host: without plug-ins everything
// that needs one is off, and a stored anti-repeat time that is no choice becomes "Automatic"
// at once; learning takes a button from another command when the user agrees, moves on to the
// next row and ends after the last; "Clear" keeps the commands and forgets their buttons.

#include "automation/plugins/RemoteControlPage.h"

#include <vector>

#include "automation/plugins/RemoteControlHost.h"
#include "platform/com/ClassFactory.h"
#include "platform/controls/ComboBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/UiThread.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/HiddenWnd.h"

namespace {

class RemoteControlPageTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        (void)CoInitialize(nullptr);
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aQuestions.push_back(CWString(request.m_strText));
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        CoUninitialize();
        DetachUiThread();
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
    static void Store(const char16_t* pszKey, const char16_t* pszName, const CWString& strText)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(pszKey, key, kSettingsCreate));
        key.WriteString(pszName, strText);
    }
    static int StoredAntiRepeat()
    {
        CSettingsKey key;
        return OpenSettingsKey(kRemoteControlKey, key) ? key.ReadInt(kAntiRepeatSetting, -7) : -7;
    }
    static CWString ComboText(HWND hForm, int nId)
    {
        char16_t szText[256] = {};
        const HWND hCombo = ::GetDlgItem(hForm, nId);
        ::SendMessageW(hCombo, CB_GETLBTEXT, ::SendMessageW(hCombo, CB_GETCURSEL, 0, 0),
                       reinterpret_cast<LPARAM>(szText));
        return CWString(szText);
    }

    // The page's window, as the Options dialog is the form's.
    CWnd* Parent()
    {
        if (!m_parent.GetHwnd())
            EXPECT_TRUE(m_parent.CreateHidden());
        return CWnd::FromHandle(m_parent.GetHwnd());
    }

    VXHiddenWnd m_parent;
    int m_nAnswer = IDYES;
    std::vector<CWString> m_aQuestions;
};

TEST_F(RemoteControlPageTest, WithoutPluginsAllIsOffAndAStrayAntiRepeatBecomesAutomatic)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kRemoteControlKey, key, kSettingsCreate));
    key.WriteInt(kAntiRepeatSetting, 150);
    key.Close();
    CRCPluginsZN host;
    CRemoteControlOptionsForm form(&host);
    ASSERT_TRUE(form.Create(kRemoteControlOptionsId, Parent()));
    const HWND hForm = form.GetSafeHwnd();
    EXPECT_EQ(CWString(u"No remote plugins installed."), ComboText(hForm, kRemotePluginComboId));
    for (int nId : {kRemotePluginComboId, kRemoteStartId, kRemoteConfigureId, kRemoteLearnId, kRemoteDoneId,
                    kRemoteAutoAdvanceId})
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hForm, nId))) << nId;
    EXPECT_EQ(CWString(u"Automatic"), ComboText(hForm, kRemoteAntiRepeatId));
    EXPECT_EQ(-1, StoredAntiRepeat());
    form.DestroyWindow();
}

TEST_F(RemoteControlPageTest, LearningTakesOverAButtonAdvancesAndClearKeepsTheCommands)
{
    Store(kTransmittersKey, kCurrentMappingSetting, u"10000,0,A|10002,0,-1|22009,3,-1");
    CRCPluginsZN host;
    CRemoteControlOptionsForm form(&host);
    ASSERT_TRUE(form.Create(kRemoteControlOptionsId, Parent()));
    const int nRows = static_cast<int>(form.GetTable().size());
    ASSERT_GT(nRows, 3);
    EXPECT_EQ(CWString(u"Learned (A)"), form.GetRowText(0, 1));
    EXPECT_EQ(CWString(u"Set Mode ["), form.GetRowText(2, 0).Left(10));

    form.SelectRow(1);
    form.OnLearn();
    EXPECT_EQ(1, form.GetLearningRow());
    EXPECT_EQ(form.GetSafeHwnd(), host.GetLearnWindow());
    EXPECT_EQ(CWString(u"Learning..."), form.GetRowText(1, 1));

    // "A" belongs to the first command: answered No, nothing changes and learning stays.
    m_nAnswer = IDNO;
    EXPECT_TRUE(form.OnIncomingCode(u"A"));
    EXPECT_EQ(1, form.GetLearningRow());
    EXPECT_EQ(CWString(u"A"), form.GetTable()[0].strCode);
    // Answered Yes, the button moves and learning goes on with the next row.
    m_nAnswer = IDYES;
    EXPECT_TRUE(form.OnIncomingCode(u"A"));
    EXPECT_EQ(CWString(kNoButton), form.GetTable()[0].strCode);
    EXPECT_EQ(CWString(u"?"), form.GetRowText(0, 1));
    EXPECT_EQ(CWString(u"A"), form.GetTable()[1].strCode);
    EXPECT_EQ(2, form.GetLearningRow());
    EXPECT_EQ(CWString(u"Learning..."), form.GetRowText(2, 1));
    ASSERT_EQ(2u, m_aQuestions.size());
    EXPECT_NE(-1, m_aQuestions[1].Find(u"Do you want to replace that command?"));

    // The last row learned ends learning.
    form.SelectRow(nRows - 1);
    form.OnDone();
    form.OnLearn();
    EXPECT_TRUE(form.OnIncomingCode(u"Z"));
    EXPECT_EQ(-1, form.GetLearningRow());
    EXPECT_EQ(nullptr, host.GetLearnWindow());

    form.OnClear();
    form.Save();
    std::vector<RemoteMapping> aSaved;
    host.GetMappings(aSaved);
    ASSERT_EQ(static_cast<size_t>(nRows), aSaved.size());
    for (const RemoteMapping& mapping : aSaved)
        EXPECT_EQ(CWString(kNoButton), mapping.strCode) << mapping.nCommand;
    EXPECT_EQ(10000, aSaved[0].nCommand);
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kTransmittersKey, key));
    EXPECT_EQ(0, key.ReadString(kCurrentMappingSetting).Find(u"10000,0,-1|10002,0,-1|22009,3,-1|"));
    form.DestroyWindow();
}

} // namespace
