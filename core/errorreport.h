#pragma once

#include <exception>
#include <functional>

// The one hub every layer hands its errors to. The application installs the reporter that
// shows them; until it does, report() writes the message to the log, so no error is lost.
namespace ErrorReport {

using Reporter = std::function<void(std::exception_ptr error)>;

// An empty reporter puts the logging one back.
void setReporter(Reporter reporter);

// Hands the error to the reporter at once.
void report(std::exception_ptr error);

// Hands the error to the reporter once control is back in the event loop, for callers that
// must not open a nested loop where they stand (inside the web engine's calls).
void reportLater(std::exception_ptr error);

// Runs a handler; whatever it raises is reported and goes no further.
// Returns false when the handler raised.
template<typename Handler>
bool run(Handler &&handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        report(std::current_exception());
        return false;
    }
}

} // namespace ErrorReport
