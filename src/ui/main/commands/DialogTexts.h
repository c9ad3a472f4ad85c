#pragma once
// The caption and the listed controls' texts of a dialog made from a template, translated.
// Thread: the UI thread.

#include <initializer_list>

#include "platform/afx/Dialog.h"
#include "system/tools/Translation.h"

inline void TranslateDialogTexts(CDialog& dialog, std::initializer_list<int> anIds)
{
    dialog.SetWindowText(Translate(dialog.GetWindowText()).GetString());
    for (int nId : anIds)
        dialog.SetDlgItemText(nId, Translate(dialog.GetDlgItemText(nId)).GetString());
}
