/*
 * Builds box requests from plain arguments, sends them through ShowMessageBoxRequest and turns the
 * answers back into ids, flags or texts. That function logs each request before it looks for the
 * module, so boxes that were never drawn are in the log too. The two functions that take a "don't
 * ask again" name look in the Confirm settings key first, and a box skipped there is not logged.
 */
#include "system/tools/MessageBox.h"

#include "platform/dialogs/MessageBox.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ToolsModule.h"
#include "system/tools/Translation.h"

namespace {

// The sub-key of the preferences that keeps the "do not ask again" answers.
CWString GetConfirmKeyPath()
{
    return CWString(kPreferencesKeyName) + u"\\Confirm";
}

} // namespace

CVXMessageBoxHelper* GetMessageBoxHelper(int nFlag)
{
    IToolsModule* pModule = nFlag ? CToolsModule::Get() : CToolsModule::GetLoaded();
    return pModule ? pModule->GetMessageBoxHelper() : nullptr;
}

void ShowMessageBox(const CWString& strText, const CWString& strCaption, const CWString& strDontShowName, int)
{
    std::unique_ptr<CSettingsKey> spKey;
    if (strDontShowName.IsNotEmpty()) {
        // spKey stays null without a name or when the key can't be opened. It then also stands for
        // "don't offer the check box", since there would be nowhere to keep the choice.
        spKey = OpenSettingsKey(GetConfirmKeyPath(), kSettingsCreate);
        if (spKey && spKey->ReadInt(strDontShowName, 0) != 0)
            return;
    }
    SMessageBoxRequest request;
    request.m_strText = strText.View();
    request.m_strCaption = strCaption.View();
    request.m_bOfferDontAskAgain = spKey != nullptr;
    const SMessageBoxAnswer answer = ShowMessageBoxRequest(request);
    if (spKey && answer.m_bDontAskAgain)
        spKey->WriteInt(strDontShowName, 1);
}

void ReportProblem(const CWString& strText, const CWString& strCaption)
{
    // Without a desktop the box would only repeat the line.
    if (IsInteractiveDesktop())
        ShowMessageBox(strText, strCaption);
    CWString strLine = strText;
    // Only the logged copy is joined into one line; the box above got the text with its line
    // breaks.
    strLine.Replace(u"\r\n", u" ");
    ReportText(u"ReportProblem", strLine);
}

int AskMessageBox(const CWString& strText, const CWString& strCaption, int nButtonSet, int nDefaultResult,
                  const CWString& strDontAskName)
{
    std::unique_ptr<CSettingsKey> spKey;
    if (strDontAskName.IsNotEmpty()) {
        spKey = OpenSettingsKey(GetConfirmKeyPath(), kSettingsCreate);
        if (spKey && spKey->ValueExists(strDontAskName) >= 0) {
            const int nKept = spKey->ReadInt(strDontAskName, 0);
            // A kept 6 (IDYES) is returned without a box. A kept 0 or 2 (IDCANCEL) is no usable
            // answer, so the question is asked again.
            if (nKept != 0 && nKept != IDCANCEL)
                return nKept;
        }
    }
    SMessageBoxRequest request;
    request.m_strText = strText.View();
    request.m_strCaption = strCaption.View();
    request.m_nButtonSet = nButtonSet;
    request.m_nDefaultResult = nDefaultResult;
    request.m_bOfferDontAskAgain = spKey != nullptr;
    const SMessageBoxAnswer answer = ShowMessageBoxRequest(request);
    // What is stored is the button's id and not a mere flag, because the next call returns it as
    // the answer.
    if (spKey && answer.m_bDontAskAgain && answer.m_nResult != IDCANCEL)
        spKey->WriteInt(strDontAskName, answer.m_nResult);
    return answer.m_nResult;
}

bool AskMessageBoxCustom(const CWString& strText, const CWString& strCaption, const CWString& strFirst,
                         const CWString& strSecond)
{
    SMessageBoxRequest request;
    request.m_strText = strText.View();
    request.m_strCaption = strCaption.View();
    request.m_astrButtons = {std::u16string(strFirst.View()), std::u16string(strSecond.View())};
    request.m_strDefaultButton = strFirst.View();
    request.m_strCancelButton = strSecond.View();
    // The buttons are told apart by their text, so the two must differ: with equal texts the
    // result would be true for either. Closing the box gives the second text and so false.
    return ShowMessageBoxRequest(request).m_strButton == strFirst.View();
}

CWString ShowCustomMessageBox(const SMessageBoxRequest& request)
{
    return CWString(ShowMessageBoxRequest(request).m_strButton);
}

void SetMessageBoxResponder(MessageBoxResponder fnResponder)
{
    // Without the module there is nothing to hold the responder, and it is dropped.
    if (CVXMessageBoxHelper* pHelper = GetMessageBoxHelper())
        pHelper->SetResponder(std::move(fnResponder));
}

SMessageBoxAnswer ShowMessageBoxRequest(const SMessageBoxRequest& request)
{
    // What the program told or asked the user stays in the log.
    LogLine(eLogGeneral, u"Message box", u"%s: %s", CWString(request.m_strCaption.c_str()),
            CWString(request.m_strText.c_str()));
    CVXMessageBoxHelper* pHelper = GetMessageBoxHelper();
    return pHelper ? pHelper->Show(request) : DefaultMessageBoxAnswer(request);
}
