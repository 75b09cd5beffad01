/*
 * Turns each exception handed to ErrorReport into a title and text for a replaceable presenter,
 * which by default is a modal error box. report() rethrows the pointer to sort it, and a
 * SilentAbort or a null pointer shows nothing.
 */
#include "errorhandler.h"

#include "core/error.h"
#include "core/errorreport.h"

#include <QApplication>
#include <QMessageBox>

namespace ErrorHandler {
namespace {

void showMessageBox(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

Presenter &presenter()
{
    // Function-local static: a setPresenter replacement holds for all later reports, and an empty
    // one restores this default.
    static Presenter current = showMessageBox;
    return current;
}

QString describe(std::exception_ptr error)
{
    try {
        // std::bad_alloc derives from std::exception, so its handler must stay above that one to
        // give the translated text, not what().
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return QCoreApplication::translate("ErrorHandler", "Out of memory");
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QCoreApplication::translate("ErrorHandler", "An unexpected error occurred");
    }
}

bool isSilent(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QString applicationTitle()
{
    return QCoreApplication::translate("ErrorHandler", "Zirrabee儿歌大全");
}

QString messageText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void report(std::exception_ptr error)
{
    if (!error || isSilent(error))
        return;
    presenter()(applicationTitle(), messageText(describe(error)));
}

void install()
{
    ErrorReport::setReporter(report);
}

void setPresenter(Presenter replacement)
{
    install();
    presenter() = replacement ? std::move(replacement) : Presenter(showMessageBox);
}

} // namespace ErrorHandler
