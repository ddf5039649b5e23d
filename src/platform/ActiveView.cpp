/*
 * Gives model code a drawing context on the active view. The outermost CClientDC calls BeginXorDC,
 * nested scopes share its context through a count, and the last to close calls EndXorDC.
 */
#include "platform/ActiveView.h"

namespace {
CActiveView* g_pActiveView = nullptr;

// Draws nothing; shared, since every outline of a drag step opens a scope.
CDC& NullDC()
{
    static CDC null;
    return null;
}
} // namespace

CActiveView* GetActiveView() { return g_pActiveView; }
void SetActiveView(CActiveView* view) { g_pActiveView = view; }

CClientDC::CClientDC() : m_pView(g_pActiveView), m_pDC(nullptr)
{
    if (m_pView && m_pView->m_nScopes > 0) {
        ++m_pView->m_nScopes;
        m_pDC = m_pView->m_pScopeDC;
        return;
    }
    if (m_pView)
        m_pDC = m_pView->BeginXorDC();
    // A view that yields no context is treated like no view: clearing m_pView keeps the destructor
    // from counting down or calling EndXorDC.
    if (!m_pDC) {
        m_pView = nullptr;
        m_pDC = &NullDC();
        return;
    }
    m_pView->m_pScopeDC = m_pDC;
    m_pView->m_nScopes = 1;
}

CClientDC::~CClientDC()
{
    if (!m_pView || --m_pView->m_nScopes > 0)
        return;
    m_pView->m_pScopeDC = nullptr;
    m_pView->EndXorDC(m_pDC);
}

CPoint DocToClient(CPoint p)
{
    if (!g_pActiveView)
        return p;
    // With the view scrolled to x = 30, document x 100 becomes client x 70.
    const CPoint s = g_pActiveView->GetScrollPosition();
    return CPoint(p.x - s.x, p.y - s.y);
}

CRect DocToClient(const CRect& r)
{
    if (!g_pActiveView)
        return r;
    const CPoint s = g_pActiveView->GetScrollPosition();
    return r.Offset(-s.x, -s.y);
}
