#pragma once
// The values an editor offers for a field (CLibraryField::BuildValueChoices and
// CollectValues live in ValueChoices.cpp) and the helpers of the dialogs that show them.
// Until the window kit exists a combo box is the array of its item texts.
// Thread: the user-interface thread; record reads take the database lock.

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

// The most values a combo box is filled with.
inline constexpr int kValueChoiceComboLimit = 100000;

// Empties the combo box and adds the strings in order.
void SetComboBoxStrings(CWStringArray& aComboStrings, const CWStringArray& aStrings);
// Fills the combo box with the field's value choices (limit 100,000); false without a combo box.
bool FillValueChoiceCombo(CWStringArray* pComboStrings, CLibraryField* pField, const CMediaInfoArray* pEditedFiles,
                          const CMediaInfoArray* pLibraryList);
// What an editor shows when the edited files disagree: "[Varies]".
CWString GetVariesText();
// The one entry that stands for a part of the choices that reached the limit (translated).
CWString GetTooManyChoicesText();
