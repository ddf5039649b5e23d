/*
 * Stores values through a CArchive into a CMemFile, pins the exact bytes, and reads them back
 * through a second archive. Both work at the file's own position, so tests rewind with Seek(0) in
 * between and read in the order they wrote. Other tests start from short, damaged or outside bytes
 * and look for a zero or empty result together with Failed(). The MemFile tests check seeking and
 * length, then stream a file from a callback.
 */
#include "platform/Archive.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Each int keeps only its low eight bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> list)
{
    std::vector<std::uint8_t> v;
    for (int b : list)
        v.push_back(std::uint8_t(b));
    return v;
}

} // namespace

TEST(Archive, WritesLittleEndianScalars)
{
    CMemFile f;
    CArchive ar(f, CArchive::store);
    ar.WriteInt32(-2);
    ar.WriteUInt32(0x01020304u);
    ar.WriteInt16(-3);
    ar.WriteByte(0xAB);
    ar.WriteDouble(1.0);
    // 4 + 4 + 2 + 1 + 8 = 19 bytes, with no tags or padding. 1.0 is 0x3FF0000000000000, so its F0
    // 3F come last.
    EXPECT_EQ(f.Data(), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFD, 0xFF, 0xAB,
                               0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));

    f.Seek(0);
    CArchive in(f, CArchive::load);
    EXPECT_EQ(in.ReadInt32(), -2);
    EXPECT_EQ(in.ReadUInt32(), 0x01020304u);
    EXPECT_EQ(in.ReadInt16(), -3);
    EXPECT_EQ(in.ReadByte(), 0xAB);
    EXPECT_EQ(in.ReadDouble(), 1.0);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(Archive, StringLengthPrefixForms)
{
    struct Case {
        std::size_t length;
        std::vector<std::uint8_t> prefix;
    };
    // Lengths on both sides of each change of form: one byte up to 254, FF and 16 bits up to
    // 65533, then FF FF FF and 32 bits. 65534 is 0xFFFE, which in 16 bits would give FF FE FF, the
    // wide-text marker, so it takes the long form. 70000 is 0x00011170.
    const Case cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        CMemFile f;
        CArchive ar(f, CArchive::store);
        ar.WriteStringBytes(text);
        // Has to stop the test on a mismatch, because std::equal below reads prefix.size() bytes
        // of the data unchecked.
        ASSERT_EQ(f.GetLength(), c.prefix.size() + c.length);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), f.Data().begin()));
        f.Seek(0);
        CArchive in(f, CArchive::load);
        EXPECT_EQ(in.ReadStringBytes(), text);
        EXPECT_FALSE(in.Failed());
    }
}

TEST(Archive, TextIsUtf8AndLegacyBytesDecode)
{
    CMemFile f;
    CArchive ar(f, CArchive::store);
    ar.WriteString(QStringLiteral("A\u00e9\u4f60"));
    // The prefix counts bytes, not characters: the three characters take 1 + 2 + 3 = 6 bytes.
    EXPECT_EQ(f.Data(), Bytes({6, 'A', 0xC3, 0xA9, 0xE4, 0xBD, 0xA0}));
    f.Seek(0);
    CArchive in(f, CArchive::load);
    EXPECT_EQ(in.ReadString(), QStringLiteral("A\u00e9\u4f60"));

    // Not UTF-8: the legacy code page ("ni hao" in GB18030).
    CMemFile legacy(Bytes({4, 0xC4, 0xE3, 0xBA, 0xC3}));
    CArchive lin(legacy, CArchive::load);
    EXPECT_EQ(lin.ReadString(), QStringLiteral("\u4f60\u597d"));
    EXPECT_FALSE(lin.Failed());
}

TEST(Archive, ReadingPastTheEndIsAStickyError)
{
    CMemFile f(Bytes({1, 2, 3}));
    CArchive ar(f, CArchive::load);
    EXPECT_EQ(ar.ReadInt32(), 0);
    EXPECT_TRUE(ar.Failed());
    // Later reads fail too, even ones that would fit.
    EXPECT_EQ(ar.ReadByte(), 0);
    EXPECT_TRUE(ar.Failed());
}

TEST(Archive, ANumberFromOutsideMustBeFinite)
{
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values) {
        CMemFile f;
        CArchive(f, CArchive::store).WriteDouble(v);
        CArchive(f, CArchive::store).WriteDouble(2.5);
        std::vector<std::uint8_t> bytes = f.Data();
        // The program's own streams (the journal) read back what they hold.
        CMemFile own(bytes);
        CArchive in(own, CArchive::load);
        const double back = in.ReadDouble();
        // NaN is unequal even to itself, so the bits are compared.
        EXPECT_EQ(std::memcmp(&back, &v, 8), 0) << v;
        EXPECT_FALSE(in.Failed());
        // A file or a clipboard block is damaged by one, and every archive on it fails.
        CMemFile outside(bytes);
        outside.SetFromOutside();
        CArchive first(outside, CArchive::load);
        EXPECT_EQ(first.ReadDouble(), 0.0) << v;
        EXPECT_TRUE(first.Failed());
        // This archive has read nothing yet, so the failure it reports comes from the file.
        EXPECT_TRUE(CArchive(outside, CArchive::load).Failed());
    }
    // Denormals and the largest doubles are numbers like any other.
    for (double v : {4.9e-324, 1e-322, -1.7976931348623157e308}) {
        CMemFile f;
        CArchive(f, CArchive::store).WriteDouble(v);
        CMemFile outside(f.Data());
        outside.SetFromOutside();
        CArchive in(outside, CArchive::load);
        EXPECT_EQ(in.ReadDouble(), v);
        EXPECT_FALSE(in.Failed());
    }
}

TEST(Archive, SkippedBytesMeanNothingButMustBeThere)
{
    // Little-endian 0x7FF8000000000000, a NaN that ReadDouble would refuse here, followed by 42 as
    // an int32.
    CMemFile f(Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x7F, 0x2A, 0, 0, 0}));
    f.SetFromOutside();
    CArchive ar(f, CArchive::load);
    ar.Skip(8); // a NaN's bytes, passed over
    EXPECT_EQ(ar.ReadInt32(), 42);
    EXPECT_FALSE(ar.Failed());
    CMemFile shorter(Bytes({1, 2, 3}));
    CArchive cut(shorter, CArchive::load);
    cut.Skip(8);
    EXPECT_TRUE(cut.Failed());
}

TEST(Archive, DamagedStringLengthsFailWithoutAllocating)
{
    const std::vector<std::uint8_t> cases[] = {
        Bytes({5, 'a', 'b'}),                            // short body
        Bytes({0xFF, 0x00}),                             // truncated 16-bit length
        Bytes({0xFF, 0xFE, 0xFF, 'a'}),                  // wide-text marker, never written
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), // 4 GiB claimed
    };
    for (const auto& bytes : cases) {
        CMemFile f(bytes);
        CArchive ar(f, CArchive::load);
        EXPECT_TRUE(ar.ReadStringBytes().empty());
        EXPECT_TRUE(ar.Failed());
    }
}

TEST(MemFile, GrowsAndSeeks)
{
    CMemFile f;
    // Position 4 is past the end of the empty file; the write there fills the gap with zeros and
    // makes the length 5.
    f.Seek(4);
    const std::uint8_t b = 7;
    f.Write(&b, 1);
    EXPECT_EQ(f.Data(), Bytes({0, 0, 0, 0, 7}));
    f.Seek(1);
    std::uint8_t out[8] = {};
    EXPECT_EQ(f.Read(out, 8), 4u);
    EXPECT_EQ(f.Remaining(), 0u);
    f.Seek(100);
    EXPECT_EQ(f.Read(out, 1), 0u);
    // Shortening pulls a position beyond the new end back to it.
    f.SetLength(2);
    EXPECT_EQ(f.GetPosition(), 2u);
}

namespace {

// A source over bytes that hands out at most `step` of them per call.
CMemFile::Source Trickle(const std::vector<std::uint8_t>& bytes, std::size_t step, std::size_t* pos)
{
    // The closure holds bytes by reference and pos as a pointer, so both must outlive it. *pos
    // must not exceed bytes.size(), or the unsigned subtraction wraps; at the end the count is 0.
    return [&bytes, step, pos](void* dst, std::size_t n) {
        const std::size_t count = std::min({n, step, bytes.size() - *pos});
        std::memcpy(dst, bytes.data() + *pos, count);
        *pos += count;
        return count;
    };
}

} // namespace

TEST(MemFile, StreamedReadsGiveWhatTheWholeFileGives)
{
    CMemFile out;
    CArchive w(out, CArchive::store);
    const std::string longText(150000, 'q'); // more than a window
    // Records are 5 bytes, so numbers fall across block borders. Strings follow at 0 and 15000
    // (empty), 5000 (200 letters) and 10000 (the long one).
    for (int i = 0; i < 20000; ++i) {
        w.WriteInt32(i * 7919);
        w.WriteByte(std::uint8_t(i));
        if (i % 5000 == 0)
            w.WriteStringBytes(i == 10000 ? longText : std::string(std::size_t(i % 300), 'a'));
    }
    const std::vector<std::uint8_t> bytes = out.Detach();
    // A step of 3 is less than an int32, so one number needs several source calls; 1 << 20 exceeds
    // the whole stream.
    for (const std::size_t headSize : {std::size_t(0), std::size_t(5)})
        for (const std::size_t step : {std::size_t(3), std::size_t(4096), std::size_t(1) << 20}) {
            // The source continues where the head ends; starting at 0 would deliver the head's
            // bytes twice.
            std::size_t pos = headSize;
            CMemFile f = CMemFile::Streamed(
                std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(headSize)), bytes.size(),
                Trickle(bytes, step, &pos));
            CArchive r(f, CArchive::load);
            for (int i = 0; i < 20000; ++i) {
                ASSERT_EQ(r.ReadInt32(), i * 7919) << "step " << step << " record " << i;
                ASSERT_EQ(r.ReadByte(), std::uint8_t(i));
                if (i % 5000 == 0)
                    ASSERT_EQ(r.ReadStringBytes(), i == 10000 ? longText : std::string(std::size_t(i % 300), 'a'));
            }
            EXPECT_FALSE(r.Failed());
            EXPECT_EQ(f.Remaining(), 0u);
            EXPECT_EQ(r.ReadByte(), 0);
            EXPECT_TRUE(r.Failed());
        }
}

TEST(MemFile, StreamedFileWhoseSourceEndsEarlyIsDamaged)
{
    std::vector<std::uint8_t> bytes(100000, 1);
    std::size_t pos = 0;
    // The file claims more than the source holds: cut short after it was measured.
    CMemFile f = CMemFile::Streamed({}, bytes.size() + 8, Trickle(bytes, 1000, &pos));
    CArchive r(f, CArchive::load);
    // 100000 / 4 = 25000 reads use up all the source has; the 8 bytes it lacks do no harm until
    // they are asked for.
    for (std::size_t i = 0; i < bytes.size() / 4; ++i)
        ASSERT_EQ(r.ReadInt32(), 0x01010101);
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(r.ReadInt32(), 0);
    EXPECT_TRUE(r.Failed());
    EXPECT_TRUE(f.IsDamaged());
}
