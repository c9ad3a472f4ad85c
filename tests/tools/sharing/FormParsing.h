#pragma once
// What the loopback service fakes read from a request: the query's pairs and the parts of a
// multipart/form-data body.

#include <map>
#include <string>
#include <vector>

#include "support/HttpTestServer.h"

struct SFormPart {
    std::string strHeaders;  // the part's header lines
    std::string strName;     // name="..."; empty without one
    std::string strFileName; // filename="..."; empty for a field
    bool bFile = false;
    std::string strBytes;
};

std::string PercentDecode(const std::string& strText);
// "a=1&b=2" (a leading "?" allowed) into decoded pairs.
std::map<std::string, std::string> ParseFormQuery(const std::string& strQuery);
// The parts in order; empty when the body is not multipart.
std::vector<SFormPart> ParseFormParts(const CHttpTestServer::SRequest& request);
