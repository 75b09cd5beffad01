#include "application.h"

#include "errorhandler.h"

#include "core/errorreport.h"

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The name gives the user's data folder (~/.local/share/zirrabee) and matches the desktop
    // entry; message boxes and captions carry the title themselves.
    setApplicationName(QStringLiteral("zirrabee"));
    setDesktopFileName(QStringLiteral("org.zirrabee.Zirrabee"));
    ErrorHandler::install();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool delivered = false;
    ErrorReport::run([&] { delivered = QApplication::notify(receiver, event); });
    return delivered;
}
