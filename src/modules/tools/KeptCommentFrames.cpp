#include "modules/tools/KeptCommentFrames.h"

#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unknownframe.h>

#include <vector>

namespace {

// A tag's header and a frame's header alike.
constexpr unsigned kHeaderBytes = 10;

unsigned Byte(const TagLib::ByteVector& data, unsigned nAt)
{
    return static_cast<unsigned char>(data[nAt]);
}

unsigned SyncSafe(const TagLib::ByteVector& data, unsigned nAt)
{
    return (Byte(data, nAt) & 0x7F) << 21 | (Byte(data, nAt + 1) & 0x7F) << 14 | (Byte(data, nAt + 2) & 0x7F) << 7 |
           (Byte(data, nAt + 3) & 0x7F);
}

unsigned BigEndian(const TagLib::ByteVector& data, unsigned nAt)
{
    return Byte(data, nAt) << 24 | Byte(data, nAt + 1) << 16 | Byte(data, nAt + 2) << 8 | Byte(data, nAt + 3);
}

// The fields of each comment frame of the ID3v2.3 or 2.4 tag at the file's start, in their order.
// None of an unsynchronised tag, nor of a compressed, encrypted or grouped frame: TagLib's own
// writing holds there.
std::vector<TagLib::ByteVector> WrittenCommentFields(TagLib::MPEG::File& file)
{
    file.seek(0);
    const TagLib::ByteVector header = file.readBlock(kHeaderBytes);
    if (header.size() < kHeaderBytes || !header.startsWith("ID3"))
        return {};
    const unsigned nVersion = Byte(header, 3);
    const unsigned nFlags = Byte(header, 5);
    if ((nVersion != 3 && nVersion != 4) || (nFlags & 0x80) != 0)
        return {};
    const TagLib::ByteVector tag = file.readBlock(SyncSafe(header, 6));
    unsigned nAt = 0;
    if ((nFlags & 0x40) != 0 && tag.size() >= 4)
        nAt = nVersion == 3 ? BigEndian(tag, 0) + 4 : SyncSafe(tag, 0);
    std::vector<TagLib::ByteVector> aFields;
    while (nAt + kHeaderBytes <= tag.size() && tag[nAt] != '\0') {
        const unsigned nSize = nVersion == 3 ? BigEndian(tag, nAt + 4) : SyncSafe(tag, nAt + 4);
        if (nSize > tag.size() - nAt - kHeaderBytes)
            break;
        if (Byte(tag, nAt + 9) == 0 && tag.mid(nAt, 4) == "COMM")
            aFields.push_back(tag.mid(nAt + kHeaderBytes, nSize));
        nAt += kHeaderBytes + nSize;
    }
    return aFields;
}

// A comment frame of the fields, under the ID3v2.4 header TagLib parses a lone frame by.
TagLib::ByteVector CommentFrameOf(const TagLib::ByteVector& fields)
{
    TagLib::ByteVector frame("COMM");
    for (int nShift = 21; nShift >= 0; nShift -= 7)
        frame.append(static_cast<char>((fields.size() >> nShift) & 0x7F));
    frame.append(TagLib::ByteVector(2, '\0'));
    frame.append(fields);
    return frame;
}

bool ReadsAlike(const TagLib::ID3v2::CommentsFrame& first, const TagLib::ID3v2::CommentsFrame& second)
{
    return first.textEncoding() == second.textEncoding() && first.language() == second.language() &&
           first.description() == second.description() && first.text() == second.text();
}

// The written frame the comment reads as, when TagLib would write it otherwise; null else. The
// written frame found is used up.
TagLib::ID3v2::Frame* WrittenFrameOf(const TagLib::ID3v2::CommentsFrame& comment,
                                     std::vector<TagLib::ByteVector>& aWritten)
{
    for (auto it = aWritten.begin(); it != aWritten.end(); ++it) {
        const TagLib::ByteVector frame = CommentFrameOf(*it);
        if (!ReadsAlike(TagLib::ID3v2::CommentsFrame(frame), comment))
            continue;
        const bool bSame = comment.render().mid(kHeaderBytes) == *it;
        aWritten.erase(it);
        return bSame ? nullptr : new TagLib::ID3v2::UnknownFrame(frame);
    }
    return nullptr;
}

} // namespace

void KeepCommentsAsWritten(TagLib::File& file)
{
    auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(&file);
    TagLib::ID3v2::Tag* pTag = pMpeg && pMpeg->hasID3v2Tag() ? pMpeg->ID3v2Tag() : nullptr;
    if (!pTag)
        return;
    std::vector<TagLib::ByteVector> aWritten = WrittenCommentFields(*pMpeg);
    if (aWritten.empty())
        return;
    const std::vector<TagLib::ID3v2::Frame*> aFrames(pTag->frameList().begin(), pTag->frameList().end());
    std::vector<TagLib::ID3v2::Frame*> aPut;
    bool bReplaced = false;
    for (TagLib::ID3v2::Frame* pFrame : aFrames) {
        const auto* pComment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(pFrame);
        TagLib::ID3v2::Frame* pWritten = pComment ? WrittenFrameOf(*pComment, aWritten) : nullptr;
        aPut.push_back(pWritten ? pWritten : pFrame);
        bReplaced = bReplaced || pWritten;
    }
    if (!bReplaced)
        return;
    // The tag adds at its end: every frame is taken out and put back in its place.
    for (TagLib::ID3v2::Frame* pFrame : aFrames)
        pTag->removeFrame(pFrame, false);
    for (size_t i = 0; i < aPut.size(); ++i) {
        pTag->addFrame(aPut[i]);
        if (aPut[i] != aFrames[i])
            delete aFrames[i];
    }
}
