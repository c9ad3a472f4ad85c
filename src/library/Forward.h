#pragma once
// Forward declarations of the commonly named classes of library/, for headers that only name them.

class CBrowserCategory;
struct CBrowserCategoryValue;
class CBrowserDB;
class CBrowserScheme;
class CDataHolder;
class CExpression;
class CFieldArray;
class CFileColumn;
class CKeyCache;
class CLibraryField;
class CMediaDatabase;
class CMediaFile;
class CMediaFileIOLoad;
class CMediaFileIOSave;
class CMediaFileMap;
class CMediaInfoArray;
struct CPlaylistChain;
class CRemovableDB;
class CSortInfo;
class CThumbnailBlobFile;
class CThumbnailCache;
class CThumbnailCacheInfo;
class HVDB;
struct SMediaInfoEntry;
struct SPreparedFile;
