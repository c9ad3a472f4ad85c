#pragma once
// CFileStackHelper: loads one file stack, changes it and writes it back. A stack groups
// related files of one library (the RAW and JPEG of a photo, a track and its converted
// copies) under a top. It lives only in four fields of the records ("Stack Top", "Stack
// Files", "Stack View", "Stack Tag") and in their saved flags: the members of a collapsed
// stack are hidden (0x4000) instead of in the library (1). The helper also stacks and
// unstacks lists of files, checks and repairs stacks, and keeps converted copies in stacks.
// Thread: no lock of its own; each record access takes the database lock, so an operation is
// a series of separately locked writes. One helper belongs to one thread.

#include <cstdint>
#include <vector>

#include "core/HashMap.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "system/Forward.h"

class CFileImageHelper;

// Visibility of a record.
inline constexpr uint32_t kStackShown = 0x1;
inline constexpr uint32_t kStackHidden = 0x4000;

class CFileStackHelper {
public:
    explicit CFileStackHelper(HVDB* pDatabase);
    ~CFileStackHelper();
    CFileStackHelper(const CFileStackHelper&) = delete;
    CFileStackHelper& operator=(const CFileStackHelper&) = delete;

    HVDB* GetDatabase() const { return m_pDatabase; }
    int GetTopKey() const { return m_nTopKey; }
    int GetView() const { return m_nView; }
    const CHashMap<int>& GetMembers() const { return m_setMembers; }

    // ---- One stack
    // 1 when the file's stack has an existing member; repairs a broken member list unless asked not to.
    int LoadStack(int nKey, bool bNoRepair);
    int WriteStack(CMediaFile* pNewTop);
    int RewriteStack();
    CWString WriteStackFilesText() const;
    int AddToStack(CMediaFile* pFile);
    int UnstackFile(int nKey);
    void DissolveStack();
    int RemoveFileFromStack(CMediaFile* pFile);
    int ChooseTopByLargestFile();
    int ChooseTopByImageRule();
    // "[12],[15],[10]" (members, then the top); "[]" without members.
    CWString DescribeStack() const;
    int SetFieldOnMembers(const CWString& strFieldName, const CWString& strValue, bool bNotify);
    void MoveMembersWithTop(const CWString& strNewTopPath, const CWString& strOldTopPath);

    // ---- Files
    static bool IsStackTop(CMediaFile* pFile);
    bool IsStacked(CMediaFile* pFile, bool bInLoadedStack) const;
    static bool IsCollapsed(CMediaFile* pFile);
    static bool IsExpanded(CMediaFile* pFile);
    static bool IsRawCameraFileType(const CWString& strFileType);
    static void SetStackTopByField(int nKey, CMediaFile* pFile);
    // Saved flags 1 or 0x4000; the media database gets its marks when the in-library state changes.
    static void SetVisibility(CMediaFile* pFile, uint32_t nVisibility);

    // ---- View
    int ToggleStackView(CMediaFile* pFile);
    int SetStacksView(const CMediaInfoArray* pList, int nView);

    // ---- Lists
    void GetStackStatistics(const CMediaInfoArray* pList, int& nStacked, int& nTops, int& nStacks, int& nUnstacked);
    int CollapseListToStacks(CMediaInfoArray& list);
    int AppendStack(CMediaFile* pFile, CMediaInfoArray& list);
    int StackFiles(const CMediaInfoArray& list, int nDesiredTopKey);
    int UnstackFiles(const CMediaInfoArray& list);
    bool StackByFields(const CWStringArray& aFieldNames, const CMediaInfoArray& list);
    // False when the user cancels.
    bool StackByGroupingText(const CMediaInfoArray& list, const CWString& strGroupingText);

    // ---- Check
    // Repairs what it can, writes the "Stack Error Report" and opens it; 1.
    int CheckStacks(const CMediaInfoArray& list);
    // The report text of the last CheckStacks, and its error count.
    const CWString& GetLastReport() const { return m_strLastReport; }
    int GetLastErrorCount() const { return m_nLastErrorCount; }

    // ---- Converted copies
    // The folder the copies of the master go to, ending with '/'; the master's own folder
    // when strFolder is empty.
    CWString GetStackFolder(const CWString& strFolder, CMediaFile* pMaster, const CWString& strExpression);
    int FindSiblingFile(const CWString& strFolder, CMediaFile* pMaster, const CWString& strFileType,
                        const CWString& strExpression);
    int FindStackFileOfType(const CWString& strFolder, CMediaFile* pMaster, const CWString& strFileType,
                            const CWString& strExpression, bool bFolderRequired, const CWString& strStackTag);
    // 1 when the copy was made and stacked (nCopyKey then names it), else 0.
    int AddCopyToStack(const CWString& strFolder, CMediaFile* pConverted, CMediaFile* pMaster,
                       const CWString& strExpression, int& nCopyKey);

    // "Stack Top" (-1 when the library has no such field) and "Stack View".
    static int ReadStackTop(CMediaFile* pFile);
    static int ReadStackView(CMediaFile* pFile);

private:
    CMediaFile* GetRecord(int nKey) const;
    // The keys of "Stack Files", in text order.
    static std::vector<int> ReadStackFiles(CMediaFile* pFile);
    // Writes a stack field without notification and marks the media database changed.
    static void WriteStackField(CMediaFile* pFile, const char16_t* pszField, const CWString& strValue);
    // "Stack Files" emptied, "Stack Top" cleared, "Stack View" 0, shown.
    static void LeaveAllStacks(CMediaFile* pFile);
    // Writes the files left in an old stack under the top r; nView -1 leaves "Stack View" alone.
    void WriteRemainder(const std::vector<int>& anRemainder, int nTop, int nView, bool bHideMembers) const;
    // Takes the files that go out of the old stack of pTop (its collapsed members too when
    // the top goes) and rewrites the rest; the key of a file left alone, else -1.
    int RearrangeOldStack(CMediaFile* pTop, bool bTopGoes, CHashMap<int>& setGoing, bool bWriteView) const;
    int ChooseTop(bool bImageRule);

    HVDB* m_pDatabase;
    int m_nView = 0;
    int m_nTopKey = -1;
    CHashMap<int> m_setMembers;
    CWString m_strLastReport;
    int m_nLastErrorCount = 0;
};

// Once per library (the setting "Stack Updated" under its settings key): clears every "Stack
// Top" that reads -1, so that no record stores the default.
void UpgradeStackFields(HVDB* pDatabase);

// The top of a collapsed stack ("Stack View" not 0) passes a picture it is given on: each member
// gets the same (CFileImageHelper::SetFileImage with the same arguments, skipping stacks).
void ApplyImageToMembers(CMediaFile* pFile, const CWString& strPicture, CVXImage* pImage, bool bCopy, bool bDeleteOld,
                         bool bChange, CFileImageHelper& helper);
