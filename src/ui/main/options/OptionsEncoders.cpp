/*
 * Keeps the one installed encoder-section maker in a function-local static and calls it on
 * request, giving null while it is empty.
 */
#include "ui/main/options/OptionsEncoders.h"

namespace {

OptionsEncoderSectionMaker& Maker()
{
    static OptionsEncoderSectionMaker s_fnMaker;
    return s_fnMaker;
}

} // namespace

void SetOptionsEncoderSectionMaker(OptionsEncoderSectionMaker fnMaker)
{
    Maker() = std::move(fnMaker);
}

std::unique_ptr<IOptionsEncoderSection> MakeOptionsEncoderSection(const CWString& strSection)
{
    return Maker() ? Maker()(strSection) : nullptr;
}
