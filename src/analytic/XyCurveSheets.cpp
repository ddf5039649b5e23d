// The curve sheets: the pages of each Curve-menu command, what their fields mean to a
// curve, the command that creates a curve and the sheet that edits one.
#include "analytic/XyAttrPages.h"
#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurvePages.h"
#include "analytic/XyCurves.h"
#include "analytic/XyExprCurves.h"
#include "core/DocServices.h"
#include "core/UndoJournal.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"

#include <tuple>

// ---- Fields and curves -----------------------------------------------------------------------

void CXyCurvePage::Exchange(CXyCurve& curve, bool bToCurve)
{
    // Each mapping below is written once and serves both directions, so reading and writing a
    // curve can't drift apart. Into the curve the page is only read; into the page, the curve is
    // only read.
    const auto num = [&](int control, double& v) {
        if (bToCurve)
            v = Get(control);
        else
            Set(control, v);
    };
    // A page without the text at this index leaves the curve's string alone.
    const auto text = [&](std::size_t i, std::string& v) {
        if (i >= m_texts.size())
            return;
        if (bToCurve)
            v = m_texts[i].value;
        else
            m_texts[i].value = v;
    };
    // The radio choice is the curve's form; the range goes to the fields of that form.
    const auto form = [&](std::int32_t& v) {
        // Any value but 1 counts as form 0, on the way in and on the way out.
        if (bToCurve)
            v = m_nRadio == 1 ? 1 : 0;
        else
            m_nRadio = v == 1 ? 1 : 0;
    };
    // Depends on m_nRadio, so form has to run first: when a page is filled, that call sets the
    // choice. A parabola of form 1 fills 1052 and 1053, and 1050 and 1051 keep their starting
    // values.
    const auto range = [&](int first, int other, double& start, double& end) {
        const int c = m_nRadio == 1 ? other : first;
        num(c, start);
        num(c + 1, end);
    };
    // The curve's class picks the branch and the dialog number picks the fields within it. Page
    // and curve must be of one kind, as MakeCurve and MakeEditPage pair them.
    if (auto* c = dynamic_cast<CXyLine*>(&curve)) {
        // Dialogs 137, 138 and 139 are forms 0, 1 and 2, the same numbers CurveCommandOf gives
        // back as page index.
        if (bToCurve)
            c->m_nForm = m_nDialogId - 137;
        // Control numbers mean something only within their dialog: 1011 is m_dP2 on 137 but m_dP1
        // on 138.
        if (m_nDialogId == 137) {
            num(1010, c->m_dP1), num(1011, c->m_dP2), num(1012, c->m_dStart), num(1013, c->m_dEnd);
        } else if (m_nDialogId == 138) {
            num(1011, c->m_dP1), num(1012, c->m_dP2), num(1013, c->m_dP3), num(1014, c->m_dStart), num(1015, c->m_dEnd);
        } else if (m_nDialogId == 139) {
            num(1014, c->m_dP1), num(1015, c->m_dP2), num(1016, c->m_dP3);
            form(c->m_nRangeAxis);
            range(1017, 1019, c->m_dStart, c->m_dEnd);
        }
    } else if (auto* t = dynamic_cast<CXyTrigCurve*>(&curve)) {
        // One row per kind, dialogs 140 to 147: start and end in x, then start and end in y. Zeros
        // mark a page without a y range.
        static constexpr int kRanges[8][4] = {{1019, 1020, 0, 0},       {1026, 1027, 0, 0},       {1028, 1029, 0, 0},
                                              {1030, 1031, 0, 0},       {1032, 1033, 1034, 1035}, {1036, 1037, 1038, 1039},
                                              {1040, 1041, 1042, 1043}, {1044, 1045, 1046, 1047}};
        const int kind = m_nDialogId - 140;
        // Guards the index into kRanges; on any other dialog the curve is left untouched.
        if (kind < 0 || kind > 7)
            return;
        if (bToCurve) {
            t->m_nKind = kind;
            // The angles are stored as the page shows them, with the unit beside them: 2 with the
            // box on is kept as 2 and unit 2, not as 6.283.
            t->m_nPiUnit = m_nPi == 1 ? 2 : 0;
        } else {
            // Set directly, because SetControl would rescale the angle fields, and the curve's
            // values are already in this unit.
            m_nPi = t->m_nPiUnit == 2 ? 1 : 0;
        }
        if (kind <= TK_COS) {
            // The four shape fields stand just before the range: 1015 to 1018 ahead of 1019 and
            // 1020, or 1022 to 1025 ahead of 1026 and 1027.
            const int first = kind == TK_SIN ? 1015 : 1022;
            num(first, t->m_dA), num(first + 1, t->m_dF), num(first + 2, t->m_dP), num(first + 3, t->m_dD);
        }
        num(kRanges[kind][0], t->m_dXs), num(kRanges[kind][1], t->m_dXe);
        if (kRanges[kind][2])
            num(kRanges[kind][2], t->m_dYs), num(kRanges[kind][3], t->m_dYe);
    } else if (auto* p = dynamic_cast<CXyParabola*>(&curve)) {
        form(p->m_nForm);
        num(1054, p->m_dH), num(1055, p->m_dK), num(1056, p->m_dP);
        range(1050, 1052, p->m_dStart, p->m_dEnd);
    } else if (auto* e = dynamic_cast<CXyEllipse*>(&curve)) {
        // The numbering runs against the names here: m_dA is 1058 and m_dB is 1057, as for the
        // hyperbola below.
        num(1054, e->m_dH), num(1055, e->m_dK), num(1058, e->m_dA), num(1057, e->m_dB);
    } else if (auto* h = dynamic_cast<CXyHyperbola*>(&curve)) {
        form(h->m_nForm);
        num(1054, h->m_dH), num(1055, h->m_dK), num(1058, h->m_dA), num(1057, h->m_dB);
        range(1050, 1052, h->m_dStart, h->m_dEnd);
    } else if (auto* x = dynamic_cast<CXyExpLogCurve*>(&curve)) {
        // 154 becomes kind 0 and 155 kind 1. These pages have no radio group, so 1050 and 1051 are
        // their single range.
        if (bToCurve)
            x->m_nKind = m_nDialogId - 154;
        num(1059, x->m_dA), num(1058, x->m_dBase), num(1055, x->m_dK), num(1057, x->m_dB), num(1063, x->m_dC);
        num(1050, x->m_dXs), num(1051, x->m_dXe);
    } else if (auto* f = dynamic_cast<CXyFunctionCurve*>(&curve)) {
        if (bToCurve)
            f->m_nKind = m_nDialogId - 152;
        text(0, f->m_strExpr);
        num(1069, f->m_dStart), num(1071, f->m_dEnd);
    } else if (auto* r = dynamic_cast<CXyPolarCurve*>(&curve)) {
        if (bToCurve) {
            r->m_nKind = m_nDialogId - 156;
            r->m_bPiUnit = m_nPi == 1 ? 1 : 0;
        } else if (m_nPi >= 0) {
            // Dialog 157 has no PI box, and its -1 must survive being filled from a curve; a 0
            // here would make the page answer to control 1021.
            m_nPi = r->m_bPiUnit ? 1 : 0;
        }
        text(0, r->m_strExpr);
        num(1069, r->m_dStart), num(1071, r->m_dEnd);
    } else if (auto* q = dynamic_cast<CXyParametricCurve*>(&curve)) {
        // Needs both texts in the order MakeCurvePages lists them: 1066 for x, 1067 for y.
        text(0, q->m_strExprX), text(1, q->m_strExprY);
        num(1069, q->m_dTs), num(1071, q->m_dTe);
    }
}

// The caller owns the result, which belongs to no system yet. Its range may still be reversed, so
// callers follow with SetCoordSystem, Normalize and Recalc. Null comes back for a dialog that
// makes no curve.
CXyCurve* CXyCurvePage::MakeCurve() const
{
    CXyCurve* c = nullptr;
    switch (m_nDialogId) {
    case 137: case 138: case 139: c = new CXyLine(); break;
    case 140: case 141: case 142: case 143: case 144: case 145: case 146: case 147: c = new CXyTrigCurve(); break;
    case 148: c = new CXyParabola(); break;
    case 149: c = new CXyEllipse(); break;
    case 150: c = new CXyHyperbola(); break;
    case 152: case 153: c = new CXyFunctionCurve(); break;
    case 154: case 155: c = new CXyExpLogCurve(); break;
    case 156: case 157: c = new CXyPolarCurve(); break;
    case 158: c = new CXyParametricCurve(); break;
    default: return nullptr;
    }
    const_cast<CXyCurvePage*>(this)->Exchange(*c, true); // reads the page only
    return c;
}

// ---- Sheets -----------------------------------------------------------------------------------

int CurveSheetTitle(int command)
{
    switch (command) {
    case ID_CURVE_LINEAR: return IDS_LINEAR_SHEET;
    case ID_CURVE_TRIGONOMETRIC: return IDS_TRIG_SHEET;
    case ID_CURVE_CONIC: return IDS_CONIC_SHEET;
    case ID_CURVE_EXP_LOG: return IDS_EXP_LOG_SHEET;
    case ID_CURVE_FUNCTION: return IDS_FUNCTION_SHEET;
    case ID_CURVE_POLAR: return IDS_POLAR_SHEET;
    case ID_CURVE_PARAMETRIC: return IDS_PARAMETRIC_SHEET;
    default: return 0;
    }
}

int CurveCommandOf(const CXyCurve& curve, int& page)
{
    // Set before any test, so classes with a single page, or the first page of their sheet, can
    // return at once.
    page = 0;
    if (auto* c = dynamic_cast<const CXyLine*>(&curve)) {
        // The index must match the order in which MakeCurvePages adds the pages. A form outside 0
        // to 2 opens the first page instead of indexing past the end.
        page = c->m_nForm >= 0 && c->m_nForm <= 2 ? c->m_nForm : 0;
        return ID_CURVE_LINEAR;
    }
    if (auto* t = dynamic_cast<const CXyTrigCurve*>(&curve)) {
        page = t->m_nKind >= 0 && t->m_nKind <= 7 ? t->m_nKind : 0;
        return ID_CURVE_TRIGONOMETRIC;
    }
    if (dynamic_cast<const CXyParabola*>(&curve))
        return ID_CURVE_CONIC;
    if (dynamic_cast<const CXyEllipse*>(&curve)) {
        page = 1;
        return ID_CURVE_CONIC;
    }
    if (dynamic_cast<const CXyHyperbola*>(&curve)) {
        page = 2;
        return ID_CURVE_CONIC;
    }
    if (auto* x = dynamic_cast<const CXyExpLogCurve*>(&curve)) {
        page = x->m_nKind == 1 ? 1 : 0;
        return ID_CURVE_EXP_LOG;
    }
    if (auto* f = dynamic_cast<const CXyFunctionCurve*>(&curve)) {
        page = f->m_nKind == 1 ? 1 : 0;
        return ID_CURVE_FUNCTION;
    }
    if (auto* r = dynamic_cast<const CXyPolarCurve*>(&curve)) {
        page = r->m_nKind == 1 ? 1 : 0;
        return ID_CURVE_POLAR;
    }
    if (dynamic_cast<const CXyParametricCurve*>(&curve))
        return ID_CURVE_PARAMETRIC;
    return 0;
}

std::unique_ptr<CXyCurvePage> MakeEditPage(const CXyCurve& curve, CXyCoordSystem* system)
{
    int page = 0;
    // Made without a system, since all but one of these pages are thrown away when the function
    // returns.
    auto pages = MakeCurvePages(CurveCommandOf(curve, page));
    // A curve of no known class gets command 0 and an empty list, so page 0 is already past the
    // end and the result is null.
    if (page >= int(pages.size()))
        return nullptr;
    std::unique_ptr<CXyCurvePage> p = std::move(pages[std::size_t(page)]);
    p->Exchange(const_cast<CXyCurve&>(curve), false); // reads the curve only
    // No Test has run on this page yet, so the curve's own compiled state stands in for its
    // result.
    if (p->IsExpressionPage())
        p->m_bValid = curve.BrokenExpression() == nullptr;
    // The page keeps a pointer to the curve to copy its attributes into previews, so the curve
    // must outlive the page.
    p->SetCoordSystem(system, &curve);
    return p;
}

std::vector<std::unique_ptr<CXyCurvePage>> MakeCurvePages(int command, CXyCoordSystem* system)
{
    std::vector<std::unique_ptr<CXyCurvePage>> pages;
    // The reference stays good while further pages are added: the vector may move its pointers,
    // but the pages themselves stay put.
    const auto add = [&](int id, const char* caption, std::vector<CXyCurvePage::Field> fields) -> CXyCurvePage& {
        pages.push_back(std::make_unique<CXyCurvePage>(id, QString::fromUtf8(caption), std::move(fields)));
        return *pages.back();
    };
    switch (command) {
    case ID_CURVE_LINEAR:
        add(137, "y = kx + b", {{1010, 1, false}, {1011, 0, false}, {1012, -6, false}, {1013, 6, false}});
        add(138, "y-y0 = k(x-x0)", {{1011, 1, false}, {1012, 0, false}, {1013, 0, false}, {1014, -6, false}, {1015, 6, false}});
        {
            CXyCurvePage& p = add(139, "ax+by+c = 0",
                                  {{1014, 1, false}, {1015, -1, false}, {1016, 0, false}, {1017, -6, false},
                                   {1018, 6, false}, {1019, -6, false}, {1020, 6, false}});
            p.m_nRadio = 0;
            p.m_nRadioFirst = 1012;
        }
        break;
    case ID_CURVE_TRIGONOMETRIC: {
        // Six controls in a row from first. The third and the last two are angles, which the PI
        // box converts; with the box on, the starting range 0 to 2 means 0 to 2 pi.
        const auto sine = [&](int id, const char* caption, int first) {
            add(id, caption,
                {{first, 1, false}, {first + 1, 1, false}, {first + 2, 0, true}, {first + 3, 0, false},
                 {first + 4, 0, true}, {first + 5, 2, true}})
                .m_nPi = 1;
        };
        sine(140, "Sin", 1015);
        sine(141, "Cosine", 1022);
        // Arccos starts like Arcsine: over its whole domain (a range of 0..0 would
        // draw a single point).
        for (auto [id, caption, xs] : {std::tuple{142, "Arcsine", 1028}, std::tuple{143, "Arccos", 1030}}) {
            // The range is a plain number here, not an angle, so the PI box leaves it alone and
            // just changes the unit handed to the curve. The limits make SetControl refuse 1.5,
            // for instance.
            CXyCurvePage& p = add(id, caption, {{xs, -1, false}, {xs + 1, 1, false}});
            p.m_nPi = 1;
            p.m_dMin = -1;
            p.m_dMax = 1;
        }
        // For these two the x range is the angle; for the two inverse functions below it is the y
        // range, so the true flags change places.
        add(144, "Tangent", {{1032, -0.6, true}, {1033, 0.6, true}, {1034, -6, false}, {1035, 6, false}}).m_nPi = 1;
        add(145, "Cotangent", {{1036, 0, true}, {1037, 1, true}, {1038, -6, false}, {1039, 6, false}}).m_nPi = 1;
        add(146, "Arctangent", {{1040, -6, false}, {1041, 6, false}, {1042, -0.6, true}, {1043, 0.6, true}}).m_nPi = 1;
        add(147, "Arccontangent", {{1044, -6, false}, {1045, 6, false}, {1046, 0, true}, {1047, 1.1, true}}).m_nPi = 1;
        break;
    }
    case ID_CURVE_CONIC: {
        // Two ranges, one per form, shared by the parabola and hyperbola pages. The ellipse has
        // neither a range nor radios, so it lists its fields alone.
        const std::vector<CXyCurvePage::Field> ranges = {{1050, -6, false}, {1051, 6, false}, {1052, -6, false}, {1053, 6, false}};
        auto parabola = ranges;
        parabola.insert(parabola.end(), {{1054, 0, false}, {1055, 0, false}, {1056, 3, false}});
        CXyCurvePage& p = add(148, "Parabola", parabola);
        p.m_nRadio = 0;
        p.m_nRadioFirst = 1048;
        add(149, "Ellipse", {{1054, 0, false}, {1055, 0, false}, {1058, 5, false}, {1057, 3, false}});
        auto hyperbola = ranges;
        hyperbola.insert(hyperbola.end(), {{1054, 0, false}, {1055, 0, false}, {1058, 1, false}, {1057, 1, false}});
        CXyCurvePage& h = add(150, "Hyperbola", hyperbola);
        h.m_nRadio = 0;
        h.m_nRadioFirst = 1048;
        break;
    }
    case ID_CURVE_EXP_LOG:
        // The Log range starts at 0.05 and not at 0, where a logarithm has no value.
        for (auto [id, caption, xs, xe] : {std::tuple{154, "Exponent", -2.0, 2.0}, std::tuple{155, "Log", 0.05, 6.0}})
            add(id, caption,
                {{1059, 1, false}, {1058, 2.71828, false}, {1055, 1, false}, {1057, 0, false}, {1063, 0, false},
                 {1050, xs, false}, {1051, xe, false}});
        break;
    case ID_CURVE_FUNCTION:
        // Giving a page texts is what makes it an expression page: IsExpressionPage looks at
        // nothing else. The text starts empty, so m_bValid stays false and nothing is previewed
        // until a Test passes.
        add(152, "y = f(x)", {{1069, -6, false}, {1071, 6, false}}).m_texts = {{1066, {}}};
        add(153, "x = f(y)", {{1069, -6, false}, {1071, 6, false}}).m_texts = {{1066, {}}};
        break;
    case ID_CURVE_POLAR: {
        // The range runs over the angle t, hence the PI box; on the next page it runs over r, a
        // length, and there is no box.
        CXyCurvePage& p = add(156, "Polar Coordinate  r = f(t)", {{1069, -2, true}, {1071, 2, true}});
        p.m_texts = {{1066, {}}};
        p.m_nPi = 1;
        add(157, "Polar Coordinate t = f(r)", {{1069, -6, false}, {1071, 6, false}}).m_texts = {{1066, {}}};
        break;
    }
    case ID_CURVE_PARAMETRIC:
        add(158, "Parametric", {{1069, -6, false}, {1071, 6, false}}).m_texts = {{1066, {}}, {1067, {}}};
        break;
    default: break;
    }
    // Nothing is drawn yet: a page shows its curve from OnActivate or its Preview button on. A
    // null system leaves previews off.
    for (auto& p : pages)
        p->SetCoordSystem(system);
    return pages;
}

// ---- The Curve menu ---------------------------------------------------------------------------

namespace {

// Shows the sheet until it is cancelled or closes on a page whose curve can be made:
// an expression page takes only what passes its Test, and the sheet opens again on
// the same page. The curve page is the one the sheet closed on, or for an editing
// sheet always the first. Returns the page, or -1 for Cancel.
int RunCurveSheet(CSheetData& sheet, const std::vector<CXyCurvePage*>& pages, bool bEditing)
{
    // A creating sheet makes one curve, of the page it closed on.
    sheet.bActivePageOnly = !bEditing;
    while (GetDialogHost().RunSheet(sheet) == IDOK) {
        // A negative nActivePage counts as no page, and the one the sheet started on is used.
        const int page = bEditing ? 0 : sheet.nActivePage >= 0 ? sheet.nActivePage : sheet.nStartPage;
        if (page < 0 || page >= int(pages.size()))
            return -1;
        // Tested again even if the Test button passed before, since the text may have changed
        // after that. It also writes the tested range back into the fields MakeCurve will read.
        if (pages[std::size_t(page)]->RunTest())
            return page;
        ShowMessage(pages[std::size_t(page)]->RefusalMessage());
        // Not simply page: an editing sheet closed on its attribute page has page 0 but
        // nActivePage 1, and should open there again.
        sheet.nStartPage = sheet.nActivePage >= 0 ? sheet.nActivePage : page;
    }
    return -1;
}

} // namespace

bool CXyCoordSystem::OnCurveCommand(int command)
{
    auto pages = MakeCurvePages(command, this);
    if (pages.empty())
        return false;
    CDocServices* doc = GetActiveServices();
    const bool record = doc && doc->Journal().IsEnabled();
    // The record is opened and the selection saved before the sheet runs, ahead of the selection
    // change further down. Each way out must then either end or abandon it.
    if (record) {
        doc->Journal().BeginUndoRecord(JournalOp::Create);
        doc->RecordSelectionUndo(JournalOp::Create, 1);
    }
    CSheetData sheet{LoadString(CurveSheetTitle(command)), {}, 0};
    std::vector<CXyCurvePage*> raw;
    // Both lists follow the order of pages, so the index RunCurveSheet returns fits all three.
    for (auto& p : pages) {
        sheet.pages.push_back(p.get());
        raw.push_back(p.get());
    }
    const int page = RunCurveSheet(sheet, raw, false);
    // Must come before pages.clear(), which frees the page the values are read from and leaves the
    // pointers in sheet and raw dangling.
    CXyCurve* curve = page >= 0 ? pages[std::size_t(page)]->MakeCurve() : nullptr;
    // The preview goes with the sheet, whatever it closed with.
    pages.clear();
    if (!curve) {
        if (record)
            doc->Journal().AbandonUndoRecord();
        return false;
    }
    // Taken after the sheet, so a cancelled command uses up no identifier.
    if (doc)
        curve->SetId(doc->TakeNextId());
    // Ranges in order and the expression compiled before the bounds are taken.
    curve->SetCoordSystem(this);
    curve->Normalize();
    curve->Recalc();
    AddCurve(curve);
    DeselectAllCurves();
    SelectCurve(curve);
    Invalidate();
    if (record) {
        // These can be written only now that the curve has its identifier. A change in their
        // number or order must be matched wherever Create steps are read.
        doc->Journal().WriteUndoInt(curve->GetTypeCode());
        doc->Journal().WriteUndoInt(GetId());
        doc->Journal().WriteUndoInt(curve->GetId());
        doc->Journal().EndUndoRecord();
    }
    if (doc)
        doc->SetModifiedFlag();
    return true;
}

int CXyCurve::EditProperties(int, int, int)
{
    CXyCoordSystem* system = GetCoordSystem();
    std::unique_ptr<CXyCurvePage> page = MakeEditPage(*this, system);
    if (!page)
        return 0;
    // The attribute page writes into the curve as it goes (the preview follows it)
    // and puts it back on Cancel.
    CXyAttrDlg attr(this);
    int dummy = 0;
    // The curve page has to stay first, because for an editing sheet RunCurveSheet tests and
    // returns page 0 whichever page was in front.
    CSheetData sheet{LoadString(CurveSheetTitle(CurveCommandOf(*this, dummy))), {page.get(), &attr}, 0};
    const int chosen = RunCurveSheet(sheet, {page.get()}, true);
    page->HidePreview();
    // The curve's own values are untouched until here, so after Cancel there is nothing on the
    // curve page to undo.
    if (chosen == 0)
        page->Exchange(*this, true);
    // Either way the curve is put in order and computed again.
    Normalize();
    Recalc();
    if (chosen != 0)
        return 0; // the open step is dropped by the caller
    // The step was opened by the caller; it is ended here only if one is open, so editing works
    // without a journal as well.
    if (CDocServices* doc = GetActiveServices(); doc && doc->Journal().IsOpen())
        doc->Journal().EndUndoRecord();
    return 1;
}
