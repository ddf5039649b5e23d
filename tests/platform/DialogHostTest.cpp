#include "platform/DialogHost.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A page with two numeric controls that refuses non-numbers.
class NumberPage : public CPageData {
public:
    int GetDialogId() const override { return 160; }
    bool SetControl(int id, const QString& value) override
    {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!ok || (id != 1000 && id != 1001))
            return false;
        values[id] = v;
        return true;
    }
    QString GetControl(int id) const override
    {
        const auto it = values.find(id);
        return it == values.end() ? QString() : QString::number(it->second);
    }
    std::map<int, int> values;
};

} // namespace

TEST(ScriptedDialogHost, AnswersMessagesFromItsQueueAndRecordsThem)
{
    CScriptedDialogHost host;
    host.QueueMessageAnswer(IDNO);
    EXPECT_EQ(host.MessageBox(QStringLiteral("Save changes?"), MB_YESNOCANCEL), IDNO);
    // Nothing queued: the first button.
    EXPECT_EQ(host.MessageBox(QStringLiteral("Again?"), MB_YESNO), IDYES);
    EXPECT_EQ(host.MessageBox(QStringLiteral("Done"), MB_OK), IDOK);
    host.Notify(QStringLiteral("later"));
    EXPECT_EQ(host.Messages(), (std::vector<QString>{"Save changes?", "Again?", "Done", "later"}));
}

TEST(ScriptedDialogHost, SheetAnswersSetControlsOnOk)
{
    CScriptedDialogHost host;
    NumberPage first;
    NumberPage second;
    CSheetData sheet{QStringLiteral("Properties"), {&first, &second}, 0};

    host.QueueSheetAnswer({{{1000, "5"}}, IDOK, -1});
    host.QueueSheetAnswer({{{1001, "7"}, {1002, "1"}, {1000, "x"}}, IDOK, 1});
    host.QueueSheetAnswer({{{1000, "9"}}, IDCANCEL, -1});

    EXPECT_EQ(host.RunSheet(sheet), IDOK);
    EXPECT_EQ(first.GetControl(1000), "5");
    EXPECT_EQ(host.RunSheet(sheet), IDOK);
    EXPECT_EQ(second.GetControl(1001), "7");
    EXPECT_EQ(host.Errors().size(), 2u); // unknown control 1002, non-number "x"
    // A Cancel answer types into the page first, as a user may before cancelling; the
    // caller leaves a cancelled page alone.
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_EQ(first.GetControl(1000), "9");
    // With no answer left a sheet is cancelled.
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_EQ(host.Sheets().size(), 4u);
}

TEST(ScriptedDialogHost, ScopeInstallsAndRestores)
{
    CDialogHost* original = &GetDialogHost();
    CScriptedDialogHost outer;
    {
        CDialogHostScope s1(outer);
        CScriptedDialogHost inner;
        {
            CDialogHostScope s2(inner);
            ShowMessage(QStringLiteral("inner"));
        }
        ShowMessage(QStringLiteral("outer"));
        EXPECT_EQ(inner.Messages(), std::vector<QString>{"inner"});
    }
    EXPECT_EQ(outer.Messages(), std::vector<QString>{"outer"});
    EXPECT_EQ(&GetDialogHost(), original);
}

TEST(ScriptedDialogHost, ARefusedPageKeepsTheSheetOpenAndFurtherPagesAreSet)
{
    // A page that refuses a first control above 9 when the sheet is confirmed.
    class LimitedPage : public NumberPage {
    public:
        QString Validate() const override
        {
            const auto it = values.find(1000);
            return it != values.end() && it->second > 9 ? QStringLiteral("at most 9") : QString();
        }
    };
    CScriptedDialogHost host;
    LimitedPage first;
    NumberPage second;
    CSheetData sheet{QStringLiteral("Limited"), {&first, &second}, 0};
    CScriptedAnswer tooBig{{{1000, "12"}}, IDOK, 0};
    CScriptedAnswer fits{{{1000, "7"}}, IDOK, 0};
    fits.more = {{1, 1001, "3"}};
    host.QueueSheetAnswer(tooBig);
    host.QueueSheetAnswer(fits);
    EXPECT_EQ(host.RunSheet(sheet), IDOK);
    EXPECT_EQ(host.Messages(), std::vector<QString>{"at most 9"});
    EXPECT_EQ(first.GetControl(1000), "7");
    EXPECT_EQ(second.GetControl(1001), "3");
    EXPECT_EQ(host.Sheets().size(), 1u);

    // Refused with no answer left: the sheet is cancelled.
    host.QueueSheetAnswer(tooBig);
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_TRUE(host.Errors().empty());
}

TEST(ScriptedDialogHost, PagesAreLeftConfirmedAndCancelledInTheOrderOfTheWindow)
{
    // A page that notes every step it is given.
    class NotingPage : public NumberPage {
    public:
        NotingPage(std::vector<QString>& log, QString name) : m_log(log), m_name(std::move(name)) {}
        void OnKillActive() override { m_log.push_back(m_name + " left"); }
        void OnOK() override { m_log.push_back(m_name + " ok"); }
        void OnCancel() override { m_log.push_back(m_name + " cancel"); }

    private:
        std::vector<QString>& m_log;
        QString m_name;
    };
    std::vector<QString> log;
    NotingPage a(log, "a"), b(log, "b"), c(log, "c");
    CSheetData sheet{QStringLiteral("Three"), {&a, &b, &c}, 0};
    CScriptedDialogHost host;

    // Answered on page 0 with a control of page 1: the sheet goes to page 1 and
    // back, then OK leaves page 0 and confirms the two pages shown, not page 2.
    CScriptedAnswer answer{{{1000, "1"}}, IDOK, 0};
    answer.more = {{1, 1001, "2"}};
    host.QueueSheetAnswer(answer);
    EXPECT_EQ(host.RunSheet(sheet), IDOK);
    EXPECT_EQ(log, (std::vector<QString>{"a left", "b left", "a left", "a ok", "b ok"}));
    EXPECT_EQ(sheet.nActivePage, 0);

    // Cancel reaches every page, after what was typed on page 2.
    log.clear();
    host.QueueSheetAnswer({{{1000, "3"}}, IDCANCEL, 2});
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_EQ(c.GetControl(1000), "3");
    EXPECT_EQ(log, (std::vector<QString>{"a left", "a cancel", "b cancel", "c cancel"}));

    // No answer at all is a Cancel too, on the start page.
    log.clear();
    sheet.nStartPage = 1;
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_EQ(sheet.nActivePage, 1);
    EXPECT_EQ(log, (std::vector<QString>{"a cancel", "b cancel", "c cancel"}));
}

TEST(ScriptedDialogHost, ButtonsArePressedAfterTheControlsAndASheetLeftOpenKeepsItsPage)
{
    // A page whose button 1068 adds its two controls into the first.
    class SumPage : public NumberPage {
    public:
        bool PressButton(int id) override
        {
            if (id != 1068)
                return false;
            values[1000] += values[1001];
            return true;
        }
        QString Validate() const override
        {
            const auto it = values.find(1000);
            return it != values.end() && it->second < 0 ? QStringLiteral("not below 0") : QString();
        }
        void OnActivate() override { ++activated; }
        int activated = 0;
    };
    CScriptedDialogHost host;
    SumPage first, second;
    CSheetData sheet{QStringLiteral("Sum"), {&first, &second}, 0};
    CScriptedAnswer answer{{{1001, "4"}, {1000, "3"}}, IDCANCEL, 1};
    answer.presses = {{-1, 1068}, {-1, 1068}, {0, 1068}, {-1, 1001}};
    host.QueueSheetAnswer(answer);
    EXPECT_EQ(host.RunSheet(sheet), IDCANCEL);
    EXPECT_EQ(second.GetControl(1000), "11"); // 3, then + 4 twice
    EXPECT_EQ(first.GetControl(1000), "0");
    // A page hears OnActivate each time it comes to the front: page 0 as the sheet
    // opens and for its button, page 1 for the answer and after page 0's button.
    EXPECT_EQ(first.activated, 2);
    EXPECT_EQ(second.activated, 2);
    EXPECT_EQ(host.Errors(), std::vector<QString>{"control 1001 is no button"});

    // Refused on page 1: the next answer, naming no page, is given on page 1 again.
    host.Clear();
    host.QueueSheetAnswer({{{1000, "-5"}}, IDOK, 1});
    host.QueueSheetAnswer({{{1000, "2"}}, IDOK});
    EXPECT_EQ(host.RunSheet(sheet), IDOK);
    EXPECT_EQ(sheet.nActivePage, 1);
    EXPECT_EQ(second.GetControl(1000), "2");
    EXPECT_EQ(host.Messages(), std::vector<QString>{"not below 0"});
}
