#pragma once
// CZNFilesAutomation: a file list for automation clients (search results, a playlist's,
// a view item's or a disc's files, or a list the client builds): indexed access, editing of
// the list and of its files' fields, sorting, filtering, totals, playback and saving as a
// playlist file.
// Thread: the UI thread.

#include "automation/objects/CmdTarget.h"
#include <vector>

#include "library/filelists/MediaInfoArray.h"

inline constexpr IID IID_IZNFilesAutomation = {
    0x75DAFBE4, 0xC6C4, 0x42F1, {0x93, 0x1B, 0x1B, 0x67, 0x33, 0xDE, 0xE8, 0xE9}};

class CZNFilesAutomation final : public CCmdTarget {
public:
    // An empty list on the current library.
    CZNFilesAutomation();
    // A copy of the whole list (entries with their flags and values).
    explicit CZNFilesAutomation(const CMediaInfoArray& files);
    ~CZNFilesAutomation() override;

    CMediaInfoArray& GetList() { return m_files; }
    bool GetDispatchIID(IID* pIID) const override;
    static int GetLiveCount();
    // The files object behind a dispatch pointer of this process; null for anything else.
    static CZNFilesAutomation* FromDispatch(IDispatch* pDispatch);

protected:
    const CDispatchMap& GetDispatchMap() const override;
    void* QueryExtraInterface(REFIID riid) override;

private:
    HRESULT GetNumberFiles(CDispatchCall& call);
    HRESULT GetFile(CDispatchCall& call);
    HRESULT Sort(CDispatchCall& call);
    HRESULT Play(CDispatchCall& call);
    HRESULT PlayOrShow(CDispatchCall& call);
    HRESULT AlbumGroup(CDispatchCall& call);
    HRESULT GetPosition(CDispatchCall& call);
    HRESULT PutPosition(CDispatchCall& call);
    HRESULT AddFile(CDispatchCall& call);
    HRESULT AddFileByKey(CDispatchCall& call);
    HRESULT RemoveFile(CDispatchCall& call);
    HRESULT RemoveAll(CDispatchCall& call);
    HRESULT Analyze(CDispatchCall& call);
    HRESULT MoveToTop(CDispatchCall& call);
    HRESULT Shuffle(CDispatchCall& call);
    HRESULT Set(CDispatchCall& call);
    HRESULT AddNewFile(CDispatchCall& call);
    HRESULT AddExistingFile(CDispatchCall& call);
    HRESULT Get(CDispatchCall& call);
    HRESULT Save(CDispatchCall& call);
    HRESULT Filter(CDispatchCall& call);
    HRESULT AddFileOverwriteExistingInfo(CDispatchCall& call);
    HRESULT Sort2(CDispatchCall& call);

    void AddFileWithAnalysis(const CWString& strName, int nAnalysisMode);
    void PlayFrom(int nStartIndex);
    void RemoveAlbumRecords(const std::vector<int>& anKeys);

    CMediaInfoArray m_files;
    // The album records AlbumGroup made: they live as long as this list.
    std::vector<int> m_anAlbumKeys;
};

// Totals of a list as Analyze gives them: "size" (bytes) and "duration" (seconds), any case;
// "-1" for anything else.
CWString AnalyzeFileList(const CMediaInfoArray& files, const CWString& strWhat);
// Sets a field (or, when no library field has the name, the entry's value) from text for
// the entry at nIndex, or for every entry with -1; nothing for another index.
void SetFileListField(CMediaInfoArray& files, int nIndex, const CWString& strField, const CWString& strValue);
