#pragma once
// How the window shows the controls of a property page: one row per control, in the
// page's tab order.

#include <QString>

#include <vector>

// An edit, a list to choose from, a list that also takes typed text, a check box
// ("1" or "0"), one choice of a radio group ("1" when chosen; the consecutive radios of
// a page form one group), a push button the page acts on, a read-only text of several
// lines, a list shown for reference only, the owner-drawn list of dash styles (the
// page's choices are style numbers), and a colour swatch with its "Reselect" button
// (the value is the colour 0x00BBGGRR).
enum class FieldKind { Edit, List, EditableList, Check, Radio, Button, Results, Reference, LineStyle, Color };

struct PageField {
    int control;
    QString label;
    FieldKind kind = FieldKind::Edit;
    int maxLength = 0; // characters an edit takes; 0: no limit
    // The page takes every change at once through SetControl (it may write into what
    // it edits), and an edit shows the page's own form of its value when it is left
    // ("45.00Degree"). Other fields report changes with OnControlChanged and reach
    // SetControl on OK.
    bool live = false;
    QString group = {}; // fields of one group share a frame with this title
};

// The coordinate page and the curve pages (dialogs 136-158); empty for others.
std::vector<PageField> CurvePageFields(int dialogId);
