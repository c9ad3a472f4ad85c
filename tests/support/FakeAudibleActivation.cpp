// A stand-in for the audiobook service's activation library ("AReadyLB.so"), built for the
// tests: its four entry points record what they were given, the request entry point answers
// the address the test set, and the answer entry point fails with the test's code when asked.
// TestAudibleConfigure and TestAudibleCalls are the test's own handles on it.

#include <cstring>
#include <string>

#include "store/framework/AudibleActivation.h"

namespace {

std::string g_strCalls;
std::string g_strRequestUrl;
int g_nGenerateResult = 0;

void CopyOut(const std::string& strText, char* pOut, int nLength)
{
    const size_t nCopy = std::min(strText.size(), static_cast<size_t>(nLength - 1));
    std::memcpy(pOut, strText.data(), nCopy);
    pOut[nCopy] = '\0';
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void TestAudibleConfigure(int nGenerateResult, const char* pszRequestUrl)
{
    g_strCalls.clear();
    g_nGenerateResult = nGenerateResult;
    g_strRequestUrl = pszRequestUrl;
}

__attribute__((visibility("default"))) const char* TestAudibleCalls()
{
    return g_strCalls.c_str();
}

__attribute__((visibility("default"))) int AudibleGeneratePCPlayerID(char* pOut, int nLength)
{
    g_strCalls += "id(" + std::to_string(nLength) + ");";
    CopyOut("PLAYER-0001", pOut, nLength);
    return 0;
}

__attribute__((visibility("default"))) int AudibleCreateActivationRequest(const SAudibleRequestRecord* pRecord,
                                                                          const char* pszPlayerId, int nDeactivate,
                                                                          int nReserved, char* pOut, int nLength)
{
    g_strCalls += std::string("request(") + pRecord->pszUserName + "," + pRecord->pszPassword + "," + pRecord->pszKind +
                  "," + pRecord->pszMaker + "," + pRecord->pszPlatform + "," + pszPlayerId + "," +
                  std::to_string(nDeactivate) + "," + std::to_string(nReserved) + "," + std::to_string(nLength) + ");";
    CopyOut(g_strRequestUrl, pOut, nLength);
    return 0;
}

__attribute__((visibility("default"))) int
AudibleGenerateActivationFromServerResponse(const unsigned char* pResponse, int nResponseLength, unsigned char* pData,
                                            unsigned char* pSmall, int nLength)
{
    const std::string strResponse(reinterpret_cast<const char*>(pResponse), static_cast<size_t>(nResponseLength));
    g_strCalls += "generate(" + strResponse + "," + std::to_string(nLength) + ");";
    if (g_nGenerateResult != 0)
        return g_nGenerateResult;
    CopyOut("ACT:" + strResponse, reinterpret_cast<char*>(pData), nLength);
    std::memset(pSmall, 0x5a, 16);
    return 0;
}

__attribute__((visibility("default"))) int AudibleSetActivationDataToPC(const unsigned char* pData)
{
    g_strCalls += std::string("set(") + reinterpret_cast<const char*>(pData) + ");";
    return 0;
}
}
