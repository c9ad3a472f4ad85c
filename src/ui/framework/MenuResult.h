#pragma once
// VXMenuResult: what a kit menu reports when it ends: the chosen command (-1: none), its
// text and item, a few texts and the path of item positions from the top menu down.
// Thread: the UI thread.

#include "core/DynArray.h"
#include "core/WString.h"

class VXMenuItem;

class VXMenuResult {
public:
    static constexpr int c_nMaxItemText = 1024;

    VXMenuResult() = default;
    VXMenuResult(const VXMenuResult& other) { Assign(other); }
    VXMenuResult& operator=(const VXMenuResult& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    virtual ~VXMenuResult() = default;

    // Everything but the second text.
    virtual void Reset();
    // The id, the item text and the item only.
    virtual void CopyChoice(const VXMenuResult& other);
    void Assign(const VXMenuResult& other);
    // The last position of the path; 0 for an empty path.
    int GetLastPathIndex() const;
    // Appends the item's ancestors and the item (texts, values, the "\\" path from the root)
    // and takes its id, texts and stamp; the kit menu defines it.
    void FillFromItem(const VXMenuItem& item);

    int m_nId = -1;
    CWString m_strItemText;
    void* m_pItem = nullptr;
    CWString m_strText1;
    CWString m_strText2;
    CWString m_strText3;
    CDynArray<CWString> m_astrTexts;
    CDynArray<int> m_anPath;
    int m_nExtra = -1;
    // What a kit menu fills: the chosen item's level, text, data text, its path of texts
    // from the root joined by "\\", the values along that path and the menu's stamp.
    void* m_pLevel = nullptr;
    CWString m_strText;
    CWString m_strDataText;
    CWString m_strPath;
    CDynArray<int> m_anValues;
    int m_nStamp = -1;
};
