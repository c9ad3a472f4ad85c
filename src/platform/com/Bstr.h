#pragma once
// BSTR: a text handle that is a pointer to its UTF-16 units, over CWString's buffer. The
// length sits in the buffer's header in front of the units, so a BSTR may hold zeros and
// still knows its length; the units are always followed by a terminating zero. A null
// BSTR reads as the empty text. Every allocation makes a buffer of its own, so writing
// into a BSTR's units never touches another string.
// Thread: any; one BSTR is used by one thread at a time.

#include "core/WString.h"
#include "platform/com/ComTypes.h"

typedef OLECHAR* BSTR;

// A copy of the text up to its terminator; null for a null text.
[[nodiscard]] BSTR SysAllocString(const OLECHAR* psz);
// nLength units copied from pch (zeros included); a null pch gives nLength zero units.
[[nodiscard]] BSTR SysAllocStringLen(const OLECHAR* pch, UINT nLength);
// nBytes bytes (an odd count keeps its last byte, followed by a zero unit).
[[nodiscard]] BSTR SysAllocStringByteLen(const char* pBytes, UINT nBytes);
// Replaces *pbstr with a copy of the text; FALSE (and *pbstr unchanged) for a null pbstr.
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* pch, UINT nLength);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);

// ---- Between BSTR and CWString
// A new BSTR holding the text (embedded zeros included).
[[nodiscard]] BSTR AllocSysString(const CWString& str);
// The BSTR's whole text as a string of its own (the BSTR stays the caller's).
CWString StringFromBstr(BSTR bstr);
// Takes the BSTR over: its buffer becomes the string's, without a copy.
CWString AdoptBstr(BSTR bstr);
