#pragma once
// VXStoreLink: the address of one store page: kind (1 home, 2 genre, 3 artist, 4 album,
// 5 search, 6 web page, 7 top tracks, 8 playlists, 9 playlist, 10 video, 11 account,
// 12 editorial), sub-page and seven texts, with the text form "VXSVT" version 2 in counted
// tokens. Pages 4 to 8 are web searches for the link's artist name; their hosts are settings
// ("Store Search Host - <page>") with the public sites as defaults.
// The link builders look a store's catalog database up; the buy menu offers a store file's
// download assets (1000 + i) and the retailers' searches (3000 to 3003, posted as 35002 to
// 35005 with the file's key).
// Thread: the UI thread (the builders take the catalog database's lock).

#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CMediaFile;
class CMediaInfoArray;
class VXMenuLevel;
class VXStore;
class VXStoreManager;

inline constexpr int kStoreLinkHome = 1;
inline constexpr int kStoreLinkKindGenre = 2;
inline constexpr int kStoreLinkKindArtist = 3;
inline constexpr int kStoreLinkKindAlbum = 4;
inline constexpr int kStoreLinkSearch = 5;
inline constexpr int kStoreLinkWebPage = 6;
inline constexpr int kStoreLinkAccount = 11;
inline constexpr int kStoreLinkPageHistory = 9;
inline constexpr int kMaxLinkFileKeys = 9999;

inline constexpr int kBuyMenuFirstAsset = 1000;
inline constexpr int kBuyMenuCd = 3000;
inline constexpr int kBuyMenuMp3 = 3001;
inline constexpr int kBuyMenuShirt = 3002;
inline constexpr int kBuyMenuHiDef = 3003;
inline constexpr int HVC_STORE_SEARCH_CD = 35002;

class VXStoreLink {
public:
    VXStoreLink() = default;
    VXStoreLink(int nKind, int nPage, const CWString& strText) : kind(nKind), page(nPage), text(strText) {}

    bool operator==(const VXStoreLink& other) const;
    void Save(CWString& strOut) const;
    // Reads a "VXSVT" version 2 text; anything else leaves the link as it was.
    void Load(const CWString& strText);
    static void MakeSearch(VXStoreLink& link, const CWString& strAddress);
    // The web-page link's text, the address of a web-search page, else empty.
    void GetWebURL(CWString& strOut) const;
    bool HasFileList() const;
    // Takes the list's text form when it has at most 9999 files.
    void SetFileKeys(const CMediaInfoArray& files);

    int kind = 0;
    int page = 0;
    CWString text;
    CWString artistId;
    CWString albumId;
    CWString genre;
    CWString artistName;
    CWString albumName;
    CWString fileKeys;
};

// 1 when the album was found in the store's catalog (the found values replace the given).
int MakeAlbumLink(VXStoreLink& link, VXStore* pStore, const CWString& strArtistName, const CWString& strArtistId,
                  const CWString& strAlbumName, const CWString& strAlbumId);
int MakeArtistLink(VXStoreLink& link, VXStore* pStore, const CWString& strArtistName, const CWString& strArtistId);
int MakeGenreLink(VXStore* pStore, VXStoreLink& link, const CWString& strGenreName, const CWString& strGenreId);
int MakeLinkForFiles(const CWString& strSearch, VXStoreLink& link, const CMediaInfoArray& files);
void MakeHtmlAnchor(CWString& strOut, const CWString& strAddress, const CWString& strText, const CWString& strClass,
                    const CWString& strStyle);

// Fills the level with the file's buy entries; false (and nothing added) without a store.
bool FillBuyMenu(VXStoreManager& manager, CMediaFile* pFile, VXMenuLevel& level);
// Runs a chosen entry; false for no entry of the buy menu.
bool RunBuyMenuChoice(VXStoreManager& manager, CMediaFile* pFile, int nChoice);
// Shows the menu at the point and runs the choice; 1 when an entry was chosen.
int ShowBuyMenu(VXStoreManager& manager, CMediaFile* pFile, HWND hOwner, POINT ptScreen);
