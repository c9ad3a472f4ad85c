#include "disc/burn/CDPlayerIni.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "system/folders/Folders.h"

namespace {

std::string SectionHeader(uint32_t nDiscId)
{
    char szHeader[24] = {};
    std::snprintf(szHeader, sizeof(szHeader), "[%x]", nDiscId);
    return szHeader;
}

// A value on one line: a line break (or a zero) in a name would end the line there and could
// start a false section or entry.
CWString OneLine(const CWString& strValue)
{
    CWString strOut = strValue;
    for (int i = 0; i < strOut.GetLength(); ++i) {
        const char16_t ch = strOut[i];
        if (ch == u'\r' || ch == u'\n' || ch == u'\0' || ch == u'\v' || ch == u'\f' || ch == 0x85 || ch == 0x2028 ||
            ch == 0x2029)
            strOut.SetAt(i, u' ');
    }
    return strOut;
}

// The section a line opens, lower-cased without its brackets and blanks; empty for any other
// line. Section names are compared without regard to case, as profile readers do.
std::string SectionOfLine(std::string_view svLine)
{
    const auto fnBlank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (!svLine.empty() && fnBlank(svLine.front()))
        svLine.remove_prefix(1);
    if (svLine.empty() || svLine.front() != '[')
        return std::string();
    const size_t nClose = svLine.find(']');
    if (nClose == std::string_view::npos)
        return std::string();
    std::string strName(svLine.substr(1, nClose - 1));
    while (!strName.empty() && fnBlank(strName.back()))
        strName.pop_back();
    size_t nFirst = 0;
    while (nFirst < strName.size() && fnBlank(strName[nFirst]))
        ++nFirst;
    strName.erase(0, nFirst);
    for (char& ch : strName)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return "[" + strName + "]";
}

std::string ReadWholeFile(const std::string& strFile)
{
    std::ifstream in(strFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

CWStringArray CDPlayerIniLines(const SCDPlayerIniSection& section)
{
    CWStringArray astrLines;
    astrLines.Add(u"title=" + OneLine(section.strTitle));
    astrLines.Add(u"artist=" + OneLine(section.strArtist));
    if (section.strYear.IsNotEmpty())
        astrLines.Add(u"year=" + OneLine(section.strYear));
    if (section.strGenre.IsNotEmpty())
        astrLines.Add(u"genre=" + OneLine(section.strGenre));
    astrLines.Add(CWString::FormatNew(u"numtracks=%d", section.astrNames.GetCount()));
    for (int i = 0; i < section.astrNames.GetCount(); ++i)
        astrLines.Add(CWString::FormatNew(u"%d=", i) + OneLine(section.astrNames[i]));
    return astrLines;
}

bool WriteCDPlayerIniSection(const CWString& strPath, const SCDPlayerIniSection& section)
{
    const std::string strFile = strPath.ToUtf8();
    const std::string strHeader = SectionHeader(section.nDiscId);
    std::string strNew = strHeader + "\r\n";
    const CWStringArray astrLines = CDPlayerIniLines(section);
    for (int i = 0; i < astrLines.GetCount(); ++i)
        strNew += astrLines[i].ToUtf8() + "\r\n";
    // The other sections stay as their writers left them, byte for byte; the disc's own
    // section (every copy of it) gives way to the new one, in the place of the first.
    const std::string strOld = ReadWholeFile(strFile);
    std::string strOut;
    bool bReplaced = false;
    bool bSkipping = false;
    for (size_t nPos = 0; nPos < strOld.size();) {
        const size_t nEnd = strOld.find('\n', nPos);
        const size_t nNext = nEnd == std::string::npos ? strOld.size() : nEnd + 1;
        const std::string_view svLine(strOld.data() + nPos, nNext - nPos);
        const std::string strSection = SectionOfLine(svLine);
        if (!strSection.empty()) {
            bSkipping = strSection == strHeader;
            if (bSkipping && !bReplaced) {
                strOut += strNew;
                bReplaced = true;
            }
        }
        if (!bSkipping)
            strOut += svLine;
        nPos = nNext;
    }
    if (!bReplaced) {
        // A last line without its line break gets one before the new section.
        if (!strOut.empty() && strOut.back() != '\n')
            strOut += "\r\n";
        strOut += strNew;
    }
    const std::string strTemp = strFile + ".new";
    {
        std::ofstream out(strTemp, std::ios::binary | std::ios::trunc);
        out << strOut;
        if (!out.flush())
            return false;
    }
    return std::rename(strTemp.c_str(), strFile.c_str()) == 0;
}

CWString CDPlayerIniPath()
{
    CWString strFolder = GetSettingsFolder();
    if (strFolder.IsNotEmpty() && strFolder.Right(1) != u"/")
        strFolder += u"/";
    return strFolder + u"cdplayer.ini";
}
