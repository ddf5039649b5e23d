// The controls of the coordinate page and of the curve pages, in tab order.
#include "shell/PageFields.h"

namespace {

// The kind is left out, so the field gets the default of PageField.
PageField E(int control, const char* label) { return {control, QString::fromUtf8(label)}; }
PageField C(int control, const char* label) { return {control, QString::fromUtf8(label), FieldKind::Check}; }
PageField R(int control, const char* label) { return {control, QString::fromUtf8(label), FieldKind::Radio}; }
PageField B(int control, const char* label) { return {control, QString::fromUtf8(label), FieldKind::Button}; }

PageField Pi() { return C(1021, "PI as angle unit"); }

// An expression page: the expression(s), the range, the buttons, the results and the
// function list.
std::vector<PageField> ExpressionPage(std::vector<PageField> head, const char* from, const char* to)
{
    // The head fields come first because the list's order is the tab order. The ids below are the
    // same for each expression page; only the range labels differ.
    head.push_back(E(1069, from));
    head.push_back(E(1071, to));
    head.push_back(B(1068, "Test"));
    head.push_back(B(1072, "Preview"));
    head.push_back({1070, QStringLiteral("Results:"), FieldKind::Results});
    head.push_back({1074, QStringLiteral("Function list:"), FieldKind::Reference});
    return head;
}

} // namespace

// An id has a meaning only together with its page: 1012 is the rotation on page 136, the start of
// the x range on 137 and a radio button on 139.
std::vector<PageField> CurvePageFields(int dialogId)
{
    switch (dialogId) {
    case 136:
        return {E(1001, "X scale:"),
                E(1002, "Y scale:"),
                E(1003, "Scale height:"),
                E(1004, "X offset:"),
                E(1005, "Y offset:"),
                E(1012, "Rotate:"),
                E(1010, "Value per scale X:"),
                E(1011, "Value per scale Y:"),
                C(1007, "Draw scale"),
                C(1008, "Draw X axis"),
                C(1006, "Draw Y axis")};
    case 137: return {E(1010, "k:"), E(1011, "b:"), E(1012, "x from:"), E(1013, "x to:")};
    case 138: return {E(1011, "k:"), E(1012, "x0:"), E(1013, "y0:"), E(1014, "x from:"), E(1015, "x to:")};
    case 139:
        return {E(1014, "a:"),        E(1015, "b:"),      E(1016, "c:"),        R(1012, "x range"),
                R(1013, "y range"),   E(1017, "x from:"), E(1018, "x to:"),     E(1019, "y from:"),
                E(1020, "y to:")};
    case 140:
    case 141: {
        // y = A sin(F x + P) + D
        const int first = dialogId == 140 ? 1015 : 1022;
        // Page 140 takes 1015 to 1020 and page 141 takes 1022 to 1027; 1021 between them is the PI
        // checkbox, which both show.
        return {E(first, "A:"),           E(first + 1, "F:"),       E(first + 2, "P:"), E(first + 3, "D:"), Pi(),
                E(first + 4, "x from:"),  E(first + 5, "x to:")};
    }
    case 142: return {Pi(), E(1028, "x from (-1..1):"), E(1029, "x to (-1..1):")};
    case 143: return {Pi(), E(1030, "x from (-1..1):"), E(1031, "x to (-1..1):")};
    case 144:
    case 145:
    case 146:
    case 147: {
        // Four ids per page: 144 starts at 1032, 145 at 1036, and 147 at 1032 + 3 * 4 = 1044,
        // ending at 1047.
        const int first = 1032 + (dialogId - 144) * 4;
        return {Pi(), E(first, "x from:"), E(first + 1, "x to:"), E(first + 2, "y from:"), E(first + 3, "y to:")};
    }
    case 148:
    case 150: {
        // Both pages use the same two radio ids for different equations and share h, k and the
        // four range fields; only p, or a and b, differ.
        std::vector<PageField> f;
        if (dialogId == 148)
            f = {R(1048, "(x - h)^2 = 2p(y - k)"), R(1049, "(y - k)^2 = 2p(x - h)"), E(1054, "h:"), E(1055, "k:"),
                 E(1056, "p:")};
        else
            f = {R(1048, "(x - h)^2/a^2 - (y - k)^2/b^2 = 1"), R(1049, "(x - h)^2/a^2 - (y - k)^2/b^2 = -1"),
                 E(1054, "h:"), E(1055, "k:"), E(1058, "a:"), E(1057, "b:")};
        // The range fields are added last, so they close the tab order on both pages.
        for (const PageField& r : {E(1050, "x from:"), E(1051, "x to:"), E(1052, "y from:"), E(1053, "y to:")})
            f.push_back(r);
        return f;
    }
    // The order is that of tabbing, not of the ids: a (1058) stands before b (1057).
    case 149: return {E(1054, "h:"), E(1055, "k:"), E(1058, "a:"), E(1057, "b:")};
    case 154:
    case 155:
        return {E(1059, "A:"), E(1058, "a:"), E(1055, "k:"), E(1057, "b:"), E(1063, "c:"), E(1050, "x from:"),
                E(1051, "x to:")};
    case 152: return ExpressionPage({E(1066, "y = ")}, "x from:", "x to:");
    case 153: return ExpressionPage({E(1066, "x = ")}, "y from:", "y to:");
    case 156: return ExpressionPage({E(1066, "r = "), Pi()}, "t from:", "t to:");
    case 157: return ExpressionPage({E(1066, "t = ")}, "r from:", "r to:");
    case 158: return ExpressionPage({E(1066, "x(t) = "), E(1067, "y(t) = ")}, "t from:", "t to:");
    // An unknown dialog id gives an empty list, not an error.
    default: return {};
    }
}
