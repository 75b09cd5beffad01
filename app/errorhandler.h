#pragma once

#include <QString>

#include <exception>
#include <functional>

// The error policy: every error handed to ErrorReport ends up here, as a modal
// message box with the application title, an error icon and the error's message.
namespace ErrorHandler {

// The application title, also the caption of every error message box.
QString applicationTitle();

// The message as the box shows it: a full stop is appended when the last
// character's code lies above that of ".".
QString messageText(const QString &message);

// Shows the error held by the pointer; a SilentAbort shows nothing.
void report(std::exception_ptr error);

// Makes report() the reporter of ErrorReport, where every layer hands its errors.
void install();

// Where report() sends its box; tests replace the modal dialog with a recorder.
// Installs the policy too, so a test needs nothing more.
using Presenter = std::function<void(const QString &title, const QString &text)>;
void setPresenter(Presenter presenter);

} // namespace ErrorHandler
