#pragma once
// A growable file in memory: clipboard blocks, journal streams and whole drawings
// are read and written through it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CMemFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<std::uint8_t> bytes) : m_data(std::move(bytes)) {}

    // Fills dst with up to n further bytes of the source; fewer (or none) means the
    // source ended early or failed.
    using Source = std::function<std::size_t(void* dst, std::size_t n)>;
    // A read-only file of `length` bytes that starts with `head` and continues from
    // `source`, read in windows as the archive asks: opening a large drawing touches
    // a window's worth of fresh memory instead of the whole file's. A source that
    // gives out early leaves the file damaged. It is read in order.
    static CMemFile Streamed(std::vector<std::uint8_t> head, std::size_t length, Source source);

    // Copies up to n bytes from the current position; returns how many were copied.
    std::size_t Read(void* dst, std::size_t n);
    // Writes at the current position, growing the file when needed. Records are
    // written at the end, field by field: that case appends in place.
    void Write(const void* src, std::size_t n)
    {
        if (m_pos == m_data.size()) {
            const auto* b = static_cast<const std::uint8_t*>(src);
            m_data.insert(m_data.end(), b, b + n);
            m_pos += n;
        } else {
            WriteInside(src, n);
        }
    }
    // The next n bytes, passed over; null (and nothing passed) when fewer remain in
    // memory or the file was found damaged. Archives read their fields through this,
    // and through Read when it gives null: Read goes on into a streamed file's source.
    const std::uint8_t* Take(std::size_t n)
    {
        const std::size_t left = m_pos < m_data.size() ? m_data.size() - m_pos : 0;
        if (m_bDamaged || n > left)
            return nullptr;
        const std::uint8_t* p = m_data.data() + m_pos;
        m_pos += n;
        return p;
    }

    std::size_t GetPosition() const { return m_base + m_pos; }
    std::size_t GetLength() const { return m_source ? m_nLength : m_data.size(); }
    std::size_t Remaining() const
    {
        const std::size_t pos = GetPosition();
        return pos < GetLength() ? GetLength() - pos : 0;
    }
    // Positions beyond the end are allowed; the next write fills the gap with zeros.
    // A streamed file reads in order: seeking outside its window damages it.
    void Seek(std::size_t pos)
    {
        if (pos >= m_base)
            m_pos = pos - m_base;
        else
            m_bDamaged = true;
    }
    void SeekToEnd() { m_pos = m_data.size(); }
    void SetLength(std::size_t n);

    // Set by any archive that met damaged data on this file, so nested readers
    // of one block share the verdict.
    void MarkDamaged() { m_bDamaged = true; }
    bool IsDamaged() const { return m_bDamaged; }
    // Bytes from outside the program (a drawing file, a clipboard block): the
    // program never writes a double that is not a finite number, so reading one
    // there damages the file.
    void SetFromOutside() { m_bFromOutside = true; }
    bool IsFromOutside() const { return m_bFromOutside; }

    const std::vector<std::uint8_t>& Data() const { return m_data; }
    std::vector<std::uint8_t> Detach();

private:
    void WriteInside(const void* src, std::size_t n);
    // Makes the window hold the n bytes at the position; false when the source
    // cannot give them.
    bool Fill(std::size_t n);

    // The bytes from file position m_base on (the whole file unless streamed), and
    // the position within them.
    std::vector<std::uint8_t> m_data;
    std::size_t m_pos = 0;
    std::size_t m_base = 0;
    std::size_t m_nLength = 0; // streamed only
    Source m_source;
    bool m_bDamaged = false;
    bool m_bFromOutside = false;
};
