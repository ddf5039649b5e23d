#include "document/SlateDoc.h"
#include "platform/DialogHost.h"
#include "platform/Resolution.h"
#include "shell/Dump.h"
#include "shell/MainFrame.h"
#include "shell/PrinterSetup.h"
#include "shell/QtDialogHost.h"
#include "resources/Icons.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

// `figura --dump FILE.FIR`: the drawing as JSON on stdout, without a window.
int RunDump(const QStringList& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: figura --dump FILE.FIR\n");
        return 2;
    }
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    CSlateDoc doc;
    QString error;
    if (!doc.LoadFile(args.at(2), &error)) {
        const QString why = !error.isEmpty() ? error : host.Messages().empty() ? QString() : host.Messages().back();
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.at(2)), qPrintable(why));
        return 1;
    }
    const QByteArray json = DumpDrawing(doc).toUtf8();
    std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool headless = argc > 1 && std::strncmp(argv[1], "--", 2) == 0;
    if (headless)
        qputenv("QT_QPA_PLATFORM", "offscreen"); // automation never opens a window
    QApplication app(argc, argv);
    if (headless) {
        const QStringList args = QApplication::arguments();
        if (args.at(1) == QLatin1String("--dump"))
            return RunDump(args);
        std::fprintf(stderr, "unknown option %s\n", qPrintable(args.at(1)));
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Figura"));
    QApplication::setOrganizationName(QStringLiteral("Orvalen"));
    QApplication::setWindowIcon(QIcon(AppIconPath()));

    // The page extent is fixed before the main window exists, at 144 dpi.
    ComputePageExtent(QueryDefaultPrinter());

    CQtDialogHost host;
    SetDialogHost(&host);
    CMainFrame frame;
    host.SetParent(&frame);

    const QScreen* screen = QGuiApplication::primaryScreen();
    ReadScreenResolution(screen ? int(screen->logicalDotsPerInchX()) : 96);

    frame.showMaximized();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        frame.OpenFile(args.at(1));
    const int rc = app.exec();
    SetDialogHost(nullptr);
    return rc;
}
