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
    CDC m_null;
};

// Document point to client point of the active view (identity when none).
CPoint DocToClient(CPoint p);
CRect DocToClient(const CRect& r);
