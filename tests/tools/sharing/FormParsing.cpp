/*
 * Reads the two shapes a request can carry its fields in. ParseFormQuery cuts a query at its
 * separators and decodes each half afterwards; ParseFormParts takes the boundary from the
 * content-type header, walks the body from delimiter to delimiter and has Quoted pick the names
 * out of each part's headers. None of the functions keeps state between calls.
 */
#include "tools/sharing/FormParsing.h"

namespace {

std::string Quoted(const std::string& strHeaders, const std::string& strKey, bool& bFound)
{
    // The key must start the parameter: "filename=" is not "name=".
    size_t nAt = 0;
    while ((nAt = strHeaders.find(strKey + "=\"", nAt)) != std::string::npos) {
        if (nAt == 0 || strHeaders[nAt - 1] == ' ' || strHeaders[nAt - 1] == ';')
            break;
        ++nAt;
    }
    // Found and empty are kept apart: filename="" still sets bFile in ParseFormParts, while a part
    // without the parameter is a plain field.
    bFound = nAt != std::string::npos;
    if (!bFound)
        return std::string();
    const size_t nStart = nAt + strKey.size() + 2;
    return strHeaders.substr(nStart, strHeaders.find('"', nStart) - nStart);
}

} // namespace

std::string PercentDecode(const std::string& strText)
{
    std::string strOut;
    for (size_t i = 0; i < strText.size(); ++i) {
        // A percent sign with fewer than two characters after it is copied as it is: "a%2" stays
        // "a%2", while "a%20" ends in a space.
        if (strText[i] == '%' && i + 2 < strText.size()) {
            strOut += static_cast<char>(std::stoi(strText.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            strOut += strText[i] == '+' ? ' ' : strText[i];
        }
    }
    return strOut;
}

std::map<std::string, std::string> ParseFormQuery(const std::string& strQuery)
{
    std::map<std::string, std::string> parameters;
    size_t nStart = strQuery.empty() || strQuery[0] != '?' ? 0 : 1;
    while (nStart < strQuery.size()) {
        size_t nEnd = strQuery.find('&', nStart);
        if (nEnd == std::string::npos)
            nEnd = strQuery.size();
        const std::string strPair = strQuery.substr(nStart, nEnd - nStart);
        const size_t nEqual = strPair.find('=');
        // Splitting comes before decoding, so %26 and %3D inside a value cannot cut it. A repeated
        // key keeps its last value.
        if (nEqual != std::string::npos)
            parameters[PercentDecode(strPair.substr(0, nEqual))] = PercentDecode(strPair.substr(nEqual + 1));
        else if (!strPair.empty())
            parameters[PercentDecode(strPair)] = std::string();
        nStart = nEnd + 1;
    }
    return parameters;
}

std::vector<SFormPart> ParseFormParts(const CHttpTestServer::SRequest& request)
{
    std::vector<SFormPart> aParts;
    const auto itType = request.headers.find("content-type");
    if (itType == request.headers.end())
        return aParts;
    const size_t nBoundary = itType->second.find("boundary=");
    if (nBoundary == std::string::npos)
        return aParts;
    const std::string strDelimiter = "--" + itType->second.substr(nBoundary + 9);
    const std::string& strBody = request.strBody;
    size_t nPart = strBody.find(strDelimiter);
    while (nPart != std::string::npos) {
        // The 2 skips the line break after the delimiter.
        const size_t nHeaders = nPart + strDelimiter.size() + 2;
        // The closing delimiter has no other after it, so the loop ends there without adding a
        // part.
        const size_t nNext = strBody.find(strDelimiter, nHeaders);
        if (nNext == std::string::npos)
            break;
        const size_t nContent = strBody.find("\r\n\r\n", nHeaders);
        if (nContent == std::string::npos || nContent > nNext)
            break;
        SFormPart part;
        part.strHeaders = strBody.substr(nHeaders, nContent - nHeaders);
        // The 4 is the blank line's "\r\n\r\n", the 2 the line break before the next delimiter.
        // With nContent 50 and nNext 60 the content is the 4 bytes from 54 to 57.
        part.strBytes = strBody.substr(nContent + 4, nNext - nContent - 4 - 2);
        bool bName = false;
        part.strName = Quoted(part.strHeaders, "name", bName);
        part.strFileName = Quoted(part.strHeaders, "filename", part.bFile);
        aParts.push_back(std::move(part));
        nPart = nNext;
    }
    return aParts;
}
