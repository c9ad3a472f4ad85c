#pragma once
// CViewGrouping: how a file list is grouped under headings (the view-state value "Grouping"):
// a name, the grouping expressions (one per level, joined by U+0001), the caption and detail
// expressions of a group's heading lines and the order of the entries inside the grouping.
// Text form, counted tokens: "(1:4)" (version 4), name, grouping expression, caption
// expression, the sort's column-array text as one token, detail expression. A grouping
// without a grouping expression is written as the empty text.
// Thread: the owner's.

#include <memory>

#include "core/WString.h"
#include "library/Forward.h"

class CSortInfo;

// Between the levels of a grouping expression.
inline constexpr char16_t kGroupingLevelSeparator = u'\u0001';

class CViewGrouping {
public:
    // Bound to the library (null: the current one).
    explicit CViewGrouping(HVDB* pDatabase = nullptr);
    ~CViewGrouping();
    CViewGrouping(const CViewGrouping&) = delete;
    CViewGrouping& operator=(const CViewGrouping&) = delete;

    // 0 for another version (the grouping is then empty); 1 when read.
    int LoadFromText(const CWString& strText);
    CWString SaveToText() const;
    void SetAlbumPreset();
    void SetAlbumByDatePreset();

    CWString m_strName;
    CWString m_strGroupingExpression;
    CWString m_strCaptionExpression;
    CWString m_strDetailExpression;
    CSortInfo& GetSort() const { return *m_spSort; }

private:
    void Clear();

    HVDB* m_pDatabase;
    std::unique_ptr<CSortInfo> m_spSort;
};
