// The window host's property sheet, driven the way a user would: fields typed, OK
// pressed, a refusal answered.
#include "analytic/XyAttrPages.h"
#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurvePages.h"
#include "analytic/XyCurves.h"
#include "document/SlateDoc.h"
#include "attributes/AttrPages.h"
#include "attributes/SidesPage.h"
#include "plane/marks/MarkDialog.h"
#include "resources/CommandIds.h"
#include "shell/QtDialogHost.h"

#include "ModalDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Finds the button box by type, so it works for a window with one standard button box whatever its
// name. click() runs the connected handlers before it returns. A failed ASSERT_NE leaves this
// helper only; the calling step goes on after it.
void PressOk(QWidget* dialog)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    box->button(QDialogButtonBox::Ok)->click();
}

} // namespace

// The minimum is 4, so the first OK with 3 is refused and the sheet has to stay open for a second
// try with 12. The angle typed before the refusal must still be there when the second OK goes
// through.
TEST(QtSheet, ThePolygonSheetShowsBothPagesAndRefusesAnOutOfRangeCount)
{
    CQtDialogHost host;
    CPgSidesDlg sides(6, 4, 256);
    CPgRotateDlg rotate(0);
    // The sheet holds plain pointers to the pages, so the pages must outlive it. The same holds
    // for the sheets of the other tests.
    CSheetData sheet{QStringLiteral("Sheet"), {&sides, &rotate}, 0};
    QString title, shown, refusal;
    int tabs = 0;
    QWidget* sheetWindow = nullptr;
    // Set up before RunSheet, which returns only when the sheet has closed. One step answers each
    // window in turn: first the sheet, then the message over it.
    Driver driver({
        [&](QWidget* w) {
            // Kept for the second step, which is handed the message box and not the sheet.
            sheetWindow = w;
            title = w->windowTitle();
            tabs = w->findChild<QTabWidget*>()->count();
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("control1000"));
            // Read before the field is overwritten, so it is the page's starting value that gets
            // checked.
            shown = edit->text();
            edit->setText(QStringLiteral("3"));
            w->findChild<QLineEdit*>(QStringLiteral("control1097"))->setText(QStringLiteral("30"));
            PressOk(w);
        },
        [&](QWidget* w) {
            // The range message, over the sheet that stays open.
            auto* box = qobject_cast<QMessageBox*>(w);
            // On failure this returns from the step only, not from the test.
            ASSERT_NE(box, nullptr);
            refusal = box->text();
            box->accept();
            // The message has to finish closing before the sheet can be used again, and that
            // cannot happen until this step returns. The retry therefore runs from a timer. It
            // uses sheetWindow by reference, which holds because RunSheet has not returned yet.
            QTimer::singleShot(20, [&] {
                sheetWindow->findChild<QLineEdit*>(QStringLiteral("control1000"))->setText(QStringLiteral("12"));
                PressOk(sheetWindow);
            });
        },
    });
    // IDOK alone would not prove the refusal: had 3 been accepted, the sheet would have closed
    // with IDOK too. The message text and the driver are checked for that.
    EXPECT_EQ(host.RunSheet(sheet), IDOK);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(title, QStringLiteral("Sheet"));
    EXPECT_EQ(tabs, 2);
    EXPECT_EQ(shown, QStringLiteral("6"));
    EXPECT_EQ(refusal, QStringLiteral("Please enter an integer between 4 and 256."));
    EXPECT_EQ(sides.GetSides(), 12);
    // The page counts 100 to the degree, so the 30 typed comes back as 3000.
    EXPECT_EQ(rotate.Angle(), 3000);
}

// The value typed, 9, lies within 4 to 256, so if the page still holds 6 it is because of Cancel
// and not because of a range refusal. The check reads the page object, as the window is gone by
// then.
TEST(QtSheet, CancelLeavesThePagesAsTheyWere)
{
    CQtDialogHost host;
    CPgSidesDlg sides(6, 4, 256);
    CPgRotateDlg rotate(0);
    CSheetData sheet{QStringLiteral("Sheet"), {&sides, &rotate}, 0};
    Driver driver({[](QWidget* w) {
        w->findChild<QLineEdit*>(QStringLiteral("control1000"))->setText(QStringLiteral("9"));
        static_cast<QDialog*>(w)->reject();
    }});
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_EQ(sides.GetControl(1000), QStringLiteral("6"));
}

// Reads the starting values first, then changes one control of each kind and presses OK. The
// settings are checked only after Apply has carried the page's values into them.
TEST(QtSheet, TheMarkDialogShowsItsControlsAndWritesThemBack)
{
    CQtDialogHost host;
    MarkSettings s = MarkSettings::Defaults();
    CPgMarkDlg dlg(s);
    CSheetData sheet{dlg.GetTitle(), {&dlg}, 0};
    int sizes = 0;
    QString size, angle;
    Driver driver({[&](QWidget* w) {
        auto* sizeBox = w->findChild<QComboBox*>(QStringLiteral("control1123"));
        // Returns from the step before OK is pressed, so a list that is absent shows up here and
        // not as a null pointer crash below.
        ASSERT_NE(sizeBox, nullptr);
        sizes = sizeBox->count();
        size = sizeBox->currentText();
        angle = w->findChild<QLineEdit*>(QStringLiteral("control1121"))->text();
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("control1120"))->maxLength(), 80);
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("control1124"))->maxLength(), 16);
        EXPECT_NE(w->findChild<QComboBox*>(QStringLiteral("control1119")), nullptr);
        w->findChild<QLineEdit*>(QStringLiteral("control1120"))->setText(QStringLiteral("x"));
        w->findChild<QLineEdit*>(QStringLiteral("control1124"))->setText(QStringLiteral("2"));
        w->findChild<QLineEdit*>(QStringLiteral("control1121"))->setText(QStringLiteral("90"));
        // Chosen by its text, so the test does not depend on the row. findText gives -1 for a text
        // the list lacks, which would clear the selection.
        sizeBox->setCurrentIndex(sizeBox->findText(QStringLiteral("12")));
        w->findChild<QCheckBox*>(QStringLiteral("control1159"))->setChecked(true);
        PressOk(w);
    }});
    // An assertion, because the values below mean nothing unless the sheet was accepted.
    ASSERT_EQ(host.RunSheet(sheet), IDOK);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(sizes, 17);
    EXPECT_EQ(size, QStringLiteral("10.5"));
    EXPECT_EQ(angle, QStringLiteral(" 0.00D"));
    dlg.Apply(s);
    EXPECT_EQ(s.Text(), QStringLiteral("x"));
    EXPECT_EQ(s.Superscript(), QStringLiteral("2"));
    // Ten to the degree here: 90 typed gives 900, unlike the rotate page, where 30 gives 3000.
    EXPECT_EQ(s.Escapement(), 900);
    // 12 points are 12 / 72 inch, or 4.233 mm, which is 423 in hundredths of a millimetre.
    EXPECT_EQ(s.Height(), 423);
    EXPECT_TRUE(s.IsBold());
    EXPECT_FALSE(s.IsItalic());
    EXPECT_EQ(s.Face(), QStringLiteral("Times New Roman")); // kept, installed or not
}

TEST(QtSheet, AnExpressionPageRefusesWhatDoesNotPassItsTestAndLeavesTheOtherPageAlone)
{
    CQtDialogHost host;
    // The returned list owns the pages and the sheet only borrows them through get(), so the list
    // must stay alive while the sheet is in use.
    auto pages = MakeCurvePages(ID_CURVE_FUNCTION);
    CSheetData sheet{QStringLiteral("Common Function"), {pages[0].get(), pages[1].get()}, 0};
    // The second page's expression stays empty throughout, and OK must still succeed once the
    // first page is right.
    sheet.bActivePageOnly = true;
    QString refusal;
    QWidget* sheetWindow = nullptr;
    Driver driver({
        [&](QWidget* w) {
            sheetWindow = w;
            // Both pages have an expression field: the first page's.
            w->findChild<QTabWidget*>()->widget(0)->findChild<QLineEdit*>(QStringLiteral("control1066"))->setText(
                QStringLiteral("sin(x"));
            // The bracket is left open, so the expression fails its test and the sheet stays up
            // behind the message.
            PressOk(w);
        },
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            refusal = box->text();
            box->accept();
            QTimer::singleShot(20, [&] {
                sheetWindow->findChild<QTabWidget*>()->widget(0)->findChild<QLineEdit*>(QStringLiteral("control1066"))->setText(
                    QStringLiteral("x^2 / 4"));
                PressOk(sheetWindow);
            });
        },
    });
    EXPECT_EQ(host.RunSheet(sheet), IDOK);
    EXPECT_TRUE(driver.Done());
    // The message quotes the expression just as typed, after "y = ", and gives the reason on a
    // second line.
    EXPECT_EQ(refusal, QStringLiteral("The Equation y = sin(x is not right.\nUnpaired parenthesis."));
    EXPECT_EQ(sheet.nActivePage, 0);
    // The text is stored as typed, with the spaces around the slash.
    EXPECT_EQ(pages[0]->m_texts[0].value, "x^2 / 4");
    EXPECT_EQ(pages[1]->m_texts[0].value, "");
}

// The page works on the caller's attributes through a pointer, so changes show up in attr while
// the sheet is still open, and Cancel has to restore the earlier values.
TEST(QtSheet, TheLinePageShowsItsStylesFillGroupAndWritesLiveUntilCancel)
{
    CQtDialogHost host;
    // The width is in hundredths of a millimetre: 20 is shown as 0.20mm. Typing 0.2 below gives 20
    // again, so the style is the one value expected to change.
    LineAttr attr{LS_DASH, 20, 0, 1};
    int fill = NO_FILL;
    CLineAttrDlg line(&attr, 0, true, &fill);
    CPgRotateDlg rotate(0);
    CSheetData sheet{QStringLiteral("Set Attribute"), {&line, &rotate}, 0};
    int items = 0;
    QString last, shownWidth, chosenStyle;
    // Each flag starts as the opposite of what is expected, so a step that never ran cannot pass
    // the checks.
    bool fillButtonAtFirst = true, fillButtonAfter = false;
    LineAttr whileOpen;
    Driver driver({[&](QWidget* w) {
        auto* style = w->findChild<QComboBox*>(QStringLiteral("control1083"));
        ASSERT_NE(style, nullptr);
        items = style->count();
        last = style->itemText(items - 1);
        chosenStyle = style->currentText();
        auto* fillButton = w->findChild<QPushButton*>(QStringLiteral("control1089"));
        ASSERT_NE(fillButton, nullptr);
        fillButtonAtFirst = fillButton->isEnabled();
        // The fill starts as NO_FILL, which leaves the fill button disabled; clearing this box
        // must enable it at once.
        w->findChild<QCheckBox*>(QStringLiteral("control1092"))->setChecked(false);
        fillButtonAfter = fillButton->isEnabled();
        style->setCurrentIndex(2); // "Dot"
        auto* width = w->findChild<QLineEdit*>(QStringLiteral("control1084"));
        // setText does not raise editingFinished, so the signal is sent by hand. The field then
        // rewrites 0.2 as 0.20mm.
        width->setText(QStringLiteral("0.2"));
        emit width->editingFinished(); // the field is left
        shownWidth = width->text();
        w->findChild<QTabWidget*>()->setCurrentIndex(1); // the line page writes as it is left
        // Copied while the sheet is open, since Cancel puts attr back and nothing of the live
        // write would be left to see after RunSheet.
        whileOpen = attr;
        static_cast<QDialog*>(w)->reject();
    }});
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(items, 12);
    EXPECT_EQ(last, QStringLiteral("Null"));
    EXPECT_EQ(chosenStyle, QStringLiteral("Dash"));
    EXPECT_FALSE(fillButtonAtFirst);
    EXPECT_TRUE(fillButtonAfter);
    EXPECT_EQ(shownWidth, QStringLiteral("0.20mm"));
    EXPECT_EQ(whileOpen, (LineAttr{LS_DOT, 20, 0, 1}));
    EXPECT_EQ(attr, (LineAttr{LS_DASH, 20, 0, 1})); // put back by Cancel

    // A style the list lacks: no selection; a colour from the colour dialog; Enter is OK.
    LineAttr odd{12, 20, 0, 1};
    CLineAttrDlg oddPage(&odd, 0, false, nullptr);
    CSheetData oddSheet{QStringLiteral("Line"), {&oddPage}, 0};
    // Starts at a valid row so that the expected -1 can only come from the list itself.
    int index = 0;
    QWidget* sheetWindow = nullptr;
    Driver second({
        [&](QWidget* w) {
            sheetWindow = w;
            index = w->findChild<QComboBox*>(QStringLiteral("control1083"))->currentIndex();
            w->findChild<QComboBox*>(QStringLiteral("control1083"))->setCurrentIndex(0);
            // Opens the colour dialog, which the next step answers.
            w->findChild<QPushButton*>(QStringLiteral("control1085"))->click();
        },
        [&](QWidget* w) {
            auto* colors = qobject_cast<QColorDialog*>(w);
            ASSERT_NE(colors, nullptr);
            colors->setCurrentColor(QColor(255, 0, 0));
            colors->accept();
            // Waits for the colour dialog to close, then sends Enter to a field of the sheet,
            // reached through sheetWindow because w is the colour dialog here.
            QTimer::singleShot(20, [&] {
                QTest::keyClick(sheetWindow->findChild<QLineEdit*>(QStringLiteral("control1084")), Qt::Key_Return);
            });
        },
    });
    EXPECT_EQ(host.RunSheet(oddSheet), IDOK);
    EXPECT_TRUE(second.Done());
    EXPECT_EQ(index, -1);
    // The colour is stored with red in the lowest byte, so QColor(255, 0, 0) becomes 0x0000FF.
    EXPECT_EQ(odd, (LineAttr{LS_SOLID, 20, 0x0000FF, 1}));
}

// The page writes through the three pointers as text changes. The angle is accepted and the length
// refused, then Escape must undo the angle as well.
TEST(QtSheet, EscapeCancelsAndAValueThatDoesNotFitKeepsThePageOpen)
{
    CQtDialogHost host;
    int color = 0, angle = 1500, length = 300;
    CXyArrowAttrDlg arrow(&color, &angle, &length);
    CSheetData sheet{QStringLiteral("Coordinate Attribute"), {&arrow}, 0};
    QString refusal;
    int angleWhileOpen = 0;
    QWidget* sheetWindow = nullptr;
    Driver driver({
        [&](QWidget* w) {
            sheetWindow = w;
            w->findChild<QLineEdit*>(QStringLiteral("control1089"))->setText(QStringLiteral("-30"));
            // Read straight after setText, with no OK and no change of focus: -30 loses its sign
            // and is written as 3000.
            angleWhileOpen = angle;
            // Lengths are kept as an int in hundredths, so 1e9 would need 1e11, far above
            // 2147483647. That limit divided by 100 is the 21474836.47 in the message.
            w->findChild<QLineEdit*>(QStringLiteral("control1088"))->setText(QStringLiteral("1e9"));
            PressOk(w);
        },
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            refusal = box->text();
            box->accept();
            // Sent once the message has closed, so that Escape reaches the sheet and not the
            // message.
            QTimer::singleShot(20, [&] { QTest::keyClick(sheetWindow, Qt::Key_Escape); });
        },
    });
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(angleWhileOpen, 3000);
    EXPECT_EQ(refusal, QStringLiteral("Please enter a number between 0.00 and 21474836.47."));
    EXPECT_EQ(angle, 1500);
    EXPECT_EQ(length, 300);
}

// The curve pages in the window: Test and Preview, the results box, the function list,
// the PI box and the radios acting at once, Enter for OK and Escape for Cancel.
TEST(QtSheet, CurvePagesActAsTheyAreUsed)
{
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    // The test goes on using this pointer after AddObject and does not delete it itself.
    auto* sys = new CXyCoordSystem(true);
    sys->SetBoundRect(0, 0, 600, 400);
    doc.AddObject(sys);
    CQtDialogHost host;

    // Made with the coordinate system, so that Preview has somewhere to show its curve.
    auto function = MakeCurvePages(ID_CURVE_FUNCTION, sys);
    CSheetData sheet{QStringLiteral("Common Function"), {function[0].get(), function[1].get()}, 0};
    sheet.bActivePageOnly = true;
    QString results, start, failed;
    int listed = 0;
    const CXyCurve* previewed = nullptr;
    Driver driver({[&](QWidget* w) {
        QWidget* page = w->findChild<QTabWidget*>()->widget(0);
        auto* expr = page->findChild<QLineEdit*>(QStringLiteral("control1066"));
        auto* box = page->findChild<QPlainTextEdit*>(QStringLiteral("control1070"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isReadOnly());
        expr->setText(QStringLiteral("sqrt(x)"));
        // Runs the test alone. sqrt(x) has no real value for negative x, and the box reports the x
        // at which it failed, -6.
        page->findChild<QPushButton*>(QStringLiteral("control1068"))->click();
        failed = box->toPlainText();
        expr->setText(QStringLiteral("x^2/4"));
        // The range is entered backwards, from 5 to -5, and the page has to swap the ends.
        page->findChild<QLineEdit*>(QStringLiteral("control1069"))->setText(QStringLiteral("5"));
        page->findChild<QLineEdit*>(QStringLiteral("control1071"))->setText(QStringLiteral("-5"));
        // Preview runs the test as well: the results box goes from the failure to the passed
        // message without the Test button being pressed again.
        page->findChild<QPushButton*>(QStringLiteral("control1072"))->click();
        results = box->toPlainText();
        start = page->findChild<QLineEdit*>(QStringLiteral("control1069"))->text();
        previewed = sys->GetPreviewCurve();
        listed = page->findChild<QListWidget*>(QStringLiteral("control1074"))->count();
        QTest::keyClick(expr, Qt::Key_Escape);
    }});
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(failed.endsWith(QStringLiteral("Wrong variable:  -6")));
    EXPECT_EQ(results, QStringLiteral("Ok!  It is passed."));
    EXPECT_EQ(start, QStringLiteral("-5")); // shown in order
    EXPECT_EQ(listed, 20);
    ASSERT_NE(previewed, nullptr);
    // Cancel leaves the preview curve in place, so it can still be read here. This must come
    // before the pages are cleared.
    EXPECT_EQ(previewed->GetTypeCode(), TC_FUNCTION_CURVE);
    // Destroying the pages is what removes the preview. The sheet still lists their old addresses,
    // so it must not be run after this.
    function.clear(); // the sheet's pages go with its command
    EXPECT_EQ(sys->GetPreviewCurve(), nullptr);

    // The general line: the y range only once "y range" is chosen; the curve shown
    // follows what is typed; Enter in a field is OK.
    auto linear = MakeCurvePages(ID_CURVE_LINEAR, sys);
    CSheetData lines{QStringLiteral("Linear Function"), {linear[0].get(), linear[1].get(), linear[2].get()}, 2};
    // Again the opposite of the expected values, so that an untouched flag fails.
    bool xBefore = false, yBefore = true, xAfter = true, yAfter = false;
    QString shownA;
    Driver lineDriver({[&](QWidget* w) {
        QWidget* page = w->findChild<QTabWidget*>()->widget(2);
        auto* xs = page->findChild<QLineEdit*>(QStringLiteral("control1017"));
        auto* ys = page->findChild<QLineEdit*>(QStringLiteral("control1019"));
        xBefore = xs->isEnabled();
        yBefore = ys->isEnabled();
        page->findChild<QRadioButton*>(QStringLiteral("control1013"))->click();
        xAfter = xs->isEnabled();
        yAfter = ys->isEnabled();
        auto* a = page->findChild<QLineEdit*>(QStringLiteral("control1014"));
        // Selects the old value so that the typed 3 replaces it and is not added to it. Real key
        // events are used here, as from a user.
        a->selectAll();
        QTest::keyClicks(a, QStringLiteral("3"));
        // With no preview curve shownA stays empty, and the check after the sheet fails without a
        // crash.
        if (const CXyCurve* shown = sys->GetPreviewCurve())
            shown->ForEachParam([&](const char* name, double v) {
                // Compared as a string, because comparing the plain pointers would not compare the
                // characters.
                if (std::string(name) == "p1")
                    shownA = QString::number(v);
            });
        QTest::keyClick(a, Qt::Key_Return);
    }});
    EXPECT_EQ(host.RunSheet(lines), IDOK);
    EXPECT_TRUE(lineDriver.Done());
    EXPECT_TRUE(xBefore);
    EXPECT_FALSE(yBefore);
    EXPECT_FALSE(xAfter);
    EXPECT_TRUE(yAfter);
    EXPECT_EQ(shownA, QStringLiteral("3"));
    EXPECT_EQ(lines.nActivePage, 2);
    EXPECT_EQ(linear[2]->m_nRadio, 1);
    EXPECT_EQ(linear[2]->Get(1014), 3);

    // The PI box converts the sine page's range at once; a length typed negative on
    // the coordinate page turns positive.
    auto trig = MakeCurvePages(ID_CURVE_TRIGONOMETRIC);
    CXyCoordPage coord(*sys);
    CSheetData mixed{QStringLiteral("Mixed"), {trig[0].get(), &coord}, 0};
    QString xe, scale;
    Driver mixedDriver({[&](QWidget* w) {
        auto* tabs = w->findChild<QTabWidget*>();
        // A range end of 2 counted in PI becomes 2 * 3.14159..., or 6.283185 and further digits,
        // hence the check on the start of the text only.
        tabs->widget(0)->findChild<QCheckBox*>(QStringLiteral("control1021"))->click();
        xe = tabs->widget(0)->findChild<QLineEdit*>(QStringLiteral("control1020"))->text();
        tabs->setCurrentIndex(1);
        auto* x = tabs->widget(1)->findChild<QLineEdit*>(QStringLiteral("control1001"));
        x->clear();
        QTest::keyClicks(x, QStringLiteral("-5"));
        // Read without leaving the field, so the sign must go and the unit must appear while
        // typing.
        scale = x->text();
        static_cast<QDialog*>(w)->reject();
    }});
    EXPECT_EQ(host.RunSheet(mixed), IDCANCEL);
    EXPECT_TRUE(xe.startsWith(QStringLiteral("6.283185")));
    EXPECT_EQ(scale, QStringLiteral("5.00mm"));
}

// Every curve sheet and the coordinate page as shown: each text fits its control and
// Tab goes through the controls in the page's order. With FIGURA_SHEET_SHOTS naming a
// folder, each page is saved there as a picture to look at.
TEST(QtSheet, CurveSheetsFitTheirTextsAndTabThroughTheirControlsInOrder)
{
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    auto* sys = new CXyCoordSystem(true);
    sys->SetBoundRect(0, 0, 600, 400);
    doc.AddObject(sys);
    CQtDialogHost host;
    // Empty when the variable is not set, and then no pictures are saved.
    const QString shots = qEnvironmentVariable("FIGURA_SHEET_SHOTS");
    // The closing 0 is no curve command; it marks the round that adds the coordinate page.
    const int commands[] = {ID_CURVE_LINEAR, ID_CURVE_TRIGONOMETRIC, ID_CURVE_CONIC, ID_CURVE_EXP_LOG,
                            ID_CURVE_FUNCTION,  ID_CURVE_POLAR,  ID_CURVE_PARAMETRIC, 0};
    for (const int command : commands) {
        SCOPED_TRACE(command);
        // The pages and the coordinate page are declared before the sheet that points to them, and
        // are made afresh for each round.
        auto pages = MakeCurvePages(command, sys);
        CXyCoordPage coord(*sys);
        CSheetData sheet{QStringLiteral("Sheet %1").arg(command), {}, 0};
        for (auto& p : pages)
            sheet.pages.push_back(p.get());
        if (command == 0)
            sheet.pages.push_back(&coord);
        Driver driver({[&](QWidget* w) {
            auto* tabs = w->findChild<QTabWidget*>();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                // Lets the tab switch and its layout take effect; the sizes and visibility read
                // below could otherwise be out of date.
                QApplication::processEvents();
                QWidget* page = tabs->widget(i);
                SCOPED_TRACE(tabs->tabText(i).toStdString());
                // Every tab shows whole, with no scrolling.
                EXPECT_LE(tabs->tabBar()->sizeHint().width(), tabs->width());
                // A tab narrower than its own text would have the text cut short.
                EXPECT_GE(tabs->tabBar()->tabRect(i).width(), tabs->tabBar()->fontMetrics().horizontalAdvance(tabs->tabText(i)));
                for (QWidget* c : page->findChildren<QWidget*>()) {
                    // Looks at labels and buttons, check boxes and radio buttons included, as
                    // their text cannot be scrolled into view the way an edit field's can.
                    if (!c->isVisible() || (!qobject_cast<QLabel*>(c) && !qobject_cast<QAbstractButton*>(c)))
                        continue;
                    EXPECT_GE(c->width(), c->sizeHint().width()) << c->objectName().toStdString();
                    EXPECT_GE(c->height(), c->minimumSizeHint().height()) << c->objectName().toStdString();
                }
                // The controls that take Tab, in the page's order, and the order Tab takes.
                std::vector<QWidget*> order;
                // Leaves out disabled controls, which Tab passes over, and inner widgets that do
                // not carry a control name.
                for (QWidget* c : page->findChildren<QWidget*>())
                    if (c->objectName().startsWith(QStringLiteral("control")) && (c->focusPolicy() & Qt::TabFocus) &&
                        c->isEnabled())
                        order.push_back(c);
                std::sort(order.begin(), order.end(), [&](QWidget* a, QWidget* b) {
                    // Children are made in the page's order.
                    const auto all = page->findChildren<QWidget*>();
                    return all.indexOf(a) < all.indexOf(b);
                });
                // Written as k + 1 < size so that a page with no or one control gives no rounds;
                // size - 1 would wrap round on an empty list.
                for (std::size_t k = 0; k + 1 < order.size(); ++k) {
                    QWidget* next = order[k]->nextInFocusChain();
                    // The focus chain also holds widgets where Tab does not stop, such as labels.
                    // For a chain of field, label, button, the walk from the field passes the
                    // label and ends at the button.
                    while (next && std::find(order.begin(), order.end(), next) == order.end() && next != order[k])
                        next = next->nextInFocusChain();
                    EXPECT_EQ(next, order[k + 1]) << order[k]->objectName().toStdString();
                }
                if (!shots.isEmpty())
                    w->grab().save(QStringLiteral("%1/sheet-%2-%3.png").arg(shots).arg(command).arg(i));
            }
            // Every round ends by Cancel, since only the display is examined.
            static_cast<QDialog*>(w)->reject();
        }});
        EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
        EXPECT_TRUE(driver.Done());
    }
}
