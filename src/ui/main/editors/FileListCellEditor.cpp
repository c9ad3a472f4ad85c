/*
 * Opens the universal field editor for file list cells and picks the text it starts with,
 * comparing the files' values when several are edited.
 */
#include "ui/main/editors/FileListCellEditor.h"

#include "library/fields/LibraryField.h"
#include "library/fields/ValueChoices.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/FieldRef.h"
#include "library/storage/MediaFile.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/main/editors/UniversalFieldEdit.h"

CWString GetCellEditText(const CMediaInfoArray& files, CLibraryField* pField, const CWString& strCellText)
{
    // With no field or fewer than two files there is nothing to compare.
    if (!pField || files.GetCount() < 2)
        return strCellText;
    const CFieldRef field(pField->m_strName);
    bool bFirst = true;
    CWString strFirst;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        const CWString strValue = pFile->GetString(field);
        // A flag marks the first value, since an empty value counts too: "" followed by "Rock"
        // varies. For "Rock", "Rock", "Jazz" the third file ends the loop.
        if (bFirst) {
            strFirst = strValue;
            bFirst = false;
        } else if (strValue != strFirst) {
            return GetVariesText();
        }
    }
    return strCellText;
}

void InstallFileListCellEditor()
{
    SetFileListCellEditorMaker([](CZNFileListCtrl& list, const CMediaInfoArray& files, CLibraryField* pField,
                                  const CWString& strText) -> VXWndPtr<VXEditFrame> {
        auto spEditor = MakeVXWnd<VXEditFrame>(false);
        StartUniversalEdit(*spEditor, VXWndRef::FromWnd(&list), &files, pField, GetCellEditText(files, pField, strText),
                           ECheckedList::Allowed);
        // Without a window the editor did not open; the list gets null and the frame object is
        // freed here.
        if (!spEditor->GetHwnd())
            return nullptr;
        return spEditor;
    });
}
