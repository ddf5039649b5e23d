/*
 * Replays a script against a real main window: each line is split into words, its verb picks a
 * handler, and the handler sends Qt events, runs frame commands or works on the active drawing.
 * Handlers return a ScriptStatus, and the first one that is not Ok ends the run and becomes the
 * exit status. Dialogs are answered from a queue that earlier script lines fill, so an answer must
 * be queued before the line that opens its dialog. After each line the pending events are
 * processed, then the dialog host is asked whether a dialog found no answer or a control was
 * refused.
 */
#include "shell/ScriptRunner.h"

#include "document/SlateDoc.h"
#include "platform/Clipboard.h"
#include "platform/DialogHost.h"
#include "platform/SafeSave.h"
#include "shell/Dump.h"
#include "shell/Export.h"
#include "shell/MainFrame.h"
#include "view/SlateView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>

#include <memory>
#include <optional>

namespace {

// These repeat ID_FILE_NEW and ID_FILE_CLOSE of ShellIds.h, which is not included here, so a
// change there must be made here too.
constexpr int kFileNew = 57600;
constexpr int kFileClose = 57602;

// The scripted host of a run: a dialog or sheet that opens with no answer queued
// stops the script, since nobody is there to answer it.
class CRunDialogHost : public CScriptedDialogHost {
public:
    // The queue is checked before the base class is called, so a sheet with no answer comes back
    // as cancelled and its title is kept for the run loop.
    int RunSheet(CSheetData& sheet) override
    {
        if (!HasSheetAnswer())
            return Unanswered(sheet.title);
        return CScriptedDialogHost::RunSheet(sheet);
    }
    int RunDialog(const QString& title, const std::function<int()>& show) override
    {
        if (!HasSheetAnswer())
            return Unanswered(title);
        return CScriptedDialogHost::RunDialog(title, show);
    }
    int RunSaveDialog(CSaveDialogData& dlg) override
    {
        if (!HasSheetAnswer())
            return Unanswered(dlg.title);
        return CScriptedDialogHost::RunSaveDialog(dlg);
    }
    // Reading the title also clears it, so one unanswered dialog is reported once.
    std::optional<QString> TakeUnanswered() { return std::exchange(m_unanswered, std::nullopt); }

private:
    int Unanswered(const QString& title)
    {
        // Keeps only the first title: the command goes on after the Cancel and may open further
        // dialogs, but the first one is where the script lacks an answer.
        if (!m_unanswered)
            m_unanswered = title;
        return IDCANCEL;
    }
    std::optional<QString> m_unanswered;
};

// Words of a line: blanks separate them, "double quotes" keep blanks (with \" and
// \\ inside), and # outside quotes starts a comment. False for an open quote.
bool SplitLine(const QString& line, QStringList& words)
{
    // Quotes do not end a word, they only switch how characters are read: 5="a b" is the single
    // word 5=a b. A backslash outside quotes, or before any other character inside them, stays as
    // it is.
    QString word;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < line.size() && (line[i + 1] == u'"' || line[i + 1] == u'\\'))
                word += line[++i];
            else if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            // Setting inWord here lets "" produce an empty word, which would otherwise be dropped.
            quoted = inWord = true;
        } else if (c == u'#') {
            // A # in the middle of an unquoted word also starts the comment: ab#c gives the word
            // ab, added after the loop.
            break;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Words found before the open quote are already in the list, so the caller must not use it
    // after false.
    if (quoted)
        return false;
    if (inWord)
        words << word;
    return true;
}

// The whole word must be a decimal number that fits an int; an empty word, 12x or an overflow
// gives nullopt, which callers turn into a malformed line.
std::optional<int> ToInt(const QString& s)
{
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Named keys must match in case, so "left" is unknown, while a single ASCII letter works in either
// case: c and C both give Key_A + 2, which is Key_C.
std::optional<int> KeyCode(const QString& name)
{
    static const std::pair<const char*, int> kNamed[] = {
        {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},   {"Up", Qt::Key_Up}, {"Down", Qt::Key_Down},
        {"Delete", Qt::Key_Delete}, {"Escape", Qt::Key_Escape}, {"F5", Qt::Key_F5}, {"F11", Qt::Key_F11},
        {"Insert", Qt::Key_Insert},
    };
    for (const auto& [text, key] : kNamed)
        if (name == QLatin1String(text))
            return key;
    if (name.size() == 1 && name[0].isLetter() && name[0].unicode() < 128)
        return Qt::Key_A + (name[0].toUpper().unicode() - u'A');
    return std::nullopt;
}

QByteArray Quoted(const QString& text)
{
    QString s = text;
    // The backslash goes first; done later, it would double the backslashes just added before the
    // quotes. Newlines become \n so that each printed item stays on one output line: a"b prints as
    // "a\"b".
    s.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\"")).replace(u'\n', QLatin1String("\\n"));
    return ('"' + s + '"').toUtf8();
}

// One object serves one run. Run owns the frame, and the handlers reach it through m_pFrame, so
// they work only while Run is executing.
class CScript {
public:
    CScript(const QString& scriptPath, std::FILE* out, std::FILE* err)
        : m_dir(QFileInfo(scriptPath).absoluteDir()), m_name(scriptPath), m_out(out), m_err(err)
    {
    }

    int Run(const QString& drawingPath)
    {
        QFile file(m_name);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return Fail(ScriptStatus::FileError, QStringLiteral("%1: %2").arg(m_name, file.errorString()));
        // A newline at the end of the file gives one more, empty line, which has no words and is
        // skipped.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');

        // Declared before the frame, so the frame is destroyed first, while the scope is still in
        // place.
        CDialogHostScope scope(m_host);
        CMainFrame frame;
        m_pFrame = &frame;
        frame.resize(1400, 1100);
        frame.show();
        // The drawing's path is passed as given, not through Path, so it is not taken from the
        // script's folder.
        if (!drawingPath.isEmpty()) {
            if (!frame.OpenFile(drawingPath))
                return Fail(ScriptStatus::FileError, QStringLiteral("%1: %2").arg(drawingPath, LastMessage()));
        } else {
            frame.RunCommand(kFileNew);
        }
        FitView();

        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Stored before the line is parsed, because LineError reads the number and the text
            // from these members.
            m_nLine = int(i) + 1;
            m_line = lines[i].trimmed();
            QStringList words;
            if (!SplitLine(m_line, words))
                return Fail(ScriptStatus::BadLine, LineError(QStringLiteral("unclosed quote")));
            if (words.isEmpty())
                continue;
            const int status = Execute(words);
            // Lets posted events and repaints caused by the line finish, so that their effects
            // show in the checks below and in the next line.
            QCoreApplication::processEvents();
            if (status != ScriptStatus::Ok)
                return status;
            if (const auto title = m_host.TakeUnanswered())
                return Fail(ScriptStatus::BadLine,
                            LineError(QStringLiteral("dialog \"%1\" opened with no answer queued").arg(*title)));
            // The list of errors is not cleared here; the run ends as soon as it holds one, and
            // the newest entry is the one reported.
            if (!m_host.Errors().empty()) // the first refused control ends the run
                return Fail(ScriptStatus::BadLine, LineError(m_host.Errors().back()));
        }
        return ScriptStatus::Ok;
    }

private:
    // The number of arguments is part of several matches, so a known verb with a wrong count falls
    // through to Malformed, just like an unknown verb. File arguments go through Path here, except
    // those of clipboard, which resolves its own.
    int Execute(const QStringList& w)
    {
        const QString& verb = w[0];
        const QStringList args = w.mid(1);
        if (verb == QLatin1String("down") || verb == QLatin1String("up") || verb == QLatin1String("move") ||
            verb == QLatin1String("click") || verb == QLatin1String("dblclick") || verb == QLatin1String("rdown"))
            return PointEvent(verb, args);
        if (verb == QLatin1String("drag"))
            return Drag(args);
        if (verb == QLatin1String("key"))
            return Key(args);
        if (verb == QLatin1String("command"))
            return Command(args);
        if (verb == QLatin1String("enabled"))
            return Enabled(args);
        if (verb == QLatin1String("dialog"))
            return Dialog(args);
        if (verb == QLatin1String("messages") && args.isEmpty())
            return Messages();
        if ((verb == QLatin1String("scroll") || verb == QLatin1String("size")) && args.size() == 2)
            return ScrollOrSize(verb, args);
        if (verb == QLatin1String("new") && args.isEmpty()) {
            m_pFrame->RunCommand(kFileNew);
            FitView();
            return ScriptStatus::Ok;
        }
        if (verb == QLatin1String("open") && args.size() == 1)
            return Open(Path(args[0]));
        if (verb == QLatin1String("save") && args.size() == 1)
            return Save(Path(args[0]));
        if (verb == QLatin1String("close") && args.isEmpty())
            return Close();
        if (verb == QLatin1String("dump") && args.size() <= 1)
            return Dump(args.isEmpty() ? QString() : Path(args[0]));
        if (verb == QLatin1String("clipboard") && !args.isEmpty())
            return Clipboard(args);
        if (verb == QLatin1String("status") && args.isEmpty()) {
            Print("status " + Quoted(m_pFrame->statusBar()->currentMessage()));
            return ScriptStatus::Ok;
        }
        if (verb == QLatin1String("export") && (args.size() == 1 || (args.size() == 2 && args[1] == QLatin1String("fine"))))
            return Export(Path(args[0]), args.size() == 2);
        return Malformed();
    }

    // Coordinates and the trailing modifier words of a pointer or key line.
    bool Modifiers(const QStringList& words, qsizetype from, Qt::KeyboardModifiers& mods) const
    {
        // Set before anything can fail, so callers may pass an uninitialised variable. Repeating a
        // word changes nothing; any word other than shift and ctrl makes the line malformed.
        mods = Qt::NoModifier;
        for (qsizetype i = from; i < words.size(); ++i) {
            if (words[i] == QLatin1String("shift"))
                mods |= Qt::ShiftModifier;
            else if (words[i] == QLatin1String("ctrl"))
                mods |= Qt::ControlModifier;
            else
                return false;
        }
        return true;
    }

    int PointEvent(const QString& verb, const QStringList& args)
    {
        Qt::KeyboardModifiers mods;
        const auto x = args.size() >= 2 ? ToInt(args[0]) : std::nullopt;
        const auto y = args.size() >= 2 ? ToInt(args[1]) : std::nullopt;
        // The order of the tests matters: Modifiers starts at the third word and is reached only
        // when two coordinates were read. The syntax is checked before the view, so a bad line is
        // called malformed even with no drawing open.
        if (!x || !y || !Modifiers(args, 2, mods))
            return Malformed();
        if (!View())
            return NoDrawing();
        const QPoint p(*x, *y);
        if (verb == QLatin1String("down")) {
            Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p, mods);
        } else if (verb == QLatin1String("up")) {
            Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p, mods);
        } else if (verb == QLatin1String("move")) {
            Mouse(QEvent::MouseMove, Qt::NoButton, p, mods);
        } else if (verb == QLatin1String("click")) {
            Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p, mods);
            Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p, mods);
        } else if (verb == QLatin1String("dblclick")) {
            // The order in which Qt delivers a double-click: the first click arrives as an
            // ordinary press and release, and the second press is replaced by the double-click
            // event.
            Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p, mods);
            Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p, mods);
            Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, p, mods);
            Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p, mods);
        } else {
            // Execute lets only six verbs through, so what is left is rdown.
            Mouse(QEvent::MouseButtonPress, Qt::RightButton, p, mods);
        }
        return ScriptStatus::Ok;
    }

    int Drag(const QStringList& args)
    {
        std::optional<int> v[5];
        qsizetype n = 0;
        // Reads up to five leading numbers and stops at the first word that is not one. "drag 0 0
        // 100 50 shift" gives n = 4, so the modifiers start at index 4 and the step count takes
        // its default of 4.
        while (n < args.size() && n < 5 && (v[n] = ToInt(args[n])))
            ++n;
        Qt::KeyboardModifiers mods;
        if (n < 4 || !Modifiers(args, n, mods))
            return Malformed();
        const int steps = n == 5 ? *v[4] : 4;
        if (steps < 1 || steps > 10000)
            return Malformed();
        if (!View())
            return NoDrawing();
        const QPoint a(*v[0], *v[1]), b(*v[2], *v[3]);
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, a, mods);
        for (int i = 1; i <= steps; ++i) {
            // Each point is computed from the start, so rounding does not add up, and the last
            // step lands exactly on b. From 0,0 to 100,50 in 4 steps the moves go to 25,12, 50,25,
            // 75,37 and 100,50. The product is 64-bit because a long distance times up to 10000
            // steps can exceed an int.
            const QPoint p(a.x() + int((qint64(b.x() - a.x()) * i) / steps), a.y() + int((qint64(b.y() - a.y()) * i) / steps));
            Mouse(QEvent::MouseMove, Qt::NoButton, p, mods);
        }
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, b, mods);
        return ScriptStatus::Ok;
    }

    // Sends one event straight to the view's viewport in client pixels; sendEvent returns only
    // after it has been handled. The caller must have checked that View() is not null. m_buttons
    // lives on between script lines, so a move after a down still reports the left button as held.
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint client, Qt::KeyboardModifiers mods)
    {
        // Qt's rule: a press already counts its button as held, a release no longer.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            m_buttons |= button;
        else if (type == QEvent::MouseButtonRelease)
            m_buttons &= ~Qt::MouseButtons(button);
        QWidget* target = View()->viewport();
        const QPointF local(client);
        QMouseEvent event(type, local, target->mapToGlobal(local), button, m_buttons, mods);
        QApplication::sendEvent(target, &event);
        // Only the left button is ever released by a script; the right press ends
        // with the next left release, as the view expects.
        if (type == QEvent::MouseButtonPress && button == Qt::RightButton)
            m_buttons &= ~Qt::MouseButtons(Qt::RightButton);
    }

    int Key(const QStringList& args)
    {
        Qt::KeyboardModifiers mods;
        const auto key = args.isEmpty() ? std::nullopt : KeyCode(args[0]);
        if (!key || !Modifiers(args, 1, mods))
            return Malformed();
        // A menu shortcut runs its command, as the menu would.
        if (const int id = m_pFrame->CommandForKey(QKeySequence(QKeyCombination(mods, Qt::Key(*key))))) {
            // The command states are updated before isEnabled is read. A shortcut whose command is
            // disabled does nothing, and the key is not passed on to the view either.
            m_pFrame->UpdateCommandUI();
            if (QAction* a = m_pFrame->Action(id); a && a->isEnabled())
                m_pFrame->RunCommand(id);
            return ScriptStatus::Ok;
        }
        if (!View())
            return NoDrawing();
        // Only single letters carry text; named keys such as Left are sent with an empty string.
        const QString text = args[0].size() == 1 ? args[0].toLower() : QString();
        QKeyEvent press(QEvent::KeyPress, *key, mods, text);
        QApplication::sendEvent(View(), &press);
        QKeyEvent release(QEvent::KeyRelease, *key, mods, text);
        QApplication::sendEvent(View(), &release);
        return ScriptStatus::Ok;
    }

    int Command(const QStringList& args)
    {
        const auto id = args.size() == 1 ? ToInt(args[0]) : std::nullopt;
        if (!id)
            return Malformed();
        m_pFrame->UpdateCommandUI();
        QAction* a = m_pFrame->Action(*id);
        // An unknown id ends the run, while a disabled command only prints a line such as
        // "disabled 57603" and the script goes on.
        if (!a)
            return Fail(ScriptStatus::BadLine, LineError(QStringLiteral("no command %1").arg(*id)));
        if (!a->isEnabled()) {
            Print(QStringLiteral("disabled %1").arg(*id).toUtf8());
            return ScriptStatus::Ok;
        }
        m_pFrame->RunCommand(*id);
        // A new drawing brings a new view, which has to be given the script's client size.
        if (*id == kFileNew)
            FitView();
        return ScriptStatus::Ok;
    }

    int Enabled(const QStringList& args)
    {
        // All ids are read before anything is printed, so a malformed line leaves no partial
        // output.
        std::vector<int> ids;
        for (const QString& a : args) {
            const auto id = ToInt(a);
            if (!id)
                return Malformed();
            ids.push_back(*id);
        }
        if (ids.empty())
            return Malformed();
        m_pFrame->UpdateCommandUI();
        for (const int id : ids) {
            const QAction* a = m_pFrame->Action(id);
            // The two digits are enabled and checked: "enabled 57634 1 0" is available but not
            // ticked. An id without an action prints 0 0 and is no failure, unlike in Command.
            Print(QStringLiteral("enabled %1 %2 %3").arg(id).arg(a && a->isEnabled() ? 1 : 0).arg(a && a->isChecked() ? 1 : 0).toUtf8());
        }
        return ScriptStatus::Ok;
    }

    int Dialog(const QStringList& args)
    {
        // "dialog cancel" may set controls and press buttons too: what was done
        // before Cancel.
        if (args.isEmpty() || (args[0] != QLatin1String("ok") && args[0] != QLatin1String("cancel")))
            return Malformed();
        CScriptedAnswer answer;
        answer.nResult = args[0] == QLatin1String("ok") ? IDOK : IDCANCEL;
        // "page=N" first names the page of the controls after it; a later one
        // starts the controls of another page of the same sheet. "press=CONTROL"
        // presses a button of the page named last, after every control is set.
        int other = -1;
        // For "ok page=2 10=abc page=3 11=1 press=12" nPage becomes 2, control 10 goes to
        // controls, control 11 goes to more with page 3, and the press is stored with page 3.
        // Presses named before a later page carry -1.
        for (qsizetype i = 1; i < args.size(); ++i) {
            // The split is at the first =, so a value may contain further ones. A missing = or an
            // empty name is malformed.
            const qsizetype eq = args[i].indexOf(u'=');
            if (eq <= 0)
                return Malformed();
            const QString name = args[i].left(eq), value = args[i].mid(eq + 1);
            if (name == QLatin1String("file") && !value.isEmpty()) {
                answer.fileName = Path(value);
            } else if (name == QLatin1String("page")) {
                const auto page = ToInt(value);
                if (!page || *page < 0)
                    return Malformed();
                // Only a page item directly after ok or cancel counts as the first page; anywhere
                // else it starts another page.
                if (i == 1)
                    answer.nPage = *page;
                else
                    other = *page;
            } else if (name == QLatin1String("press")) {
                const auto control = ToInt(value);
                if (!control)
                    return Malformed();
                answer.presses.emplace_back(other, *control);
            } else if (const auto control = ToInt(name)) {
                if (other >= 0)
                    answer.more.emplace_back(other, *control, value);
                else
                    answer.controls.emplace_back(*control, value);
            } else {
                return Malformed();
            }
        }
        // Queued only once the whole line has been accepted, so a malformed line leaves no
        // half-filled answer.
        m_host.QueueSheetAnswer(std::move(answer));
        return ScriptStatus::Ok;
    }

    int Messages()
    {
        const auto& all = m_host.Messages();
        // m_nMessagesSeen carries over between calls, so each message is printed once: after three
        // messages have been shown, the next call starts at index 3.
        for (; m_nMessagesSeen < all.size(); ++m_nMessagesSeen)
            Print("message " + Quoted(all[m_nMessagesSeen]));
        return ScriptStatus::Ok;
    }

    int ScrollOrSize(const QString& verb, const QStringList& args)
    {
        const auto x = ToInt(args[0]), y = ToInt(args[1]);
        if (!x || !y || (verb == QLatin1String("size") && (*x < 1 || *y < 1 || *x > 5000 || *y > 5000)))
            return Malformed();
        if (verb == QLatin1String("size")) {
            // Remembered even when no drawing is open; the next FitView applies it to the view
            // that is then active.
            m_clientSize = QSize(*x, *y);
            if (View() && !FitView())
                return Fail(ScriptStatus::BadLine, LineError(QStringLiteral("the view cannot take that size")));
            return ScriptStatus::Ok;
        }
        if (!View())
            return NoDrawing();
        // Qt limits the values to the scroll bars' ranges, so a position beyond the end scrolls to
        // the end and is no error.
        View()->horizontalScrollBar()->setValue(*x);
        View()->verticalScrollBar()->setValue(*y);
        return ScriptStatus::Ok;
    }

    int Open(const QString& path)
    {
        // A failed open is reported with the newest message box text, the one a user would have
        // read.
        if (!m_pFrame->OpenFile(path))
            return Fail(ScriptStatus::FileError, QStringLiteral("%1: %2").arg(path, LastMessage()));
        FitView();
        return ScriptStatus::Ok;
    }

    int Save(const QString& path)
    {
        CSlateDoc* doc = Document();
        if (!doc)
            return NoDrawing();
        QString error;
        if (!m_pFrame->SaveTo(doc, path, &error))
            return Fail(ScriptStatus::FileError, error);
        return ScriptStatus::Ok;
    }

    int Close()
    {
        // Closing with nothing open succeeds, whereas save, dump and export fail without a
        // drawing.
        if (!Document())
            return ScriptStatus::Ok;
        // The save prompt of a modified drawing is answered No.
        m_host.QueueMessageAnswer(IDNO);
        // The prompt comes up inside this call, so its answer has to be queued before. An
        // unmodified drawing asks nothing, and dropping the leftover No afterwards keeps it from
        // answering a later message box.
        m_pFrame->RunCommand(kFileClose);
        m_host.DropMessageAnswers();
        return ScriptStatus::Ok;
    }

    int Dump(const QString& path)
    {
        const CSlateDoc* doc = Document();
        if (!doc)
            return NoDrawing();
        if (path.isEmpty()) {
            // Output to the stream is written piece by piece as it is produced; for a file the
            // pieces are collected first, because SaveWholeFile takes the complete content.
            DumpDrawing(*doc, [&](const QByteArray& piece) {
                std::fwrite(piece.constData(), 1, std::size_t(piece.size()), m_out);
            });
            std::fflush(m_out);
            return ScriptStatus::Ok;
        }
        QByteArray json;
        DumpDrawing(*doc, [&](const QByteArray& piece) { json += piece; });
        QString error;
        if (!SaveWholeFile(path, json, &error))
            return Fail(ScriptStatus::FileError, error);
        return ScriptStatus::Ok;
    }

    int Export(const QString& path, bool bFine)
    {
        const CSlateDoc* doc = Document();
        if (!doc)
            return NoDrawing();
        QString error;
        if (!ExportDrawing(*doc, path, bFine, &error))
            return Fail(ScriptStatus::FileError, error);
        return ScriptStatus::Ok;
    }

    // What the system clipboard holds, and putting there what another program would.
    int Clipboard(const QStringList& args)
    {
        const QString& what = args[0];
        if (what == QLatin1String("formats") && args.size() == 1) {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            for (const QString& format : data ? data->formats() : QStringList())
                Print("clipboard " + Quoted(format));
            return ScriptStatus::Ok;
        }
        if (what == QLatin1String("save") && (args.size() == 2 || args.size() == 3)) {
            // The private block, or what the clipboard holds in another format.
            const QString format = args.size() == 3 ? args[2] : SlateObjectFormat();
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            // Both a clipboard without data and one that lacks the format end the run, so no empty
            // file is written for them.
            if (!data || !data->hasFormat(format))
                return Fail(ScriptStatus::BadLine, LineError(QStringLiteral("the clipboard holds no %1").arg(format)));
            const QString path = Path(args[1]);
            const QByteArray block = data->data(format);
            QString error;
            if (!SaveWholeFile(path, block, &error))
                return Fail(ScriptStatus::FileError, error);
            return ScriptStatus::Ok;
        }
        // What remains, offer and text, takes exactly one argument. A save or formats line with a
        // wrong count also ends as malformed, here or in the last branch below.
        if (args.size() != 2)
            return Malformed();
        auto data = std::make_unique<QMimeData>();
        if (what == QLatin1String("offer")) {
            // Bytes under the private format alone, as another program may offer them.
            const QString path = Path(args[1]);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return Fail(ScriptStatus::FileError, QStringLiteral("%1: %2").arg(path, file.errorString()));
            data->setData(SlateObjectFormat(), file.readAll());
        } else if (what == QLatin1String("text")) {
            data->setText(args[1]);
        } else {
            return Malformed();
        }
        // The clipboard takes ownership of the data, hence release; on the early returns above the
        // unique_ptr frees it.
        QGuiApplication::clipboard()->setMimeData(data.release());
        return ScriptStatus::Ok;
    }

    CSlateView* View() const
    {
        // Looked up on each call and not stored, because any line may open, close or switch the
        // active window. Null when no drawing window is active.
        CChildFrame* child = m_pFrame->ActiveChild();
        return child ? child->GetView() : nullptr;
    }
    CSlateDoc* Document() const
    {
        CChildFrame* child = m_pFrame->ActiveChild();
        return child ? child->GetDocument() : nullptr;
    }

    // Grows or shrinks the main window until the active view's client area has
    // the script's size, and scrolls it to the page's corner.
    bool FitView()
    {
        CSlateView* view = View();
        if (!view)
            return true;
        // The frame changes by what the view is off: for 1000x800 wanted and 980x700 found, it
        // grows by 20x100. Scroll bars and layout can shift the result, so this is repeated up to
        // four times, with events processed in between to let the layout settle.
        for (int i = 0; i < 4 && view->viewport()->size() != m_clientSize; ++i) {
            m_pFrame->resize(m_pFrame->size() + (m_clientSize - view->viewport()->size()));
            QCoreApplication::processEvents();
        }
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        // Only the size line treats false as a failure; after a start, new or open the view keeps
        // the size it reached.
        return view->viewport()->size() == m_clientSize;
    }

    // An absolute path comes back unchanged; a relative one is joined to the script's folder.
    QString Path(const QString& p) const { return m_dir.absoluteFilePath(p); }

    QString LastMessage() const
    {
        const auto& all = m_host.Messages();
        return all.empty() ? QStringLiteral("cannot be read") : all.back();
    }

    QString LineError(const QString& what) const
    {
        // The last arg call fills in both texts at once, so a %4 inside the message is not
        // mistaken for the place of the script line.
        return QStringLiteral("%1:%2: %3: %4").arg(m_name).arg(m_nLine).arg(what, m_line);
    }
    int Malformed() { return Fail(ScriptStatus::BadLine, LineError(QStringLiteral("malformed line"))); }
    int NoDrawing() { return Fail(ScriptStatus::BadLine, LineError(QStringLiteral("no drawing is open"))); }

    int Fail(int status, const QString& text)
    {
        // The text goes through %s, so percent signs in paths or script lines are printed as they
        // are. Returning the status lets handlers report and leave in one statement.
        std::fprintf(m_err, "%s\n", text.toUtf8().constData());
        std::fflush(m_err);
        return status;
    }
    void Print(const QByteArray& line)
    {
        std::fprintf(m_out, "%s\n", line.constData());
        // Flushed after each line, so output already printed survives if a later line brings the
        // program down.
        std::fflush(m_out);
    }

    QDir m_dir;
    QString m_name;
    std::FILE* m_out;
    std::FILE* m_err;
    CRunDialogHost m_host;
    // Points to a local variable of Run and must not be used after Run returns.
    CMainFrame* m_pFrame = nullptr;
    // The wanted size of the view's client area, not of the window; it holds for each later
    // FitView until a size line changes it.
    QSize m_clientSize{1000, 800};
    Qt::MouseButtons m_buttons;
    std::size_t m_nMessagesSeen = 0;
    int m_nLine = 0;
    QString m_line;
};

} // namespace

int RunScript(const QString& scriptPath, const QString& drawingPath, std::FILE* out, std::FILE* err)
{
    CScript script(scriptPath, out, err);
    return script.Run(drawingPath);
}
