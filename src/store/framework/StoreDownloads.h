#pragma once
// Where a bought file goes once its transfer is done: from the download's temporary name to
// "<music folder>/<store>/<Artist> - <Name>.<type>" (numbered when taken), the record's "File
// Type" that of the file that came. A cover fetched with it goes beside it under its name.
// Thread: the download queue's worker.

#include "core/WString.h"

class IDownloadFile;

// False when the file could not be moved; the download's target is then unchanged.
bool MoveDownloadIntoMusicFolder(IDownloadFile& download, const CWString& strStoreName);
