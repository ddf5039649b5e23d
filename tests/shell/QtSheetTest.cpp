// The window host's property sheet, driven the way a user would: fields typed, OK
// pressed, a refusal answered.
#include "analytic/XyAttrPages.h"
#include "analytic/XyCurvePages.h"
#include "attributes/AttrPages.h"
#include "attributes/SidesPage.h"
#include "plane/MarkDialog.h"
#include "resources/CommandIds.h"
#include "shell/QtDialogHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// Answers whatever modal window comes up next, in turn, until none is left.
class Driver {
public:
    explicit Driver(std::vector<std::function<void(QWidget*)>> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(10);
    }
    bool Done() const { return m_next == m_steps.size(); }

private:
    void Poll()
    {
        // A window nobody answers is closed after a while, so a failure cannot hang.
        if (++m_polls > 500)
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == m_last || m_next >= m_steps.size())
            return;
        m_last = w;
        // Later, so that a window the step opens runs its own loop outside this timer.
        QTimer::singleShot(0, [this, w, step = m_next++] { m_steps[step](w); });
    }
    std::vector<std::function<void(QWidget*)>> m_steps;
    std::size_t m_next = 0;
    QWidget* m_last = nullptr;
    int m_polls = 0;
    QTimer m_timer;
};

void PressOk(QWidget* dialog)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    box->button(QDialogButtonBox::Ok)->click();
}

} // namespace

TEST(QtSheet, ThePolygonSheetShowsBothPagesAndRefusesAnOutOfRangeCount)
{
    CQtDialogHost host;
    CPgSidesDlg sides(6, 4, 256);
    CPgRotateDlg rotate(0);
    CSheetData sheet{QStringLiteral("Sheet"), {&sides, &rotate}, 0};
    QString title, shown, refusal;
    int tabs = 0;
    QWidget* sheetWindow = nullptr;
    Driver driver({
        [&](QWidget* w) {
            sheetWindow = w;
            title = w->windowTitle();
            tabs = w->findChild<QTabWidget*>()->count();
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("control1000"));
            shown = edit->text();
            edit->setText(QStringLiteral("3"));
            w->findChild<QLineEdit*>(QStringLiteral("control1097"))->setText(QStringLiteral("30"));
            PressOk(w);
        },
        [&](QWidget* w) {
            // The range message, over the sheet that stays open.
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            refusal = box->text();
            box->accept();
            QTimer::singleShot(20, [&] {
                sheetWindow->findChild<QLineEdit*>(QStringLiteral("control1000"))->setText(QStringLiteral("12"));
                PressOk(sheetWindow);
            });
        },
    });
    EXPECT_EQ(host.RunSheet(sheet), IDOK);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(title, QStringLiteral("Sheet"));
    EXPECT_EQ(tabs, 2);
    EXPECT_EQ(shown, QStringLiteral("6"));
    EXPECT_EQ(refusal, QStringLiteral("Please enter an integer between 4 and 256."));
    EXPECT_EQ(sides.GetSides(), 12);
    EXPECT_EQ(rotate.Angle(), 3000);
}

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
        sizeBox->setCurrentIndex(sizeBox->findText(QStringLiteral("12")));
        w->findChild<QCheckBox*>(QStringLiteral("control1159"))->setChecked(true);
        PressOk(w);
    }});
    ASSERT_EQ(host.RunSheet(sheet), IDOK);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(sizes, 17);
    EXPECT_EQ(size, QStringLiteral("10.5"));
    EXPECT_EQ(angle, QStringLiteral(" 0.00D"));
    dlg.Apply(s);
    EXPECT_EQ(s.Text(), QStringLiteral("x"));
    EXPECT_EQ(s.Superscript(), QStringLiteral("2"));
    EXPECT_EQ(s.Escapement(), 900);
    EXPECT_EQ(s.Height(), 423);
    EXPECT_TRUE(s.IsBold());
    EXPECT_FALSE(s.IsItalic());
    EXPECT_EQ(s.Face(), QStringLiteral("Times New Roman")); // kept, installed or not
}

TEST(QtSheet, AnExpressionPageRefusesWhatDoesNotPassItsTestAndLeavesTheOtherPageAlone)
{
    CQtDialogHost host;
    auto pages = MakeCurvePages(ID_CURVE_FUNCTION);
    CSheetData sheet{QStringLiteral("Common Function"), {pages[0].get(), pages[1].get()}, 0};
    sheet.bActivePageOnly = true;
    QString refusal;
    QWidget* sheetWindow = nullptr;
    Driver driver({
        [&](QWidget* w) {
            sheetWindow = w;
            // Both pages have an expression field: the first page's.
            w->findChild<QTabWidget*>()->widget(0)->findChild<QLineEdit*>(QStringLiteral("control1066"))->setText(
                QStringLiteral("sin(x"));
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
    EXPECT_EQ(refusal, QStringLiteral("The Equation y = sin(x is not right."));
    EXPECT_EQ(sheet.nActivePage, 0);
    EXPECT_EQ(pages[0]->m_texts[0].value, "x^2 / 4");
    EXPECT_EQ(pages[1]->m_texts[0].value, "");
}

TEST(QtSheet, TheLinePageShowsItsStylesFillGroupAndWritesLiveUntilCancel)
{
    CQtDialogHost host;
    LineAttr attr{LS_DASH, 20, 0, 1};
    int fill = NO_FILL;
    CLineAttrDlg line(&attr, 0, true, &fill);
    CPgRotateDlg rotate(0);
    CSheetData sheet{QStringLiteral("Set Attribute"), {&line, &rotate}, 0};
    int items = 0;
    QString last, shownWidth, chosenStyle;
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
        w->findChild<QCheckBox*>(QStringLiteral("control1092"))->setChecked(false);
        fillButtonAfter = fillButton->isEnabled();
        style->setCurrentIndex(2); // "Dot"
        auto* width = w->findChild<QLineEdit*>(QStringLiteral("control1084"));
        width->setText(QStringLiteral("0.2"));
        emit width->editingFinished(); // the field is left
        shownWidth = width->text();
        w->findChild<QTabWidget*>()->setCurrentIndex(1); // the line page writes as it is left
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
    int index = 0;
    QWidget* sheetWindow = nullptr;
    Driver second({
        [&](QWidget* w) {
            sheetWindow = w;
            index = w->findChild<QComboBox*>(QStringLiteral("control1083"))->currentIndex();
            w->findChild<QComboBox*>(QStringLiteral("control1083"))->setCurrentIndex(0);
            w->findChild<QPushButton*>(QStringLiteral("control1085"))->click();
        },
        [&](QWidget* w) {
            auto* colors = qobject_cast<QColorDialog*>(w);
            ASSERT_NE(colors, nullptr);
            colors->setCurrentColor(QColor(255, 0, 0));
            colors->accept();
            QTimer::singleShot(20, [&] {
                QTest::keyClick(sheetWindow->findChild<QLineEdit*>(QStringLiteral("control1084")), Qt::Key_Return);
            });
        },
    });
    EXPECT_EQ(host.RunSheet(oddSheet), IDOK);
    EXPECT_TRUE(second.Done());
    EXPECT_EQ(index, -1);
    EXPECT_EQ(odd, (LineAttr{LS_SOLID, 20, 0x0000FF, 1}));
}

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
            angleWhileOpen = angle;
            w->findChild<QLineEdit*>(QStringLiteral("control1088"))->setText(QStringLiteral("1e9"));
            PressOk(w);
        },
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            refusal = box->text();
            box->accept();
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
