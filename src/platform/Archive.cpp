/*
 * Moves scalars, byte blocks and text between memory and a CMemFile. The inline readers in the
 * header take bytes straight from the file and fall back to ShortRead, which goes through
 * ReadBytes, when they get none. A failure is kept both in the archive and on the file, and once
 * the archive's flag is set its field reads yield zeros. A cancelled progress report ends reading
 * by that same route.
 */
#include "platform/Archive.h"

#include "platform/MemFile.h"
#include "platform/Progress.h"

#include <QStringDecoder>

#include <cmath>
#include <cstring>

std::size_t CArchive::Remaining() const { return m_file.Remaining(); }

bool CArchive::Failed() const { return m_bError || m_file.IsDamaged(); }

void CArchive::SetError()
{
    m_bError = true;
    m_file.MarkDamaged();
}

void CArchive::SetProgress(CProgress* progress, int every)
{
    m_pProgress = progress;
    m_nReportEvery = every > 0 ? every : 1;
    m_nUntilReport = m_nReportEvery;
}

void CArchive::ReportProgress()
{
    // Restarted before the early return, so the countdown keeps its pace after a cancel; the
    // progress object is then not asked again.
    m_nUntilReport = m_nReportEvery;
    if (m_bCancelled || m_pProgress->Advance(m_file.GetPosition(), m_file.GetLength()))
        return;
    m_bCancelled = true;
    SetError();
}

void CArchive::WriteDouble(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    WriteUInt32(std::uint32_t(bits));
    WriteUInt32(std::uint32_t(bits >> 32));
}

void CArchive::WriteInts(const std::int32_t* src, int n)
{
    for (int i = 0; i < n; ++i)
        WriteInt32(src[i]);
}

void CArchive::WriteStringBytes(const std::string& bytes)
{
    // 300 bytes are stored as FF 2C 01 and then the text. A length of 65534 already takes the
    // 32-bit form, because ReadStringBytes rejects 0xFFFE as a 16-bit length.
    const std::size_t n = bytes.size();
    if (n < 0xFF) {
        WriteByte(std::uint8_t(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteUInt16(std::uint16_t(n));
    } else {
        WriteByte(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(std::uint32_t(n));
    }
    WriteBytes(bytes.data(), n);
}

void CArchive::WriteString(const QString& s) { WriteStringBytes(s.toUtf8().toStdString()); }

bool CArchive::ReadBytes(void* p, std::size_t n)
{
    if (Failed() || n > m_file.Remaining() || m_file.Read(p, n) != n) {
        std::memset(p, 0, n);
        SetError();
        return false;
    }
    return true;
}

std::uint32_t CArchive::ShortRead(std::size_t n)
{
    // Fewer remain in memory: a streamed file reads on, anything else fails.
    std::uint8_t b[4];
    if (!ReadBytes(b, n))
        return 0;
    std::uint32_t v = 0;
    // Last byte first: 34 12 gives 0x12, then 0x1234. n must not exceed the four bytes of b.
    for (std::size_t i = n; i-- > 0;)
        v = (v << 8) | b[i];
    return v;
}

double CArchive::ReadDouble()
{
    // Two statements fix the order, low half first as WriteDouble stores it; inside one expression
    // the calls could run in either order.
    const std::uint64_t lo = ReadUInt32();
    const std::uint64_t hi = ReadUInt32();
    const std::uint64_t bits = lo | (hi << 32);
    double v;
    std::memcpy(&v, &bits, 8);
    if (!std::isfinite(v) && m_file.IsFromOutside()) {
        SetError();
        return 0;
    }
    return v;
}

void CArchive::Skip(std::size_t n)
{
    std::uint8_t scratch[8];
    // 20 bytes go as 8, 8 and 4. Stopping on failure keeps a huge n from looping on past the end.
    while (n > 0 && !Failed()) {
        const std::size_t k = n < sizeof scratch ? n : sizeof scratch;
        ReadBytes(scratch, k);
        n -= k;
    }
}

bool CArchive::ReadInts(std::int32_t* dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = ReadInt32();
    return !Failed();
}

std::string CArchive::ReadStringBytes()
{
    std::uint32_t n = ReadByte();
    if (n == 0xFF) {
        n = ReadUInt16();
        if (n == 0xFFFE) // never written: a wide-text marker from elsewhere
            SetError();
        else if (n == 0xFFFF)
            n = ReadUInt32();
    }
    // Checked before the string is allocated, so a damaged length cannot demand gigabytes.
    if (Failed() || n > m_file.Remaining()) {
        SetError();
        return {};
    }
    std::string s(n, '\0');
    if (m_file.Read(s.data(), n) != n) {
        SetError();
        return {};
    }
    return s;
}

QString CArchive::ReadString() { return DecodeStoredText(ReadStringBytes()); }

QString DecodeStoredText(const std::string& bytes)
{
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    // A leading U+FEFF is text like any other: it was written, it comes back.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Being stateless, the decoder counts a sequence cut off at the end as an error, which leads
    // to the legacy decoding.
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    QStringDecoder legacy("GB18030", QStringDecoder::Flag::Stateless);
    if (legacy.isValid())
        return legacy.decode(view);
    return QString::fromLatin1(view);
}

QString ShortenedForMessage(const QString& text)
{
    if (text.size() <= 60)
        return text;
    qsizetype cut = 60;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("...");
}
