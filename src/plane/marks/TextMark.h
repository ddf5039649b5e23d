#pragma once
// The text mark: a short label ("A", "x" with a sub- and a superscript) attached to
// one object of its figure. It keeps its offset from that object's bounding-box
// corner and moves with it; dragging the mark itself changes the offset.

#include "core/MarkSettings.h"
#include "plane/base/PgObject.h"

class CPgTextMark : public CPgObject {
public:
    CPgTextMark(); // for records
    // A mark on target with the drawing's mark settings, 5 units right of and below
    // the target's bounding-box corner.
    CPgTextMark(bool bAssignId, CPgObject* target);

    int GetTypeCode() const override { return TC_TEXT_MARK; }
    void Draw(CDC* pDC) override;
    void DrawOutline() override;
    CRect GetBoundRect() const override;
    // The arguments are ignored: the box always follows the text.
    void SetBoundRect(int left, int top, int right, int bottom) override;
    int HitTest(int x, int y) override;
    void BeginMove(int flags, int x, int y) override;
    void MoveDrag(int flags, int x, int y) override;
    void EndMove(int flags, int x, int y) override;
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void EndStretch() override;
    int EditProperties(int flags, int x, int y) override;
    void Recompute() override;

    const MarkSettings& GetSettings() const { return m_settings; }
    void SetSettings(const MarkSettings& s);
    CPgObject* GetTarget() const { return Parent(0); }
    int GetTargetId() const { return ParentId(0); }
    CPoint GetOffset() const { return CPoint(m_nOffsetX, m_nOffsetY); }
    CPoint GetAnchor() const { return CPoint(m_settings.nX, m_settings.nY); }

    // Where the three texts start at resolution res, in that resolution's units: the
    // main text at the anchor, the superscript level with it and the subscript half
    // a text height lower, both a small gap after the main text, all turned with it.
    struct Layout {
        int height = 0;      // the main text's height in pixels
        int width = 0;       // the main text's width
        int textHeight = 0;  // the font's line height
        int scriptWidth = 0; // the wider script, measured at the main height
        CPoint main, sup, sub;
    };
    Layout ComputeLayout(int res) const;

protected:
    // The target, the offset and the settings: the whole record, and again after the
    // plane part of an attribute step. A mark never turns.
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void WriteTurnExtra(CArchive& ar, int op, bool bUndo) override;
    void ReadTurnExtra(CArchive& ar, int op, bool bUndo) override;
    bool JournalsRotation() const override { return false; }

private:
    void SetAnchor(std::int64_t x, std::int64_t y);
    void TakeOffsetFromTarget();

    MarkSettings m_settings;
    std::int32_t m_nOffsetX = 0;
    std::int32_t m_nOffsetY = 0;
    std::int32_t m_nSavedX = 0;
    std::int32_t m_nSavedY = 0;
    // The last measured box and the settings it was measured for.
    mutable MarkSettings m_measured;
    mutable CRect m_rcMeasured;
    mutable bool m_bMeasured = false;
};

// The Mark dialog on a settings record: true and the record changed on OK.
bool RunMarkDialog(MarkSettings& settings);
// The next default text: one character goes up by one, past "Z" back to "A".
QString NextMarkText(const QString& text);
