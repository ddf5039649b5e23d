#pragma once
// XOR feedback (outlines while dragging, selection marks, rotation handles) is drawn
// on the active view's back buffer, outside painting. Model code obtains that
// context here; with no view active it gets the null context, which draws nothing.

#include "platform/DC.h"

class CActiveView {
public:
    virtual ~CActiveView() = default;
    // A context on the back buffer in client coordinates: callers convert document
    // points with DocToClient.
    virtual CDC* BeginXorDC() = 0;
    // Ends the drawing started by BeginXorDC and shows what changed.
    virtual void EndXorDC(CDC* dc) = 0;
    virtual CPoint GetScrollPosition() const = 0;

    // For a gesture that redraws many outlines at every step: SaveXorBackground keeps
    // the buffer as it is now, and RestoreXorBackground puts back in one copy what
    // every mark drawn since changed, in place of erasing each mark by XOR again.
    // Restore answers false when the kept copy no longer matches the buffer
    // (scrolled, resized, repainted): the caller then erases by XOR as before.
    virtual bool SaveXorBackground() { return false; }
    virtual bool RestoreXorBackground() { return false; }
    virtual void DropXorBackground() {}

private:
    friend class CClientDC;
    // The context open CClientDC scopes share: a nested scope (every outline of a
    // drag step opens one) takes it without asking the view again.
    CDC* m_pScopeDC = nullptr;
    int m_nScopes = 0;
};

CActiveView* GetActiveView();
void SetActiveView(CActiveView* view);

// The active view's context for the duration of a scope:
//   CClientDC dc; dc->SetROP2(R2_XORPEN); ...
class CClientDC {
public:
    CClientDC();
    ~CClientDC();
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;
    CDC* operator->() { return m_pDC; }
    CDC& operator*() { return *m_pDC; }
    CDC* Get() { return m_pDC; }

private:
    CActiveView* m_pView;
    CDC* m_pDC;
};

// Document point to client point of the active view (identity when none).
CPoint DocToClient(CPoint p);
CRect DocToClient(const CRect& r);
