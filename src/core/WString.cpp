/*
 * Implements a reference-counted, copy-on-write UTF-16 string. An object is a single pointer to
 * its units, with the count, length and capacity in a header just before them; empty texts point
 * at one static buffer. Copies only raise the count, and code that writes in place first obtains a
 * private buffer through MakeUniqueForWrite or Reallocate, then fixes length and terminator with
 * SetLengthUnique. Edits that rearrange the text build the result apart and hand it to Assign,
 * which lets arguments point into the string being edited. Counted tokens, written as
 * "(length:text)", store several values in one text and are read back from it.
 */
#include "core/WString.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/CharCase.h"
#include "core/Encoding.h"
#include "core/Utf8.h"

namespace {

// The shared empty text: never written and never freed, so its count is never touched.
struct SEmptyBuffer {
    std::atomic<int> m_nRefs;
    int m_nLength;
    int m_nCapacity;
    // The terminator sits exactly where the units of an allocated buffer begin, so stepping back
    // one header from its address finds the zero length and capacity above.
    char16_t m_ch;
};
// Constant initialisation makes this usable by CWString objects that are constructed during static
// initialisation in other sources.
constinit SEmptyBuffer s_empty = {{1}, 0, 0, 0};

char16_t* EmptyChars()
{
    return &s_empty.m_ch;
}

// Keeps the byte size of a buffer within int: 1073741759 units plus the terminator take 2147483520
// bytes, and the 12-byte header still fits below INT_MAX.
constexpr int kMaxLength = INT_MAX / 2 - 64;

// Compares as size_t before narrowing, so a huge size throws instead of wrapping into a small or
// negative int.
int CheckedLength(size_t n)
{
    if (n > static_cast<size_t>(kMaxLength))
        throw std::length_error("CWString too long");
    return static_cast<int>(n);
}

int Clamp(int n, int nLow, int nHigh)
{
    return n < nLow ? nLow : (n > nHigh ? nHigh : n);
}

int Sign(int n)
{
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

// A null pointer counts as an empty text, which is what lets the constructor, assignment and +=
// accept null.
size_t Length16(const char16_t* psz)
{
    return psz ? std::char_traits<char16_t>::length(psz) : 0;
}

// Works on single units, with two early exits for the common ranges: up to 0x20 only the blank and
// tab to carriage return count, and nothing from 0x21 to 0x84 does.
bool IsWhiteUnit(char16_t ch)
{
    // Unicode White_Space within the BMP.
    if (ch <= 0x20)
        return ch == 0x20 || (ch >= 0x09 && ch <= 0x0D);
    if (ch < 0x85)
        return false;
    return ch == 0x85 || ch == 0xA0 || ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 ||
           ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

// Common search for both case modes. A negative start means 0, a start past the end gives -1, and
// an empty needle is found at nStart itself, even when that is the end of the text. Note that
// FindNoCase takes the needle first.
int FindIn(std::u16string_view svText, std::u16string_view svNeedle, int nStart, ECase eCase)
{
    if (eCase == ECase::Insensitive)
        return FindNoCase(svNeedle, svText, nStart, false);
    if (nStart < 0)
        nStart = 0;
    if (static_cast<size_t>(nStart) > svText.size())
        return -1;
    const size_t n = svText.find(svNeedle, static_cast<size_t>(nStart));
    return n == std::u16string_view::npos ? -1 : static_cast<int>(n);
}

bool EqualsAt(std::u16string_view svText, size_t nPos, std::u16string_view svPart, ECase eCase)
{
    // The room is checked by subtraction after nPos is known to be in range, so neither side can
    // wrap.
    if (nPos > svText.size() || svText.size() - nPos < svPart.size())
        return false;
    const std::u16string_view svHere = svText.substr(nPos, svPart.size());
    return eCase == ECase::Sensitive ? svHere == svPart : EqualsNoCaseUnits(svHere, svPart);
}

void AppendDecimal(std::u16string& str, long long n)
{
    // The longest long long, -9223372036854775808, takes 20 characters; to_chars writes no
    // terminator, so the end comes from result.ptr.
    char ach[24];
    const auto result = std::to_chars(ach, ach + sizeof(ach), n);
    str.append(ach, result.ptr);
}

} // namespace

// ---- Representation

bool CWString::IsShared() const
{
    // The static empty text reports itself as shared, which sends every writer to a new buffer
    // instead of into it. The acquire load pairs with the release in Release: once the count is
    // seen as 1, the other holders have finished with the units.
    return m_psz == EmptyChars() || Header()->m_nRefs.load(std::memory_order_acquire) > 1;
}

char16_t* CWString::DetachUnits()
{
    // The caller takes over this object's reference with the count unchanged, so the pointer must
    // come back through AdoptUnits for the buffer to be released.
    return std::exchange(m_psz, EmptyChars());
}

// The counterpart of DetachUnits: takes over the reference that comes with the pointer without
// raising the count, so the same pointer must not be adopted twice for one detach. Null gives the
// empty text.
CWString CWString::AdoptUnits(char16_t* pUnits)
{
    CWString str;
    if (pUnits)
        str.m_psz = pUnits;
    return str;
}

// Valid only for a pointer to the start of a CWString buffer, since the length is read from the
// header in front of it.
int CWString::UnitsLength(const char16_t* pUnits)
{
    return pUnits ? (reinterpret_cast<const SHeader*>(pUnits) - 1)->m_nLength : 0;
}

void CWString::Release()
{
    // A companion module holds its own copy of this code with its own shared empty text, and
    // texts cross between the program and its modules: every buffer without room is one of
    // those, and never freed.
    if (m_psz == EmptyChars() || Header()->m_nCapacity == 0)
        return;
    SHeader* pHeader = Header();
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
    // acquire-release order makes the other threads' use of the buffer happen before it is freed.
    if (pHeader->m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Mirrors Reallocate, which builds the header by placement new in raw memory from operator
        // new.
        pHeader->~SHeader();
        ::operator delete(pHeader);
    }
    m_psz = EmptyChars();
}

// Moves this object to a new private buffer that holds the first nKeep units and has length nKeep.
// nKeep must not exceed the old length or the new capacity. Pointers taken into the old buffer
// must not be used afterwards.
void CWString::Reallocate(int nCapacity, int nKeep)
{
    // The units are reached by stepping one header forward and the header by stepping one back, so
    // the static empty text must have the same layout as an allocated buffer.
    static_assert(sizeof(SHeader) == sizeof(int) * 3 && offsetof(SEmptyBuffer, m_ch) == sizeof(SHeader));
    nCapacity = std::max(nCapacity, 1); // a buffer without room is a shared empty text
    void* pMemory = ::operator new(sizeof(SHeader) + (static_cast<size_t>(nCapacity) + 1) * sizeof(char16_t));
    SHeader* pHeader = new (pMemory) SHeader{{1}, nKeep, nCapacity};
    char16_t* pszNew = reinterpret_cast<char16_t*>(pHeader + 1);
    if (nKeep > 0)
        std::memcpy(pszNew, m_psz, static_cast<size_t>(nKeep) * sizeof(char16_t));
    pszNew[nKeep] = 0;
    // Only now may the old buffer go: it was the source of the copy, and had the allocation
    // thrown, this object would still hold it unchanged.
    Release();
    m_psz = pszNew;
}

// Gives this object a buffer nobody else holds, with room for nMinCapacity units and never less
// than the current text. The text and length stay the same, but m_psz may change, so pointers into
// it must be taken afterwards.
void CWString::MakeUniqueForWrite(int nMinCapacity)
{
    const int nLength = GetLength();
    if (nMinCapacity < nLength)
        nMinCapacity = nLength;
    if (!IsShared() && Header()->m_nCapacity >= nMinCapacity)
        return;
    int nCapacity = nMinCapacity;
    // Growth by half keeps repeated appends from copying the text each time: with capacity 100, a
    // need of 101 allocates 150, while a need of 400 allocates just 400. A shared buffer that was
    // already large enough is copied at the size needed, without extra room.
    if (m_psz != EmptyChars() && nMinCapacity > Header()->m_nCapacity) {
        // Appending grows geometrically.
        const long long nGrown = static_cast<long long>(Header()->m_nCapacity) * 3 / 2;
        if (nGrown > nCapacity)
            nCapacity = static_cast<int>(std::min<long long>(nGrown, kMaxLength));
    }
    Reallocate(nCapacity, nLength);
}

// The caller must already hold a private buffer with room for nLength units. The static empty text
// is left alone, as writing even its terminator would touch memory that all empty strings use.
void CWString::SetLengthUnique(int nLength)
{
    assert(m_psz != EmptyChars() || nLength == 0);
    if (m_psz == EmptyChars())
        return;
    Header()->m_nLength = nLength;
    m_psz[nLength] = 0;
}

// Replaces the whole text by nLength units, which may come from this very buffer. Null or a length
// of 0 or less empties the string. A private buffer with enough room is reused.
void CWString::Assign(const char16_t* pch, int nLength)
{
    if (nLength <= 0 || !pch) {
        Release();
        return;
    }
    const bool bInside = pch >= m_psz && pch <= m_psz + GetLength();
    if (IsShared() || Header()->m_nCapacity < nLength) {
        // The copy is complete before the move assignment lets go of the old buffer, so pch may
        // point into it.
        CWString strNew;
        strNew.Reallocate(nLength, 0);
        std::memcpy(strNew.m_psz, pch, static_cast<size_t>(nLength) * sizeof(char16_t));
        strNew.SetLengthUnique(nLength);
        *this = std::move(strNew);
        return;
    }
    // Source and target can overlap here, for instance when a text is set to its own tail, and
    // memcpy does not allow that.
    if (bInside)
        std::memmove(m_psz, pch, static_cast<size_t>(nLength) * sizeof(char16_t));
    else
        std::memcpy(m_psz, pch, static_cast<size_t>(nLength) * sizeof(char16_t));
    SetLengthUnique(nLength);
}

// ---- Construction

CWString::CWString() : m_psz(EmptyChars())
{
}

CWString::CWString(const char16_t* psz) : m_psz(EmptyChars())
{
    Assign(psz, CheckedLength(Length16(psz)));
}

// The length is used as given and zero units inside are kept; null or a length of 0 or less gives
// the empty text.
CWString::CWString(const char16_t* pch, int nLength) : m_psz(EmptyChars())
{
    Assign(pch, nLength);
}

CWString::CWString(std::u16string_view sv) : m_psz(EmptyChars())
{
    Assign(sv.data(), CheckedLength(sv.size()));
}

CWString::CWString(char16_t ch) : m_psz(EmptyChars())
{
    // A zero unit is stored like any other, giving a text of length 1 rather than an empty one.
    Assign(&ch, 1);
}

CWString::CWString(const CWString& other) : m_psz(other.m_psz)
{
    // Sharing the buffer is the whole copy. Relaxed order is enough because the source already
    // holds a reference that keeps the buffer alive; empty texts are not counted.
    if (m_psz != EmptyChars() && Header()->m_nCapacity != 0)
        Header()->m_nRefs.fetch_add(1, std::memory_order_relaxed);
}

CWString::CWString(CWString&& other) noexcept : m_psz(other.m_psz)
{
    other.m_psz = EmptyChars();
}

CWString::~CWString()
{
    Release();
}

CWString& CWString::operator=(const CWString& other)
{
    // Equal pointers mean self-assignment or a buffer both already share, and then the count is
    // right as it stands.
    if (m_psz == other.m_psz)
        return *this;
    if (other.m_psz != EmptyChars() && other.Header()->m_nCapacity != 0)
        other.Header()->m_nRefs.fetch_add(1, std::memory_order_relaxed);
    Release();
    m_psz = other.m_psz;
    return *this;
}

CWString& CWString::operator=(CWString&& other) noexcept
{
    // Moving a string onto itself must not release the text it is about to take.
    if (this != &other) {
        Release();
        m_psz = other.m_psz;
        other.m_psz = EmptyChars();
    }
    return *this;
}

CWString& CWString::operator=(const char16_t* psz)
{
    Assign(psz, CheckedLength(Length16(psz)));
    return *this;
}

CWString& CWString::operator=(std::u16string_view sv)
{
    Assign(sv.data(), CheckedLength(sv.size()));
    return *this;
}

// ---- UTF-8

CWString CWString::FromUtf8(std::string_view sv)
{
    return FromStandardUtf8(sv);
}

std::string CWString::ToUtf8() const
{
    // Standard form: a surrogate pair gives 4 bytes here, but two 3-byte sequences in
    // ToUtf8Buffer, so the two results are not interchangeable.
    return ToStandardUtf8(View());
}

void CWString::SetFromUtf8(const char* pBytes, int nBytes)
{
    if (!pBytes) {
        Empty();
        return;
    }
    // A negative size means zero-terminated; with an explicit size, zero bytes inside the range
    // are passed on to the decoder.
    if (nBytes < 0)
        nBytes = CheckedLength(std::strlen(pBytes));
    // Measured first, so the buffer can be sized before Utf8Decode writes into it; that function
    // gets no limit of its own.
    const int nUnits = Utf8DecodedLength(pBytes, nBytes);
    if (nUnits == 0) {
        Release();
        return;
    }
    // A text read into field after field keeps its buffer.
    if (IsShared() || Header()->m_nCapacity < nUnits)
        Reallocate(nUnits, 0);
    SetLengthUnique(Utf8Decode(pBytes, nBytes, m_psz));
}

std::string CWString::ToUtf8Buffer() const
{
    return TextToUtf8(View());
}

CWString CWString::FromAnsi(std::string_view svAnsi)
{
    return AnsiToWide(svAnsi);
}

std::unique_ptr<char[]> CWString::ToAnsiBuffer() const
{
    return WideToAnsiNew(*this);
}

// ---- State and access

void CWString::Empty()
{
    Release();
}

char16_t CWString::operator[](int nIndex) const
{
    return GetAt(nIndex);
}

char16_t CWString::GetAt(int nIndex) const
{
    // An index equal to the length is allowed and reads the terminator. Beyond that, builds with
    // asserts stop and others get 0.
    assert(nIndex >= 0 && nIndex <= GetLength() && "CWString index out of range");
    if (nIndex < 0 || nIndex > GetLength())
        return 0;
    return m_psz[nIndex];
}

void CWString::SetAt(int nIndex, char16_t ch)
{
    // Stricter than GetAt: the position of the terminator is refused, since overwriting it would
    // leave the text unterminated.
    assert(nIndex >= 0 && nIndex < GetLength() && "CWString index out of range");
    if (nIndex < 0 || nIndex >= GetLength())
        return;
    // Without this the change would show in every string that shares the buffer.
    MakeUniqueForWrite(GetLength());
    m_psz[nIndex] = ch;
}

char16_t* CWString::GetBuffer(int nMinLength)
{
    // The room covers at least the present text, so asking for less never cuts it. The recorded
    // length does not follow what the caller writes; ReleaseBuffer must be called to set it.
    const int nCapacity = std::max(nMinLength, GetLength());
    if (IsShared() || Header()->m_nCapacity < nCapacity)
        Reallocate(nCapacity, GetLength());
    return m_psz;
}

void CWString::ReleaseBuffer(int nNewLength)
{
    if (m_psz == EmptyChars())
        return;
    const int nCapacity = Header()->m_nCapacity;
    // A negative length means the caller wrote a zero-terminated text. The scan stops at the
    // capacity, so a text that fills the buffer without a terminator is still measured within
    // bounds.
    if (nNewLength < 0) {
        nNewLength = 0;
        while (nNewLength < nCapacity && m_psz[nNewLength] != 0)
            ++nNewLength;
    }
    // An explicit length above the capacity is cut to it, which keeps the terminator inside the
    // allocation.
    SetLengthUnique(std::min(nNewLength, nCapacity));
}

std::unique_ptr<char16_t[]> CWString::DuplicateNew() const
{
    const int nLength = GetLength();
    auto spCopy = std::make_unique<char16_t[]>(static_cast<size_t>(nLength) + 1);
    // Copies by length rather than up to the first zero, so zero units inside survive; the extra
    // unit is the terminator.
    std::memcpy(spCopy.get(), m_psz, (static_cast<size_t>(nLength) + 1) * sizeof(char16_t));
    return spCopy;
}

// ---- Comparison

int CWString::Compare(std::u16string_view sv) const
{
    // Orders by unit value, not by language rules, and reduces the result to -1, 0 or 1.
    return Sign(View().compare(sv));
}

int CWString::Compare(const char16_t* psz) const
{
    return Compare(std::u16string_view(psz ? psz : u""));
}

int CWString::CompareNoCase(std::u16string_view sv) const
{
    return CompareNoCaseUnits(View(), sv);
}

int CWString::CompareNoCase(const char16_t* psz) const
{
    return CompareNoCase(std::u16string_view(psz ? psz : u""));
}

// Really a suffix test with three answers: 0 when the text ends with svSuffix, -1 when it is
// shorter, 1 when it is long enough but ends differently. The sign is not an ordering, and an
// empty suffix gives 0.
int CWString::CompareEnd(std::u16string_view svSuffix, ECase eCase) const
{
    const std::u16string_view sv = View();
    if (sv.size() < svSuffix.size())
        return -1;
    return EqualsAt(sv, sv.size() - svSuffix.size(), svSuffix, eCase) ? 0 : 1;
}

bool CWString::StartsWith(std::u16string_view svPrefix, ECase eCase) const
{
    // An empty prefix never matches, unlike the empty suffix in CompareEnd.
    return !svPrefix.empty() && EqualsAt(View(), 0, svPrefix, eCase);
}

// ---- Search

int CWString::Find(std::u16string_view svNeedle, int nStart) const
{
    return FindIn(View(), svNeedle, nStart, ECase::Sensitive);
}

int CWString::Find(char16_t ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    // Runs by length, so a zero unit can be searched for and does not end the scan.
    for (int i = nStart; i < GetLength(); ++i) {
        if (m_psz[i] == ch)
            return i;
    }
    return -1;
}

int CWString::FindNoCase(std::u16string_view svNeedle, int nStart) const
{
    return ::FindNoCase(svNeedle, View(), nStart, false);
}

int CWString::ReverseFind(char16_t ch) const
{
    for (int i = GetLength() - 1; i >= 0; --i) {
        if (m_psz[i] == ch)
            return i;
    }
    return -1;
}

// Finds the first opener from nStart and its closer, and returns start and end with the end
// exclusive. With nesting, "a(b(c)d)e" opens at 1, meets the inner opener at 3 before the closer
// at 5, goes to depth 2, and comes back to 0 at the closer at 7. The result is {2, 7}, or {1, 8}
// with markers. A missing marker or an unbalanced text gives a default range.
SRange CWString::FindDelimited(int nStart, std::u16string_view svOpen, std::u16string_view svClose, ECase eCase,
                               bool bIncludeMarkers, bool bNesting) const
{
    const std::u16string_view sv = View();
    if (svOpen.empty() || svClose.empty())
        return {};
    const int nOpen = FindIn(sv, svOpen, nStart, eCase);
    if (nOpen < 0)
        return {};
    const int nInner = nOpen + static_cast<int>(svOpen.size());
    int nPos = nInner;
    int nDepth = 1;
    int nClose = -1;
    while (nDepth > 0) {
        nClose = FindIn(sv, svClose, nPos, eCase);
        if (nClose < 0)
            return {};
        const int nNextOpen = bNesting ? FindIn(sv, svOpen, nPos, eCase) : -1;
        // An opener counts only when it lies strictly before the closer. At the same position the
        // closer wins, so identical open and close markers end at the second one instead of
        // nesting without end.
        if (nNextOpen >= 0 && nNextOpen < nClose) {
            ++nDepth;
            nPos = nNextOpen + static_cast<int>(svOpen.size());
            continue;
        }
        --nDepth;
        nPos = nClose + static_cast<int>(svClose.size());
    }
    if (bIncludeMarkers)
        return {nOpen, nClose + static_cast<int>(svClose.size())};
    return {nInner, nClose};
}

// Takes the text between the first opener and the next closer, without regard to nesting. If the
// closer is missing, bToEnd decides between the whole rest and an empty text. An empty closer is
// found right behind the opener and so gives an empty text.
CWString CWString::ExtractDelimited(std::u16string_view svOpen, std::u16string_view svClose, ECase eCase, bool bToEnd,
                                    int nStart) const
{
    if (svOpen.empty())
        return CWString();
    const int nOpen = FindIn(View(), svOpen, nStart, eCase);
    if (nOpen < 0)
        return CWString();
    const int nInner = nOpen + static_cast<int>(svOpen.size());
    const int nClose = FindIn(View(), svClose, nInner, eCase);
    if (nClose < 0)
        return bToEnd ? MidFrom(nInner) : CWString();
    return Mid(nInner, nClose - nInner);
}

CWString CWString::AfterLastOfSet(std::u16string_view svSet) const
{
    // Any one unit of the set counts, not the set as a sequence. With "/" the text "a/b/c" gives
    // "c", a text ending in "/" gives an empty result, and a text without any of them comes back
    // whole.
    const size_t n = View().find_last_of(svSet);
    if (n == std::u16string_view::npos)
        return *this;
    return MidFrom(static_cast<int>(n) + 1);
}

CWString CWString::SpanExcluding(std::u16string_view svSet) const
{
    // When no unit of the set occurs, the whole text is returned, sharing its buffer.
    const size_t n = View().find_first_of(svSet);
    if (n == std::u16string_view::npos)
        return *this;
    return Left(static_cast<int>(n));
}

// ---- Substrings

CWString CWString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CWString CWString::Right(int nCount) const
{
    // Clamped before the subtraction: for "abc" and a count of 5 the start would otherwise be -2.
    nCount = Clamp(nCount, 0, GetLength());
    return Mid(GetLength() - nCount, nCount);
}

CWString CWString::Mid(int nIndex, int nCount) const
{
    // The count is limited against the corrected index, so out-of-range requests shrink instead of
    // failing: for 5 units, index 3 and count 10 give 2 units. A negative index becomes 0 without
    // shortening the count.
    nIndex = Clamp(nIndex, 0, GetLength());
    nCount = Clamp(nCount, 0, GetLength() - nIndex);
    // The full range shares the buffer instead of copying it, which makes trimming or cutting at
    // the end of a text cost nothing.
    if (nIndex == 0 && nCount == GetLength())
        return *this;
    return CWString(m_psz + nIndex, nCount);
}

CWString CWString::MidFrom(int nIndex) const
{
    nIndex = Clamp(nIndex, 0, GetLength());
    return Mid(nIndex, GetLength() - nIndex);
}

// ---- Edits

void CWString::MakeUpper()
{
    for (int i = 0; i < GetLength(); ++i) {
        const char16_t ch = ToUpperUnit(m_psz[i]);
        if (ch != m_psz[i]) {
            // Detaches only at the first unit that really changes, so a text already in upper case
            // keeps its shared buffer. Later calls in the loop find the buffer private and return
            // at once.
            MakeUniqueForWrite(GetLength());
            m_psz[i] = ch;
        }
    }
}

void CWString::MakeLower()
{
    for (int i = 0; i < GetLength(); ++i) {
        const char16_t ch = ToLowerUnit(m_psz[i]);
        if (ch != m_psz[i]) {
            MakeUniqueForWrite(GetLength());
            m_psz[i] = ch;
        }
    }
}

int CWString::Remove(char16_t ch)
{
    // Checked first so that a text without the unit is not copied.
    if (Find(ch) < 0)
        return 0;
    MakeUniqueForWrite(GetLength());
    int nOut = 0;
    for (int i = 0; i < GetLength(); ++i) {
        // Compacts in place: nOut never passes i, so no unit is overwritten before it has been
        // read.
        if (m_psz[i] != ch)
            m_psz[nOut++] = m_psz[i];
    }
    const int nRemoved = GetLength() - nOut;
    SetLengthUnique(nOut);
    return nRemoved;
}

// Each start and end pair is half-open and refers to the text as it was before the call. Pairs may
// be unsorted, overlapping or out of range; those that are empty after clamping are dropped.
void CWString::RemoveRanges(const int* pnStarts, const int* pnEnds, int nCount)
{
    if (!pnStarts || !pnEnds || nCount <= 0)
        return;
    std::vector<std::pair<int, int>> aRanges;
    aRanges.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        const int nStart = Clamp(pnStarts[i], 0, GetLength());
        const int nEnd = Clamp(pnEnds[i], 0, GetLength());
        if (nStart < nEnd)
            aRanges.emplace_back(nStart, nEnd);
    }
    if (aRanges.empty())
        return;
    std::sort(aRanges.begin(), aRanges.end());
    std::u16string str;
    str.reserve(static_cast<size_t>(GetLength()));
    int nPos = 0;
    for (const auto& range : aRanges) {
        // nPos is the end of what is removed so far. For "abcdefgh" with sorted ranges 1-3, 2-5
        // and 4-6, only "a" is copied before the first; the others begin inside the removed part
        // and just push nPos to 5 and 6, leaving "agh".
        if (range.first > nPos)
            str.append(m_psz + nPos, m_psz + range.first);
        nPos = std::max(nPos, range.second);
    }
    str.append(m_psz + nPos, m_psz + GetLength());
    Assign(str.data(), static_cast<int>(str.size()));
}

// Removes the markers together with what they enclose, once or throughout, and returns how many
// were removed. Nesting is ignored: "a(b(c)d)e" loses "(b(c)" and becomes "ad)e". An opener
// without a closer ends the pass and stays in the text.
int CWString::RemoveDelimited(std::u16string_view svOpen, std::u16string_view svClose, bool bAll)
{
    if (svOpen.empty() || svClose.empty())
        return 0;
    const CWString strOld = *this; // keeps the views valid while this one changes
    const std::u16string_view sv = strOld.View();
    std::u16string str;
    int nPos = 0;
    int nRemoved = 0;
    while (bAll || nRemoved == 0) {
        const int nOpen = FindIn(sv, svOpen, nPos, ECase::Sensitive);
        if (nOpen < 0)
            break;
        const int nClose = FindIn(sv, svClose, nOpen + static_cast<int>(svOpen.size()), ECase::Sensitive);
        if (nClose < 0)
            break;
        str.append(sv.substr(static_cast<size_t>(nPos), static_cast<size_t>(nOpen - nPos)));
        nPos = nClose + static_cast<int>(svClose.size());
        ++nRemoved;
    }
    if (nRemoved == 0)
        return 0;
    str.append(sv.substr(static_cast<size_t>(nPos)));
    Assign(str.data(), static_cast<int>(str.size()));
    return nRemoved;
}

// Drops everything up to and including the first ch. When ch does not occur, the text stays as it
// is and the result is false.
bool CWString::DeleteThroughChar(char16_t ch)
{
    const int n = Find(ch);
    if (n < 0)
        return false;
    *this = MidFrom(n + 1);
    return true;
}

// Keeps what precedes the first ch; the unit itself goes too.
bool CWString::TruncateAtChar(char16_t ch)
{
    const int n = Find(ch);
    if (n < 0)
        return false;
    *this = Left(n);
    return true;
}

bool CWString::TruncateAtLastChar(char16_t ch)
{
    const int n = ReverseFind(ch);
    if (n < 0)
        return false;
    *this = Left(n);
    return true;
}

// ---- Replacement

int CWString::Replace(std::u16string_view svWhat, std::u16string_view svBy)
{
    // An empty search text would match at the same position again and again without moving nPos.
    if (svWhat.empty())
        return 0;
    const CWString strOld = *this;
    const std::u16string_view sv = strOld.View();
    std::u16string str;
    size_t nPos = 0;
    int nCount = 0;
    // Matches do not overlap and inserted text is not searched again: replacing "aa" by "a" in
    // "aaa" consumes the first two units and keeps the third, giving "aa" and a count of 1.
    for (size_t n = sv.find(svWhat); n != std::u16string_view::npos; n = sv.find(svWhat, nPos)) {
        str.append(sv.substr(nPos, n - nPos));
        str.append(svBy);
        nPos = n + svWhat.size();
        ++nCount;
    }
    if (nCount == 0)
        return 0;
    str.append(sv.substr(nPos));
    Assign(str.data(), CheckedLength(str.size()));
    return nCount;
}

int CWString::ReplaceChar(char16_t chOld, char16_t chNew)
{
    int nCount = 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (m_psz[i] != chOld)
            continue;
        // Reached only on a match, so a text without chOld stays shared. The length does not
        // change, so the index remains valid in the new buffer.
        MakeUniqueForWrite(GetLength());
        m_psz[i] = chNew;
        ++nCount;
    }
    return nCount;
}

bool CWString::ReplaceFirstFrom(int nStart, std::u16string_view svSearch, std::u16string_view svReplacement)
{
    if (svSearch.empty())
        return false;
    const int n = Find(svSearch, nStart);
    if (n < 0)
        return false;
    return ReplaceRange(n, n + static_cast<int>(svSearch.size()), svReplacement);
}

bool CWString::ReplaceRange(int nStart, int nEnd, std::u16string_view svReplacement)
{
    // Out-of-range positions are refused rather than clamped, and so is an empty range, which
    // means this cannot be used for pure insertion.
    if (nStart < 0 || nEnd > GetLength() || nStart >= nEnd)
        return false;
    std::u16string str;
    // The result is complete before Assign touches this text, so svReplacement may be a view into
    // it.
    str.reserve(static_cast<size_t>(GetLength() - (nEnd - nStart)) + svReplacement.size());
    str.append(m_psz, m_psz + nStart);
    str.append(svReplacement);
    str.append(m_psz + nEnd, m_psz + GetLength());
    Assign(str.data(), CheckedLength(str.size()));
    return true;
}

// Applies all pairs in one pass from left to right. Output is never searched again, so the pairs
// "a" to "b" and "b" to "a" turn "ab" into "ba". With bKeepMatch the match stays and is wrapped in
// prefix and suffix; otherwise its replacement is written, and a null replacement deletes it.
int CWString::ReplaceMulti(const char16_t* const* apszSearch, const char16_t* const* apszReplace, int nPairs,
                           ECase eCase, int nMaxCount, bool bKeepMatch, const char16_t* pszPrefix,
                           const char16_t* pszSuffix)
{
    if (!apszSearch || nPairs < 1)
        return 0;
    std::vector<std::u16string_view> aSearch(static_cast<size_t>(nPairs));
    for (int i = 0; i < nPairs; ++i) {
        // One null or empty search text cancels the whole call before anything is changed; an
        // empty one would match without advancing the pass.
        if (!apszSearch[i] || !apszSearch[i][0])
            return 0;
        aSearch[static_cast<size_t>(i)] = apszSearch[i];
    }
    // A limit of 0 or less means no limit.
    if (nMaxCount <= 0)
        nMaxCount = INT_MAX;

    const CWString strOld = *this; // the prefix or a replacement may point into this text
    const std::u16string_view sv = strOld.View();
    // Next known match per search text; recomputed only once the pass moves past it.
    std::vector<int> aNext(static_cast<size_t>(nPairs), -2);
    std::u16string str;
    int nPos = 0;
    int nCount = 0;
    while (nCount < nMaxCount && nPos < static_cast<int>(sv.size())) {
        int nBest = -1;
        int nBestIndex = -1;
        for (int i = 0; i < nPairs; ++i) {
            int& nNext = aNext[static_cast<size_t>(i)];
            // -1 is final, because a search that failed from an earlier start cannot succeed from
            // a later one. The initial -2 lies below any nPos and so forces the first search; a
            // known match at or after nPos is used again without searching.
            if (nNext != -1 && nNext < nPos)
                nNext = FindIn(sv, aSearch[static_cast<size_t>(i)], nPos, eCase);
            // The earliest match wins, and on a tie the pair listed first. With "ab" before "abc",
            // the text "abc" matches "ab", so longer search texts must come first to have effect.
            if (nNext >= 0 && (nBest < 0 || nNext < nBest)) {
                nBest = nNext;
                nBestIndex = i;
            }
        }
        if (nBest < 0)
            break;
        // Taken from the text and not from the search text, so a match found without regard to
        // case keeps its own spelling when it is wrapped.
        const std::u16string_view svMatch = sv.substr(static_cast<size_t>(nBest),
                                                      aSearch[static_cast<size_t>(nBestIndex)].size());
        str.append(sv.substr(static_cast<size_t>(nPos), static_cast<size_t>(nBest - nPos)));
        if (bKeepMatch) {
            if (pszPrefix)
                str.append(pszPrefix);
            str.append(svMatch);
            if (pszSuffix)
                str.append(pszSuffix);
        } else if (apszReplace && apszReplace[nBestIndex]) {
            str.append(apszReplace[nBestIndex]);
        }
        nPos = nBest + static_cast<int>(svMatch.size());
        ++nCount;
    }
    if (nCount == 0)
        return 0;
    str.append(sv.substr(static_cast<size_t>(nPos)));
    Assign(str.data(), CheckedLength(str.size()));
    return nCount;
}

// ---- Trimming

void CWString::Trim()
{
    // Right end first: cutting the tail before TrimLeft makes its copy means the blanks there are
    // not copied again.
    TrimRight();
    TrimLeft();
}

void CWString::TrimLeft()
{
    int n = 0;
    while (n < GetLength() && IsWhiteUnit(m_psz[n]))
        ++n;
    // Assigning only when something goes keeps an already trimmed text on its buffer. A text of
    // blanks only ends up empty.
    if (n > 0)
        *this = MidFrom(n);
}

void CWString::TrimRight()
{
    int n = GetLength();
    while (n > 0 && IsWhiteUnit(m_psz[n - 1]))
        --n;
    if (n < GetLength())
        *this = Left(n);
}

void CWString::TrimChar(char16_t ch)
{
    TrimSet(std::u16string_view(&ch, 1));
}

void CWString::TrimSet(std::u16string_view svSet)
{
    TrimRightSet(svSet);
    TrimLeftSet(svSet);
}

void CWString::TrimLeftSet(std::u16string_view svSet)
{
    const size_t n = View().find_first_not_of(svSet);
    // No unit outside the set means the whole text consists of set units, or is empty already. An
    // empty set matches nothing and so trims nothing.
    if (n == std::u16string_view::npos)
        Empty();
    else if (n > 0)
        *this = MidFrom(static_cast<int>(n));
}

void CWString::TrimRightSet(std::u16string_view svSet)
{
    const size_t n = View().find_last_not_of(svSet);
    if (n == std::u16string_view::npos)
        Empty();
    else
        *this = Left(static_cast<int>(n) + 1);
}

void CWString::EnsureTrailingBackslash(char16_t chSeparator)
{
    const int nLength = GetLength();
    // An empty text stays empty, since a lone separator would turn it into a root path.
    if (nLength == 0)
        return;
    int nTrailing = 0;
    // Counts the run of separators at the end, so that it can be brought to exactly one: with "/"
    // the text "dir///" has length 6 and 3 trailing, and the first 6 - 3 + 1 = 4 units are "dir/".
    while (nTrailing < nLength && m_psz[nLength - 1 - nTrailing] == chSeparator)
        ++nTrailing;
    if (nTrailing == nLength) {
        // Only separators: a root such as "\\" (a UNC start) keeps up to two.
        *this = Left(std::min(nLength, 2));
        return;
    }
    if (nTrailing == 0)
        *this += chSeparator;
    else
        *this = Left(nLength - nTrailing + 1);
}

CWString EnsureTrailingBackslash(const CWString& strText, char16_t chSeparator)
{
    CWString str = strText;
    str.EnsureTrailingBackslash(chSeparator);
    return str;
}

// ---- Formatting

void CWString::AppendFormatArgs(const char16_t* pszFormat, const SFormatArg* pArgs, int nArgs)
{
    // Formatted apart: an argument may be this string.
    CWString strOut;
    const int nBad = FormatAppend(strOut, pszFormat, pArgs, nArgs);
    assert(nBad == 0 && "format placeholder without a fitting argument");
    (void)nBad;
    *this += strOut;
}

// ---- Numbers

void CWString::SetInt(int nValue)
{
    std::u16string str;
    AppendDecimal(str, nValue);
    Assign(str.data(), static_cast<int>(str.size()));
}

void CWString::SetDouble(double dValue, int nDecimals)
{
    constexpr int kMaxDecimals = 16;
    // Room for 309 integer digits, the sign, the point and the decimals.
    char ach[400];
    std::to_chars_result result;
    // Negative nDecimals asks for the shortest digits that read back as the same value, in fixed
    // notation. Even 5e-324 fits the array with its 326 characters, but it has more decimals than
    // allowed and is written again with 16.
    if (nDecimals < 0) {
        result = std::to_chars(ach, ach + sizeof(ach), dValue, std::chars_format::fixed);
        const char* pPoint = std::find(ach, result.ptr, '.');
        if (pPoint != result.ptr && result.ptr - pPoint - 1 > kMaxDecimals)
            result = std::to_chars(ach, ach + sizeof(ach), dValue, std::chars_format::fixed, kMaxDecimals);
        // Trailing zeros go, and the point with them.
        char* pEnd = result.ptr;
        // Zeros are removed only behind a point, or 100 would become 1. The value 1e-20, cut to 16
        // decimals, is all zeros and shrinks to "0".
        if (std::find(ach, pEnd, '.') != pEnd) {
            while (pEnd[-1] == '0')
                --pEnd;
            if (pEnd[-1] == '.')
                --pEnd;
        }
        result.ptr = pEnd;
    } else {
        // Whole numbers are written without decimals whatever was asked for: with 2 decimals, 3.0
        // gives "3" but 2.5 gives "2.50".
        const bool bWhole = std::trunc(dValue) == dValue;
        nDecimals = std::min(nDecimals, kMaxDecimals);
        result = std::to_chars(ach, ach + sizeof(ach), dValue, std::chars_format::fixed, bWhole ? 0 : nDecimals);
    }
    // Widened in place: numbers are written for every record of a long list.
    char16_t achWide[sizeof(ach)];
    const int nLength = static_cast<int>(result.ptr - ach);
    for (int i = 0; i < nLength; ++i)
        achWide[i] = static_cast<char16_t>(static_cast<unsigned char>(ach[i]));
    Assign(achWide, nLength);
}

// ---- Appending

CWString& CWString::Append(const char16_t* pch, int nLength)
{
    if (!pch || nLength <= 0)
        return *this;
    const int nOld = GetLength();
    // Added as long long, because two valid int lengths could overflow before the limit is
    // checked.
    const long long nNew = static_cast<long long>(nOld) + nLength;
    if (nNew > kMaxLength)
        throw std::length_error("CWString too long");
    // The text may come from this buffer, which may move.
    const bool bInside = pch >= m_psz && pch <= m_psz + nOld;
    // Remembered as an offset because MakeUniqueForWrite may free the buffer pch points into; its
    // units are at the same offset in the new one.
    const ptrdiff_t nOffset = bInside ? pch - m_psz : 0;
    MakeUniqueForWrite(static_cast<int>(nNew));
    if (bInside)
        pch = m_psz + nOffset;
    // Writing starts at the old terminator, so a source within the old text is still intact, as
    // when a string is appended to itself.
    std::memmove(m_psz + nOld, pch, static_cast<size_t>(nLength) * sizeof(char16_t));
    SetLengthUnique(static_cast<int>(nNew));
    return *this;
}

CWString& CWString::operator+=(const CWString& other)
{
    // An empty left side takes a share of the other buffer instead of copying it. Any room it had
    // reserved is given up with its own buffer.
    if (IsEmpty())
        return *this = other;
    return Append(other.m_psz, other.GetLength());
}

CWString& CWString::operator+=(const char16_t* psz)
{
    return Append(psz, CheckedLength(Length16(psz)));
}

CWString& CWString::operator+=(std::u16string_view sv)
{
    return Append(sv.data(), CheckedLength(sv.size()));
}

CWString& CWString::operator+=(char16_t ch)
{
    return Append(&ch, 1);
}

CWString operator+(const CWString& a, const CWString& b)
{
    // Starts as a share of a's buffer; the append then gives str its own, so a is not changed.
    CWString str = a;
    str += b;
    return str;
}

CWString operator+(const CWString& a, const char16_t* b)
{
    CWString str = a;
    str += b;
    return str;
}

CWString operator+(const char16_t* a, const CWString& b)
{
    CWString str(a);
    str += b;
    return str;
}

CWString operator+(const CWString& a, char16_t b)
{
    CWString str = a;
    str += b;
    return str;
}

bool operator<(const CWString& a, const CWString& b)
{
    // Compares by unit value like the case-sensitive Compare, so sorted containers and Compare
    // agree.
    return a.View() < b.View();
}

void PrintTo(const CWString& str, std::ostream* pStream)
{
    *pStream << '"' << str.ToUtf8() << '"';
}

// ---- Counted tokens

namespace {

// Where a parsed token lies, as positions in the whole text. m_nEnd is the position just behind
// the closing parenthesis, where the next token may begin.
struct SCountedToken {
    int m_nTextStart = 0;
    int m_nTextLength = 0;
    int m_nEnd = 0;
};

// Reads "(" digits ":" then exactly that many units and ")" at nPos.
bool ParseCountedToken(std::u16string_view sv, int nPos, SCountedToken& token)
{
    if (nPos < 0 || static_cast<size_t>(nPos) >= sv.size() || sv[static_cast<size_t>(nPos)] != u'(')
        return false;
    size_t i = static_cast<size_t>(nPos) + 1;
    long long nLength = 0;
    const size_t nDigitsStart = i;
    while (i < sv.size() && sv[i] >= u'0' && sv[i] <= u'9') {
        nLength = nLength * 10 + (sv[i] - u'0');
        // Tested at every digit, so a long run of digits is rejected before it can overflow the
        // sum.
        if (nLength > kMaxLength)
            return false;
        ++i;
    }
    if (i == nDigitsStart || i >= sv.size() || sv[i] != u':')
        return false;
    // The count decides where the text ends, so it may itself hold parentheses or colons. In
    // "(5:hello)" the text starts at 3, the closer must be at 3 + 5 = 8, and the end is 9.
    const size_t nTextStart = i + 1;
    const size_t nClose = nTextStart + static_cast<size_t>(nLength);
    if (nClose >= sv.size() || sv[nClose] != u')')
        return false;
    // Filled in only after every check has passed, so a failed parse leaves the token as it was.
    token.m_nTextStart = static_cast<int>(nTextStart);
    token.m_nTextLength = static_cast<int>(nLength);
    token.m_nEnd = static_cast<int>(nClose) + 1;
    return true;
}

// The whole token text as a decimal int; false for anything else (empty, junk, overflow).
bool ParseTokenInt(std::u16string_view sv, int& nValue)
{
    size_t i = 0;
    const bool bNegative = !sv.empty() && sv[0] == u'-';
    if (!sv.empty() && (sv[0] == u'-' || sv[0] == u'+'))
        ++i;
    // Rejects the empty text as well as a sign with no digits behind it.
    if (i == sv.size())
        return false;
    long long n = 0;
    for (; i < sv.size(); ++i) {
        if (sv[i] < u'0' || sv[i] > u'9')
            return false;
        n = n * 10 + (sv[i] - u'0');
        // One more than INT_MAX is let through so that -2147483648 can be read; without the minus
        // sign the same digits fail the check below the loop.
        if (n > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    n = bNegative ? -n : n;
    if (n > INT_MAX)
        return false;
    nValue = static_cast<int>(n);
    return true;
}

} // namespace

void CWString::AppendCountedToken(std::u16string_view svToken)
{
    // Built apart first, so svToken may be a view into this string. The length counts UTF-16
    // units: "ab" is written as "(2:ab)" and an empty text as "(0:)".
    std::u16string str = u"(";
    AppendDecimal(str, static_cast<long long>(svToken.size()));
    str += u':';
    str.append(svToken);
    str += u')';
    *this += std::u16string_view(str);
}

void CWString::AppendCountedInt(int nValue)
{
    // The sign counts as part of the token, so -12 becomes "(3:-12)".
    std::u16string strDigits;
    AppendDecimal(strDigits, nValue);
    AppendCountedToken(strDigits);
}

// Looks only at the head, that is the parenthesis, at least one digit and the colon. It does not
// check the length or the closing parenthesis: "(9:ab)" passes here, yet the reading methods
// refuse it and return their default.
bool CWString::StartsWithCountedToken(int nPos) const
{
    const std::u16string_view sv = View();
    if (nPos < 0 || static_cast<size_t>(nPos) >= sv.size() || sv[static_cast<size_t>(nPos)] != u'(')
        return false;
    size_t i = static_cast<size_t>(nPos) + 1;
    const size_t nDigitsStart = i;
    while (i < sv.size() && sv[i] >= u'0' && sv[i] <= u'9')
        ++i;
    return i > nDigitsStart && i < sv.size() && sv[i] == u':';
}

// Reads the token at the very start of the text and, with ETokenRead::Remove, cuts it off so that
// the next call reads the one behind it. Without a well-formed token the default is returned and
// the text stays unchanged.
CWString CWString::ReadCountedToken(ETokenRead eRead, const CWString& strDefault)
{
    SCountedToken token;
    if (!ParseCountedToken(View(), 0, token))
        return strDefault;
    // Taken before the text is cut, because the positions in token refer to the uncut text.
    CWString strToken = Mid(token.m_nTextStart, token.m_nTextLength);
    if (eRead == ETokenRead::Remove)
        *this = MidFrom(token.m_nEnd);
    return strToken;
}

int CWString::ReadCountedInt(ETokenRead eRead, int nDefault)
{
    SCountedToken token;
    if (!ParseCountedToken(View(), 0, token))
        return nDefault;
    int nValue = nDefault;
    if (!ParseTokenInt(View().substr(static_cast<size_t>(token.m_nTextStart), static_cast<size_t>(token.m_nTextLength)),
                       nValue))
        nValue = nDefault;
    // A well-formed token is removed even when its content is not an int, so one bad value gives
    // the default without blocking the tokens behind it.
    if (eRead == ETokenRead::Remove)
        *this = MidFrom(token.m_nEnd);
    return nValue;
}

CWString CWString::ReadCountedToken(int& nPos, const CWString& strDefault) const
{
    SCountedToken token;
    if (!ParseCountedToken(View(), nPos, token))
        return strDefault;
    // Moves the caller's position instead of changing the text: over "(1:a)(2:bc)" it goes from 0
    // to 5 to 11. On failure nPos stays put, which tells a missing token from one that equals the
    // default.
    nPos = token.m_nEnd;
    return Mid(token.m_nTextStart, token.m_nTextLength);
}

int CWString::ReadCountedInt(int& nPos, int nDefault) const
{
    SCountedToken token;
    if (!ParseCountedToken(View(), nPos, token))
        return nDefault;
    // Advanced before the number is parsed, so a token with unusable content is skipped and yields
    // the default.
    nPos = token.m_nEnd;
    int nValue = nDefault;
    if (!ParseTokenInt(View().substr(static_cast<size_t>(token.m_nTextStart), static_cast<size_t>(token.m_nTextLength)),
                       nValue))
        return nDefault;
    return nValue;
}

// ---- Free search

int FindNoCase(std::u16string_view svPattern, std::u16string_view svText, int nStart, bool bAfter)
{
    if (nStart < 0)
        nStart = 0;
    const size_t nPattern = svPattern.size();
    // Also guarantees that the subtraction for nLast below cannot wrap.
    if (static_cast<size_t>(nStart) > svText.size() || svText.size() - static_cast<size_t>(nStart) < nPattern)
        return -1;
    // An empty pattern matches at the start position, whatever bAfter says.
    if (nPattern == 0)
        return nStart;
    // Comparing the lowered first unit filters out most positions cheaply; only then is the rest
    // of the pattern compared.
    const char16_t chFirst = ToLowerUnit(svPattern[0]);
    const size_t nLast = svText.size() - nPattern;
    for (size_t i = static_cast<size_t>(nStart); i <= nLast; ++i) {
        if (ToLowerUnit(svText[i]) != chFirst)
            continue;
        // bAfter chooses between the start of the match and the position behind it: "hello" in
        // "say Hello" gives 4 or 9.
        if (EqualsNoCaseUnits(svText.substr(i + 1, nPattern - 1), svPattern.substr(1)))
            return static_cast<int>(bAfter ? i + nPattern : i);
    }
    return -1;
}
