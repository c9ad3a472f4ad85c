#pragma once
// The pictures of a web page: the addresses its <img> tags show and its links to picture
// files, made absolute against the page's own address. Only http and https addresses are
// taken (a page cannot point the acquisition at local files), each once, in page order.
// Thread: any.

#include <vector>

#include "core/WString.h"

std::vector<CWString> FindPageImageAddresses(const CWString& strPage, const CWString& strPageAddress);

// The picture type ("jpg", "png", ...) that the address's path ends in, lower case; empty when
// it names no picture file.
CWString GetPictureType(const CWString& strAddress);

// The search service's address for a term: the template's "%s" becomes the term (its UTF-8,
// escaped); a template without "%s" gets the term at its end.
CWString MakeImageSearchAddress(const CWString& strTemplate, const CWString& strTerm);

// A user's page address: "http://" is put before an address without a scheme; empty when the
// address is not http or https.
CWString MakeWebPageAddress(const CWString& strTyped);
