#pragma once
// The program side of message boxes. A "don't ask again" name is a value of the settings key
// "Properties\Confirm": for ShowMessageBox it holds 1 once the user chose not to see the box
// again; for AskMessageBox it holds the kept answer, which later questions of that name return
// without asking. Without the tools module a box gives its default answer and shows nothing.
// Ruling: a Cancel (or a closed box) is never kept as an answer, so a question can always be
// answered again.
// Thread: the UI thread.

#include "core/WString.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/Translation.h"

// The message-box service, loading the tools module on first use; null when it is missing.
CVXMessageBoxHelper* GetMessageBoxHelper(int nFlag = 1);

// An OK box; skipped when the don't-show-again name says so.
void ShowMessageBox(const CWString& strText, const CWString& strCaption, const CWString& strDontShowName = CWString(),
                    int nFlags = 0);
// A problem the user must hear of: a box on a desktop; the log and standard error always.
void ReportProblem(const CWString& strText, const CWString& strCaption);
// An OK box with the translated caption "Information" and a translated printf-style text.
template <typename... TArgs>
void ShowInformationBox(const CWString& strFormat, const TArgs&... args);

// A question with a button set (MB_OK, MB_OKCANCEL, MB_YESNOCANCEL, MB_YESNO, MB_RETRYCANCEL):
// the pressed button's id (IDOK 1, IDCANCEL 2, IDRETRY 4, IDYES 6, IDNO 7).
[[nodiscard]] int AskMessageBox(const CWString& strText, const CWString& strCaption, int nButtonSet, int nDefaultResult,
                                const CWString& strDontAskName = CWString());
// Two custom buttons: true when the first was chosen.
[[nodiscard]] bool AskMessageBoxCustom(const CWString& strText, const CWString& strCaption, const CWString& strFirst,
                                       const CWString& strSecond);
// A box with custom buttons: the pressed button's text.
CWString ShowCustomMessageBox(const SMessageBoxRequest& request);
// Any box: the module's answer, or the box's own default answer without the module.
SMessageBoxAnswer ShowMessageBoxRequest(const SMessageBoxRequest& request);

// Tests: the answers of headless boxes (an empty responder restores the default answers).
void SetMessageBoxResponder(MessageBoxResponder fnResponder);

template <typename... TArgs>
void ShowInformationBox(const CWString& strFormat, const TArgs&... args)
{
    const CWString strPattern = Translate(strFormat);
    ShowMessageBox(CWString::FormatNew(strPattern.GetString(), args...), Translate(CWString(u"Information")));
}
