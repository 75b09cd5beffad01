#pragma once

// The steps of starting a movie, each marked with the monotonic clock's seconds, for the
// benchmark that splits a play's time. Printed only with the category on:
//   QT_LOGGING_RULES="zirrabee.play.info=true"
// Off, a mark costs one check of the category.
namespace PlayTrace {

void mark(const char *step);

} // namespace PlayTrace
