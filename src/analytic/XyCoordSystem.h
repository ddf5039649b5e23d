#pragma once
// CXyCoordSystem: a top-level object that occupies a frame on the page, draws its
// axes, arrowheads and ticks, and owns function curves. It fixes how the curves'
// mathematical coordinates map to the page: origin, tick spacings, units per tick
// and rotation. Curves are selected inside it, as children are inside a figure.

#include "analytic/XyCurve.h"
#include "attributes/LineAttr.h"
#include "core/ChildContainer.h"

#include <array>
#include <optional>
#include <vector>

class CArchive;

// The values per tick a page accepts; a record holding anything else is damaged.
constexpr double XY_MIN_UNITS = 1e-300;
constexpr double XY_MAX_UNITS = 1e300;
bool IsValidUnitsPerScale(double v);

// Axis end points as drawn.
struct XyAxisEnds {
    std::optional<std::pair<CPoint, CPoint>> x; // start, end; none when it misses the frame
    std::optional<std::pair<CPoint, CPoint>> y;
};

class CXyCoordSystem : public CChildContainer {
public:
    CXyCoordSystem();                  // factory: no identifier, defaults
    explicit CXyCoordSystem(bool bAssignId);
    ~CXyCoordSystem() override;

    // Operations replaced from the base.
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return TC_COORD_SYSTEM; }
    void Draw(CDC* pDC) override;
    void DrawOutline() override;
    void DrawTracker() override;
    CRect GetInvalidRect() const override;
    void SetBoundRect(int left, int top, int right, int bottom) override;
    void Deselect() override;
    int HitTest(int x, int y) override;
    void BeginHandleDrag(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void BeginMove(int flags, int x, int y) override;
    void MoveDrag(int flags, int x, int y) override;
    void EndMove(int flags, int x, int y) override;
    int BeginPartDrag(int flags, int x, int y) override;
    int EndPartDrag(int, int, int) override { return 0; }
    int EditProperties(int flags, int x, int y) override;
    bool OnArrowKey(int vk, int unused, int step) override;
    int CreateButtonDown(int flags, int x, int y) override;
    int CreateButtonUp(int flags, int x, int y) override;
    int CreateMouseMove(int flags, int x, int y) override;
    void SaveTo(CMemFile& file) override;
    void LoadFrom(CMemFile& file) override;
    void WriteUndo(int op) override;
    void WriteRedo(int op) override;
    void ReadUndo(int op) override;
    void ReadRedo(int op) override;

    // The container operations the document uses.
    CSlateBase* GetHitChild() const override { return m_pHitCurve; }
    bool IsChildSelected(const CSlateBase* child) const override;
    void SelectChild(CSlateBase* child) override;
    void DeselectChild(CSlateBase* child) override;
    const std::vector<CSlateBase*>& GetSelectedChildren() const override { return m_selectedCurves; }
    CSlateBase* FindById(int id) const override { return FindCurve(id); }
    int GetChildCount() const override { return int(m_curves.size()); }
    bool RemoveWithDependents(CSlateBase* child) override;

    // Operations of its own.
    CXyCurve* GetHitCurve() const { return m_pHitCurve; }
    void DrawAxes(CDC* pDC, const XyMapping& m, int res);
    void DeselectCurve(CXyCurve* curve);
    int SelectCurve(CXyCurve* curve);
    CPoint GetOrigin(int res = 144) const;
    // The mapping at resolution res (144: document units, as hit tests use).
    XyMapping GetMapping(int res = 144) const;
    // Axis ends at resolution res; full false stops the lines short of the arrow tips.
    XyAxisEnds GetAxisEnds(const XyMapping& m, int arrowLength, bool full) const;
    // Where segment A-B crosses the plot area's border (A outside, B inside, or the
    // other way round).
    static CPoint ClipToFrame(const CRect& plot, CPoint a, CPoint b);
    // Tick positions along each axis half at resolution res, unrotated.
    struct Ticks {
        std::vector<CPoint> xPos, xNeg, yNeg, yPos;
    };
    Ticks ComputeTicks(const XyMapping& m, int res) const;

    // Curves.
    CXyCurve* CreateCurve(int typeCode);
    static CXyCurve* MakeCurve(int typeCode);
    CXyCurve* FindCurve(int id) const;
    void DeselectAllCurves();
    void DeleteCurve(CXyCurve* curve);
    void DeleteSelectedCurves();
    void DeleteAllCurves();
    // Appends, then moves every parametric curve to the end, keeping their order.
    void AddCurve(CXyCurve* curve);
    // A Curve-menu command: the curve sheet, then the curve the chosen page makes.
    bool OnCurveCommand(int command);
    // Every curve recomputes its bounds (after the system moved or changed).
    void RecalcCurves();
    const std::vector<CXyCurve*>& GetCurves() const { return m_curves; }
    // A curve shown over the system's own while a curve sheet is open (not owned,
    // never stored, never hit): null takes it away. The windows repaint at once.
    void SetPreviewCurve(CXyCurve* curve);
    CXyCurve* GetPreviewCurve() const { return m_pPreview; }

    // Fields, as the record keeps them.
    LineAttr m_xAxisAttr;
    LineAttr m_yAxisAttr;
    LineAttr m_scaleAttr;
    std::int32_t m_nArrowLength = 300;
    std::int32_t m_nArrowAngle = 1500;
    std::int32_t m_crArrowColor = 0;
    std::int32_t m_nScaleX = 500;
    std::int32_t m_nScaleY = 500;
    std::int32_t m_nScaleHeight = 100;
    std::int32_t m_nOffsetX = 0;
    std::int32_t m_nOffsetY = 0;
    std::int32_t m_nRotation = 0;
    double m_dUnitsPerScaleX = 1.0;
    double m_dUnitsPerScaleY = 1.0;
    std::int32_t m_bDrawScale = 1;
    std::int32_t m_bDrawXAxis = 1;
    std::int32_t m_bDrawYAxis = 1;
    // The curve part the system carries (never used by its own drawing).
    std::int32_t m_crCurveColor = 0;
    std::int32_t m_nCurveWidth = 20;
    std::int32_t m_nCurveRotation = 0;

    // Normalises the rotation (0..35999).
    void ComputeMetrics();

private:
    // The "Set Attribute" sheet of several selected curves.
    int EditSelectedCurves();
    void WriteAttributeBlock(CArchive& ar) const;
    void ReadAttributeBlock(CArchive& ar);
    void WriteCurvePart(CArchive& ar) const;
    void ReadCurvePart(CArchive& ar);
    // The system after its base record: curve part, attributes, then n curves (type
    // code + record) for the medium (0 the file, else the journal or the clipboard).
    void WriteBody(CArchive& ar, int medium) const;
    // Reads n curves (type code + record) for the medium; false on damage.
    bool ReadCurves(CArchive& ar, int medium);
    void WriteSelectionList(bool bRedo) const;
    void ReadSelectionList(bool bRedo);
    void WriteFullState(bool bRedo, int op) const;
    void ReadFullState(bool bRedo, int op);
    void WriteAttributeJournal(bool bRedo) const;
    void ReadAttributeJournal(bool bRedo, int op);
    void Invalidate() const;
    void DrawFrameOutline(const CRect& rc);
    void MoveBy(int dx, int dy);

    std::vector<CXyCurve*> m_curves;
    std::vector<CSlateBase*> m_selectedCurves;
    CXyCurve* m_pHitCurve = nullptr;
    CXyCurve* m_pPreview = nullptr;
    // Gestures.
    CPoint m_ptAnchor;
    CPoint m_ptLast;
    CRect m_rcDrag;
    int m_nHandle = -1;
    bool m_bResized = false; // the handle drag under way has moved
};
