/*
 * Swaps the files of a list for temporary album records and back. FoldIntoAlbums groups the files,
 * makes an aggregate record per group in the library's file map and rewrites the list with the
 * records' keys. ExpandAlbumEntries puts the member files back in place of the records, and
 * RemoveAlbumRecordsOf takes the records out of the map. Expanding has to come before removing,
 * because an entry whose record is gone is copied as it is.
 */
#include "library/filelists/AlbumFold.h"

#include <algorithm>
#include <memory>

#include "core/StringMaps.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"

bool FoldIntoAlbums(CMediaInfoArray& files, bool bSort, std::vector<int>& anAlbumKeys)
{
    HVDB* pDatabase = files.GetDatabase();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    if (!pMap)
        return false;
    struct SAlbum {
        CWString strArtist;
        CWString strAlbum;
        std::vector<CMediaFile*> apFiles;
    };
    std::vector<SAlbum> aAlbums;
    CStringMapNoCase<int> mapAlbums;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        const CWString strArtist = pFile->GetString(u"Album Artist (auto)");
        const CWString strAlbum = pFile->GetString(u"Album");
        bool bNew = true;
        // A file without an album gets no map node, so bNew stays true and it starts a group of
        // its own. The separator keeps "AB" with "C" apart from "A" with "BC".
        auto* pNode = strAlbum.IsEmpty() ? nullptr : mapAlbums.GetOrAdd(strArtist + u"\x1F" + strAlbum, &bNew);
        if (bNew) {
            // The map holds positions in aAlbums rather than pointers, as push_back may move the
            // groups.
            aAlbums.push_back({strArtist, strAlbum, {}});
            if (pNode)
                pNode->m_value = static_cast<int>(aAlbums.size()) - 1;
        }
        aAlbums[pNode ? static_cast<size_t>(pNode->m_value) : aAlbums.size() - 1].apFiles.push_back(pFile);
    }
    // The stable sort keeps groups that compare equal, such as two files of one artist without an
    // album, in list order.
    if (bSort)
        std::stable_sort(aAlbums.begin(), aAlbums.end(), [](const SAlbum& a, const SAlbum& b) {
            const int nArtist = a.strArtist.CompareNoCase(b.strArtist);
            return nArtist != 0 ? nArtist < 0 : a.strAlbum.CompareNoCase(b.strAlbum) < 0;
        });
    std::vector<int> anKeys;
    for (SAlbum& album : aAlbums) {
        // Disc 1 track 9 comes before disc 2 track 1; files equal in both keep their list order.
        std::stable_sort(album.apFiles.begin(), album.apFiles.end(), [](CMediaFile* a, CMediaFile* b) {
            const double dDiscA = a->GetNumber(u"Disc #"), dDiscB = b->GetNumber(u"Disc #");
            return dDiscA != dDiscB ? dDiscA < dDiscB : a->GetNumber(u"Track #") < b->GetNumber(u"Track #");
        });
        CMediaFile* pRecord = pMap->CreateFile(kSourceAggregate, kSavedTemporary);
        if (!pRecord)
            break;
        auto spMembers = std::make_unique<CMediaInfoArray>(pDatabase);
        for (CMediaFile* pFile : album.apFiles)
            spMembers->Append(pFile->GetKey());
        (void)pRecord->SetFiles(spMembers.release(), true);
        (void)pRecord->SetString(
            u"Name", album.strAlbum.IsEmpty() ? album.apFiles.front()->GetString(u"Name") : album.strAlbum, false);
        anKeys.push_back(pRecord->GetKey());
    }
    // The keys are handed over before the failure check, so the caller can also remove the records
    // of a fold that broke off. In that case the list itself is unchanged.
    anAlbumKeys.insert(anAlbumKeys.end(), anKeys.begin(), anKeys.end());
    if (anKeys.size() != aAlbums.size())
        return false;
    // The rebuilt list has no current entry: Clear drops it and the album keys are added without
    // flags.
    files.Clear();
    for (const int nKey : anKeys)
        files.Append(nKey, 0);
    return true;
}

void RemoveAlbumRecordsOf(HVDB* pDatabase, const std::vector<int>& anKeys)
{
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    // Keys without a record are passed over, and without a database that goes for all of them.
    for (const int nKey : anKeys)
        if (CMediaFile* pAlbum = pMap ? pMap->GetFile(nKey) : nullptr) {
            pAlbum->SetFiles(nullptr, false);
            (void)pMap->RemoveFile(pAlbum, true);
        }
}

void ExpandAlbumEntries(CMediaInfoArray& files)
{
    CMediaInfoArray expanded(files.GetDatabase());
    bool bChanged = false;
    int nCurrent = -1;
    for (int i = 0; i < files.GetCount(); ++i) {
        // The place where the current entry will start in the new list: with a three-file album at
        // index 0 and the current entry at index 1, it is 3. CopyEntry drops the current flag, so
        // this number has to carry it.
        if (i == files.GetCurrent())
            nCurrent = expanded.GetCount();
        CMediaFile* pFile = files.GetFileAt(i);
        if (pFile && pFile->GetSourceKind() == kSourceAggregate) {
            (void)pFile->GetFiles(expanded);
            bChanged = true;
        } else {
            expanded.CopyEntry(files, i);
        }
    }
    // Without an album entry the list stays untouched, along with its change count.
    if (!bChanged)
        return;
    files.Clear();
    files.Append(expanded);
    // The current album becomes its first file.
    if (nCurrent >= 0 && nCurrent < files.GetCount())
        files.SetCurrent(nCurrent);
}
