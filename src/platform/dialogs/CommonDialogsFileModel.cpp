// The open and save dialogs' folder listing and name resolution.

#include "platform/dialogs/CommonDialogsFileModel.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/CharCase.h"
#include "core/WString.h"

namespace fs = std::filesystem;

namespace {

fs::path FileChooserPath(std::u16string_view sv)
{
    return fs::path(CWString(sv).ToUtf8());
}

std::u16string FileChooserText(const fs::path& path)
{
    return std::u16string(CWString::FromUtf8(path.string()).View());
}

std::u16string_view FileChooserTrim(std::u16string_view sv)
{
    while (!sv.empty() && (sv.front() == u' ' || sv.front() == u'\t'))
        sv.remove_prefix(1);
    while (!sv.empty() && (sv.back() == u' ' || sv.back() == u'\t'))
        sv.remove_suffix(1);
    return sv;
}

bool FileChooserIsFolder(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileChooserExists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// The names typed: one, or several in double quotes.
std::vector<std::u16string> FileChooserSplitNames(std::u16string_view svTyped, bool bMultiple)
{
    std::vector<std::u16string> astrNames;
    if (!bMultiple || svTyped.find(u'"') == std::u16string_view::npos) {
        // A lone quoted name loses its quotes.
        if (svTyped.size() >= 2 && svTyped.front() == u'"' && svTyped.back() == u'"')
            svTyped = svTyped.substr(1, svTyped.size() - 2);
        astrNames.emplace_back(FileChooserTrim(svTyped));
        return astrNames;
    }
    size_t nPos = 0;
    while ((nPos = svTyped.find(u'"', nPos)) != std::u16string_view::npos) {
        const size_t nEnd = svTyped.find(u'"', nPos + 1);
        const auto svName = svTyped.substr(nPos + 1, nEnd == std::u16string_view::npos ? nEnd : nEnd - nPos - 1);
        if (!FileChooserTrim(svName).empty())
            astrNames.emplace_back(FileChooserTrim(svName));
        if (nEnd == std::u16string_view::npos)
            break;
        nPos = nEnd + 1;
    }
    return astrNames;
}

} // namespace

std::vector<SFileFilter> ParseFileFilters(std::u16string_view svFilter)
{
    // Either separator works; the list ends at an empty part.
    std::vector<std::u16string_view> aParts;
    size_t nStart = 0;
    while (nStart < svFilter.size()) {
        size_t nEnd = svFilter.find_first_of(std::u16string_view(u"|\0", 2), nStart);
        if (nEnd == std::u16string_view::npos)
            nEnd = svFilter.size();
        if (nEnd == nStart)
            break;
        aParts.push_back(svFilter.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    std::vector<SFileFilter> aFilters;
    for (size_t i = 0; i + 1 < aParts.size(); i += 2) {
        SFileFilter filter;
        filter.m_strDescription = aParts[i];
        std::u16string_view svPatterns = aParts[i + 1];
        while (!svPatterns.empty()) {
            const size_t nSemicolon = svPatterns.find(u';');
            const auto svOne = FileChooserTrim(svPatterns.substr(0, nSemicolon));
            if (!svOne.empty())
                filter.m_astrPatterns.emplace_back(svOne);
            if (nSemicolon == std::u16string_view::npos)
                break;
            svPatterns.remove_prefix(nSemicolon + 1);
        }
        if (!filter.m_astrPatterns.empty())
            aFilters.push_back(std::move(filter));
    }
    return aFilters;
}

bool MatchFilePattern(std::u16string_view svPattern, std::u16string_view svName)
{
    if (svPattern == u"*.*" || svPattern == u"*")
        return true;
    // Iterative glob with one back-track point for the last '*'.
    size_t p = 0;
    size_t n = 0;
    size_t nStarP = std::u16string_view::npos;
    size_t nStarN = 0;
    while (n < svName.size()) {
        if (p < svPattern.size() && (svPattern[p] == u'?' || ToLowerUnit(svPattern[p]) == ToLowerUnit(svName[n]))) {
            ++p;
            ++n;
        } else if (p < svPattern.size() && svPattern[p] == u'*') {
            nStarP = p++;
            nStarN = n;
        } else if (nStarP != std::u16string_view::npos) {
            p = nStarP + 1;
            n = ++nStarN;
        } else {
            return false;
        }
    }
    while (p < svPattern.size() && svPattern[p] == u'*')
        ++p;
    return p == svPattern.size();
}

CFileChooserModel::CFileChooserModel(EFileChooserMode eMode, std::vector<SFileFilter> aFilters)
    : m_eMode(eMode), m_aFilters(std::move(aFilters))
{
    if (m_aFilters.empty())
        m_aFilters.push_back(SFileFilter{u"All Files (*.*)", {u"*.*"}});
    m_astrPatterns = m_aFilters.front().m_astrPatterns;
}

bool CFileChooserModel::SetFolder(std::u16string_view svFolder)
{
    const fs::path path = FileChooserPath(svFolder);
    if (svFolder.empty() || !FileChooserIsFolder(path))
        return false;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec)
        return false;
    m_strFolder = FileChooserText(path.lexically_normal());
    if (m_strFolder.size() > 1 && m_strFolder.back() == u'/')
        m_strFolder.pop_back();
    Refresh();
    return true;
}

std::u16string CFileChooserModel::GetParentFolder() const
{
    if (m_strFolder.empty() || m_strFolder == u"/")
        return {};
    return FileChooserText(FileChooserPath(m_strFolder).parent_path());
}

void CFileChooserModel::SetFilterIndex(int nIndex)
{
    m_nFilterIndex = nIndex >= 0 && nIndex < static_cast<int>(m_aFilters.size()) ? nIndex : 0;
    m_astrPatterns = m_aFilters[static_cast<size_t>(m_nFilterIndex)].m_astrPatterns;
    Refresh();
}

void CFileChooserModel::SetPattern(std::u16string_view svPattern)
{
    m_astrPatterns.assign(1, std::u16string(svPattern));
    Refresh();
}

void CFileChooserModel::SetMustExist(bool bFile, bool bPath)
{
    m_bFileMustExist = bFile;
    m_bPathMustExist = bPath || bFile;
}

void CFileChooserModel::Refresh()
{
    m_aEntries.clear();
    if (m_strFolder.empty())
        return;
    std::error_code ec;
    for (fs::directory_iterator it(FileChooserPath(m_strFolder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::u16string strName = FileChooserText(it->path().filename());
        if (strName.empty() || strName.front() == u'.')
            continue;
        std::error_code ecType;
        const bool bFolder = it->is_directory(ecType);
        if (!bFolder &&
            std::none_of(m_astrPatterns.begin(), m_astrPatterns.end(),
                         [&](const std::u16string& strPattern) { return MatchFilePattern(strPattern, strName); }))
            continue;
        m_aEntries.push_back(SFileChooserEntry{strName, bFolder});
    }
    std::sort(m_aEntries.begin(), m_aEntries.end(), [](const SFileChooserEntry& a, const SFileChooserEntry& b) {
        if (a.m_bFolder != b.m_bFolder)
            return a.m_bFolder;
        const int nOrder = CompareNoCaseUnits(a.m_strName, b.m_strName);
        return nOrder != 0 ? nOrder < 0 : a.m_strName < b.m_strName;
    });
}

SFileChooserResult CFileChooserModel::Resolve(std::u16string_view svTyped) const
{
    SFileChooserResult result;
    svTyped = FileChooserTrim(svTyped);
    if (svTyped.empty())
        return result;
    if (svTyped.find_first_of(u"*?") != std::u16string_view::npos && svTyped.find(u'"') == std::u16string_view::npos) {
        result.m_eOutcome = EFileChooserOutcome::NewPattern;
        result.m_strPattern = svTyped;
        return result;
    }
    const auto astrNames = FileChooserSplitNames(svTyped, m_bMultiple);
    if (astrNames.size() == 1) {
        const fs::path path = FileChooserPath(m_strFolder) / FileChooserPath(astrNames.front());
        if (FileChooserIsFolder(path)) {
            result.m_eOutcome = EFileChooserOutcome::OpenFolder;
            result.m_strPath = FileChooserText(path.lexically_normal());
            return result;
        }
    }
    for (const auto& strName : astrNames) {
        const auto strPath = FileChooserText(
            (FileChooserPath(m_strFolder) / FileChooserPath(strName)).lexically_normal());
        SFileChooserResult one = ResolveOne(strPath);
        if (one.m_eOutcome == EFileChooserOutcome::Refused)
            return one;
        result.m_astrPaths.push_back(one.m_astrPaths.front());
        result.m_bExists = one.m_bExists;
    }
    result.m_eOutcome = EFileChooserOutcome::Chosen;
    return result;
}

SFileChooserResult CFileChooserModel::ResolveOne(const std::u16string& strTypedPath) const
{
    SFileChooserResult result;
    std::u16string strPath = strTypedPath;
    const fs::path typed = FileChooserPath(strTypedPath);
    // A name without an extension gets the default one (an open takes it only when that file exists).
    if (!m_strDefaultExtension.empty() && !typed.has_extension()) {
        const std::u16string strWithExtension = strTypedPath + u"." + m_strDefaultExtension;
        if (m_eMode == EFileChooserMode::Save || FileChooserExists(FileChooserPath(strWithExtension)) ||
            !FileChooserExists(typed))
            strPath = strWithExtension;
    }
    const fs::path path = FileChooserPath(strPath);
    const std::u16string strShown = FileChooserText(path.filename());
    if (m_bPathMustExist && !FileChooserIsFolder(path.parent_path())) {
        result.m_eOutcome = EFileChooserOutcome::Refused;
        result.m_strMessage = strShown + u"\nThe folder does not exist.\nCheck the path and try again.";
        return result;
    }
    result.m_bExists = FileChooserExists(path);
    if (m_bFileMustExist && !result.m_bExists) {
        result.m_eOutcome = EFileChooserOutcome::Refused;
        result.m_strMessage = strShown + u"\nThe file was not found.\nCheck the file name and try again.";
        return result;
    }
    result.m_eOutcome = EFileChooserOutcome::Chosen;
    result.m_astrPaths.push_back(strPath);
    return result;
}
