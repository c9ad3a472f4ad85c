/*
 * Exports a file list as an XML document that is built in memory and saved in one go at the end.
 * The document works with a position in the tree: an element is added, entered, filled and left
 * again, so EnterElement and LeaveElement have to stay paired for the items to be siblings.
 * ExportLibraryXml collects the library's files in a temporary list and takes the same path.
 */
#include "library/filelists/FileListXml.h"

#include "core/DynArray.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/log/LogScope.h"
#include "system/xml/XmlDocument.h"

bool ExportFileListXml(const CMediaInfoArray& files, const CWString& strName, const CWString& strPath)
{
    CLogScope scope(eLogGeneral, u"ExportFileListXml");
    HVDB* pDatabase = files.GetDatabase();
    CFieldArray* pFields = pDatabase ? pDatabase->GetFieldArray() : nullptr;
    CDynArray<CLibraryField*> apFields;
    // Without a database the field list stays empty and GetFileAt finds no records, so the
    // document is just the root.
    if (pFields)
        pFields->GetFields(apFields, false);

    CXmlDocument document;
    // A failure here returns before SaveFile, so nothing is written to the path.
    if (!document.AddElement(CWString(), u"MPL") || !document.SetAttribute(u"Version", kFileListXmlVersion) ||
        !document.SetAttribute(u"Title", strName) || !document.EnterElement())
        return false;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile || !document.AddElement(CWString(), u"Item") || !document.EnterElement())
            continue;
        for (int nField = 0; nField < apFields.GetCount(); ++nField) {
            const CLibraryField* pField = apFields[nField];
            const CWString strValue = pFile->GetString(pField->m_strName);
            // A field without a value leaves no element, so its absence from an item means empty.
            if (!strValue.IsEmpty() && document.AddElement(strValue, u"Field"))
                (void)document.SetAttribute(u"Name", pField->m_strName);
        }
        (void)document.LeaveElement();
    }
    const bool bSaved = document.SaveFile(strPath);
    scope.Log(bSaved ? u"%d files written to %s" : u"%d files not written to %s", files.GetCount(), strPath);
    return bSaved;
}

bool ExportLibraryXml(HVDB& database, const CWString& strPath)
{
    CMediaInfoArray files(&database);
    CMediaInfoArray::FillFromFileMap(files, database.GetFileMap(), kSavedInLibrary);
    return ExportFileListXml(files, u"Library", strPath);
}
