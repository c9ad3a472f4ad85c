/*
 * Joins the helper around one file to the analyzer that reads it: an installed factory's product,
 * or the tools module's object wrapped so that both look like a CTagAnalyzer. Create picks the
 * maker through a per-thread lookup, Open uses up what Create made, and GetInfo hands out the
 * first entry's information, on which the value, picture and save calls work. The wrapper and its
 * information objects share one state by raw pointer, so the information goes before the analyzer.
 * The factory is shared between threads under a mutex; its generation number tells a thread that
 * its copy is out of date.
 */
#include "system/tools/AnalyzerHelper.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/folders/Folders.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsModule.h"
#include "system/modules/IToolsTags.h"
#include "system/modules/ModuleLoader.h"
#include "system/tools/Translation.h"

namespace {

// The module's analyzer with the values of its entries as they were last asked for: a file's
// values come over in one call, not one per field. A change of an entry's values (a value set,
// the file written) drops that entry's copy.
struct SModuleAnalyzerState {
    using CValues = std::vector<std::pair<CWString, CWString>>;

    std::unique_ptr<IToolsTagAnalyzer> m_spAnalyzer;
    std::map<int, CValues> m_mapValues;

    // The reference points into the map: adding other entries leaves it valid, dropping this
    // entry's copy ends it. An entry without values is kept as an empty list, so it is not asked
    // for again.
    const CValues& GetValues(int nEntry)
    {
        const auto it = m_mapValues.find(nEntry);
        if (it != m_mapValues.end())
            return it->second;
        CValues aValues;
        m_spAnalyzer->VisitInfoValues(nEntry, [&](std::u16string_view svName, std::u16string_view svValue) {
            aValues.emplace_back(CWString(svName), CWString(svValue));
        });
        return m_mapValues.emplace(nEntry, std::move(aValues)).first->second;
    }
};

// One entry of the module's analyzer.
class CModuleAnalyzerInfo final : public CAnalyzerInfo {
public:
    CModuleAnalyzerInfo(SModuleAnalyzerState* pState, int nEntry) : m_pState(pState), m_nEntry(nEntry) {}

    CWString GetFileName() const override { return CWString(m_pState->m_spAnalyzer->GetFileName(m_nEntry)); }
    CWString GetInfoString(const CWString& strName) const override
    {
        // In the module's order of names.
        const SModuleAnalyzerState::CValues& aValues = m_pState->GetValues(m_nEntry);
        const std::u16string_view svName = strName.View();
        // The binary search relies on the names coming sorted by code unit. With "Album", "Artist"
        // and "Title", asking for "Bitrate" stops at "Title"; the comparison below then turns that
        // near miss into an empty string.
        const auto it = std::lower_bound(
            aValues.begin(), aValues.end(), svName,
            [](const auto& value, std::u16string_view sv) { return value.first.View() < sv; });
        return it != aValues.end() && it->first.View() == svName ? it->second : CWString();
    }
    bool ListInfoNames(CWStringArray& aNames) const override
    {
        for (const auto& [strName, strValue] : m_pState->GetValues(m_nEntry))
            aNames.Add(strName);
        return true;
    }
    void SetInfoString(const CWString& strName, const CWString& strValue) override
    {
        // The copy is dropped, not patched, so the next read asks the module for all the entry's
        // values again.
        m_pState->m_mapValues.erase(m_nEntry);
        m_pState->m_spAnalyzer->SetInfoString(m_nEntry, strName.View(), strValue.View());
    }
    CWString ExtractPictureToFile() override
    {
        return CWString(m_pState->m_spAnalyzer->ExtractPictureToFile(m_nEntry, GetTempFolder().View()));
    }
    bool SetPicture(const CWString& strPicturePath) override
    {
        return m_pState->m_spAnalyzer->SetPicture(m_nEntry, strPicturePath.View());
    }
    bool HasPicture() override { return m_pState->m_spAnalyzer->HasPicture(m_nEntry); }
    CWString GetSaveError() const override { return CWString(m_pState->m_spAnalyzer->GetSaveError(m_nEntry)); }
    bool RemoveTags() override
    {
        m_pState->m_mapValues.erase(m_nEntry);
        return m_pState->m_spAnalyzer->RemoveTags(m_nEntry);
    }

    // An entry number means something only within its own analyzer, so an object from a different
    // state is refused before anything is written. The copy is dropped before the write, hence
    // also when the write fails.
    bool SaveTo(SModuleAnalyzerState* pState) const
    {
        if (pState != m_pState)
            return false;
        // The values are read again from the written file.
        pState->m_mapValues.erase(m_nEntry);
        return pState->m_spAnalyzer->SaveInfo(m_nEntry);
    }

private:
    // Not owned: it points into the CModuleTagAnalyzer that made this object and must not outlive
    // it.
    SModuleAnalyzerState* m_pState;
    int m_nEntry;
};

class CModuleTagAnalyzer final : public CTagAnalyzer {
public:
    explicit CModuleTagAnalyzer(std::unique_ptr<IToolsTagAnalyzer> spAnalyzer)
    {
        m_state.m_spAnalyzer = std::move(spAnalyzer);
    }

    int GetEntryCount() const override { return m_state.m_spAnalyzer->GetEntryCount(); }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) override
    {
        if (!m_state.m_spAnalyzer->HasInfo(nEntry))
            return nullptr;
        return std::make_unique<CModuleAnalyzerInfo>(&m_state, nEntry);
    }
    CWString GetFileName(int nEntry) override { return CWString(m_state.m_spAnalyzer->GetFileName(nEntry)); }
    bool GetDiskFileInfo(int nEntry, SDiskFileInfo& info) const override
    {
        return m_state.m_spAnalyzer->GetFileFacts(nEntry, info.m_nSize, info.m_nLastWriteTime);
    }
    bool WantsAnalysis() const override { return m_state.m_spAnalyzer->WantsAnalysis(); }
    // An information object of another analyzer has nothing to write here.
    bool SaveInfo(CAnalyzerInfo& info) override
    {
        // The cast turns away other classes; SaveTo then turns away this class when it belongs to
        // another analyzer.
        const auto* pInfo = dynamic_cast<const CModuleAnalyzerInfo*>(&info);
        return pInfo && pInfo->SaveTo(&m_state);
    }

private:
    SModuleAnalyzerState m_state;
};

struct SFactoryState {
    std::mutex m_mutex;
    // Empty means that the tools module's analyzer is used. Guarded by m_mutex.
    TagAnalyzerFactory m_fnFactory;
    // Moves on with each installation.
    std::atomic<uint64_t> m_nGeneration{0};
};

// Made on first use, which the language keeps to one thread, so it is ready even for a call made
// during static initialization.
SFactoryState& FactoryState()
{
    static SFactoryState s_state;
    return s_state;
}

using ModuleAnalyzerEntry = IToolsTagAnalyzer* (*)(int);

// How this thread last found the analyzer's maker: the installed factory, else the module's
// entry point. An import makes an analyzer per file on each of its readers, and looking again
// each time would take the factory's and the module loader's locks for every file.
struct SAnalyzerMaker {
    // Stays false after a search that found nothing, which makes the next call search again
    // whatever the generations say.
    bool m_bFound = false;
    uint64_t m_nFactoryGeneration = 0;
    uint64_t m_nLoaderGeneration = 0;
    TagAnalyzerFactory m_fnInstalled;
    ModuleAnalyzerEntry m_pfnEntry = nullptr;
};

// Returns this thread's own copy; the next call on the same thread may overwrite it, so callers
// take what they need at once. While both generations match, the factory's mutex is not taken.
const SAnalyzerMaker& FindAnalyzerMaker()
{
    thread_local SAnalyzerMaker t_maker;
    SFactoryState& state = FactoryState();
    // Both generations are read before the search. If a factory is installed in between, say 4
    // becomes 5, the new factory is stored under 4 and the next call merely searches again. Read
    // afterwards, an old factory could be stored under 5 and stay in use.
    const uint64_t nFactoryGeneration = state.m_nGeneration.load();
    const uint64_t nLoaderGeneration = CModuleLoader::GetLookupGeneration();
    if (t_maker.m_bFound && t_maker.m_nFactoryGeneration == nFactoryGeneration &&
        t_maker.m_nLoaderGeneration == nLoaderGeneration)
        return t_maker;
    {
        // The lock covers only the copying of the function; the module loader is called after it
        // is released.
        std::lock_guard lock(state.m_mutex);
        t_maker.m_fnInstalled = state.m_fnFactory;
    }
    // An installed factory wins, and the module's entry point is then not even looked up.
    t_maker.m_pfnEntry = t_maker.m_fnInstalled ? nullptr
                                               : reinterpret_cast<ModuleAnalyzerEntry>(CModuleLoader::GetEntryPoint(
                                                     HALVORA_TOOLS_MODULE, HALVORA_TAGS_ENTRY));
    // A missing module is looked for again on the next ask.
    t_maker.m_bFound = t_maker.m_fnInstalled || t_maker.m_pfnEntry;
    t_maker.m_nFactoryGeneration = nFactoryGeneration;
    t_maker.m_nLoaderGeneration = nLoaderGeneration;
    return t_maker;
}

} // namespace

bool CAnalyzerInfo::HasPicture()
{
    const CWString strPicture = ExtractPictureToFile();
    if (strPicture.IsEmpty())
        return false;
    // With an error code the removal does not throw; a file that could not be deleted still counts
    // as a picture found.
    std::error_code error;
    std::filesystem::remove(std::filesystem::path(strPicture.ToUtf8()), error);
    return true;
}

CWString CTagAnalyzer::GetFileName(int nEntry)
{
    const std::unique_ptr<CAnalyzerInfo> spInfo = GetInfo(nEntry);
    return spInfo ? spInfo->GetFileName() : CWString();
}

CAnalyzerHelper::CAnalyzerHelper(const CWString& strFileName) : m_strFileName(strFileName)
{
}

CAnalyzerHelper::~CAnalyzerHelper() = default;

bool CAnalyzerHelper::Create()
{
    // What an earlier Create made is still waiting for Open, so calling Create first and Open
    // after it makes one analyzer, not two.
    if (m_fnInstalled || m_spModuleAnalyzer)
        return true;
    const SAnalyzerMaker& maker = FindAnalyzerMaker();
    // A copy of the function: installing another factory before Open does not change what this
    // helper opens with.
    m_fnInstalled = maker.m_fnInstalled;
    // The entry point may return null for the interface version passed; then nothing is held and
    // Create reports false.
    if (!m_fnInstalled && maker.m_pfnEntry)
        m_spModuleAnalyzer.reset(maker.m_pfnEntry(IToolsTagAnalyzer::c_nInterfaceVersion));
    return m_fnInstalled || m_spModuleAnalyzer;
}

void CAnalyzerHelper::Configure(bool bExpandPlaylists, bool bAcceptDataFiles, int nImageOptions, bool bAnalyzerOption)
{
    m_config = {bExpandPlaylists, bAcceptDataFiles, nImageOptions, bAnalyzerOption};
}

bool CAnalyzerHelper::Open()
{
    // The information refers to the analyzer it came from.
    m_spInfo.reset();
    m_spOwnedAnalyzer.reset();
    // Cleared before anything can fail, so after a failed Open GetInfo gives null and not the
    // previous file's values.
    m_pAnalyzer = nullptr;
    m_strOpenFailure.Empty();
    if (!Create())
        return false;
    if (m_fnInstalled) {
        // The exchange empties the member before the factory runs, so the next Open looks up
        // whichever maker is in force by then.
        m_spOwnedAnalyzer = std::exchange(m_fnInstalled, {})(m_strFileName, m_config.m_bExpandPlaylists);
    } else {
        // Held locally from here: on success it moves on into the wrapper, on failure it is
        // destroyed at the end of this block, after its failure text has been taken.
        std::unique_ptr<IToolsTagAnalyzer> spAnalyzer = std::move(m_spModuleAnalyzer);
        spAnalyzer->Configure(m_config.m_bExpandPlaylists, m_config.m_bAcceptDataFiles, m_config.m_nImageOptions,
                              m_config.m_bAnalyzerOption);
        const CFileName name(m_strFileName);
        if (spAnalyzer->Open(name.GetLocalPath().View(), name.GetFileType().View()))
            m_spOwnedAnalyzer = std::make_unique<CModuleTagAnalyzer>(std::move(spAnalyzer));
        else
            m_strOpenFailure = CWString(spAnalyzer->GetOpenFailure());
    }
    m_pAnalyzer = m_spOwnedAnalyzer.get();
    return m_pAnalyzer != nullptr;
}

bool CAnalyzerHelper::Open(bool bExpandPlaylists)
{
    m_config.m_bExpandPlaylists = bExpandPlaylists;
    return Open();
}

void CAnalyzerHelper::InitFromAnalyzer(CTagAnalyzer* pAnalyzer)
{
    // Released first, because the analyzer it refers to may be destroyed just below.
    m_spInfo.reset();
    // Handing back the helper's own analyzer keeps it alive; any other pointer frees the owned
    // one. The caller keeps its analyzer alive while this helper uses it.
    if (pAnalyzer != m_spOwnedAnalyzer.get())
        m_spOwnedAnalyzer.reset();
    m_pAnalyzer = pAnalyzer;
}

CAnalyzerInfo* CAnalyzerHelper::GetInfo()
{
    // Only a made object is kept; when the entry has no information, the next call asks the
    // analyzer again.
    if (!m_spInfo && m_pAnalyzer && m_pAnalyzer->GetEntryCount() > 0)
        m_spInfo = m_pAnalyzer->GetInfo(0);
    return m_spInfo.get();
}

CWString CAnalyzerHelper::GetInfoString(const CWString& strName)
{
    CAnalyzerInfo* pInfo = GetInfo();
    return pInfo ? pInfo->GetInfoString(strName) : CWString();
}

CWString CAnalyzerHelper::ExtractPictureToFile()
{
    CAnalyzerInfo* pInfo = GetInfo();
    return pInfo ? pInfo->ExtractPictureToFile() : CWString();
}

CWString CAnalyzerHelper::ExtractPicture(bool& bDelete)
{
    const CWString strPath = ExtractPictureToFile();
    bDelete = strPath.IsNotEmpty();
    return strPath;
}

CWString CAnalyzerHelper::GetFormatDescription()
{
    CAnalyzerInfo* pInfo = GetInfo();
    if (!pInfo)
        return CWString();
    struct SPart {
        const char16_t* pszName;
        const char16_t* pszUnit;
    };
    // The order here is the order of the lines. Each name serves both as the key of the value and,
    // translated, as its label.
    static constexpr SPart kParts[] = {
        {kFieldCompression, u""}, {kFieldBitrate, u" kbps"}, {kFieldSampleRate, u" Hz"}, {kFieldChannels, u""}};
    CWString strText;
    for (const SPart& part : kParts) {
        const CWString strValue = pInfo->GetInfoString(part.pszName);
        if (strValue.IsEmpty())
            continue;
        // The break goes before a line and only when there is text already, so a missing value
        // leaves no blank line: with a bitrate of 128 alone, the result is the one line with "128
        // kbps".
        if (strText.IsNotEmpty())
            strText += u"\n";
        strText += Translate(part.pszName) + u": " + strValue + part.pszUnit;
    }
    return strText;
}

bool CAnalyzerHelper::SaveInfo()
{
    CAnalyzerInfo* pInfo = GetInfo();
    // Information exists only while m_pAnalyzer is set, since Open and InitFromAnalyzer reset both
    // together; testing pInfo is enough.
    return pInfo && m_pAnalyzer->SaveInfo(*pInfo);
}

void SetTagAnalyzerFactory(TagAnalyzerFactory factory)
{
    SFactoryState& state = FactoryState();
    std::lock_guard lock(state.m_mutex);
    state.m_fnFactory = std::move(factory);
    // Raised inside the lock, after the function is in place: a thread that sees the new number
    // and then takes the lock finds the new function. Restoring the module's analyzer counts as an
    // installation too.
    ++state.m_nGeneration;
}
