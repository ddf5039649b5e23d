#include "platform/MemFile.h"

#include <cstring>

std::size_t CMemFile::Read(void* dst, std::size_t n)
{
    const std::size_t count = n < Remaining() ? n : Remaining();
    if (count != 0)
        std::memcpy(dst, m_data.data() + m_pos, count);
    m_pos += count;
    return count;
}

void CMemFile::WriteInside(const void* src, std::size_t n)
{
    if (n == 0)
        return;
    if (m_pos + n > m_data.size())
        m_data.resize(m_pos + n);
    std::memcpy(m_data.data() + m_pos, src, n);
    m_pos += n;
}

void CMemFile::SetLength(std::size_t n)
{
    m_data.resize(n);
    if (m_pos > n)
        m_pos = n;
}

std::vector<std::uint8_t> CMemFile::Detach()
{
    std::vector<std::uint8_t> out;
    out.swap(m_data);
    m_pos = 0;
    return out;
}
