/*
 * Keeps a text mark's settings in fixed-width byte arrays and gives typed access to them. Numbers
 * go through FontInt and SetFontInt, texts through DecodeField and EncodeField, while Write and
 * Read pass the arrays whole and must keep the same field order. Two free functions convert
 * between points and stored heights.
 */
#include "core/MarkSettings.h"

#include "platform/Archive.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <string>

MarkSettings MarkSettings::Defaults()
{
    MarkSettings s;
    s.SetHeight(370);
    s.SetFace(QStringLiteral("Times New Roman"));
    s.SetText(QStringLiteral("A"));
    return s;
}

// Builds the value lowest byte first, whatever the machine's own byte order: bytes 114, 1, 0, 0
// give 370. The four bytes from off must lie inside the font record.
int MarkSettings::FontInt(int off) const
{
    const std::uint8_t* b = font.data() + off;
    return std::int32_t(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16)
                        | (std::uint32_t(b[3]) << 24));
}

void MarkSettings::SetFontInt(int off, int v)
{
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        font[std::size_t(off + i)] = std::uint8_t(u >> (8 * i));
}

void MarkSettings::SetEscapement(int e)
{
    SetFontInt(8, e);
    SetFontInt(12, e);
}

QString MarkSettings::Face() const { return DecodeField(font.data() + FACE_OFFSET, FACE_SIZE); }

void MarkSettings::SetFace(const QString& s) { EncodeField(s, font.data() + FACE_OFFSET, FACE_SIZE); }

QString MarkSettings::DecodeField(const std::uint8_t* p, int width)
{
    const void* end = std::memchr(p, 0, std::size_t(width));
    const std::size_t n = end ? std::size_t(static_cast<const std::uint8_t*>(end) - p) : std::size_t(width);
    return DecodeStoredText(std::string(reinterpret_cast<const char*>(p), n));
}

void MarkSettings::EncodeField(const QString& s, std::uint8_t* p, int width)
{
    std::memset(p, 0, std::size_t(width));
    // Whole characters (surrogate pairs together) while they fit before the terminator.
    int used = 0;
    for (int i = 0; i < s.size();) {
        const int len = s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QByteArray bytes = s.mid(i, len).toUtf8();
        // In a 16-byte field, eight two-byte characters would need 16 bytes where only 15 are
        // free, so seven are kept.
        if (bytes.isEmpty() || bytes.contains('\0') || used + bytes.size() > width - 1)
            break;
        std::memcpy(p + used, bytes.constData(), std::size_t(bytes.size()));
        used += int(bytes.size());
        i += len;
    }
}

void MarkSettings::Write(CArchive& ar) const
{
    ar.WriteInt32(nX);
    ar.WriteInt32(nY);
    ar.WriteBytes(font.data(), font.size());
    ar.WriteBytes(text.data(), text.size());
    ar.WriteBytes(sup.data(), sup.size());
    ar.WriteBytes(sub.data(), sub.size());
}

void MarkSettings::Read(CArchive& ar)
{
    // Checked before the first read, so a short archive leaves the settings as they were. A bad
    // height is found only after they are overwritten.
    if (ar.Remaining() < std::size_t(RECORD_SIZE)) {
        ar.SetError();
        return;
    }
    nX = ar.ReadInt32();
    nY = ar.ReadInt32();
    ar.ReadBytes(font.data(), font.size());
    ar.ReadBytes(text.data(), text.size());
    ar.ReadBytes(sup.data(), sup.size());
    ar.ReadBytes(sub.data(), sub.size());
    // A height outside this range is damage, not a text to draw metres high.
    if (Height() < MIN_HEIGHT || Height() > MAX_HEIGHT)
        ar.SetError();
}

int PointsToHeight(double points)
{
    // 10.5 points come to 370.4 and give 370. NaN fails the range test too and yields -1.
    const double h = std::round(points * 2540.0 / 72.0);
    return h >= 0 && h < 2e9 ? int(h) : -1;
}

double HeightToPoints(int height) { return height * 72.0 / 2540.0; }
