#pragma once
// How the window shows the controls of a property page: one row per control, in the
// page's tab order.

#include <QString>

#include <vector>

// An edit, a list to choose from, a list that also takes typed text, a check box
// ("1" or "0"), one choice of a radio group ("1" when chosen; the consecutive radios of
// a page form one group), a push button the page acts on, a read-only text of several
// lines, and a list shown for reference only.
enum class FieldKind { Edit, List, EditableList, Check, Radio, Button, Results, Reference };

struct PageField {
    int control;
    QString label;
    FieldKind kind = FieldKind::Edit;
    int maxLength = 0; // characters an edit takes; 0: no limit
};

// The coordinate page and the curve pages (dialogs 136-158); empty for others.
std::vector<PageField> CurvePageFields(int dialogId);
