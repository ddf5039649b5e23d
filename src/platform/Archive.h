#pragma once
// Little-endian records on a memory file. Every file, clipboard and journal record
// goes through here; host byte order and struct layouts never reach a stream.
//
// Reading past the end, or a length that cannot fit in what remains, sets a sticky
// error flag and yields zeros; callers check Failed() after a record.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

class CMemFile;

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

    void WriteInt32(std::int32_t v);
    void WriteUInt32(std::uint32_t v);
    void WriteInt16(std::int16_t v);
    void WriteUInt16(std::uint16_t v);
    void WriteByte(std::uint8_t v);
    void WriteDouble(double v);
    void WriteBytes(const void* p, std::size_t n);
    // Length-prefixed: 1 byte up to 254; 0xFF + 16 bits up to 65533;
    // 0xFF, 0xFFFF + 32 bits beyond. Text is written as UTF-8.
    void WriteString(const QString& s);
    void WriteStringBytes(const std::string& bytes);

    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::int16_t ReadInt16();
    std::uint16_t ReadUInt16();
    std::uint8_t ReadByte();
    double ReadDouble();
    // Fills n bytes, or zeros them and sets the error flag when fewer remain.
    bool ReadBytes(void* p, std::size_t n);
    // Text that is not valid UTF-8 is taken as the legacy GB18030 code page.
    QString ReadString();
    std::string ReadStringBytes();

    // Reads the six-int32 style blocks shared by many records.
    bool ReadInts(std::int32_t* dst, int n);
    void WriteInts(const std::int32_t* src, int n);

private:
    CMemFile& m_file;
    Mode m_mode;
    bool m_bError = false;
};

// Decodes stored text: UTF-8 when valid, otherwise the legacy code page.
QString DecodeStoredText(const std::string& bytes);
