#include "application.h"

#include "errorhandler.h"

#include "core/errorreport.h"

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(ErrorHandler::applicationTitle());
    ErrorHandler::install();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool delivered = false;
    ErrorReport::run([&] { delivered = QApplication::notify(receiver, event); });
    return delivered;
}
