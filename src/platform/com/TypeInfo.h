#pragma once
// Type information, as far as callers read it: a dispatch interface's member names by id,
// and a class's implemented interfaces with their flags (the default source interface is
// where its events come from). There are no type libraries: objects build their type
// information from tables (MakeDispatchTypeInfo, MakeClassTypeInfo).
// Thread: any; type information objects are immutable once made.

#include <vector>

#include "platform/com/Dispatch.h"

typedef DWORD HREFTYPE;

enum TYPEKIND {
    TKIND_ENUM,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION
};

inline constexpr INT IMPLTYPEFLAG_FDEFAULT = 0x1;
inline constexpr INT IMPLTYPEFLAG_FSOURCE = 0x2;
inline constexpr INT IMPLTYPEFLAG_FRESTRICTED = 0x4;
inline constexpr INT IMPLTYPEFLAG_FDEFAULTVTABLE = 0x8;

inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct TYPEATTR {
    GUID guid;
    LCID lcid;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD wTypeFlags;
};

inline constexpr IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IProvideClassInfo = {
    0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IProvideClassInfo2 = {
    0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

struct ITypeInfo : IUnknown {
    static constexpr const IID& kIid = IID_ITypeInfo;
    using TBase = IUnknown;

    // A record the caller gives back with ReleaseTypeAttr.
    virtual HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
    // The member's name (one name: parameters have none here); TYPE_E_ELEMENTNOTFOUND for
    // an unknown id.
    virtual HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) = 0;
    // Case-insensitive; DISP_E_UNKNOWNNAME for an unknown name.
    virtual HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;
    // A class's implemented interfaces by index (TYPE_E_ELEMENTNOTFOUND past the last).
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
};

struct IProvideClassInfo : IUnknown {
    static constexpr const IID& kIid = IID_IProvideClassInfo;
    using TBase = IUnknown;

    virtual HRESULT GetClassInfo(ITypeInfo** ppTI) = 0;
};

struct IProvideClassInfo2 : IProvideClassInfo {
    static constexpr const IID& kIid = IID_IProvideClassInfo2;
    using TBase = IProvideClassInfo;

    // GUIDKIND_DEFAULT_SOURCE_DISP_IID: the default event interface's id.
    virtual HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) = 0;
};

struct SDispatchMemberName {
    DISPID dispid;
    CWString strName;
};

// A dispatch interface's type information.
CComPtr<ITypeInfo> MakeDispatchTypeInfo(REFIID iid, std::vector<SDispatchMemberName> aMembers);

struct SImplementedType {
    CComPtr<ITypeInfo> spTypeInfo;
    INT nFlags; // IMPLTYPEFLAG_*
};

// A class's type information listing its interfaces in order.
CComPtr<ITypeInfo> MakeClassTypeInfo(REFCLSID clsid, std::vector<SImplementedType> aImplemented);
