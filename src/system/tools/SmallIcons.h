#pragma once
// CVXSmallIconHelper: the small icon list of the user interface. Icons are registered under a
// name with their index in the icon strip, and views ask for an index by name (names ignore
// case). The process has one, GetSmallIconHelper.
// Thread: any (one lock around the names and the strip).

#include <memory>
#include <mutex>

#include "core/StringMaps.h"
#include "core/WString.h"

class CVXImage;

class CVXSmallIconHelper {
public:
    CVXSmallIconHelper();
    ~CVXSmallIconHelper();
    CVXSmallIconHelper(const CVXSmallIconHelper&) = delete;
    CVXSmallIconHelper& operator=(const CVXSmallIconHelper&) = delete;

    // The index of the named icon; -1 when none is registered under that name.
    int GetIconIndex(const CWString& strName) const;
    // The icon strip: every small icon side by side, each as wide as the strip is high, copied
    // into the caller's image; false when there is no strip yet.
    bool CopyIconStrip(CVXImage& target) const;

    // A name registered again takes the new index.
    void RegisterIcon(const CWString& strName, int nIndex);
    // Registers a picture file under the name: the picture, fitted into one square of the
    // strip's height (16 pixels when there is no strip yet), is added to the strip and the name
    // gets its index. A name already registered keeps its index and takes the new picture. -1,
    // and nothing changed, when the file is no picture or the image module is missing.
    int RegisterIconFile(const CWString& strName, const CWString& strPath);
    // Forgets every registered icon and the strip (the interface rebuilds its list; tests).
    void Clear();

private:
    mutable std::mutex m_mutex;
    CStringMapNoCase<int> m_mapIcons;
    std::unique_ptr<CVXImage> m_spStrip;
};

CVXSmallIconHelper& GetSmallIconHelper();
