#pragma once
// The file-association table: our data file "FileAssociations.xml" (found with FindDataFile),
// read through CXmlDocument. Its form:
//   <FileAssociations version="1">
//     <DescriptionTypes>
//       <Audio><Entry Description="MPEG Audio" Extensions="mp3;mp2" MimeTypes="audio/mpeg"/>...</Audio>
//       <Image/> <Video/> <Data/> <Playlist/> <Unknown/>
//     </DescriptionTypes>
//     <DXTypes>avi;mpg</DXTypes> <QTTypes>mov</QTTypes>
//     <DefaultAssocFileTypes>mp3;...</DefaultAssocFileTypes> <DefaultFileTypes>mp3;...</DefaultFileTypes>
//   </FileAssociations>
// Lists are ";"-separated; extensions and MIME types compare ignoring case. A missing or damaged
// file, or a version above 1, gives empty lists and an error text; it never throws.
//
// Media types number the description lists: 1 Audio, 2 Image, 3 Video, 4 Data, 5 Playlist,
// 6 Unknown; 0 is an extension that no list names (its description type is "Unknown" too).
// Rulings:
// - An extension listed twice belongs to its first entry.
// - The media file types are the extensions of media types 1-5; a non-empty filter names one
//   description type ("Audio"), ignoring case.
// - The playable types are those of the Audio and Video lists (what the playback engine decodes).
// Thread: a table is read-only once loaded; the shared table may be used from any thread.

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"

// List numbers of IsFileTypeInAssociationList.
enum EAssociationList : int {
    eAssociationListDX = 11, // "DXTypes"
    eAssociationListQT = 13, // "QTTypes"
};

inline constexpr int kMediaTypeCount = 6;

struct SFileTypeEntry {
    CWString m_strDescription;
    CWStringArray m_aExtensions; // without dots, as written
    CWStringArray m_aMimeTypes;
    int m_nMediaType = 0; // 1..6

    // "Description (ext1,ext2)": the entry text that GetExtensionsOfEntry reads back.
    CWString GetEntryText() const;
};

class CFileAssociationTable {
public:
    // False (and empty lists, with GetError set) when the file or text is missing or damaged.
    bool LoadFile(const CWString& strPath);
    bool LoadText(const CWString& strXml);
    const CWString& GetError() const { return m_strError; }

    // 1 when the type is in list 11 or 13; 0 for other numbers.
    int IsFileTypeInList(int nList, const CWString& strType) const;
    const std::vector<SFileTypeEntry>& GetEntries() const { return m_aEntries; }
    const SFileTypeEntry* FindEntryOfExtension(const CWString& strExtension) const;
    int GetMediaTypeOfExtension(const CWString& strExtension) const;
    CWString GetDescriptionType(const CWString& strExtension) const;
    // The first extension of the first entry that lists the MIME type; empty when none.
    CWString GetExtensionOfMimeType(const CWString& strMimeType) const;
    CWString GetMimeTypeOfFileType(const CWString& strType, const CWString& strDefault = CWString()) const;
    // The entry texts of a media type 1..6, in file order.
    CWStringArray GetEntriesOfMediaType(int nMediaType) const;
    // Empty past the end.
    CWString GetDefaultFileType(int nIndex) const { return m_aDefaultFileTypes.GetAtOrEmpty(nIndex); }
    const CWStringArray& GetDefaultAssocFileTypes() const { return m_aDefaultAssocFileTypes; }
    void GetMediaFileTypes(const CWString& strFilter, CWStringArray& aTypes) const;
    CWStringArray GetPlayableFileTypes() const;
    bool IsPlayableFileType(const CWString& strType) const;

private:
    void Clear();
    bool Fail(const CWString& strError);

    std::vector<SFileTypeEntry> m_aEntries;
    std::unordered_map<std::u16string, int> m_mapExtensionToEntry; // lower-case extension
    CWStringArray m_aDXTypes;
    CWStringArray m_aQTTypes;
    CWStringArray m_aDefaultAssocFileTypes;
    CWStringArray m_aDefaultFileTypes;
    CWString m_strError;
};

// "Audio", "Image", "Video", "Data", "Playlist", "Unknown" for 1..6; "Unknown" otherwise.
CWString GetDescriptionTypeName(int nMediaType);

// The program's table, loaded from "FileAssociations.xml" on first use.
std::shared_ptr<const CFileAssociationTable> GetFileAssociationTable();
// Drops the loaded table so that the next use reads the file again.
void ReloadFileAssociationTable();

int IsFileTypeInAssociationList(int nList, const CWString& strType);
CWString GetExtensionDescriptionType(const CWString& strExtension);
CWString GetExtensionOfMimeType(const CWString& strMimeType);
CWString GetMimeTypeOfFileType(const CWString& strType, const CWString& strDefault = CWString());
CWString GetDefaultFileType(int nIndex);
void GetMediaFileTypes(const CWString& strFilter, CWStringArray& aTypes);
bool IsPlayableFileType(const CWString& strType);
// The text inside a trailing " (...)" (else the whole text), commas read as ";", split at ";",
// empty pieces dropped.
void GetExtensionsOfEntry(const CWString& strEntry, CWStringArray& aExtensions);
