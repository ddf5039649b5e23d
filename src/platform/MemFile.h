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
    // Writes at the current position, growing the file when needed.
    void Write(const void* src, std::size_t n);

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
    std::vector<std::uint8_t> m_data;
    std::size_t m_pos = 0;
    bool m_bDamaged = false;
};
