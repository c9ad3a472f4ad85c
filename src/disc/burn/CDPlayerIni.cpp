#include "disc/burn/CDPlayerIni.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "system/folders/Folders.h"

namespace {

std::string SectionHeader(uint32_t nDiscId)
{
    char szHeader[24] = {};
    std::snprintf(szHeader, sizeof(szHeader), "[%x]", nDiscId);
    return szHeader;
}

std::string Trimmed(const std::string& strLine)
{
    std::string strOut = strLine;
    while (!strOut.empty() && (strOut.back() == '\r' || strOut.back() == ' '))
        strOut.pop_back();
    return strOut;
}

} // namespace

CWStringArray CDPlayerIniLines(const SCDPlayerIniSection& section)
{
    CWStringArray astrLines;
    astrLines.Add(u"title=" + section.strTitle);
    astrLines.Add(u"artist=" + section.strArtist);
    if (section.strYear.IsNotEmpty())
        astrLines.Add(u"year=" + section.strYear);
    if (section.strGenre.IsNotEmpty())
        astrLines.Add(u"genre=" + section.strGenre);
    astrLines.Add(CWString::FormatNew(u"numtracks=%d", section.astrNames.GetCount()));
    for (int i = 0; i < section.astrNames.GetCount(); ++i)
        astrLines.Add(CWString::FormatNew(u"%d=", i) + section.astrNames[i]);
    return astrLines;
}

bool WriteCDPlayerIniSection(const CWString& strPath, const SCDPlayerIniSection& section)
{
    const std::string strFile = strPath.ToUtf8();
    const std::string strHeader = SectionHeader(section.nDiscId);
    std::string strOut;
    bool bReplaced = false;
    std::string strNew = strHeader + "\r\n";
    const CWStringArray astrLines = CDPlayerIniLines(section);
    for (int i = 0; i < astrLines.GetCount(); ++i)
        strNew += astrLines[i].ToUtf8() + "\r\n";
    {
        std::ifstream in(strFile, std::ios::binary);
        std::string strLine;
        bool bSkipping = false;
        while (std::getline(in, strLine)) {
            const std::string strClean = Trimmed(strLine);
            if (!strClean.empty() && strClean.front() == '[') {
                bSkipping = strClean == strHeader;
                if (bSkipping && !bReplaced) {
                    strOut += strNew;
                    bReplaced = true;
                }
            }
            if (!bSkipping)
                strOut += strClean + "\r\n";
        }
    }
    if (!bReplaced)
        strOut += strNew;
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
