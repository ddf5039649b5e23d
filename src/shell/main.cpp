#include "document/SlateDoc.h"
#include "platform/DialogHost.h"
#include "platform/Resolution.h"
#include "shell/Dump.h"
#include "shell/Export.h"
#include "shell/MainFrame.h"
#include "shell/Print.h"
#include "shell/PrinterSetup.h"
#include "shell/QtDialogHost.h"
#include "shell/ScriptRunner.h"
#include "shell/SlateApp.h"
#include "resources/Icons.h"

#include <QApplication>
#include <QIcon>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// Automation's stderr carries only its own lines; Qt's notes about the offscreen
// platform (no mouse grab, no window manager) are not problems of the run.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// The usage line of a mode called with the wrong arguments; the exit code for it.
int Usage(const char* arguments)
{
    std::fprintf(stderr, "usage: figura %s\n", arguments);
    return 2;
}

// Loads a drawing for --dump and --export; a file that cannot be read is named on
// stderr with the reason (its own message when the loader showed one).
bool LoadOrReport(CSlateDoc& doc, const QString& path)
{
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    QString error;
    if (doc.LoadFile(path, &error))
        return true;
    const QString why = !error.isEmpty() ? error : host.Messages().empty() ? QString() : host.Messages().back();
    std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(why));
    return false;
}

// `figura --dump FILE.FIR`: the drawing as JSON on stdout, without a window.
int RunDump(const QStringList& args)
{
    if (args.size() != 3) {
        return Usage("--dump FILE.FIR");
    }
    CSlateDoc doc;
    if (!LoadOrReport(doc, args.at(2)))
        return 1;
    DumpDrawing(doc, [](const QByteArray& piece) { std::fwrite(piece.constData(), 1, std::size_t(piece.size()), stdout); });
    return 0;
}

// Where settings (recent files, bar layout) are kept.
void NameApplication()
{
    QApplication::setApplicationName(QStringLiteral("Figura"));
    QApplication::setOrganizationName(QStringLiteral("Orvalen"));
}

// The page extent is fixed before the main window exists (at 144 dpi), then the
// desktop's resolution is read.
void PrepareResolutions()
{
    ComputePageExtent(QueryDefaultPrinter());
    const QScreen* screen = QGuiApplication::primaryScreen();
    ReadScreenResolution(screen ? int(screen->logicalDotsPerInchX()) : 96);
}

// `figura --export FILE.FIR OUT [--fine]`: the drawing as printed, as a picture.
int RunExport(const QStringList& args)
{
    const bool fine = args.size() == 5 && args.at(4) == QLatin1String("--fine");
    if (args.size() != 4 && !fine) {
        return Usage("--export FILE.FIR OUT.emf|OUT.svg|OUT.pdf|OUT.png [--fine]");
    }
    PrepareResolutions();
    CSlateDoc doc;
    if (!LoadOrReport(doc, args.at(2)))
        return 1;
    QString error;
    if (!ExportDrawing(doc, args.at(3), fine, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

// `figura --run SCRIPT [FILE.FIR]`: a script through the real windows, offscreen.
int RunRun(const QStringList& args)
{
    if (args.size() != 3 && args.size() != 4) {
        return Usage("--run SCRIPT [FILE.FIR]");
    }
    // Recent files and bar layouts of a script run are kept apart from the user's.
    QTemporaryDir settingsDir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    NameApplication();
    PrepareResolutions();
    return RunScript(args.at(2), args.size() == 4 ? args.at(3) : QString(), stdout, stderr);
}

// `figura --print FILE.FIR`: the drawing on the default printer, without a window.
int RunPrint(const QStringList& args)
{
    if (args.size() != 3) {
        return Usage("--print FILE.FIR");
    }
    PrepareResolutions();
    CSlateDoc doc;
    if (!LoadOrReport(doc, args.at(2)))
        return 1;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        std::fprintf(stderr, "%s: there is no default printer\n", qPrintable(args.at(2)));
        return 1;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    QString error;
    if (!PrintDrawing(doc, printer, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool headless = argc > 1 && std::strncmp(argv[1], "--", 2) == 0;
    if (headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // automation never opens a window
        qInstallMessageHandler(QuietMessages);
    }
    QApplication app(argc, argv);
    if (headless) {
        const QStringList args = QApplication::arguments();
        if (args.at(1) == QLatin1String("--dump"))
            return RunDump(args);
        if (args.at(1) == QLatin1String("--export"))
            return RunExport(args);
        if (args.at(1) == QLatin1String("--run"))
            return RunRun(args);
        if (args.at(1) == QLatin1String("--print"))
            return RunPrint(args);
        std::fprintf(stderr, "unknown option %s\n", qPrintable(args.at(1)));
        return 2;
    }
    NameApplication();
    QApplication::setWindowIcon(AppIcon());

    CQtDialogHost host;
    SetDialogHost(&host);
    int rc = 1;
    {
        CSlateApp slate;
        if (slate.InitInstance(QApplication::arguments().mid(1), true)) {
            host.SetParent(slate.MainFrame());
            rc = app.exec();
        }
    }
    SetDialogHost(nullptr);
    return rc;
}
