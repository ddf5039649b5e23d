#pragma once
// Little-endian records on a memory file. Every file, clipboard and journal record
// goes through here; host byte order and struct layouts never reach a stream.
//
// Reading past the end, or a length that cannot fit in what remains, sets a sticky
// error flag and yields zeros; callers check Failed() after a record.

#include "platform/MemFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

class CProgress;

class CArchive {
public:
    enum Mode { store, load };

    CArchive(CMemFile& file, Mode mode) : m_file(file), m_mode(mode) {}

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    CMemFile& GetFile() { return m_file; }

    // Bytes left to read; loaders check counts against this before allocating.
    std::size_t Remaining() const;
    bool Failed() const;
    void SetError();

    // The scalar fields are inline: a drawing of 100,000 objects has millions.
    void WriteUInt32(std::uint32_t v)
    {
        const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
        m_file.Write(b, 4);
    }
    void WriteInt32(std::int32_t v) { WriteUInt32(std::uint32_t(v)); }
    void WriteUInt16(std::uint16_t v)
    {
        const std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
        m_file.Write(b, 2);
    }
    void WriteInt16(std::int16_t v) { WriteUInt16(std::uint16_t(v)); }
    void WriteByte(std::uint8_t v) { m_file.Write(&v, 1); }
    void WriteDouble(double v);
    void WriteBytes(const void* p, std::size_t n) { m_file.Write(p, n); }
    // Length-prefixed: 1 byte up to 254; 0xFF + 16 bits up to 65533;
    // 0xFF, 0xFFFF + 32 bits beyond. Text is written as UTF-8.
    void WriteString(const QString& s);
    void WriteStringBytes(const std::string& bytes);

    std::uint32_t ReadUInt32()
    {
        if (const std::uint8_t* b = Take(4))
            return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16)
                 | (std::uint32_t(b[3]) << 24);
        return ShortRead(4);
    }
    std::int32_t ReadInt32() { return std::int32_t(ReadUInt32()); }
    std::uint16_t ReadUInt16()
    {
        if (const std::uint8_t* b = Take(2))
            return std::uint16_t(b[0] | (b[1] << 8));
        return std::uint16_t(ShortRead(2));
    }
    std::int16_t ReadInt16() { return std::int16_t(ReadUInt16()); }
    std::uint8_t ReadByte()
    {
        if (const std::uint8_t* b = Take(1))
            return b[0];
        return std::uint8_t(ShortRead(1));
    }
    // A double; on a file from outside (CMemFile::SetFromOutside) one that is not a
    // finite number damages the file and reads as zero.
    double ReadDouble();
    // Passes over n bytes that mean nothing (reserved fields).
    void Skip(std::size_t n);
    // Fills n bytes, or zeros them and sets the error flag when fewer remain.
    bool ReadBytes(void* p, std::size_t n);
    // Text that is not valid UTF-8 is taken as the legacy GB18030 code page.
    QString ReadString();
    std::string ReadStringBytes();

    // Reads the six-int32 style blocks shared by many records.
    bool ReadInts(std::int32_t* dst, int n);
    void WriteInts(const std::int32_t* src, int n);

    // While a drawing is read: the readers of lists count every record they read
    // whole, and every `every` records the progress hears how far into the file the
    // reading is. When it answers false the archive fails, as on damage, and
    // Cancelled says why.
    void SetProgress(CProgress* progress, int every = kProgressEvery);
    void CountRecord()
    {
        if (m_pProgress && --m_nUntilReport <= 0)
            ReportProgress();
    }
    bool Cancelled() const { return m_bCancelled; }
    static constexpr int kProgressEvery = 1024;

private:
    const std::uint8_t* Take(std::size_t n) { return m_bError ? nullptr : m_file.Take(n); }
    // A field cut short: zero, and the archive fails from here on.
    std::uint32_t ShortRead(std::size_t n);

    void ReportProgress();

    CMemFile& m_file;
    Mode m_mode;
    bool m_bError = false;
    bool m_bCancelled = false;
    CProgress* m_pProgress = nullptr;
    int m_nReportEvery = kProgressEvery;
    int m_nUntilReport = kProgressEvery;
};

// Decodes stored text: UTF-8 when valid, otherwise the legacy code page.
QString DecodeStoredText(const std::string& bytes);
// A text as a message quotes it: its first 60 characters, then "..." when there are
// more (a character beyond the basic plane is never cut in half).
QString ShortenedForMessage(const QString& text);
