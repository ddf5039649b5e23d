#pragma once
// A growable file in memory: clipboard blocks, journal streams and whole drawings
// are read and written through it.

#include <cstddef>
#include <cstdint>
#include <vector>

class CMemFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<std::uint8_t> bytes) : m_data(std::move(bytes)) {}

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
    // The next n bytes, passed over; null (and nothing passed) when fewer remain or
    // the file was found damaged. Archives read their fields through this.
    const std::uint8_t* Take(std::size_t n)
    {
        if (m_bDamaged || n > Remaining())
            return nullptr;
        const std::uint8_t* p = m_data.data() + m_pos;
        m_pos += n;
        return p;
    }

    std::size_t GetPosition() const { return m_pos; }
    std::size_t GetLength() const { return m_data.size(); }
    std::size_t Remaining() const { return m_pos < m_data.size() ? m_data.size() - m_pos : 0; }
    // Positions beyond the end are allowed; the next write fills the gap with zeros.
    void Seek(std::size_t pos) { m_pos = pos; }
    void SeekToEnd() { m_pos = m_data.size(); }
    void SetLength(std::size_t n);

    // Set by any archive that met damaged data on this file, so nested readers
    // of one block share the verdict.
    void MarkDamaged() { m_bDamaged = true; }
    bool IsDamaged() const { return m_bDamaged; }

    const std::vector<std::uint8_t>& Data() const { return m_data; }
    std::vector<std::uint8_t> Detach();

private:
    void WriteInside(const void* src, std::size_t n);

    std::vector<std::uint8_t> m_data;
    std::size_t m_pos = 0;
    bool m_bDamaged = false;
};
