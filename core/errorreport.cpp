/*
 * Sends every reported exception to one replaceable reporter, kept in a function-local static. The
 * default reporter rethrows the exception to log a message chosen by its type. reportLater defers
 * the call through a zero-delay timer.
 */
#include "core/errorreport.h"

#include "core/error.h"

#include <QTimer>
#include <QtDebug>

namespace ErrorReport {
namespace {

void logError(std::exception_ptr error)
{
    try {
        // Rethrowing is how the type inside an exception_ptr is tested; a SilentAbort is dropped
        // without a log line.
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
    } catch (const Error &e) {
        qCritical().noquote() << e.message();
    } catch (const std::exception &e) {
        qCritical().noquote() << QString::fromLocal8Bit(e.what());
    } catch (...) {
        qCritical("An unexpected error occurred");
    }
}

Reporter &reporter()
{
    static Reporter current = logError;
    return current;
}

} // namespace

void setReporter(Reporter replacement)
{
    reporter() = replacement ? std::move(replacement) : Reporter(logError);
}

void report(std::exception_ptr error)
{
    if (error)
        reporter()(error);
}

void reportLater(std::exception_ptr error)
{
    QTimer::singleShot(0, [error] { report(error); });
}

} // namespace ErrorReport
