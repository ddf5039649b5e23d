/*
 * Keeps one process-wide pointer to the current dialog host and implements the queue-driven host
 * that serves while that pointer is null. A scripted sheet runs through a session object: a queued
 * answer brings pages forward, sets controls and presses buttons, then cancels or goes through
 * validation to OK. Sheets, plain dialogs and save dialogs take from the same answer queue, so
 * answers must be queued in the order the dialogs open.
 */
#include "platform/DialogHost.h"

#include <QStringList>

#include <algorithm>

namespace {
CDialogHost* g_pHost = nullptr;

// Built on first use and kept for the whole process, so its queues and records carry over from one
// caller to the next until Clear.
CScriptedDialogHost& DefaultHost()
{
    static CScriptedDialogHost host;
    return host;
}
} // namespace

CDialogHost& GetDialogHost() { return g_pHost ? *g_pHost : DefaultHost(); }

void SetDialogHost(CDialogHost* host) { g_pHost = host; }

// The saved pointer may be null, which brings the default host back. Nested scopes must end in
// reverse order, and the host must outlive its scope.
CDialogHostScope::CDialogHostScope(CDialogHost& host) : m_pPrevious(g_pHost) { g_pHost = &host; }

CDialogHostScope::~CDialogHostScope() { g_pHost = m_pPrevious; }

int CScriptedDialogHost::MessageBox(const QString& text, int buttons)
{
    m_messages.push_back(text);
    if (!m_messageAnswers.empty()) {
        const int a = m_messageAnswers.front();
        m_messageAnswers.pop_front();
        return a;
    }
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
}

void CScriptedDialogHost::Notify(const QString& text) { m_messages.push_back(text); }

// Pages never shown are checked too, unless bActivePageOnly is set; then nActivePage must already
// be current, and -1 checks no page at all.
QString SheetRefusal(const CSheetData& sheet)
{
    for (std::size_t i = 0; i < sheet.pages.size(); ++i)
        if (const CPageData* page = sheet.pages[i]; page && (!sheet.bActivePageOnly || int(i) == sheet.nActivePage))
            if (QString refusal = page->Validate(); !refusal.isEmpty())
                return refusal;
    return {};
}

// A start index out of range leaves no page active (-1) until Show succeeds. m_shown is sized
// here, so the number of pages must stay fixed while the session lives.
CSheetSession::CSheetSession(CSheetData& sheet)
    : m_sheet(sheet), m_shown(sheet.pages.size(), false), m_nActive(-1)
{
    if (sheet.nStartPage >= 0 && sheet.nStartPage < int(sheet.pages.size())) {
        m_nActive = sheet.nStartPage;
        m_shown[std::size_t(m_nActive)] = true;
        if (CPageData* start = Page(m_nActive))
            start->OnActivate();
    }
}

CPageData* CSheetSession::Page(int index) const
{
    return index >= 0 && index < int(m_sheet.pages.size()) ? m_sheet.pages[std::size_t(index)] : nullptr;
}

bool CSheetSession::Show(int index)
{
    if (!Page(index))
        return false;
    // Showing the active page again sends no notifications, so RunSheet can call Show before each
    // control.
    if (index == m_nActive)
        return true;
    if (CPageData* left = Page(m_nActive))
        left->OnKillActive();
    m_nActive = index;
    m_shown[std::size_t(index)] = true;
    m_sheet.pages[std::size_t(index)]->OnActivate();
    return true;
}

void CSheetSession::Confirm()
{
    if (CPageData* active = Page(m_nActive))
        active->OnKillActive();
    for (std::size_t i = 0; i < m_sheet.pages.size(); ++i)
        if (m_shown[i] && m_sheet.pages[i])
            m_sheet.pages[i]->OnOK();
}

void CSheetSession::Cancel()
{
    for (CPageData* page : m_sheet.pages)
        if (page)
            page->OnCancel();
}

int CScriptedDialogHost::RunSheet(CSheetData& sheet)
{
    m_sheets.push_back(sheet.title);
    CSheetSession session(sheet);
    for (;;) {
        if (m_sheetAnswers.empty()) {
            sheet.nActivePage = session.Active();
            session.Cancel();
            return IDCANCEL;
        }
        // Copied before the pop, which destroys the queued element.
        const CScriptedAnswer answer = m_sheetAnswers.front();
        m_sheetAnswers.pop_front();
        const auto set = [&](int page, int id, const QString& value) {
            if (!session.Show(page)) {
                m_errors.push_back(QStringLiteral("no page %1 in \"%2\"").arg(page).arg(sheet.title));
                return;
            }
            if (!session.Page(page)->SetControl(id, value))
                m_errors.push_back(QStringLiteral("control %1 refused \"%2\"").arg(id).arg(value));
        };
        const auto press = [&](int page, int id) {
            if (!session.Show(page))
                m_errors.push_back(QStringLiteral("no page %1 in \"%2\"").arg(page).arg(sheet.title));
            else if (!session.Page(page)->PressButton(id))
                m_errors.push_back(QStringLiteral("control %1 is no button").arg(id));
        };
        // A sheet left open (an OK refused) stays on the page it showed.
        const int page = answer.nPage >= 0 ? answer.nPage : session.Active();
        session.Show(page);
        for (const auto& [id, value] : answer.controls)
            set(page, id, value);
        for (const auto& [other, id, value] : answer.more)
            set(other, id, value);
        for (const auto& [where, id] : answer.presses)
            press(where >= 0 ? where : page, id);
        session.Show(page);
        // Must precede SheetRefusal, which reads it when only the active page counts.
        sheet.nActivePage = page; // the page the answer was given on
        if (answer.nResult != IDOK) {
            session.Cancel();
            return answer.nResult;
        }
        const QString refusal = SheetRefusal(sheet);
        if (refusal.isEmpty()) {
            session.Confirm();
            return IDOK;
        }
        // The refusal box also uses up a queued message answer. The pages keep the values already
        // set, and the next sheet answer works on top of them.
        MessageBox(refusal, MB_OK);
    }
}

int CScriptedDialogHost::RunDialog(const QString& title, const std::function<int()>&)
{
    m_sheets.push_back(title);
    if (m_sheetAnswers.empty())
        return IDCANCEL;
    const int result = m_sheetAnswers.front().nResult;
    m_sheetAnswers.pop_front();
    return result;
}

int CDialogHost::RunSaveDialog(CSaveDialogData& dlg)
{
    QStringList filters;
    for (const auto& t : dlg.types)
        filters << QStringLiteral("%1 (%2)").arg(t.text, t.pattern);
    const QString name = GetFileName(false, filters.join(QStringLiteral(";;")), dlg.initial);
    // A cancelled dialog leaves dlg.path as it was.
    if (name.isEmpty())
        return IDCANCEL;
    dlg.path = WithTypeSuffix(dlg, name);
    return IDOK;
}

QString WithTypeSuffix(const CSaveDialogData& dlg, const QString& name, int nType)
{
    if (dlg.types.empty())
        return name;
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only a dot inside the last path component, and not its first character, starts a suffix. In
    // "dir.v2/plot" slash is 6 and dot is 3, so the type's suffix is added; ".emf" has slash -1
    // and dot 0, and 0 > 0 fails, so it counts as a bare name.
    if (dot > slash + 1) {
        const QString suffix = name.mid(dot + 1);
        for (const auto& t : dlg.types)
            if (suffix.compare(t.suffix, Qt::CaseInsensitive) == 0)
                return name;
    }
    // Out-of-range types are clamped: with three types, -1 gives 0 and 9 gives 2. The early return
    // for an empty list keeps the upper bound from being negative.
    const auto& type = dlg.types[std::size_t(std::clamp(nType, 0, int(dlg.types.size()) - 1))];
    return name + u'.' + type.suffix;
}

int CScriptedDialogHost::RunSaveDialog(CSaveDialogData& dlg)
{
    m_sheets.push_back(dlg.title);
    QString name;
    if (!m_sheetAnswers.empty()) {
        const CScriptedAnswer answer = m_sheetAnswers.front();
        m_sheetAnswers.pop_front();
        if (answer.nResult != IDOK)
            return answer.nResult;
        for (const auto& [id, value] : answer.controls)
            if (!dlg.extra || !dlg.extra->SetControl(id, value))
                m_errors.push_back(QStringLiteral("control %1 refused \"%2\"").arg(id).arg(value));
        name = answer.fileName;
    }
    // An answer that cancelled has already returned, so it takes no name from the file queue.
    if (name.isEmpty() && !m_fileNames.empty()) {
        name = m_fileNames.front();
        m_fileNames.pop_front();
    }
    if (name.isEmpty())
        return IDCANCEL;
    dlg.path = WithTypeSuffix(dlg, name);
    return IDOK;
}

QString CScriptedDialogHost::GetFileName(bool, const QString&, const QString&)
{
    if (m_fileNames.empty())
        return {};
    const QString name = m_fileNames.front();
    m_fileNames.pop_front();
    return name;
}

void CScriptedDialogHost::Clear()
{
    m_messageAnswers.clear();
    m_sheetAnswers.clear();
    m_fileNames.clear();
    m_messages.clear();
    m_sheets.clear();
    m_errors.clear();
}
