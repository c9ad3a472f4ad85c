// The frames of the automation socket: every VARIANT type that travels comes back as it went,
// objects travel as ids, and payloads cut short or holding unknown types are refused without
// reading past their end.

#include <cstring>
#include <string>

#include "platform/com/WireFrame.h"
#include "support/HalvoraTest.h"

namespace {

// Writes the value into a frame and reads it back from the payload.
HRESULT RoundTrip(const VARIANT& var, CVariant& back)
{
    CWireWriter writer(eWireInvoke, 42);
    // The writer asks the callback for the id that stands for an object. A refused value returns
    // below, before anything is read, so the caller sees the writer's error.
    HRESULT hr = writer.Variant(var, [](IDispatch*) { return 7u; });
    if (FAILED(hr))
        return hr;
    const std::string strFrame = writer.Finish();
    // The length in the header counts the payload only, without the header itself.
    EXPECT_EQ(strFrame.size() - kWireHeaderSize, ReadWireLength(reinterpret_cast<const uint8_t*>(strFrame.data())));
    CWireReader reader(strFrame.data() + kWireHeaderSize, strFrame.size() - kWireHeaderSize);
    EXPECT_EQ(eWireInvoke, reader.GetKind());
    EXPECT_EQ(42u, reader.GetRequest());
    // The reader turns ids back into objects through its callback, which here knows the id 7 alone
    // and gives a null object for it.
    hr = reader.Variant(back, [](uint32_t nId, IDispatch** pp) {
        *pp = nullptr;
        return nId == 7 ? S_OK : E_INVALIDARG;
    });
    EXPECT_TRUE(reader.AtEnd());
    return hr;
}

TEST(WireFrameTest, EveryPlainTypeComesBackAsItWent)
{
    VARIANT i2 = {};
    i2.vt = VT_I2;
    i2.iVal = -12345;
    VARIANT i8 = {};
    i8.vt = VT_I8;
    i8.llVal = -(int64_t(1) << 40);
    VARIANT r4 = {};
    r4.vt = VT_R4;
    r4.fltVal = 1.5f;
    VARIANT date = {};
    date.vt = VT_DATE;
    date.date = 36526.25;
    VARIANT empty = {};
    VARIANT null = {};
    null.vt = VT_NULL;
    // The literal has 11 units, one of them a zero in the middle; the length 12 takes in its
    // terminator too, so both zeros must survive the trip.
    const CWString strText(u"Name \u00FC\0zero", 12);
    const VARIANT aValues[] = {MakeVariantI4(-7),
                               MakeVariantR8(0.755),
                               MakeVariantBool(true),
                               MakeVariantBstr(strText),
                               i2,
                               i8,
                               r4,
                               date,
                               empty,
                               null};
    for (const VARIANT& var : aValues) {
        SCOPED_TRACE(var.vt);
        CVariant back;
        ASSERT_EQ(S_OK, RoundTrip(var, back));
        EXPECT_EQ(var.vt, back.vt);
        // A BSTR comes back at another address, so its text is compared. Other types are compared
        // over 8 bytes of the payload, so for a two-byte VT_I2 the unused bytes must match as
        // well.
        if (var.vt == VT_BSTR)
            EXPECT_EQ(strText, StringFromBstr(back.bstrVal));
        else
            EXPECT_EQ(0, std::memcmp(&var.llVal, &back.llVal, 8));
    }
    // The array is const, so a shallow copy of each element is cleared; that frees the string the
    // element points to, and the array is not used afterwards.
    for (VARIANT var : aValues)
        VariantClear(&var);
}

TEST(WireFrameTest, RefusedTypesAndPayloadsCutShortAreErrors)
{
    LONG nValue = 5;
    VARIANT byRef = {};
    byRef.vt = VT_I4 | VT_BYREF;
    byRef.plVal = &nValue;
    CVariant back;
    EXPECT_EQ(DISP_E_BADVARTYPE, RoundTrip(byRef, back));
    VARIANT array = {};
    array.vt = VT_ARRAY | VT_I4;
    EXPECT_EQ(DISP_E_BADVARTYPE, RoundTrip(array, back));

    struct SCase {
        const char* pszWhy;
        std::string strBody; // after the kind and the request
        HRESULT hrExpected;
    };
    // The lengths are given because bodies can contain zero bytes, at which a string made from the
    // literal alone would end.
    const SCase kCases[] = {
        {"no type", std::string(), E_INVALIDARG},
        {"half a type", std::string("\x03", 1), E_INVALIDARG},
        {"an integer cut short", std::string("\x03\x00\x01\x02", 4), E_INVALIDARG},
        {"a text longer than the payload", std::string("\x08\x00\xff\xff\xff\x7f\x41\x00", 8), E_INVALIDARG},
        {"an unknown type", std::string("\x99\x00\x00\x00\x00\x00", 6), DISP_E_BADVARTYPE},
        {"an object id nobody gave", std::string("\x09\x00\x08\x00\x00\x00", 6), E_INVALIDARG},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        const std::string strPayload = std::string("\x03\x01\x00\x00\x00", 5) + c.strBody;
        CWireReader reader(strPayload.data(), strPayload.size());
        CVariant value;
        EXPECT_EQ(c.hrExpected, reader.Variant(value, [](uint32_t nId, IDispatch** pp) {
            *pp = nullptr;
            return nId == 7 ? S_OK : E_INVALIDARG;
        }));
        EXPECT_EQ(VT_EMPTY, value.vt);
    }
}

TEST(WireFrameTest, AFramePastTheLimitIsNotWritten)
{
    CWireWriter writer(eWireEcho, 1);
    // The text alone fills the limit; the kind and the request in front of it push the payload
    // past it, and Finish reports that with an empty string.
    const std::string strBig(kWireMaxPayload, 'x');
    writer.Bytes(strBig.data(), strBig.size());
    EXPECT_TRUE(writer.Finish().empty());
}

} // namespace
