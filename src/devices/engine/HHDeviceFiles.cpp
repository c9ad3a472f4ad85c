/*
 * Gives a device plug-in access by index to a file list that belongs to a library. Reads and field
 * writes check the index first: one out of range reads as empty text or changes nothing. New files
 * go through the library's media database, which puts the record in the list itself.
 */
#include "devices/engine/HHDeviceFiles.h"

#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"

CHHDeviceFiles::CHHDeviceFiles(HVDB* pLibrary) : m_files(pLibrary ? pLibrary : GetHVDB())
{
}

CHHDeviceFiles::CHHDeviceFiles(HVDB* pLibrary, const CMediaInfoArray& files) : m_files(pLibrary ? pLibrary : GetHVDB())
{
    m_files.Append(files);
}

std::u16string CHHDeviceFiles::GetFilename(int nIndex) const
{
    return GetField(nIndex, u"Filename");
}

std::u16string CHHDeviceFiles::GetField(int nIndex, const std::u16string& strField) const
{
    if (nIndex < 0 || nIndex >= m_files.GetCount())
        return {};
    return std::u16string(m_files.GetFieldByNameAt(nIndex, CWString(strField)).View());
}

int CHHDeviceFiles::AddFile(const std::u16string& strFilename)
{
    HVDB* pLibrary = m_files.GetDatabase();
    CMediaDatabase* pDatabase = pLibrary ? pLibrary->GetMFDB() : nullptr;
    if (!pDatabase || strFilename.empty())
        return -1;
    // The new index is worked out from the growth of the list: with 5 files before and 6 after,
    // the result is 5. A call that succeeds but leaves the count unchanged yields -1, so the
    // caller never gets another file's index.
    const int nBefore = m_files.GetCount();
    if (!pDatabase->AddFile(CWString(strFilename), &m_files, kSavedDevice, kListModeAppend, false, true, kAnalyzeNew, 0,
                            0, 0, false) ||
        m_files.GetCount() == nBefore)
        return -1;
    return m_files.GetCount() - 1;
}

void CHHDeviceFiles::SetField(int nIndex, const std::u16string& strField, const std::u16string& strValue)
{
    CMediaFile* pFile = nIndex >= 0 && nIndex < m_files.GetCount() ? m_files.GetFileAt(nIndex) : nullptr;
    if (pFile)
        (void)pFile->SetString(CWString(strField), CWString(strValue), true);
}

void CHHDeviceFiles::RemoveFile(int nIndex)
{
    (void)m_files.RemoveAt(nIndex);
}
