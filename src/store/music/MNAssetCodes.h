#pragma once
// The music service's asset codes and kinds turned into the texts the client sends and the
// store shows, and two text helpers of the catalog mapping. Kinds are the store asset's bit
// set: 0x1 sample stream, 0x2 free stream, 0x4 subscription stream, 0x8 subscription download,
// 0x10 protected download, 0x20 download of another format (MP3), 0x40 album, 0x80 portable.
// Thread: any; no state.

#include <cstdint>

#include "core/WString.h"

class CMediaFile;

inline constexpr uint64_t c_nMNAssetSampleStream = 0x1;
inline constexpr uint64_t c_nMNAssetFreeStream = 0x2;
inline constexpr uint64_t c_nMNAssetSubscriptionStream = 0x4;
inline constexpr uint64_t c_nMNAssetSubscriptionDownload = 0x8;
inline constexpr uint64_t c_nMNAssetProtectedDownload = 0x10;
inline constexpr uint64_t c_nMNAssetOtherDownload = 0x20;
inline constexpr uint64_t c_nMNAssetAlbum = 0x40;
inline constexpr uint64_t c_nMNAssetPortable = 0x80;

inline constexpr char16_t c_pszMNAudioDownloadCode[] = u"WMA_DOWNLOAD_ENC_128kb_100";
inline constexpr char16_t c_pszMNVideoDownloadCode[] = u"WMV_DOWNLOAD_ENC_MUSIC_VIDEO_300";
// The content key id of a delivered file, for which its licence is asked.
inline constexpr char16_t c_pszMNFileGuidField[] = u"Store Field: MusicNet File GUID";
inline constexpr char16_t c_pszMNPortableVideoDownloadCode[] = u"WMV_DOWNLOAD_ENC_MUSIC_VIDEO_PORTABLE_330";
inline constexpr char16_t c_pszMNAudioStreamCode[] = u"WMA_STREAM_ENC_128_32_20kb_110";
inline constexpr char16_t c_pszMNVideoStreamCode[] = u"WMV_STREAM_ENC_MUSIC_VIDEO_PORTABLE_330";
inline constexpr char16_t c_pszMNMp3DownloadCode[] = u"MP3_DOWNLOAD_UENC_320kb_070";
inline constexpr char16_t c_pszMNAssetGroupCode[] = u"MUSICNET_GENERIC";

// 0x10 for the three protected download codes (0x90 for the portable video one), else 0x20.
uint64_t GetAssetKindForCode(const CWString& strCode);
// The first three characters in lower case.
CWString GetAssetFileType(const CWString& strCode);
// "Video" when the code starts with "WMV" (exact case), else "Audio".
CWString GetAssetMediaType(const CWString& strCode);
// "WMA Audio" and the like.
CWString GetAssetFormatDescription(const CWString& strCode);
// The rights text a location or licence request sends for an asset kind; empty for kinds that
// have none (combinations, album streams).
CWString GetAssetRights(uint64_t nKind);
// The service's id of what an asset of this kind buys: the record's album id for an album
// asset, else its track id; empty for no record.
CWString GetStoreItemId(CMediaFile* pRecord, uint64_t nKind);
// "Video", "Album", "Track" or "Undefined".
CWString GetStoreItemKind(uint64_t nKind, const CWString& strMediaType);
// Sentence ends (".", "?", "!" followed by a blank and a capital or punctuation, not after a
// short capitalised word); nLast gets the last one's position, -1 without one.
int CountSentenceEnds(const CWString& strText, int& nLast);
// "TV-14 (VL)" from a rating code and a comma-separated descriptor list.
CWString BuildTVRatingText(const CWString& strCode, const CWString& strDescriptors);
