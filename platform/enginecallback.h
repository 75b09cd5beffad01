#pragma once

#include "core/errorreport.h"

#include <exception>

// Runs an event handler called back from inside the web engine. Chromium is
// built without exceptions, so nothing may unwind through it: what the
// handler raises is reported once the engine's call has returned.
template<typename Handler>
void runEngineCallback(Handler &&handler)
{
    try {
        handler();
    } catch (...) {
        ErrorReport::reportLater(std::current_exception());
    }
}
