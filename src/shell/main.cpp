#include "platform/Resolution.h"
#include "shell/MainFrame.h"
#include "shell/PrinterSetup.h"
#include "shell/QtDialogHost.h"
#include "resources/Icons.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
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
