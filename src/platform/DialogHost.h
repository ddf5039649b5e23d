#pragma once
// Where model code asks the user something: message boxes, property sheets, file
// names. The program installs the window implementation; tests and scripts install
// the scripted one, which answers from a queue and records what was said.

#include <QString>

#include <deque>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

// Buttons of a message box, and the answers.
enum MessageButtons { MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4 };
enum MessageAnswer { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The fields one property page edits. Pages address their controls by the numeric
// control identifiers of the page, so a script can set "control 1000 to 5".
class CPageData {
public:
    virtual ~CPageData() = default;
    virtual int GetDialogId() const = 0;
    virtual QString GetTitle() const { return {}; }
    // Returns false for a control the page does not have or a value it refuses.
    virtual bool SetControl(int nControlId, const QString& value) = 0;
    virtual QString GetControl(int nControlId) const = 0;
    // The entries of a list or combo control, in the order shown; empty for others.
    virtual std::vector<QString> GetChoices(int nControlId) const { (void)nControlId; return {}; }
    // What OK would say of the page's fields (a number out of its range); empty
    // when they are acceptable. A refused page keeps its sheet open.
    virtual QString Validate() const { return {}; }
    // Whether a control takes input now (a window shows it greyed out otherwise: a
    // range the page's choice does not use).
    virtual bool IsControlEnabled(int nControlId) const { (void)nControlId; return true; }
    // A push button inside the page (a test, a preview): the page acts on its fields
    // and the host shows the fields again. False for a control that is no button.
    virtual bool PressButton(int nControlId) { (void)nControlId; return false; }
    // The text of a control changed as the user typed or clicked (bLeft: the user has
    // just left the control). A page that reacts at once (a preview, a box that
    // converts other fields) does so here; one that waits for OK ignores it. True when
    // the page changed what its controls should show. (A window's live controls, which
    // write into their target as they change, go to SetControl instead.)
    virtual bool OnControlChanged(int nControlId, const QString& text, bool bLeft)
    {
        (void)nControlId, (void)text, (void)bLeft;
        return false;
    }
    // The page has come to the front of its sheet (the start page as the sheet opens).
    virtual void OnActivate() {}
    // The page is left for another page of its sheet, and just before OK.
    virtual void OnKillActive() {}
    // OK reaches every page that was shown; Cancel reaches every page.
    virtual void OnOK() {}
    virtual void OnCancel() {}
};

struct CSheetData {
    QString title;
    std::vector<CPageData*> pages; // not owned
    int nStartPage = 0;
    // The page showing when the sheet closed with OK; -1 when the host did not say.
    int nActivePage = -1;
    // Only the page the sheet closes on is checked on OK (a sheet whose pages are
    // alternatives, one of which makes the result).
    bool bActivePageOnly = false;
    // The sheet shows an Apply button (no page marks itself changed, so it stays
    // disabled).
    bool bApplyButton = false;
};

// What both hosts do while a sheet is open: the pages shown, leaving a page, OK
// and Cancel, in the order the pages expect them.
class CSheetSession {
public:
    // Opens on the sheet's start page, which hears OnActivate.
    explicit CSheetSession(CSheetData& sheet);
    int Active() const { return m_nActive; }
    CPageData* Page(int index) const;
    // Leaves the active page (OnKillActive) for another one (OnActivate); false for a
    // page the sheet lacks.
    bool Show(int index);
    // OK: the active page is left, then every page shown takes OK.
    void Confirm();
    // Cancel: every page takes it.
    void Cancel();

private:
    CSheetData& m_sheet;
    std::vector<bool> m_shown;
    int m_nActive;
};

// The first page refusal of a sheet, or empty.
QString SheetRefusal(const CSheetData& sheet);

// One queued answer of the scripted host: controls to set, buttons to press, then OK
// or Cancel (a Cancel answer may set and press too: what was done before Cancel).
struct CScriptedAnswer {
    std::vector<std::pair<int, QString>> controls;
    int nResult = IDOK;
    int nPage = -1; // the page the controls belong to; -1 = the start page
    // Controls of further pages of the same sheet: page, control, value. The sheet
    // goes to each such page in turn and back to nPage before OK or Cancel.
    std::vector<std::tuple<int, int, QString>> more = {};
    // Buttons pressed after every control is set, in order: page (-1 = the answer's
    // page) and control.
    std::vector<std::pair<int, int>> presses = {};
    // The name a save dialog is answered with.
    QString fileName = {};
};

// A save dialog with a choice of file types and controls of its own beside the
// file list (a page whose controls act as they are clicked).
struct CSaveDialogData {
    struct FileType {
        QString text;    // as the list shows it
        QString pattern; // "*.EMF"
        QString suffix;  // added to a name typed without one
    };
    QString title;
    std::vector<FileType> types;
    QString initial;           // the name proposed
    CPageData* extra = nullptr; // not owned; may be null
    // On OK: the chosen name, with the suffix of its type when typed without one.
    QString path;
};

class CDialogHost {
public:
    virtual ~CDialogHost() = default;
    // A modal message box; returns the button pressed.
    virtual int MessageBox(const QString& text, int buttons = MB_OK) = 0;
    // A message that must not block (for example from inside painting).
    virtual void Notify(const QString& text) = 0;
    // A modal property sheet; the pages are edited in place on OK.
    virtual int RunSheet(CSheetData& sheet) = 0;
    // A file name for opening or saving; empty when cancelled.
    virtual QString GetFileName(bool bOpen, const QString& filter, const QString& initial) = 0;
    // A modal dialog without fields the model reads (About): `show` runs the real
    // one and returns its result.
    virtual int RunDialog(const QString& title, const std::function<int()>& show) { (void)title; return show(); }
    // A save dialog (overwrite prompt on); IDOK with `dlg.path` set, or IDCANCEL.
    virtual int RunSaveDialog(CSaveDialogData& dlg);
};

// A name whose suffix is none of the file types' gets the suffix of type nType.
QString WithTypeSuffix(const CSaveDialogData& dlg, const QString& name, int nType = 0);

CDialogHost& GetDialogHost();
// Installs a host (not owned); null restores the process default, a scripted host.
void SetDialogHost(CDialogHost* host);

class CScriptedDialogHost : public CDialogHost {
public:
    int MessageBox(const QString& text, int buttons = MB_OK) override;
    void Notify(const QString& text) override;
    int RunSheet(CSheetData& sheet) override;
    QString GetFileName(bool bOpen, const QString& filter, const QString& initial) override;
    // Takes the next queued sheet answer (its controls are ignored); none cancels.
    int RunDialog(const QString& title, const std::function<int()>& show) override;
    // Takes the next queued sheet answer: its controls go to the dialog's own page,
    // its file name (or, without one, the next queued file name) is the answer.
    // With no sheet answer queued the next file name answers; with neither it cancels.
    int RunSaveDialog(CSaveDialogData& dlg) override;

    // Answers are taken in order; with none left a message box gets its first
    // button (OK or Yes), a sheet is cancelled and a file name is empty. The page an
    // answer names comes to the front, takes its controls and presses, then the
    // answer's button closes the sheet (a Cancel too sets and presses first). An OK that
    // a page refuses shows the page's message and takes the next answer, as a
    // sheet left open would.
    void QueueMessageAnswer(int answer) { m_messageAnswers.push_back(answer); }
    void QueueSheetAnswer(CScriptedAnswer answer) { m_sheetAnswers.push_back(std::move(answer)); }
    void QueueFileName(const QString& name) { m_fileNames.push_back(name); }
    bool HasSheetAnswer() const { return !m_sheetAnswers.empty(); }
    void DropMessageAnswers() { m_messageAnswers.clear(); }

    const std::vector<QString>& Messages() const { return m_messages; }
    const std::vector<QString>& Sheets() const { return m_sheets; }
    // A sheet answer that named a control its page refused.
    const std::vector<QString>& Errors() const { return m_errors; }
    void Clear();

private:
    std::deque<int> m_messageAnswers;
    std::deque<CScriptedAnswer> m_sheetAnswers;
    std::deque<QString> m_fileNames;
    std::vector<QString> m_messages;
    std::vector<QString> m_sheets;
    std::vector<QString> m_errors;
};

// Installs a host for the lifetime of the scope.
class CDialogHostScope {
public:
    explicit CDialogHostScope(CDialogHost& host);
    ~CDialogHostScope();
    CDialogHostScope(const CDialogHostScope&) = delete;
    CDialogHostScope& operator=(const CDialogHostScope&) = delete;

private:
    CDialogHost* m_pPrevious;
};

inline int ShowMessage(const QString& text, int buttons = MB_OK) { return GetDialogHost().MessageBox(text, buttons); }
