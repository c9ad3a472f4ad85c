#pragma once
// Loading an XML document through an HTTP request.
// Ruling: a download without any element is not a document, so it gives 0 as broken XML does.
// Thread: the request's.

#include "core/WString.h"
#include "system/Forward.h"

class CHttpRequest;

// Downloads the location (an address or a local path) as UTF-8, turns every "<br>" into a
// blank and parses the text into the document: 1. Otherwise the document is emptied and 0.
[[nodiscard]] int LoadXmlThroughRequest(CHttpRequest& request, const CWString& strLocation, CXmlDocument& document);
