#pragma once
// StartUniversalEdit: turns a library field, the files being edited and a cell's text into a
// ready universal editor (VXEditFrame) of the right kind: a plain edit, a multi-line edit for
// "Large Value" fields, a pick-only list for "Clear Only" fields, a drop-down of the field's
// known values, or, for a list field over several files, a checked list whose value is the
// "UEM" property bag of the values every file has (checked) and some files have (greyed).
// Every owner that edits a field in place (file list cells, tag panel rows, pane values,
// smartlist value cells) starts its editor here and applies the editor's result per file.
//
// Rulings:
// - A checked list never offers "<too many items to list>" as a value to tick: when the
//   library's values reached the limit, the edited files' own values are offered instead, so
//   committing the untouched "[Varies]" keeps every file's values.
// Thread: the UI thread.

#include "core/WString.h"
#include "core/WStringArray.h"

class CLibraryField;
class CMediaInfoArray;
class VXEditFrame;
class VXWndRef;

// The most values gathered for one part of the choices.
inline constexpr int kUniversalEditChoiceLimit = 100000;

// Editor kinds that StartUniversalEdit creates.
enum EUniversalEditKind : int {
    UniversalEditLine = 0,
    UniversalEditMultiLine = 1,
    UniversalEditDropDown = 2,
    UniversalEditCheckedList = 3,
    UniversalEditPickList = 4,
};

// What StartUniversalEdit puts into the editor.
struct SUniversalEditSetup {
    int nKind = UniversalEditLine;
    CWString strValue;
    CWStringArray aChoices;
};

// Whether StartUniversalEdit may make a checked list for a list field.
enum class ECheckedList { Refused, Allowed };

// The editor's kind, value and choices for the field over the files (null: none given, the
// library's files are gathered when choices are needed).
SUniversalEditSetup PlanUniversalEdit(const CMediaInfoArray* pFiles, CLibraryField* pField, const CWString& strText,
                                      ECheckedList eCheckedList);

// The values (of aChoices) that every file has and that some but not all files have, in the
// order of aChoices, compared without regard to case. Reads each file's value at most once and
// stops reading once every choice is known to be both present and absent.
void ScanListValueStates(const CMediaInfoArray& files, CLibraryField& field, const CWStringArray& aChoices,
                         CWStringArray& aChecked, CWStringArray& aGreyed);

// Creates the editor as a hidden child of the owner's window and fills it; the owner places
// and shows it (VXEditFrame::ShowAt) and applies its result. Always 1.
int StartUniversalEdit(VXEditFrame& editor, const VXWndRef& refOwner, const CMediaInfoArray* pFiles,
                       CLibraryField* pField, CWString strText, ECheckedList eCheckedList);
