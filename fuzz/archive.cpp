// The archive's reads on arbitrary bytes. The input is a list of reads followed by
// the bytes they read: its first byte says how many of the next bytes name reads,
// the rest is the stream. Whatever the bytes, a read never goes past the end, never
// allocates more than what remains, a failure is sticky and reads zeros, and what
// a string read yields is written back to an equal string.
#include "FuzzSupport.h"

#include "core/SlateBase.h"

#include <QStringDecoder>

#include <cstring>

using namespace fuzz;

namespace {

enum Op { OP_INT32, OP_UINT16, OP_BYTE, OP_DOUBLE, OP_STRING, OP_STRING_BYTES, OP_BYTES, OP_INTS, OP_BASE, OP_COUNT };

QByteArray Seed(std::initializer_list<std::uint8_t> ops, const QByteArray& stream)
{
    QByteArray s;
    s.append(char(ops.size()));
    for (std::uint8_t op : ops)
        s.append(char(op));
    return s + stream;
}

QByteArray Encoded(const std::string& bytes)
{
    CMemFile f;
    CArchive ar(f, CArchive::store);
    ar.WriteStringBytes(bytes);
    return QByteArray(reinterpret_cast<const char*>(f.Data().data()), qsizetype(f.Data().size()));
}

// A base record read into an object: all six fields, or none.
class CProbe : public CSlateBase {
public:
    bool Untouched() const { return m_nId == -1 && m_nReserved == 0 && m_nWidth == 0 && m_nHeight == 0 && m_nX == 0 && m_nY == 0; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QByteArray gb18030("\xd6\xd0\xce\xc4", 4); // not UTF-8: the legacy code page
    MaybeWriteSeeds({
        {"strings.bin", Seed({OP_STRING, OP_STRING, OP_STRING_BYTES, OP_STRING},
                             Encoded("A") + Encoded(std::string(300, 'x')) + Encoded(std::string(70000, 'y'))
                                 + Encoded(gb18030.toStdString()))},
        {"records.bin", Seed({OP_BASE, OP_INT32, OP_DOUBLE, OP_UINT16, OP_BYTE, OP_INTS, OP_BYTES},
                             ToQBytes(Fixture("one_point.fir.hex")))},
        {"huge_length.bin", Seed({OP_STRING_BYTES}, QByteArray("\xff\xff\xff\x00\x00\x00\x40xyz", 10))},
        {"marked_text.bin", Seed({OP_STRING}, Encoded("\xEF\xBB\xBF" "A"))},
        {"wide_marker.bin", Seed({OP_STRING, OP_INT32}, QByteArray("\xff\xfe\xff\x02\x00\x00\x00", 7))},
    });
    HeapWatch::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t nOps = std::min<std::size_t>(data[0], size - 1);
    const std::uint8_t* ops = data + 1;
    const Bytes stream(data + 1 + nOps, data + size);

    CMemFile file(stream);
    CArchive ar(file, CArchive::load);
    HeapWatch::Start();
    for (std::size_t i = 0; i < nOps; ++i) {
        const std::size_t left = ar.Remaining();
        const bool failedBefore = ar.Failed();
        bool zero = true; // what a failed read must give
        switch (ops[i] % OP_COUNT) {
        case OP_INT32: zero = ar.ReadInt32() == 0; break;
        case OP_UINT16: zero = ar.ReadUInt16() == 0; break;
        case OP_BYTE: zero = ar.ReadByte() == 0; break;
        case OP_DOUBLE: {
            const double d = ar.ReadDouble();
            zero = std::memcmp(&d, "\0\0\0\0\0\0\0\0", 8) == 0;
            break;
        }
        case OP_STRING: {
            const std::size_t start = file.GetPosition();
            const QString text = ar.ReadString();
            zero = text.isEmpty();
            if (!ar.Failed()) {
                // Text that is UTF-8 comes back exactly and is written back as the same bytes.
                CMemFile again(Bytes(stream.begin() + std::ptrdiff_t(start), stream.begin() + std::ptrdiff_t(file.GetPosition())));
                CArchive in(again, CArchive::load);
                const std::string raw = in.ReadStringBytes();
                FUZZ_CHECK(!in.Failed());
                QStringDecoder strict(QStringDecoder::Utf8,
                                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
                const QString exact = strict.decode(QByteArrayView(raw.data(), qsizetype(raw.size())));
                if (!strict.hasError()) {
                    FUZZ_CHECK(text == exact);
                    CMemFile out;
                    CArchive(out, CArchive::store).WriteString(text);
                    out.Seek(0);
                    FUZZ_CHECK(CArchive(out, CArchive::load).ReadStringBytes() == raw);
                }
            }
            break;
        }
        case OP_STRING_BYTES: {
            const std::string s = ar.ReadStringBytes();
            zero = s.empty();
            if (!ar.Failed()) {
                FUZZ_CHECK(s.size() <= left);
                CMemFile out;
                CArchive w(out, CArchive::store);
                w.WriteStringBytes(s);
                out.Seek(0);
                CArchive r(out, CArchive::load);
                FUZZ_CHECK(r.ReadStringBytes() == s && !r.Failed() && r.Remaining() == 0);
            }
            break;
        }
        case OP_BYTES: {
            std::uint8_t buf[64];
            const std::size_t n = ops[i] % sizeof buf;
            std::memset(buf, 0xAA, sizeof buf);
            ar.ReadBytes(buf, n);
            zero = std::all_of(buf, buf + n, [](std::uint8_t b) { return b == 0; });
            break;
        }
        case OP_INTS: {
            std::int32_t v[6];
            ar.ReadInts(v, 6);
            zero = std::all_of(v, v + 6, [](std::int32_t x) { return x == 0; });
            break;
        }
        case OP_BASE: {
            CProbe probe;
            probe.ReadBaseRecord(ar);
            if (ar.Failed())
                FUZZ_CHECK(probe.Untouched());
            break;
        }
        }
        FUZZ_CHECK(ar.Remaining() <= left);
        FUZZ_CHECK(file.GetPosition() <= file.GetLength());
        FUZZ_CHECK(ar.Remaining() == file.GetLength() - file.GetPosition());
        if (failedBefore) {
            FUZZ_CHECK(ar.Failed());
            FUZZ_CHECK(zero);
            FUZZ_CHECK(ar.Remaining() == left);
        }
    }
    const long long grown = HeapWatch::Stop();
    if (grown > HeapAllowance(size)) {
        std::fprintf(stderr, "reading %zu bytes grew the heap by %lld bytes\n", size, grown);
        std::abort();
    }
    return 0;
}
