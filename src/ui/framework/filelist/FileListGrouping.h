#pragma once
// The grouped details rows of the library file list: CFileListGroupStore (what a grouping
// keeps while it is shown: the group names and the two compiled header expressions, run on an
// aggregate record of the group's files) and CFileListGroupItem (a
// group's header row, a full-row item that encloses its file rows).
//
// Rulings:
// - A header's two texts are evaluated once per rebuild and kept: the files of a group do not
//   change without a rebuild, and painting would otherwise run both expressions per frame.
// - The aggregate record lives for one evaluation: the list may outlast the library's records.
// Thread: the UI thread.

#include <array>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "library/Forward.h"
#include "ui/framework/lists/ListWnd.h"

class CExpression;
class CZNFileListCtrl;

// Space above a group's first file row while expanded, and below its last.
inline constexpr int kGroupSpaceBeforeChildren = 4;
inline constexpr int kGroupSpaceAfterChildren = 12;
// The cover column's width when the list has no "Large Thumbnail" column.
inline constexpr int kGroupDefaultCoverWidth = 128;

class CFileListGroupStore {
public:
    explicit CFileListGroupStore(HVDB* pLibrary);
    ~CFileListGroupStore();
    CFileListGroupStore(const CFileListGroupStore&) = delete;
    CFileListGroupStore& operator=(const CFileListGroupStore&) = delete;

    HVDB* GetLibrary() const { return m_pLibrary; }
    // Key 0: the left (caption) text, 1: the right (detail) text. An empty text compiles none.
    void SetExpression(int nKey, const CWString& strText);
    CExpression* GetExpression(int nKey) const;
    // The name's index in the pool.
    int AddName(const CWString& strName);
    const CWString& GetName(int nIndex) const;
    // The expression of the key run on an aggregate record of the files with the name; empty
    // without an expression or files.
    CWString Evaluate(int nKey, const CMediaInfoArray& files, const CWString& strName);

private:
    HVDB* m_pLibrary;
    std::vector<CWString> m_aNames;
    std::array<std::unique_ptr<CExpression>, 2> m_aspExpressions;
};

class CFileListGroupItem : public VXTreeItem, public VXDrawnItem {
public:
    CFileListGroupItem(CZNFileListCtrl& list, int nNameIndex);

    CZNFileListCtrl& GetList() const { return m_list; }
    int GetNameIndex() const { return m_nNameIndex; }
    // Drawn once per run: the fanned cover's start for every group.
    static int GetSeed();
    int GetState() const { return m_nState; }

    CWString GetText(int nColumn) const override;
    int GetHeight() const override;
    int GetSpaceBeforeChildren() const override;
    int GetSpaceAfterChildren() const override;
    int IsFullRow() const override { return 1; }
    int EnclosesChildren() const override { return 1; }
    int CanDrawInParallel() const override { return 0; }
    void ExtendInvalidRect(VXItemRect& rc, const VXItemRect& rcParent) const override;
    int Draw(VXListWnd& list, int nPass, VXListPaintContext& paint) override;

    // The group's files: the rows from its first to its last child.
    void CollectFiles(CMediaInfoArray& files) const;

private:
    void DrawHeader(VXListWnd& list, VXListPaintContext& paint);
    void DrawCover(VXListPaintContext& paint);

    CZNFileListCtrl& m_list;
    int m_nNameIndex;
    int m_nState = 0;
    mutable bool m_bTextsKnown = false;
    mutable std::array<CWString, 2> m_aTexts;
};

// The extra space after a group in details mode: 12 plus what the cover column's width
// exceeds the children's total height by.
int GetGroupSpaceAfter(bool bDetails, int nCoverWidth, int64_t nChildrenHeight);
