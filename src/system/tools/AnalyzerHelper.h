#pragma once
// CAnalyzerHelper: the program side of the tools module's tag analyzer around one file: it
// opens the file (a playlist file optionally expands into its entries), gives an information
// object per entry (tag and stream values by field name, the embedded picture) and writes
// changed values back. Tests may install a fake analyzer in place of the module's.
// Values set on an information object reach the file only through SaveInfo; releasing the
// object writes nothing. An information object refers to its analyzer: release it first.
// Thread: one helper per thread.

#include <functional>
#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "system/Forward.h"

struct SDiskFileInfo;

// The values of one entry. Names are the library's field names, compared exactly.
class CAnalyzerInfo {
public:
    virtual ~CAnalyzerInfo() = default;
    // The entry's file.
    virtual CWString GetFileName() const = 0;
    // The value of that name; empty when there is none.
    virtual CWString GetInfoString(const CWString& strName) const = 0;
    virtual void SetInfoString(const CWString& strName, const CWString& strValue) = 0;
    // The names that have a value, so that a caller going through all its fields asks only
    // for those; false when the analyzer cannot tell (then every name may have one).
    virtual bool ListInfoNames(CWStringArray& /*aNames*/) const { return false; }
    // The embedded picture written to a new temporary file (the caller deletes it); empty
    // when the file has no picture.
    virtual CWString ExtractPictureToFile() = 0;
    // Whether the file has an embedded picture, without writing it out. This one extracts it
    // and deletes the file; analyzers that know cheaper say so.
    virtual bool HasPicture();
    // The tag writer's picture operation: the picture file goes into the entry's tags at the
    // next SaveInfo, an empty path removes the embedded pictures. False when the file's tags
    // hold no pictures or the picture cannot be read; analyzers that write nothing say false.
    virtual bool SetPicture(const CWString& /*strPicturePath*/) { return false; }
    // Removes every tag and picture from the file now. False when the file keeps them (it is
    // read-only, cannot be written, or the analyzer removes nothing).
    virtual bool RemoveTags() { return false; }
    // Why the last save of these values failed, for the user; empty when it did not fail or
    // the analyzer cannot tell.
    virtual CWString GetSaveError() const { return CWString(); }
};

// An opened file: its entries.
class CTagAnalyzer {
public:
    virtual ~CTagAnalyzer() = default;
    virtual int GetEntryCount() const = 0;
    // Null out of range, and for an entry the analyzer has no information about.
    virtual std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) = 0;
    // The entry's file, also when it has no information; empty out of range. This one takes
    // it from the entry's information.
    virtual CWString GetFileName(int nEntry);
    // The size and time of the entry's file as the analyzer's own look at it found them;
    // false when it has none (then the caller looks).
    virtual bool GetDiskFileInfo(int /*nEntry*/, SDiskFileInfo& /*info*/) const { return false; }
    // Whether files the library knows should be read again (analysis mode 2 asks).
    virtual bool WantsAnalysis() const { return false; }
    // Writes the values set on the entry's information object into its file.
    virtual bool SaveInfo(CAnalyzerInfo& info) = 0;
};

// Opens a file (a packed file name); null when it cannot be read.
using TagAnalyzerFactory =
    std::function<std::unique_ptr<CTagAnalyzer>(const CWString& strFileName, bool bExpandPlaylists)>;

class CAnalyzerHelper {
public:
    explicit CAnalyzerHelper(const CWString& strFileName);
    ~CAnalyzerHelper();

    // Makes the analyzer for the next Open (an installed one is always there); false when
    // there is none: the tools module is missing.
    bool Create();
    // The settings of the next Open (IToolsTagAnalyzer::Configure); an installed analyzer
    // sees bExpandPlaylists only. Until called: playlists do not expand, data files are
    // accepted, the options are 0.
    void Configure(bool bExpandPlaylists, bool bAcceptDataFiles, int nImageOptions, bool bAnalyzerOption);
    // Opens the file with the settings, making the analyzer first when needed; false when
    // there is no analyzer or the file cannot be read.
    bool Open();
    // The same with only expanding playlists set.
    bool Open(bool bExpandPlaylists);
    // Why the last Open failed, when the analyzer tells (a playlist that does not read as its
    // kind); empty otherwise.
    const CWString& GetOpenFailure() const { return m_strOpenFailure; }
    // Takes an analyzer that the caller opened (not owned).
    void InitFromAnalyzer(CTagAnalyzer* pAnalyzer);
    CTagAnalyzer* GetAnalyzer() const { return m_pAnalyzer; }
    // The first entry's information, made on first use; null when the file was not read.
    CAnalyzerInfo* GetInfo();
    CWString GetInfoString(const CWString& strName);
    CWString ExtractPictureToFile();
    // The embedded picture as a file, with whether the caller deletes it after use; empty
    // (and no delete) when there is none.
    CWString ExtractPicture(bool& bDelete);
    // The stream's format, a line per value ("Bitrate: 128 kbps"); empty when the file was not
    // read.
    CWString GetFormatDescription();
    // Writes the values set on the first entry's information; false when there is none or
    // the write failed.
    bool SaveInfo();

private:
    struct SConfig {
        bool m_bExpandPlaylists = false;
        bool m_bAcceptDataFiles = true;
        int m_nImageOptions = 0;
        bool m_bAnalyzerOption = false;
    };

    CWString m_strFileName;
    SConfig m_config;
    // Made by Create, used up by Open: the installed analyzer, else the module's object.
    TagAnalyzerFactory m_fnInstalled;
    std::unique_ptr<IToolsTagAnalyzer> m_spModuleAnalyzer;
    std::unique_ptr<CTagAnalyzer> m_spOwnedAnalyzer;
    CTagAnalyzer* m_pAnalyzer = nullptr;
    std::unique_ptr<CAnalyzerInfo> m_spInfo;
    CWString m_strOpenFailure;
};

// The analyzer Open uses: the tools module's unless one is installed (tests). An empty
// function restores the module's.
void SetTagAnalyzerFactory(TagAnalyzerFactory factory);
