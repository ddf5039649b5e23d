#include "platform/MemFile.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {
// Enough that reading is a few large system calls, small enough to stay in cache.
constexpr std::size_t kWindow = 64 * 1024;
}

CMemFile CMemFile::Streamed(std::vector<std::uint8_t> head, std::size_t length, Source source)
{
    CMemFile file(std::move(head));
    file.m_nLength = std::max(length, file.m_data.size());
    file.m_source = std::move(source);
    return file;
}

std::size_t CMemFile::Read(void* dst, std::size_t n)
{
    std::size_t count = n < Remaining() ? n : Remaining();
    if (m_source && !Fill(count))
        count = 0;
    if (count != 0)
        std::memcpy(dst, m_data.data() + m_pos, count);
    m_pos += count;
    return count;
}

bool CMemFile::Fill(std::size_t n)
{
    if (m_pos <= m_data.size() && n <= m_data.size() - m_pos)
        return true;
    if (m_pos > m_data.size()) { // sought past the window: a streamed file reads on in order only
        m_bDamaged = true;
        return false;
    }
    // Keep the unread tail, then read up to a window past the position.
    const std::size_t kept = m_data.size() - m_pos;
    if (kept != 0 && m_pos != 0)
        std::memmove(m_data.data(), m_data.data() + m_pos, kept);
    m_base += m_pos;
    m_pos = 0;
    const std::size_t want = std::min(std::max(n, kWindow), m_nLength - m_base);
    m_data.resize(std::max(want, kept));
    std::size_t have = kept;
    while (have < want) {
        const std::size_t got = m_source(m_data.data() + have, want - have);
        if (got == 0)
            break;
        have += got;
    }
    m_data.resize(have);
    if (have < n) {
        m_bDamaged = true;
        return false;
    }
    return true;
}

void CMemFile::WriteInside(const void* src, std::size_t n)
{
    assert(!m_source); // streamed files are read only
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
